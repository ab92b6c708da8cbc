// Automation documents: one object per host document, its names and state, save, save as, close, properties,
// and its product or drawing sheets.
#include "KORAutomationDocument.h"

#include "KORAutomationApplication.h"
#include "KORAutomationDocuments.h"
#include "KORAutomationDrawing.h"
#include "KORAutomationProduct.h"
#include "KORAutomationText.h"
#include "KORDocumentServices.h"
#include "KORSession.h"

#include <filesystem>
#include <map>

// Wraps a host document as a scriptable object, with at most one such object alive per document.
// For() finds that object in the Live() map or makes it, and DocumentOf() goes the other way, from
// a script's object back to the document. The constructor enters the object in the map and binds
// its members; the destructor takes it out. Plain reads use the held document directly, while
// members that change it or reach its parts go through InSession first.
KORImplementClass(KORAutomationDocument, KORImplementation, KORBaseObject, KORNullLateType, "KORAutomation")

namespace {

// Ids count up from 1, which puts kParametersId at 15 and its group at 15 to 17. A new id placed
// after it must start at 18 or it collides with the group.
enum : DISPID {
  kFullNameId = 1,
  kPathId,
  kTypeId,
  kSavedId,
  kReadOnlyId,
  kSaveId,
  kSaveAsId,
  kCloseId,
  kActivateId,
  kProductId,
  kSetPropertyId,
  kGetPropertyId,
  kPointedId,
  kDrawingId,
  kParametersId,  // and the two after it
};

// The automation object alive for each document; an entry leaves with its object.
std::map<const KORDocument*, KORAutomationDocument*>& Live() {
  // The map holds plain pointers without references, so it keeps no object alive; it relies on the
  // destructor to remove each entry.
  static std::map<const KORDocument*, KORAutomationDocument*> live;
  return live;
}

using kor_automation::Narrow;
using kor_automation::Wide;

KORVariant Texts(const std::vector<std::string>& texts) {
  std::vector<KORVariant> values;
  for (const std::string& text : texts) values.emplace_back(Wide(text));
  return KORMakeVariantArray(values);
}

}  // namespace

// A null document gives an empty pointer, not an error, so a script asking for a missing active
// document reads nothing. While a script holds the object of a document, asking again yields that
// same object; once it is released, the next call makes a new one.
KORComPtr<IDispatch> KORAutomationDocument::For(const KORDocumentRef& document) {
  KORComPtr<IDispatch> result;
  if (!document) return result;
  if (auto found = Live().find(document.get()); found != Live().end()) return KORComPtr<IDispatch>(found->second->AsDispatch());
  auto* made = new KORAutomationDocument(document);
  result.Attach(made->AsDispatch());  // takes the creation reference
  return result;
}

// Answers null for a null object, a foreign object or a host object of another kind, and leaves
// the error to the caller: AddView and AddComponent each raise their own.
KORDocumentRef KORAutomationDocument::DocumentOf(IUnknown* object) {
  if (!object) return nullptr;
  // Only objects of the component model answer its base identity; anything else is no document.
  void* base = nullptr;
  if (FAILED(object->QueryInterface(KORBaseUnknown::ClassId(), &base)) || !base) return nullptr;
  KORBaseUnknown_var held;
  // Takes over the reference that QueryInterface added, so it is released on every return below.
  held.Attach(static_cast<KORBaseUnknown*>(base));
  auto* document = dynamic_cast<KORAutomationDocument*>(held->GetImpl());
  return document ? document->_document : nullptr;
}

