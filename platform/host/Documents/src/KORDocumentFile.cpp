// Document files: what a document holds, as XML through the host's XML library. Reading checks everything
// it takes from the file and builds the document aside, so that a bad file changes nothing.
#include "KORDocumentFile.h"

#include "KORDocPath.h"
#include "KORDocumentTypes.h"
#include "KORLinkType.h"

#include <KORNameIndex.h>
#include <KORXMLParser.h>
#include <KORXMLWriter.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>
#include <unordered_set>

namespace {

// Serialize writes this on the root element and ReadFile compares it as exact text, so "1.0" or a
// missing attribute is refused just like a newer number. Changing it makes this reader reject the
// files already written with the old value.
constexpr const char* kFormat = "1";

// Seventeen significant digits are enough for a finite double to come back as the very same value:
// 0.1 is written as 0.10000000000000001. The longest such text is 24 characters (sign, digits,
// point, exponent), so the buffer is not cut short.
std::string Number(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// Reading faults carry the element so that the message says what in the file is wrong.
struct FileFault {
  // Holds the element name and the complaint already joined by Fault; ReadFile is where it is
  // caught and turned into a failed status.
  std::string message;
};

// Leaves by exception, so the helpers and readers below need no error returns. It must only be
// reached from inside the try block of ReadFile, as nothing else here catches FileFault. The
// noreturn mark lets ReadFlag end on a call to it without returning a value.
[[noreturn]] void Fault(const KORXMLNode& element, const std::string& what) {
  throw FileFault{"<" + element.Name() + ">: " + what};
}

// Only absence is a fault: name="" passes and yields an empty string. Callers for which empty is
// also wrong, such as those reading the uuid or an instance reference, test that themselves. The
// result refers to the attribute's own string, so it must not outlive the XML tree.
const std::string& Required(const KORXMLNode& element, const char* name) {
  const std::string* value = element.FindAttribute(name);
  if (!value) Fault(element, std::string("missing attribute ") + name);
  return *value;
}

// The whole text has to be a number. from_chars skips no leading spaces and stops at the first
// character it can't use, so "1.5kg" parses as 1.5 but leaves end before the "k" and faults. Empty
// text and values out of range for a double come back as an error code and fault too.
double ReadNumber(const KORXMLNode& element, const std::string& text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) Fault(element, "not a number: \"" + text + "\"");
  return value;
}

// The fallback serves only a missing attribute. One that is present must be exactly "1" or "0", so
// "true" or an empty value faults instead of quietly becoming the default.
bool ReadFlag(const KORXMLNode& element, const char* name, bool fallback) {
  const std::string* value = element.FindAttribute(name);
  if (!value) return fallback;
  if (*value == "1") return true;
  if (*value == "0") return false;
  Fault(element, std::string("attribute ") + name + " must be 0 or 1");
}

// Parameters.

void WriteParameters(KORXMLNode& parent, const char* name, const KORParameterList& list) {
  // An empty list leaves no element at all, which ReadParameters accepts as a null element.
  if (list.Size() == 0) return;
  KORXMLNode& element = parent.AppendElement(name);
  for (const auto& parameter : list.All()) {
    KORXMLNode& item = element.AppendElement("Parameter");
    item.SetAttribute("name", parameter.name);
    item.SetAttribute("type", parameter.type);
    item.SetAttribute("value", parameter.value);
    item.SetAttribute("visible", parameter.visible ? "1" : "0");
    item.SetAttribute("readOnly", parameter.readOnly ? "1" : "0");
    if (!parameter.alias.empty()) item.SetAttribute("alias", parameter.alias);
  }
}

// Gathers all parameters in a local vector and hands them to the list in one go at the end, so a
// fault on any item leaves the list as it was. A null element also leaves it untouched.
void ReadParameters(const KORXMLNode* element, KORParameterList& list) {
  if (!element) return;
  const std::vector<const KORXMLNode*> items = element->ChildElements("Parameter");
  std::vector<KORParameter> parameters;
  parameters.reserve(items.size());
  // A flat index over the names read: no copy of a name, no node per parameter.
  KORNameIndex names;
  names.Reserve(items.size());
  // The index works with positions rather than strings, and this turns a position back into its
  // name. It captures the vector by reference, so it sees each parameter as soon as it is pushed.
  const auto nameAt = [&](std::size_t i) -> const std::string& { return parameters[i].name; };
  for (const KORXMLNode* item : items) {
    KORParameter parameter;
    parameter.name = Required(*item, "name");
    parameter.type = item->GetAttribute("type", "String");
    parameter.value = item->GetAttribute("value");
    parameter.visible = ReadFlag(*item, "visible", true);
    parameter.readOnly = ReadFlag(*item, "readOnly", false);
    parameter.alias = item->GetAttribute("alias");
    // The index gets the position that this parameter is about to take: with two already stored,
    // the third goes in as 2 and lands at parameters[2] on the push below. Insert and push must
    // therefore stay paired and in this order. The test also has to come before the move, which
    // empties the name that the message uses.
    if (!names.Insert(parameter.name, parameters.size(), nameAt).second)
      Fault(*item, "parameter \"" + parameter.name + "\" appears twice");
    parameters.push_back(std::move(parameter));
  }
  list.Load(std::move(parameters));
}

// Shape representations.

void WriteShapes(KORXMLNode& parent, const KORShapeRepresentations& shapes) {
  // Written even when there are no names, since the active representation is an attribute of this
  // element.
  KORXMLNode& element = parent.AppendElement("ShapeRepresentations");
  element.SetAttribute("active", shapes.Active());
  for (const auto& name : shapes.Names()) element.AppendElement("Representation").SetAttribute("name", name);
}

// Without the element the shapes keep what they already hold. With it, the list of names is
// replaced, and a missing active attribute falls back to KORShapeRepDefault.
void ReadShapes(const KORXMLNode* element, KORShapeRepresentations& shapes) {
  if (!element) return;
  std::vector<std::string> names;
  for (const KORXMLNode* item : element->ChildElements("Representation")) names.push_back(Required(*item, "name"));
  shapes.Load(std::move(names), element->GetAttribute("active", KORShapeRepDefault));
}

// Product structure.

std::string LinkPath(const KORDocumentRef& document, const std::string& knownPath, const std::string& writtenTo) {
  // A document that is loaded gives its present path, which wins over the path remembered in the
  // link, so a target that has moved since is written where it is now. An empty path stays empty
  // instead of being made relative to the file.
  const std::string path = document ? document->GetPhysicalPath() : knownPath;
  return path.empty() ? std::string() : KORDocPath::RelativeTo(path, writtenTo);
}

// A root product is a "Product" element; its components are "Component" elements inside it, at any depth.
void WriteProduct(KORXMLNode& root, const KORProduct& product, const std::string& path) {
  KORXMLNode& element = root.AppendElement(product.IsComponent() ? "Component" : "Product");
  if (product.IsComponent()) element.SetAttribute("name", product.GetComponentName());
  const KORVAProductTexts& texts = product.Texts();
  element.SetAttribute("partNumber", texts.partNumber);
  element.SetAttribute("revision", texts.revision);
  element.SetAttribute("definition", texts.definition);
  element.SetAttribute("nomenclature", texts.nomenclature);
  element.SetAttribute("description", texts.description);
  element.SetAttribute("source", texts.source);
  element.SetAttribute("material", product.GetMaterial());
  const KORInertia& inertia = product.GetInertia();
  // Both inertia blocks have the same three attributes, so one loop serves them through pointers
  // into the product's inertia. ReadProduct uses the same pairs; an element name changed here must
  // be changed there as well.
  for (const auto& [name, values] : {std::pair{"Inertia", &inertia.whole}, std::pair{"MainBodyInertia", &inertia.mainBody}}) {
    KORXMLNode& inertiaElement = element.AppendElement(name);
    inertiaElement.SetAttribute("volume", Number(values->volume));
    inertiaElement.SetAttribute("mass", Number(values->mass));
    inertiaElement.SetAttribute("surface", Number(values->surface));
  }
  WriteParameters(element, "UserProperties", product.UserProperties());
  WriteShapes(element, product.ShapeRepresentations());
  if (!product.GetDesignTable().empty()) {
    KORXMLNode& table = element.AppendElement("DesignTable");
    for (const KORAsmVariant& variant : product.GetDesignTable()) {
      KORXMLNode& row = table.AppendElement("Variant");
      row.SetAttribute("name", variant.name);
      row.SetAttribute("comment", variant.comment);
    }
  }
  // The element appears only when a variant has been solved, so its absence in the file is what
  // says that none was.
  if (const KORAsmSolvedVariant& solved = product.GetSolvedVariant(); solved.IsSolved()) {
    KORXMLNode& item = element.AppendElement("SolvedVariant");
    item.SetAttribute("generic", solved.genericName);
    item.SetAttribute("variant", solved.variantName);
    item.SetAttribute("comment", solved.variantComment);
  }
  for (const auto& instance : product.GetChildren()) {
    KORXMLNode& item = element.AppendElement("Instance");
    item.SetAttribute("name", instance->GetInstanceName());
    item.SetAttribute("reference", LinkPath(instance->GetReferenceDocument(), instance->GetReferencePath(), path));
    item.SetAttribute("active", instance->IsActive() ? "1" : "0");
    std::string position;
    // The coefficients become one attribute, parted by single spaces in array order. ReadPosition
    // splits on whitespace and fills the array in the same order.
    for (double coefficient : instance->GetPosition()) {
      if (!position.empty()) position.push_back(' ');
      position.append(Number(coefficient));
    }
    item.SetAttribute("position", position);
    WriteShapes(item, instance->ShapeRepresentations());
  }
  // Components nest inside their parent's element and live in the same file, so the path for
  // relative links stays the same at every depth.
  for (const auto& component : product.GetComponents()) WriteProduct(element, *component, path);
}

// A missing attribute means the identity position, but one that is present has to be complete: an
// empty one yields no words and faults at the final count.
KORPrdPosition ReadPosition(const KORXMLNode& element) {
  const std::string* text = element.FindAttribute("position");
  if (!text) return KORPrdIdentity;
  std::istringstream words(*text);
  KORPrdPosition position{};
  std::string word;
  std::size_t count = 0;
  while (words >> word) {
    // Checked before the store, so a thirteenth word faults here instead of being written past the
    // end of the array. Too few words, say eleven, are caught after the loop.
    if (count == position.size()) Fault(element, "a position has twelve coefficients");
    position[count++] = ReadNumber(element, word);
  }
  if (count != position.size()) Fault(element, "a position has twelve coefficients");
  return position;
}

}  // namespace

