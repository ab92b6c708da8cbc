// The property readers of the document items: product attributes, user properties and knowledge
// parameters of a host document, each read by the name the PDM mapping uses.
#include "items/KORVtiPropertyReaders.h"

#include <KORAsmVariantServices.h>
#include <KORDocumentObject.h>
#include <KORIDBItemInPDM.h>
#include <KORLinkType.h>
#include <KORMsgCatalog.h>
#include <KORParmDictionary.h>
#include <KORPath.h>
#include <KORProduct.h>
#include <KORProductObject.h>
#include <KORSession.h>
#include <KORSpecInterfaces.h>
#include <KORVtiPerfoManager.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace {

// One row per text attribute: the name a caller asks for, the key handed to the product's GetText,
// and the key given out by LabelKeyOf. CN_SOURCE has no row because its text must be converted
// before it is returned.
struct TextAttribute {
  const char* name;
  const char* text;
  const char* labelKey;
};
const TextAttribute kTextAttributes[] = {
    {"CN_PART_NUMBER", "PartNumber", "KOREditorProduct._PartNumber"},
    {"CN_REVISION", "Revision", "KOREditorProduct._Revision"},
    {"CN_DEFINITION", "Definition", "KOREditorProduct._Definition"},
    {"CN_NOMENCLATURE", "Nomenclature", "KOREditorProduct._Nomenclature"},
    {"CN_DESCRIPTIONREF", "DescriptionRef", "KOREditorProduct._DescriptionRef"},
};

// None has no row in the inertia table; ReadMeasure answers E_FAIL for it.
enum class Measure { None, Volume, Mass, Surface };
// Splits an inertia name into what to measure and where: "CN_MASS_MainBody" gives Mass with
// mainBody true, "CN_MASS" gives Mass for the whole product.
struct InertiaName {
  const char* name;
  Measure measure;
  bool mainBody;
};
const InertiaName kInertiaNames[] = {
    {"CN_VOLUME", Measure::Volume, false},  {"CN_VOLUME_MainBody", Measure::Volume, true},
    {"CN_MASS", Measure::Mass, false},      {"CN_MASS_MainBody", Measure::Mass, true},
    {"CN_SURFACE", Measure::Surface, false}, {"CN_SURFACE_MainBody", Measure::Surface, true},
};

// The pointer returned leads into the static table, so callers may keep it and must not free it.
// Null means the name is not an inertia name; the comparison is exact and case-sensitive.
const InertiaName* FindInertia(const KORUnicodeString& name) {
  const std::string text = name.ToUTF8();
  for (const auto& entry : kInertiaNames)
    if (text == entry.name) return &entry;
  return nullptr;
}

bool Is(const KORUnicodeString& name, const char* text) { return name.ToUTF8() == text; }

// "%.9g", the format the PDM mapping expects of measures.
HRESULT FormatMeasure(double number, KORUnicodeString& value) {
  char buffer[64];
  // Nine significant digits: 0.12345678949 becomes "0.123456789", and 1234567890 becomes
  // "1.23456789e+09".
  const int written = std::snprintf(buffer, sizeof buffer, "%.9g", number);
  // snprintf returns the length the full text needs, so a result of 64 or more means the text was
  // cut. The value is then left untouched.
  if (written <= 0 || written >= static_cast<int>(sizeof buffer)) return E_FAIL;
  value = KORUnicodeString::FromUTF8(buffer);
  return S_OK;
}

HRESULT ReadMeasure(KORIInertia& inertia, Measure measure, double& number) {
  switch (measure) {
    case Measure::Volume:
      return inertia.GetVolume(number);
    case Measure::Mass:
      return inertia.GetMass(number);
    case Measure::Surface:
      return inertia.GetSurface(number);
    case Measure::None:
      break;
  }
  return E_FAIL;
}