// The document must not be null, since its name is read at once. The base is initialised before
// `_document`, so the name is read before the move empties the parameter.
KORAutomationDocument::KORAutomationDocument(KORDocumentRef document)
    : KORBaseObject(KORUnicodeString::FromUTF8(document->GetDisplayName()), KORAutomationDocuments::Make().get()),
      _document(std::move(document)) {
  Live()[_document.get()] = this;
  // Reads such as this one skip InSession, so they still answer for a document that was closed
  // while a script held its object.
  AddGetter(u"FullName", kFullNameId, [this](const KORDispatchArgs&) {
    return KORVariant(Wide(_document->GetPhysicalPath()));
  });
  AddGetter(u"Path", kPathId, [this](const KORDispatchArgs&) {
    // A path "/work/a.doc" reads as "/work", and an empty path stays empty.
    return KORVariant(Wide(std::filesystem::path(_document->GetPhysicalPath()).parent_path().string()));
  });
  AddGetter(u"Type", kTypeId, [this](const KORDispatchArgs&) { return KORVariant(Wide(_document->GetType())); });
  AddGetter(u"Saved", kSavedId, [this](const KORDispatchArgs&) { return KORVariant(!_document->IsModified()); });
  AddGetter(u"ReadOnly", kReadOnlyId, [this](const KORDispatchArgs&) { return KORVariant(_document->IsReadOnly()); });
  AddMethod(u"Save", kSaveId, 0, 0, [this](const KORDispatchArgs&) {
    kor_automation::CheckDocumentService(KORDocumentServices::Save(InSession()), "cannot save " + _document->GetDisplayName());
    return KORVariant();
  });
  AddMethod(u"SaveAs", kSaveAsId, 1, 2, [this](const KORDispatchArgs& args) {
    const std::string path = Narrow(args.String(0));
    // A missing type is passed on as an empty string, leaving the choice to the service.
    const std::string type = args.IsMissing(1) ? std::string() : Narrow(args.String(1));
    kor_automation::CheckDocumentService(KORDocumentServices::SaveAs(InSession(), path, type), "cannot save as " + path);
    return KORVariant();
  });
  // Takes the document out of the session, but this object and the document it holds live on until
  // the script lets go of them.
  AddMethod(u"Close", kCloseId, 0, 0, [this](const KORDispatchArgs&) {
    kor_automation::CheckDocumentService(KORDocumentServices::Remove(InSession()), "cannot close " + _document->GetDisplayName());
    return KORVariant();
  });
  AddMethod(u"Activate", kActivateId, 0, 0, [this](const KORDispatchArgs&) {
    // Goes through the application, so the document is also shown in an editor when there is a
    // frame.
    Check(KORAutomationApplication::Get()->SetActiveDocument(InSession()), "cannot activate " + _document->GetDisplayName());
    return KORVariant();
  });
  AddGetter(u"Product", kProductId, [this](const KORDispatchArgs&) {
    // Unlike the document's own object, the product object is made anew on each read, with this
    // document as its parent.
    KORComPtr<IDispatch> product = KORAutomationProduct::For(InSession(), this);
    return KORVariant(product.Get());
  });
  AddMethod(u"SetProperty", kSetPropertyId, 2, 2, [this](const KORDispatchArgs& args) {
    const std::string name = Narrow(args.String(0)), value = Narrow(args.String(1));
    kor_automation::CheckSet(InSession()->SetDocProperty(name, value),
                             "the property \"" + kor_automation::Shown(name) + "\"", {name, value});
    return KORVariant();
  });
  // A property the document does not have reads as nothing.
  AddMethod(u"GetProperty", kGetPropertyId, 1, 1, [this](const KORDispatchArgs& args) {
    std::string value;
    if (FAILED(_document->GetDocProperty(Narrow(args.String(0)), value))) return KORVariant();
    return KORVariant(Wide(value));
  });
  AddGetter(u"Pointed", kPointedId, [this](const KORDispatchArgs&) { return Texts(_document->GetPointedPaths()); });
  // The list is fetched through the callback on each use instead of being kept, so the session
  // check is repeated every time.
  AddNamedValueMembers(u"Parameters", u"Parameter", kParametersId, [this]() -> KORParameterList& {
    return InSession()->Parameters();
  });
  AddGetter(u"Drawing", kDrawingId, [this](const KORDispatchArgs&) {
    KORComPtr<IDispatch> drawing = KORAutomationDrawing::For(InSession(), this);
    return KORVariant(drawing.Get());
  });
}

// Members are destroyed after this body runs, so `_document` still gives the key that the
// constructor used.
KORAutomationDocument::~KORAutomationDocument() { Live().erase(_document.get()); }

const KORDocumentRef& KORAutomationDocument::InSession() const { return kor_automation::RequireInSession(_document); }

// The name of a document is its file's (or its default name until saved).
HRESULT KORAutomationDocument::get_Name(BSTR* out) {
  // Reads the display name afresh, since the name given to the base in the constructor dates from
  // the object's creation.
  if (!out) return E_POINTER;
  *out = KORUnicodeString::FromUTF8(_document->GetDisplayName()).ConvertToBSTR();
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT KORAutomationDocument::put_Name(BSTR) { return E_ACCESSDENIED; }