// Friend of the content classes: the reader fills them without raising changes.
class KORDocumentFileReader {
 public:
  // Fills a product that already exists, either the root one that comes with the document or a
  // component just added by the call one level up. It calls itself for nested components. The path
  // is the normal path of the file, against which the instance references are resolved.
  static void ReadProduct(const KORXMLNode& element, KORProduct& product, const std::string& path) {
    KORVAProductTexts texts;
    texts.partNumber = element.GetAttribute("partNumber");
    texts.revision = element.GetAttribute("revision");
    texts.definition = element.GetAttribute("definition");
    texts.nomenclature = element.GetAttribute("nomenclature");
    texts.description = element.GetAttribute("description");
    texts.source = element.GetAttribute("source");
    // A refused part number is a fault only if the file gives one. When the attribute is missing
    // or empty, a refusal is let through and reading goes on.
    if (product.SetPartNumber(texts.partNumber) != S_OK && !texts.partNumber.empty())
      Fault(element, "bad part number \"" + texts.partNumber + "\"");
    product.SetRevision(texts.revision);
    product.SetDefinition(texts.definition);
    product.SetNomenclature(texts.nomenclature);
    product.SetDescription(texts.description);
    product.SetSource(texts.source);
    product.SetMaterial(element.GetAttribute("material"));
    KORInertia inertia;
    for (const auto& [name, values] : {std::pair{"Inertia", &inertia.whole}, std::pair{"MainBodyInertia", &inertia.mainBody}})
      if (const KORXMLNode* item = element.FirstChildElement(name)) {
        // An inertia element may leave out any of its attributes, which then count as 0, but a
        // text that is present must parse. If the whole element is missing, the values keep the
        // defaults of KORInertia.
        values->volume = ReadNumber(*item, item->GetAttribute("volume", "0"));
        values->mass = ReadNumber(*item, item->GetAttribute("mass", "0"));
        values->surface = ReadNumber(*item, item->GetAttribute("surface", "0"));
      }
    product.SetInertia(inertia);
    ReadParameters(element.FirstChildElement("UserProperties"), product.UserProperties());
    ReadShapes(element.FirstChildElement("ShapeRepresentations"), product.ShapeRepresentations());
    if (const KORXMLNode* table = element.FirstChildElement("DesignTable")) {
      std::vector<KORAsmVariant> variants;
      for (const KORXMLNode* row : table->ChildElements("Variant"))
        variants.push_back({Required(*row, "name"), row->GetAttribute("comment")});
      // Uses FAILED where the checks on names and part numbers compare with S_OK, so a success
      // code other than S_OK is accepted here.
      if (FAILED(product.SetDesignTable(std::move(variants)))) Fault(*table, "a design table names each variant once");
    }
    if (const KORXMLNode* solved = element.FirstChildElement("SolvedVariant"))
      product.SetSolvedVariant({Required(*solved, "generic"), solved->GetAttribute("variant"), solved->GetAttribute("comment")});
    std::unordered_set<std::string> names;  // a set: assemblies of thousands of instances read in linear time
    for (const KORXMLNode* item : element.ChildElements("Instance")) {
      const std::string& name = Required(*item, "name");
      // The name is checked for form first and enters the set only if it passes. The set is local
      // to this call, so names must be unique within one product, while the same name may appear
      // again inside a nested component.
      if (KORPrdHasForbiddenSymbolsOrInitialSpaces(name) || !names.insert(name).second)
        Fault(*item, "bad or repeated instance name \"" + name + "\"");
      const std::string& reference = Required(*item, "reference");
      // Caught before Resolve, which would otherwise be given an empty text to combine with the
      // file's path.
      if (reference.empty()) Fault(*item, "instance \"" + name + "\" has no reference");
      auto instance = product.AddUnresolved(name, KORDocPath::Resolve(reference, path));
      instance->SetPosition(ReadPosition(*item));
      instance->SetActive(ReadFlag(*item, "active", true));
      ReadShapes(item->FirstChildElement("ShapeRepresentations"), instance->ShapeRepresentations());
    }
    // Components came later to the format: a file without them reads as before.
    for (const KORXMLNode* item : element.ChildElements("Component")) {
      const std::string& name = Required(*item, "name");
      // Uses the same set as the instances above: a component "A" next to an instance "A" in the
      // same product faults, just as two instances named "A" do.
      if (KORPrdHasForbiddenSymbolsOrInitialSpaces(name) || !names.insert(name).second)
        Fault(*item, "bad or repeated component name \"" + name + "\"");
      const std::string& partNumber = item->GetAttribute("partNumber");
      KORProductRef component;
      // The component is attached to its parent first and filled afterwards by the recursive call,
      // which sets the part number again from the same element. A fault halfway leaves a partly
      // filled component, which does no harm because ReadFile then drops the whole document.
      if (product.AddNewComponent(partNumber, component, name) != S_OK)
        Fault(*item, "bad part number \"" + partNumber + "\"");
      ReadProduct(*item, *component, path);
    }
  }
};