// The five texts, the source and (whole product) the measures of an automation product: the part shared by
// the document reader and the component reader. Sets found for those names; S_OK found 0 for others.
HRESULT ReadProductAttribute(KORBaseUnknown* productObject, const KORUnicodeString& name, bool withMainBody,
                             KORUnicodeString& value, int& found) {
  if (const char* text = KORVtiProductAttributes::TextOf(name)) {
    // Set before anything is read, so that a known name whose reading fails (found 1 with an
    // error) differs from a name this reader does not handle (found 0 with S_OK).
    found = 1;
    KORVAProduct_var product(productObject);
    if (!product) return E_FAIL;
    std::string read;
    if (HRESULT hr = product->GetText(text, read); FAILED(hr)) return hr;
    value = KORUnicodeString::FromUTF8(read);
    return S_OK;
  }
  if (Is(name, "CN_SOURCE")) {
    found = 1;
    KORVAProduct_var product(productObject);
    if (!product) return E_FAIL;
    std::string read;
    if (HRESULT hr = product->GetText("Source", read); FAILED(hr)) return hr;
    // Going through the number makes the answer independent of how the product spells it:
    // "Bought", "BOUGHT" and "2" all become 2 and then "bought". Texts not recognised become
    // "unknown".
    const int number = KORVtiProductAttributes::SourceNumberOfText(read);
    value = KORUnicodeString(number == 1 ? "made" : number == 2 ? "bought" : "unknown");
    return S_OK;
  }
  const InertiaName* inertiaName = FindInertia(name);
  // A main-body name asked without main-body support is treated like a foreign name: found stays
  // as the caller set it, and S_OK is returned.
  if (!inertiaName || (inertiaName->mainBody && !withMainBody)) return S_OK;
  found = 1;
  KORIInertia_var inertia(productObject);
  if (!inertia) return E_FAIL;
  // The main body is read in the inertia's main-body mode, which is left at the whole product afterwards.
  if (inertiaName->mainBody) inertia->SetMode(0);
  double number = 0;
  // The status is kept, not returned at once, because the mode has to be put back first. An early
  // return here would leave the inertia object in main-body mode for its next user.
  const HRESULT read = ReadMeasure(*inertia, inertiaName->measure, number);
  if (inertiaName->mainBody) inertia->SetMode(1);
  if (FAILED(read)) return E_FAIL;
  return FormatMeasure(number, value);
}

// The list joined with "/", in list order.
KORUnicodeString JoinWithSlashes(const KORListValKORUnicodeString& list) {
  KORUnicodeString joined;
  // Lists count from 1. "A", "B", "C" give "A/B/C"; a single entry gets no slash and an empty list
  // gives an empty text.
  for (int i = 1; i <= list.Size(); ++i) joined = i == 1 ? list[i] : joined + KORUnicodeString("/") + list[i];
  return joined;
}

// The assembly-variant names: of a generic assembly its own name and its variants' names or comments, of a
// solved variant what it was solved from. E_FAIL for a product that is neither.
HRESULT ReadVariantProperty(const KORIProduct_var& product, const KORUnicodeString& name, KORUnicodeString& value) {
  if (!product) return E_FAIL;
  // A generic assembly is tested first, so its own part number and variant list answer before the
  // solved-variant look-up is tried.
  if (KORAsmVariantServices::IsVariantGeneric(product.get())) {
    if (Is(name, "GENERIC_NAME")) {
      value = KORUnicodeString::FromUTF8(product->GetPartNumber());
      return S_OK;
    }
    KORListValKORUnicodeString list;
    // Any name other than the two tested in this function is taken as a request for the comments,
    // so the caller must pass one of the three variant names, as KORVtiGetProductDocProperty does.
    const HRESULT listed = Is(name, "KORVA_ASM_VARIANT_NAME")
                               ? KORAsmVariantServices::GetVariantList(product.get(), list)
                               : KORAsmVariantServices::GetVariantComments(product.get(), list);
    if (FAILED(listed)) return E_FAIL;
    value = JoinWithSlashes(list);
    return S_OK;
  }
  KORUnicodeString genericName, variantName, variantComment;
  // One call both tells whether the product is a solved variant and fills the three texts; the
  // name then picks which of them is returned.
  if (!KORAsmVariantServices::IsVariantSolved2(product.get(), genericName, variantName, variantComment)) return E_FAIL;
  value = Is(name, "GENERIC_NAME") ? genericName : Is(name, "KORVA_ASM_VARIANT_NAME") ? variantName : variantComment;
  return S_OK;
}

// The part of a linked file's path after its folder.
KORUnicodeString FileNameOf(const std::string& path) {
  KORUnicodeString folder, file;
  // A path that cannot be split is returned whole, so the caller still has something to show.
  if (KORSplitPath(KORUnicodeString::FromUTF8(path), folder, file) != 0) return KORUnicodeString::FromUTF8(path);
  return file;
}

