// Automation products: the product texts of a part or product document and its instances, which scripts
// read, add and remove.
#include "KORAutomationProduct.h"

#include "KORAutomationDocument.h"
#include "KORAutomationText.h"

// Exposes the root product of a document: its texts, user properties and component instances.
// Members fetch the product through Product() on each call, which checks the session again, so a
// script may keep the object while the document changes. Instances are addressed by name and never
// given out as objects; AddComponent takes an automation document and answers the name to use in
// later calls. The part number doubles as the object's name.
KORImplementClass(KORAutomationProduct, KORImplementation, KORBaseObject, KORNullLateType, "KORAutomation")

namespace {

// UserProperties comes last because its group takes ids 13 to 15; an id added after it must start
// at 16.
enum : DISPID {
  kPartNumberId = 1,
  kRevisionId,
  kDefinitionId,
  kNomenclatureId,
  kDescriptionId,
  kSourceId,
  kInstancesId,
  kReferenceOfId,
  kAddComponentId,
  kRemoveComponentId,
  kPositionId,
  kSetPositionId,
  kUserPropertiesId,  // and the two after it
};

using kor_automation::Narrow;
using kor_automation::Wide;

}  // namespace

// Throws for a null document or one without a root product, so the object is never made for a
// document that cannot serve it. Each call makes a new object.
KORComPtr<IDispatch> KORAutomationProduct::For(const KORDocumentRef& document, KORVABase* parent) {
  if (!document || !document->GetRootProduct())
    throw KORAutomationError(E_FAIL, Wide((document ? document->GetDisplayName() : "the document") + " has no product"));
  KORComPtr<IDispatch> made;
  made.Attach((new KORAutomationProduct(document, parent))->AsDispatch());  // takes the creation reference
  return made;
}

// Throws KORAutomationError, which suits the bound members; get_Name and put_Name return an
// HRESULT and have to catch it.
KORProduct& KORAutomationProduct::Product() const {
  KORProduct* product = kor_automation::RequireInSession(_document)->GetRootProduct();
  if (!product) throw KORAutomationError(E_FAIL, Wide(_document->GetDisplayName() + " has no product"));
  return *product;
}