namespace {

// Sheets, views and texts nest in the file as they do in the drawing, and the reader adds them
// back in file order.
void WriteDrawing(KORXMLNode& root, const KORDrawing& drawing, const std::string& path) {
  KORXMLNode& element = root.AppendElement("Drawing");
  for (const auto& sheet : drawing.GetSheets()) {
    KORXMLNode& sheetElement = element.AppendElement("Sheet");
    sheetElement.SetAttribute("name", sheet->GetName());
    sheetElement.SetAttribute("format", sheet->GetFormatName());
    for (const auto& view : sheet->GetViews()) {
      KORXMLNode& viewElement = sheetElement.AppendElement("View");
      viewElement.SetAttribute("name", view->GetName());
      // Takes the path of the viewed document if it is loaded, otherwise the remembered one. A
      // view of nothing gets an empty attribute, which SetViewedPath turns back into an empty
      // path.
      viewElement.SetAttribute("document", LinkPath(view->GetViewedDocument(), view->GetViewedPath(), path));
      for (const auto& text : view->GetTexts()) {
        KORXMLNode& textElement = viewElement.AppendElement("Text");
        textElement.SetAttribute("name", text->GetName());
        textElement.SetAttribute("string", text->GetString());
        textElement.SetAttribute("alias", text->GetAlias());
        textElement.SetAttribute("link", text->GetLinkedParameter());
      }
    }
  }
}

}  // namespace