// The design context of a part: its contextual link, shown by the linked document's PDM display name when
// the PDM knows it, else by the linked file's name. Empty without a context.
HRESULT ReadContextual(const KORDocumentRef& document, KORUnicodeString& value) {
  if (document->GetType() != "KORPart") return E_FAIL;
  const KORLinkTypeRef contextual = KORLinkTypeServices::GetContextual();
  // The first link of the contextual type settles the answer, since each way through the rest of
  // the loop body returns. Links of other types are skipped.
  for (const KORDocument::OtherLink& link : document->GetOtherLinks()) {
    if (link.linkType != contextual->GetName()) continue;
    // A contextual link without a path is a failure, unlike a part with no contextual link, which
    // ends in S_OK with the value as the caller left it.
    if (link.path.empty()) return E_FAIL;
    KORSession* session = KORSession::GetPtrSession();
    // The linked document is looked up in the current session. Without a session, or when the
    // look-up gives nothing, the file name taken from the link's path is used instead.
    KORDocumentRef linked = session ? session->FindDocumentByPath(link.path) : nullptr;
    if (linked) {
      KORIDBItemInPDM_var inPdm(linked->GetObject());
      KORUnicodeString displayName;
      // An empty display name counts as none and falls through to the file name.
      if (inPdm && SUCCEEDED(inPdm->GetDisplayName(displayName)) && !displayName.IsEmpty()) {
        value = displayName;
        return S_OK;
      }
    }
    value = FileNameOf(link.path);
    return S_OK;
  }
  return S_OK;
}

// The material applied to a part or product; empty when none or unreadable, never a failure.
void ReadMaterial(const KORDocumentRef& document, KORUnicodeString& value) {
  // For other document types, or without a root product, the value is not touched; it is empty
  // because the caller emptied it beforehand.
  const std::string& type = document->GetType();
  if (type != "KORPart" && type != "KORProduct") return;
  if (const KORProduct* product = document->GetRootProduct()) value = KORUnicodeString::FromUTF8(product->GetMaterial());
}

// The material parameter's name comes from the message catalogue, so it need not read "Material".
// KORVtiGetVisibleParms compares against it to give that parameter one fixed name.
KORUnicodeString MaterialParameterName() {
  return KORMsgCatalog::BuildMessage("KORMatMaterial", "MaterialParameterName", KORUnicodeString("Material"));
}

}  // namespace

namespace KORVtiProductAttributes {
// Null for a name outside the table, which the readers also use as the test for "is this a text
// attribute".
const char* TextOf(const KORUnicodeString& name) {
  for (const auto& attribute : kTextAttributes)
    if (Is(name, attribute.name)) return attribute.text;
  return nullptr;
}
const char* LabelKeyOf(const KORUnicodeString& name) {
  for (const auto& attribute : kTextAttributes)
    if (Is(name, attribute.name)) return attribute.labelKey;
  return Is(name, "CN_SOURCE") ? "KOREditorProduct._Source" : nullptr;
}
// Case is ignored and the digits are accepted too: "Made", "MADE" and "1" give 1, "bought" and "2"
// give 2. Anything else, the empty text included, gives 0.
int SourceNumberOfText(const std::string& text) {
  std::string lower = text;
  // The character is taken as unsigned because std::tolower is undefined for negative values,
  // which bytes of non-ASCII UTF-8 text can have where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "made" || lower == "1") return 1;
  if (lower == "bought" || lower == "2") return 2;
  return 0;
}
// The reverse of SourceNumberOfText, in capitalised spelling: 2 gives "Bought", which that
// function reads back as 2. Numbers other than 1 and 2 give "Unknown".
std::string HostSourceTextOf(int number) { return number == 1 ? "Made" : number == 2 ? "Bought" : "Unknown"; }
bool IsInertiaName(const KORUnicodeString& name) { return FindInertia(name) != nullptr; }
// Keeps what follows the last backslash: "Part1\Properties\Colour" gives "Colour". A name without
// a backslash, or ending in one, is kept whole, so a non-empty name never becomes an empty short
// name.
KORUnicodeString UserPropertyShortName(const std::string& name) {
  const auto slash = name.rfind('\\');
  if (slash == std::string::npos || slash + 1 == name.size()) return KORUnicodeString::FromUTF8(name);
  return KORUnicodeString::FromUTF8(name.substr(slash + 1));
}
}  // namespace KORVtiProductAttributes