KORAutomationProduct::KORAutomationProduct(KORDocumentRef document, KORVABase* parent)
    : KORBaseObject("Product", parent), _document(std::move(document)) {
  // One row per plain text: the member pointers say which field to read and which setter to call,
  // so one pair of lambdas serves all rows. Another text of this kind needs only a new id and a
  // new row.
  struct Text {
    const char16_t* name;
    DISPID id;
    std::string KORVAProductTexts::*field;
    HRESULT (KORProduct::*set)(std::string);
    const char* what;
  };
  const Text texts[] = {
      {u"Revision", kRevisionId, &KORVAProductTexts::revision, &KORProduct::SetRevision, "the revision"},
      {u"Definition", kDefinitionId, &KORVAProductTexts::definition, &KORProduct::SetDefinition, "the definition"},
      {u"Nomenclature", kNomenclatureId, &KORVAProductTexts::nomenclature, &KORProduct::SetNomenclature,
       "the nomenclature"},
      {u"Description", kDescriptionId, &KORVAProductTexts::description, &KORProduct::SetDescription,
       "the description"},
      {u"Source", kSourceId, &KORVAProductTexts::source, &KORProduct::SetSource, "the source"},
  };
  for (const Text& text : texts) {
    // Captures the member pointer by value, because the table is local and gone once the
    // constructor returns, while the lambda lives as long as the object.
    AddGetter(text.name, text.id, [this, field = text.field](const KORDispatchArgs&) {
      return KORVariant(Wide(Product().Texts().*field));
    });
    // Uses the same id as the getter, so reading and assigning are two sides of one property.
    // `what` can be captured as a bare pointer since it points to a string literal.
    AddSetter(text.name, text.id, [this, set = text.set, what = text.what](const KORDispatchArgs& args) {
      const std::string value = Narrow(args.String(0));
      kor_automation::CheckSet((Product().*set)(value), what, {value});
      return KORVariant();
    });
  }
  AddGetter(u"PartNumber", kPartNumberId, [this](const KORDispatchArgs&) {
    return KORVariant(Wide(Product().Texts().partNumber));
  });
  // Kept out of the table because its setter can refuse a value for reasons of its own, which need
  // a separate message.
  AddSetter(u"PartNumber", kPartNumberId, [this](const KORDispatchArgs& args) {
    const std::string value = Narrow(args.String(0));
    const HRESULT hr = Product().SetPartNumber(value);
    // For a value the document can hold, CheckSet is given S_OK and the real result is left to
    // Check below, which words it as a refusal. Otherwise CheckSet sees the result first.
    kor_automation::CheckSet(KORDocCanHold(value) ? S_OK : hr, "the part number", {value});
    Check(hr, "the part number is refused: " + value);
    return KORVariant();
  });
  AddNamedValueMembers(u"UserProperties", u"UserProperty", kUserPropertiesId,
                       [this]() -> KORParameterList& { return Product().UserProperties(); });
  AddGetter(u"Instances", kInstancesId, [this](const KORDispatchArgs&) {
    std::vector<KORVariant> names;
    for (const auto& instance : Product().GetChildren()) names.emplace_back(Wide(instance->GetInstanceName()));
    return KORMakeVariantArray(names);
  });
  AddMethod(u"ReferenceOf", kReferenceOfId, 1, 1, [this](const KORDispatchArgs& args) {
    auto instance = Product().FindInstance(Narrow(args.String(0)));
    if (!instance) throw KORAutomationError(E_INVALIDARG, u"no instance " + args.String(0));
    KORDocumentRef reference = instance->GetReferenceDocument();
    // Prefers the path of the loaded reference document. If that is not loaded or has no path yet,
    // the path recorded in the instance is returned instead.
    return KORVariant(Wide(reference && !reference->GetPhysicalPath().empty() ? reference->GetPhysicalPath()
                                                                              : instance->GetReferencePath()));
  });
  AddMethod(u"AddComponent", kAddComponentId, 1, 2, [this](const KORDispatchArgs& args) {
    KORComPtr<IDispatch> component = args.Dispatch(0);
    // Null for anything that is not an automation document, including other host objects such as a
    // product.
    KORDocumentRef reference = KORAutomationDocument::DocumentOf(component.Get());
    if (!reference) throw KORAutomationError(E_INVALIDARG, u"the component must be a document");
    KORProductInstanceRef instance;
    // A missing name goes on as an empty string.
    const std::string name = args.IsMissing(1) ? std::string() : Narrow(args.String(1));
    Check(Product().AddProduct(reference, instance, name), "cannot add " + reference->GetDisplayName());
    // The name is read back from the new instance and not taken from the argument, so the script
    // gets a usable name even when it gave none.
    return KORVariant(Wide(instance->GetInstanceName()));
  });
  AddMethod(u"RemoveComponent", kRemoveComponentId, 1, 1, [this](const KORDispatchArgs& args) {
    auto instance = Product().FindInstance(Narrow(args.String(0)));
    if (!instance) throw KORAutomationError(E_INVALIDARG, u"no instance " + args.String(0));
    Check(Product().RemoveProduct(instance), "cannot remove " + Narrow(args.String(0)));
    return KORVariant();
  });
  AddMethod(u"Position", kPositionId, 1, 1, [this](const KORDispatchArgs& args) {
    auto instance = Product().FindInstance(Narrow(args.String(0)));
    if (!instance) throw KORAutomationError(E_INVALIDARG, u"no instance " + args.String(0));
    std::vector<KORVariant> values;
    // Gives the numbers in the order SetPosition reads them, so a position can be read from one
    // instance and set on another.
    for (double value : instance->GetPosition()) values.emplace_back(value);
    return KORMakeVariantArray(values);
  });
  // Twelve numbers in the host's order: the three columns of the rotation, then the translation.
  AddMethod(u"SetPosition", kSetPositionId, 2, 2, [this](const KORDispatchArgs& args) {
    auto instance = Product().FindInstance(Narrow(args.String(0)));
    if (!instance) throw KORAutomationError(E_INVALIDARG, u"no instance " + args.String(0));
    const std::vector<KORVariant> values = KORReadVariantArray(args[1]);
    // Checked before the loop, which indexes all twelve elements without further tests.
    if (values.size() != 12) throw KORAutomationError(DISP_E_TYPEMISMATCH, u"a position is an array of twelve numbers");
    KORPrdPosition position{};
    // Everything is converted into a local position first, so an element that fails to convert
    // leaves the instance where it was. An unrotated instance moved by 5 along the first axis is
    // 1,0,0, 0,1,0, 0,0,1, 5,0,0, with the translation at indexes 9 to 11.
    for (std::size_t i = 0; i < 12; ++i) position[i] = values[i].ToDouble();
    instance->SetPosition(position);
    return KORVariant();
  });
}

// The name of a product is its part number.
HRESULT KORAutomationProduct::get_Name(BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The caller expects an HRESULT, so the error thrown when the product cannot be reached is
  // turned into its code; `*out` is then still null.
  try {
    *out = KORUnicodeString::FromUTF8(Product().Texts().partNumber).ConvertToBSTR();
  } catch (const KORAutomationError& e) {
    return e.Code();
  }
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Unlike a document or the application, a product can be renamed, and doing so changes its part
// number. A refusal comes back as the setter's own result.
HRESULT KORAutomationProduct::put_Name(BSTR name) {
  try {
    return Product().SetPartNumber(KORUnicodeString::BuildFromBSTR(name).ToUTF8());
  } catch (const KORAutomationError& e) {
    return e.Code();
  }
}