// Rebuilds a drawing from the top down: each sheet, view and text is created by its parent, which
// returns a reference that is then filled. Any result other than S_OK from an add is reported as a
// bad or repeated name. The drawing is filled in place, and protection against a half-read one
// comes from ReadFile, which gives out the document only at the end.
class KORDocumentFileDrawingReader {
 public:
  static void Read(const KORXMLNode& element, KORDrawing& drawing, const std::string& path) {
    for (const KORXMLNode* sheetElement : element.ChildElements("Sheet")) {
      KORDrawingSheetRef sheet;
      if (drawing.AddSheet(Required(*sheetElement, "name"), sheet) != S_OK) Fault(*sheetElement, "bad or repeated sheet name");
      sheet->SetFormatName(sheetElement->GetAttribute("format"));
      for (const KORXMLNode* viewElement : sheetElement->ChildElements("View")) {
        KORDrawingViewRef view;
        if (sheet->AddView(Required(*viewElement, "name"), view) != S_OK) Fault(*viewElement, "bad or repeated view name");
        KORDocumentFile::SetViewedPath(*view, viewElement->GetAttribute("document"), path);
        for (const KORXMLNode* textElement : viewElement->ChildElements("Text")) {
          KORDrawingTextRef text;
          if (view->AddText(Required(*textElement, "name"), textElement->GetAttribute("string"), text) != S_OK)
            Fault(*textElement, "bad or repeated text name");
          text->SetAlias(textElement->GetAttribute("alias"));
          text->SetLinkedParameter(textElement->GetAttribute("link"));
        }
      }
    }
  }
};