// The output is cleared first, so no failure leaves an earlier product in it. Success guarantees a
// non-null product; only part and product documents can give one.
HRESULT KORVtiGetRootProduct(const KORDocumentRef& document, KORVAProduct_var& product) {
  product = nullptr;
  if (!document) return E_FAIL;
  const std::string& type = document->GetType();
  if (type != "KORPart" && type != "KORProduct") return E_FAIL;
  KORIProduct_var root = PrdGiveDocRootProduct(document->GetObject());
  if (!root) return E_FAIL;
  product = KORVAProduct_var(root);
  return product ? S_OK : E_FAIL;
}

// Sorts the name into a family and hands it to that family's reader. S_OK with found 0 means the
// name belongs to none of them, so a caller can try another source; found 1 with an error means
// the name is known but could not be read. The name is tested before the document, so a foreign
// name succeeds even on a null document.
HRESULT KORVtiGetProductDocProperty(const KORDocumentRef& document, const KORUnicodeString& name,
                                    KORUnicodeString& value, int& found) {
  found = 0;
  value = KORUnicodeString();
  const bool productAttribute = KORVtiProductAttributes::TextOf(name) || Is(name, "CN_SOURCE") ||
                                KORVtiProductAttributes::IsInertiaName(name);
  if (productAttribute) {
    found = 1;
    KORVAProduct_var product;
    if (HRESULT hr = KORVtiGetRootProduct(document, product); FAILED(hr)) return hr;
    return ReadProductAttribute(product.get(), name, true, value, found);
  }
  if (Is(name, "CN_CONTEXTUAL")) {
    found = 1;
    KORVAProduct_var product;
    // The root product is not used afterwards; it serves as a condition, so a document without one
    // fails here before its links are looked at.
    if (!document || FAILED(KORVtiGetRootProduct(document, product))) return E_FAIL;
    return ReadContextual(document, value);
  }
  if (Is(name, "Material") || Is(name, "RefMaterial")) {
    found = 1;
    // A null document is tolerated for the material alone among these families: the answer is
    // S_OK, found 1 and an empty value.
    if (document) ReadMaterial(document, value);
    return S_OK;
  }
  if (Is(name, "GENERIC_NAME") || Is(name, "KORVA_ASM_VARIANT_NAME") || Is(name, "KORVA_ASM_VARIANT_COMMENT")) {
    found = 1;
    KORVAProduct_var root;
    if (FAILED(KORVtiGetRootProduct(document, root))) return E_FAIL;
    // The conversion to KORIProduct may give null, which ReadVariantProperty answers with E_FAIL.
    return ReadVariantProperty(KORIProduct_var(root), name, value);
  }
  return S_OK;
}

// The reader for a component: texts, source and whole-product measures. Main-body names, material,
// context and variant names are reported as not found. A null product is an error only for a name
// this reader handles.
HRESULT KORVtiGetProductInstanceProperty(const KORIProduct_var& product, const KORUnicodeString& name,
                                         KORUnicodeString& value, int& found) {
  found = 0;
  value = KORUnicodeString();
  const InertiaName* inertiaName = FindInertia(name);
  const bool own = KORVtiProductAttributes::TextOf(name) || Is(name, "CN_SOURCE") ||
                   (inertiaName && !inertiaName->mainBody);
  if (!own) return S_OK;
  found = 1;
  if (!product) return E_FAIL;
  return ReadProductAttribute(product.get(), name, false, value, found);
}

HRESULT KORVtiGetProductDocUserProperty(const KORDocumentRef& document, const KORUnicodeString& name,
                                        KORUnicodeString& value, int& found) {
  // The search object lives for this one call, so the user properties are loaded anew each time.
  // To read several names of one document, keep a KORVtiUserPropertySearch and call its Find
  // repeatedly.
  return KORVtiUserPropertySearch(document).Find(name, value, found);
}

namespace {
// A name as the name index keys it: its UTF-16 units seen as bytes, equal exactly when the names are.
std::string_view KeyOf(const KORUnicodeString& name) {
  // The view owns nothing and is valid only while the name lives unchanged. Its length is in
  // bytes: a name of three UTF-16 units gives a view of six.
  return {reinterpret_cast<const char*>(name.Std().data()), name.Std().size() * sizeof(char16_t)};
}
}  // namespace