// The inverse of LinkPath for views. It sets the member directly, and an empty text stays empty:
// resolving it against the file would give a path to a view that has no document.
void KORDocumentFile::SetViewedPath(KORDrawingView& view, const std::string& written, const std::string& path) {
  view._viewedPath = written.empty() ? std::string() : KORDocPath::Resolve(written, path);
}

// Builds the complete text in memory before the file is touched, so a document that can't be
// serialized leaves the existing file as it was.
KORXMLStatus KORDocumentFile::Write(const KORDocument& document, const std::string& path, const std::string& type,
                                    const std::string& uuid, const KORDocument::PropertySetMap& stamps) {
  std::string content;
  if (KORXMLStatus status = Serialize(document, path, content, type, uuid, stamps); !status) return status;
  return KORXMLWriter::ReplaceFileContent(path, content);
}

// Nothing is written to path here; it is the base for the relative links and the name put into
// errors. A type or uuid that is not empty goes into the file in place of the document's own, and
// the document itself, being const, keeps its values.
KORXMLStatus KORDocumentFile::Serialize(const KORDocument& document, const std::string& path, std::string& out,
                                        const std::string& type, const std::string& uuid,
                                        const KORDocument::PropertySetMap& stamps) {
  KORXMLDocument xml("KORDocument");
  KORXMLNode& root = *xml.Root();
  root.SetAttribute("format", kFormat);
  root.SetAttribute("type", type.empty() ? document.GetType() : type);
  root.SetAttribute("uuid", uuid.empty() ? document.GetUUID() : uuid);

  // A copy, so that the stamps are merged into what is written and not into the document.
  KORDocument::PropertySetMap sets = document.PropertySets();
  KORDocument::MergePropertySets(sets, stamps);
  for (const auto& [set, entries] : sets) {
    KORXMLNode& element = root.AppendElement("PropertySet");
    element.SetAttribute("name", set);
    for (const auto& [key, value] : entries) {
      KORXMLNode& item = element.AppendElement("Property");
      item.SetAttribute("name", key);
      item.SetAttribute("value", value);
    }
  }
  if (!document.DocProperties().empty()) {
    KORXMLNode& element = root.AppendElement("DocProperties");
    for (const auto& [name, value] : document.DocProperties()) {
      KORXMLNode& item = element.AppendElement("Property");
      item.SetAttribute("name", name);
      item.SetAttribute("value", value);
    }
  }
  WriteParameters(root, "Parameters", document.Parameters());
  // A document without a root product or without a drawing returns null and gets no such element.
  // ReadFile asks a freshly created document the same questions to decide what to look for.
  if (const KORProduct* product = document.GetRootProduct()) WriteProduct(root, *product, path);
  if (const KORDrawing* drawing = document.GetDrawing()) WriteDrawing(root, *drawing, path);
  if (!document.GetOtherLinks().empty()) {
    KORXMLNode& element = root.AppendElement("Links");
    for (const auto& link : document.GetOtherLinks()) {
      KORXMLNode& item = element.AppendElement("Link");
      item.SetAttribute("path", KORDocPath::RelativeTo(link.path, path));
      item.SetAttribute("type", link.linkType);
    }
  }
  // The pointed paths, all links together, for tools that only want the dependencies.
  const auto pointed = document.GetPointedPaths();
  // This list repeats links already written above, and ReadFile does not look at it: on reading,
  // links come from the instances, views and Links.
  if (!pointed.empty()) {
    KORXMLNode& element = root.AppendElement("PointedDocuments");
    for (const auto& link : pointed)
      element.AppendElement("Document").SetAttribute("path", KORDocPath::RelativeTo(link, path));
  }
  if (KORXMLStatus status = KORXMLWriter::WriteMemory(xml, out); !status) {
    // WriteMemory is given only the tree and the buffer, so the path is filled in here for the
    // message to name the file.
    KORXMLError error = status.Error();
    error.file = path;
    return KORXMLStatus::Failure(error);
  }
  return KORXMLStatus::Ok();
}

KORXMLStatus KORDocumentFile::Read(const std::string& path, KORDocumentRef& out) {
  return ReadFile(path, KORDocPath::Normalize(path), out);
}

// For callers that already hold the normal form. The path is not normalized again, so passing any
// other form would make the links resolve against it as it stands.
KORXMLStatus KORDocumentFile::ReadNormal(const std::string& normal, KORDocumentRef& out) {
  return ReadFile(normal, normal, out);
}

// `path` as the caller named the file, for its errors; `normal` its normal form, which links of the file
// resolve against.
KORXMLStatus KORDocumentFile::ReadFile(const std::string& path, const std::string& normal, KORDocumentRef& out) {
  KORXMLDocument xml;
  if (KORXMLStatus status = KORXMLParser::ParseFile(path, xml); !status) return status;
  const KORXMLNode& root = *xml.Root();
  // Every check below reports through Fault, and the handler turns that into a failed status. The
  // document stays local until the end, so on a fault it is dropped and out keeps its former
  // value.
  try {
    if (root.Name() != "KORDocument") Fault(root, "not a document of this host");
    if (root.GetAttribute("format") != kFormat) Fault(root, "unknown format \"" + root.GetAttribute("format") + "\"");
    const std::string& type = Required(root, "type");
    // The type decides what the new document contains, including whether it has a root product or
    // a drawing, so it has to be read before any content.
    auto document = KORDocument::Create(type);
    if (!document) Fault(root, "unknown document type \"" + type + "\"");
    const std::string& uuid = Required(root, "uuid");
    if (uuid.empty()) Fault(root, "empty UUID");
    document->SetUUID(uuid);
    for (const KORXMLNode* set : root.ChildElements("PropertySet"))
      for (const KORXMLNode* item : set->ChildElements("Property"))
        document->SetProperty(Required(*set, "name"), Required(*item, "name"), item->GetAttribute("value"));
    // Items are gathered first so that room for all of them can be reserved before the first is
    // set.
    if (const KORXMLNode* properties = root.FirstChildElement("DocProperties")) {
      const std::vector<const KORXMLNode*> items = properties->ChildElements("Property");
      document->ReserveDocProperties(items.size());
      for (const KORXMLNode* item : items) document->SetDocProperty(Required(*item, "name"), item->GetAttribute("value"));
    }
    ReadParameters(root.FirstChildElement("Parameters"), document->Parameters());
    // A type that has a root product requires a Product element, because a file without one is
    // incomplete. A missing Drawing element is accepted below and leaves the drawing as it was
    // created.
    if (KORProduct* product = document->GetRootProduct()) {
      const KORXMLNode* element = root.FirstChildElement("Product");
      if (!element) Fault(root, "a " + type + " document holds a product");
      KORDocumentFileReader::ReadProduct(*element, *product, normal);
    }
    if (KORDrawing* drawing = document->GetDrawing())
      if (const KORXMLNode* element = root.FirstChildElement("Drawing"))
        KORDocumentFileDrawingReader::Read(*element, *drawing, normal);
    // A link without a type gets the name of the reference link type. Its path is required, and is
    // resolved against this file as the instance references are.
    if (const KORXMLNode* links = root.FirstChildElement("Links"))
      for (const KORXMLNode* item : links->ChildElements("Link"))
        document->AddOtherLinkPath(KORDocPath::Resolve(Required(*item, "path"), normal),
                                   item->GetAttribute("type", KORLinkTypeServices::GetReference()->GetName()));
    // These steps come after all content has been set, so that the document starts out as saved,
    // with nothing that was filled in above counting as a change.
    document->SetNormalPhysicalPath(normal);
    document->MarkSaved();
    document->ComputeReadOnly();
    // The only place where out is assigned, reached when the whole file has passed.
    out = std::move(document);
    return KORXMLStatus::Ok();
  } catch (const FileFault& fault) {
    return KORXMLStatus::Failure({path, 0, 0, fault.message});
  }
}