void KORVtiUserPropertySearch::Load() {
  // Set before the work, so loading is attempted once even when it fails or stops early. Of the
  // early returns, only a root without the properties interface records an error; the others leave
  // the index unfilled, and the search simply has nothing to find.
  _loaded = true;
  KORVAProduct_var root;
  if (FAILED(KORVtiGetRootProduct(_document, root))) return;
  KORIPrdProperties_var properties(root);
  if (!properties) {
    _loadResult = E_FAIL;
    return;
  }
  KORBaseUnknown_var publisherObject;
  if (FAILED(properties->GetUserPropertyPublisher(publisherObject)) || !publisherObject) return;
  KORIParmPublisher_var publisher(publisherObject);
  if (!publisher) return;
  _parameters = publisher->GetParameters(false);
  const auto count = static_cast<std::size_t>(_parameters.Size());
  _shortNames.reserve(count);
  for (const KORBaseUnknown_var& item : _parameters) {
    KORICkeParm_var parameter(item);
    // An item that is not a parameter still gets an entry, an empty one, so that _shortNames and
    // _parameters stay aligned position by position.
    _shortNames.push_back(parameter ? KORVtiProductAttributes::UserPropertyShortName(parameter->GetName())
                                    : KORUnicodeString());
  }
  // Each short name's positions chained in list order, the chain's last kept while building.
  _nextOfShortName.assign(count, KORNameIndex::npos);
  std::vector<std::size_t> lastOfFirst(count, KORNameIndex::npos);
  _firstOfShortName.Reserve(count);
  const auto nameAt = [this](std::size_t i) { return KeyOf(_shortNames[i]); };
  for (std::size_t i = 0; i < count; ++i) {
    // Insert gives the first position holding this name and whether it was new. For the names A,
    // B, A, A, the third links 0 to 2 and the fourth links 2 to 3, so A's chain is 0, 2, 3 and B's
    // is 1 alone. lastOfFirst[0] moves from 0 to 2 to 3 and spares walking the chain at each
    // repeat.
    const auto [first, entered] = _firstOfShortName.Insert(KeyOf(_shortNames[i]), i, nameAt);
    if (!entered) _nextOfShortName[lastOfFirst[first]] = i;
    lastOfFirst[first] = i;
  }
}

// Loads on first use; later calls reuse the index. A recorded load failure is returned at each
// call, with found 0 and an empty value.
HRESULT KORVtiUserPropertySearch::Find(const KORUnicodeString& name, KORUnicodeString& value, int& found) {
  found = 0;
  value = KORUnicodeString();
  if (!_loaded) Load();
  if (FAILED(_loadResult)) return _loadResult;
  const auto nameAt = [this](std::size_t i) { return KeyOf(_shortNames[i]); };
  // Every user property of the name is visited: when several share it, the last one's value stays.
  for (std::size_t at = _firstOfShortName.Find(KeyOf(name), nameAt); at != KORNameIndex::npos;
       at = _nextOfShortName[at]) {
    // Index positions count from 0 and the parameter list from 1, so position 2 is list entry 3.
    KORICkeParm_var parameter(_parameters[static_cast<int>(at) + 1]);
    std::string text;
    // An unreadable property is passed over, keeping the value of an earlier one of the same name.
    // If none can be read, the answer is S_OK with found 0.
    if (!parameter || FAILED(parameter->GetValueAsText(text))) continue;
    found = 1;
    value = KORUnicodeString::FromUTF8(text);
  }
  return S_OK;
}

// Parts and drawings publish their parameters through the literals root of their container; for
// any other type the first document root serves as the publisher. The output is cleared first and
// is non-null exactly when S_OK is returned.
HRESULT KORVtiGetParmPublisher(const KORDocumentRef& document, KORIParmPublisher_var& publisher) {
  KORVtiPerfoInstance probe("Mapping", "KORVtiGetParmPublisher");
  publisher = nullptr;
  if (!document) return E_FAIL;
  const std::string& type = document->GetType();
  if (type == "KORPart" || type == "KORDrawing") {
    KORIContainerOfDocument_var container(document->GetObject());
    KORBaseUnknown_var root;
    if (!container || FAILED(container->GetLiteralsRoot(root)) || !root) return E_FAIL;
    KORILiteralsRoot_var literals(root);
    KORBaseUnknown_var found;
    if (!literals || FAILED(literals->GetPublisher(found)) || !found) return E_FAIL;
    publisher = KORIParmPublisher_var(found);
  } else {
    KORIDocRoots_var roots(document->GetObject());
    if (!roots) return E_FAIL;
    KORListValKORBaseUnknown_var list = roots->GiveDocRoots();
    if (list.IsEmpty()) return E_FAIL;
    publisher = KORIParmPublisher_var(list[1]);
  }
  return publisher ? S_OK : E_FAIL;
}

// Fills two parallel lists: names[i] belongs to parameters[i], which KORVtiGetCkeProperty relies
// on. A null publisher gives two empty lists and S_OK.
HRESULT KORVtiGetVisibleParms(const KORIParmPublisher_var& publisher, KORListValKORBaseUnknown_var& parameters,
                              KORListValKORUnicodeString& names) {
  KORVtiPerfoInstance probe("Mapping", "KORVtiGetVisibleParms");
  parameters.RemoveAll();
  names.RemoveAll();
  if (!publisher) return S_OK;
  KORParmDictionary::VisibleParms(publisher.get(), parameters, true);
  const KORUnicodeString materialName = MaterialParameterName();
  for (const KORBaseUnknown_var& item : parameters) {
    KORICkeParm_var parameter(item);
    if (!parameter) {
      // The empty name holds the place of an item that is not a parameter; leaving it out would
      // shift every later name against its parameter.
      names.Append(KORUnicodeString());
      continue;
    }
    const KORUnicodeString name = KORUnicodeString::FromUTF8(parameter->GetName());
    // Both the catalogue's name and the plain "Material" are listed as "Material", so a look-up by
    // that name works whatever the catalogue says.
    names.Append(name == materialName || name == KORUnicodeString("Material") ? KORUnicodeString("Material") : name);
  }
  return S_OK;
}

namespace {
// The value of the parameter at a position of the list (0 for none).
HRESULT ReadCkeAt(const KORListValKORBaseUnknown_var& parameters, int position, KORUnicodeString& value, int& found) {
  // No position, or one past the end, is not an error: found keeps the 0 its callers set.
  if (!position || position > parameters.Size()) return S_OK;
  KORICkeParm_var parameter(parameters[position]);
  if (!parameter) return E_FAIL;
  // Set once the parameter exists, so a value that cannot be read gives E_FAIL with found 1, while
  // an entry that is not a parameter gives E_FAIL with found 0.
  found = 1;
  std::string text;
  if (FAILED(parameter->GetValueAsText(text))) return E_FAIL;
  value = KORUnicodeString::FromUTF8(text);
  return S_OK;
}

KORUnicodeString Quoted(const KORUnicodeString& name) { return KORUnicodeString("`") + name + KORUnicodeString("`"); }
}  // namespace

// The name is tried as given, then between backquotes: Bolt Size is looked up next as `Bolt Size`.
// The two lists must be parallel, as KORVtiGetVisibleParms fills them.
HRESULT KORVtiGetCkeProperty(const KORListValKORBaseUnknown_var& parameters, const KORListValKORUnicodeString& names,
                             const KORUnicodeString& name, KORUnicodeString& value, int& found) {
  found = 0;
  value = KORUnicodeString();
  int position = names.Locate(name);
  if (!position) position = names.Locate(Quoted(name));
  return ReadCkeAt(parameters, position, value, found);
}

// Look-ups in the result need the same list of names, in the same order, because positions are
// turned back into names through it.
KORNameIndex KORVtiIndexOfNames(const KORListValKORUnicodeString& names) {
  KORNameIndex index;
  const auto count = static_cast<std::size_t>(names.Size());
  index.Reserve(count);
  const auto nameAt = [&](std::size_t i) { return KeyOf(names[static_cast<int>(i) + 1]); };
  for (std::size_t i = 0; i < count; ++i) index.Insert(nameAt(i), i, nameAt);  // a repeated name keeps its first place
  return index;
}

// Same search order and answers as the overload without an index, for callers reading many names
// from one list. The index must have been built by KORVtiIndexOfNames from these very names.
HRESULT KORVtiGetCkeProperty(const KORListValKORBaseUnknown_var& parameters, const KORListValKORUnicodeString& names,
                             const KORNameIndex& index, const KORUnicodeString& name, KORUnicodeString& value,
                             int& found) {
  found = 0;
  value = KORUnicodeString();
  const auto nameAt = [&](std::size_t i) { return KeyOf(names[static_cast<int>(i) + 1]); };
  std::size_t at = index.Find(KeyOf(name), nameAt);
  if (at == KORNameIndex::npos) at = index.Find(KeyOf(Quoted(name)), nameAt);
  // Converts to the list's counting from 1, with 0 for not found: index position 4 becomes 5, and
  // npos becomes 0.
  return ReadCkeAt(parameters, at == KORNameIndex::npos ? 0 : static_cast<int>(at) + 1, value, found);
}
