// The application object: items by name (registered, or made through the dictionary), the documents
// collection and the active document.
#include "KORAutomationApplication.h"

#include "KORAutomationDocument.h"
#include "KORAutomationDocuments.h"
#include "KORFrame.h"
#include "KORICreateInstance.h"
#include "KORIVBExtension.h"
#include "KORSession.h"

// Scripts reach the host through one application object per process, made on first use and kept
// until Reset. GetItem looks up a name among the registered items first and then turns to
// KORCreateAutomationObject, which makes an object by class name and reduces it to an IDispatch.
// The active document is not simply stored: GetActiveDocument works it out on each request from
// the frame, a weak reference and the session's list. SetActiveDocument feeds both the weak
// reference and the frame's current editor.
KORImplementClass(KORAutomationApplication, KORImplementation, KORBaseObject, KORNullLateType, "KORAutomation")

namespace {

constexpr DISPID kDocumentsId = 1;
constexpr DISPID kActiveDocumentId = 2;

KORAutomationApplication*& Instance() {
  static KORAutomationApplication* application = nullptr;
  return application;
}

// Item names compare ignoring case, as member names do.
std::u16string Fold(const KORUnicodeString& name) {
  // Folds only the letters A to Z, so "Part" and "PART" both become "part" while accented letters
  // still compare exactly.
  std::u16string folded = name.Std();
  for (char16_t& c : folded)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return folded;
}

}  // namespace

// The pointer returned is borrowed: the creation reference belongs to the slot in Instance(), so
// code that hands the object on must call AddRef first, as KORGetAutomationApplication does.
KORAutomationApplication* KORAutomationApplication::Get() {
  KORAutomationApplication*& application = Instance();
  if (!application) application = new KORAutomationApplication();
  return application;
}

// Drops the items explicitly, because the object outlives the Release below if anyone else still
// holds a reference. The slot is emptied first, so a later Get makes a new application.
void KORAutomationApplication::Reset() {
  if (KORAutomationApplication* application = std::exchange(Instance(), nullptr)) {
    application->_items.clear();
    application->Release();
  }
}

KORAutomationApplication::KORAutomationApplication() : KORBaseObject("KORVA") {
  AddGetter(u"Documents", kDocumentsId, [](const KORDispatchArgs&) {
    return KORDispatchValue(KORAutomationDocuments::Make().get());
  });
  AddGetter(u"ActiveDocument", kActiveDocumentId, [this](const KORDispatchArgs&) {
    KORComPtr<IDispatch> document = KORAutomationDocument::For(GetActiveDocument());
    return KORVariant(document.Get());
  });
}

KORAutomationApplication::~KORAutomationApplication() = default;

HRESULT KORAutomationApplication::get_Parent(KORVABase** out) { return get_Application(out); }

HRESULT KORAutomationApplication::put_Name(BSTR) { return E_ACCESSDENIED; }

HRESULT KORAutomationApplication::GetItem(BSTR name, IDispatch** out) {
  // From here on `*out` is null on every failure, and a caller need not clear it.
  if (!out) return E_POINTER;
  *out = nullptr;
  const KORUnicodeString itemName = KORUnicodeString::BuildFromBSTR(name);
  if (itemName.Std().empty()) return E_INVALIDARG;
  if (auto found = _items.find(Fold(itemName)); found != _items.end()) {
    // A registered item that has no IDispatch ends the search with E_NOINTERFACE; the dictionary
    // is not tried for its name.
    KORComPtr<IDispatch> dispatch = KORComPtr<IDispatch>::Query(found->second.Get(), IID_IDispatch);
    if (!dispatch) return E_NOINTERFACE;
    *out = dispatch.CopyOut();
    return S_OK;
  }
  KORComPtr<IDispatch> made;
  const HRESULT hr = KORCreateAutomationObject(itemName, made);
  if (SUCCEEDED(hr)) *out = made.CopyOut();
  return hr;
}

HRESULT KORAutomationApplication::SetActiveDocument(const KORDocumentRef& document) {
  if (!document) return E_INVALIDARG;
  // Remembered before the editor is tried, so the choice stands even when opening the editor
  // fails, and it is all that happens when there is no frame.
  _active = document;
  KORApplicationFrame* frame = KORApplicationFrame::GetFrame();
  if (!frame) return S_OK;
  KORFrmEditorRef editor;
  if (HRESULT hr = frame->OpenEditor(document, editor); FAILED(hr)) return hr;
  return frame->SetCurrentEditor(editor);
}

HRESULT KORAutomationApplication::RegisterItem(const KORUnicodeString& name, IUnknown* object) {
  if (name.Std().empty() || !object) return E_INVALIDARG;
  // Registering a name again, in whatever case, replaces the earlier object.
  _items[Fold(name)] = KORComPtr<IUnknown>(object);
  return S_OK;
}

HRESULT KORAutomationApplication::UnregisterItem(const KORUnicodeString& name) {
  // S_FALSE also passes SUCCEEDED, so a caller who wants to know whether something was removed
  // must compare with S_OK.
  return _items.erase(Fold(name)) ? S_OK : S_FALSE;
}

KORDocumentRef KORAutomationApplication::GetActiveDocument() const {
  const KORSession* session = KORSession::GetPtrSession();
  if (!session) return nullptr;
  // With a frame, the document of the current editor is the one the user works in.
  if (const KORApplicationFrame* frame = KORApplicationFrame::GetFrame()) {
    if (KORFrmEditorRef editor = frame->GetCurrentEditor())
      if (KORDocumentRef document = editor->GetDocument(); document && session->Contains(document)) return document;
  }
  // The document may still be alive through other references after leaving the session, so a
  // successful lock is not enough.
  if (KORDocumentRef active = _active.lock(); active && session->Contains(active)) return active;
  const auto& documents = session->GetDocuments();
  // With no editor and no remembered document, the last one in the session's list counts as
  // active.
  return documents.empty() ? nullptr : documents.back();
}

HRESULT KORGetAutomationApplication(const KORApplicationFrame* frame, KORVABase** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The frame is only tested for presence; the application returned is the same for any frame.
  if (!frame) return E_FAIL;
  KORAutomationApplication* application = KORAutomationApplication::Get();
  application->AddRef();
  *out = application;
  return S_OK;
}

HRESULT KORCreateAutomationObject(const KORUnicodeString& name, KORComPtr<IDispatch>& out) {
  out.Reset();
  const std::string className = name.ToUTF8();
  KORBaseUnknown_var made;
  if (const HRESULT hr = KORCreateInstanceOfType(className, made); FAILED(hr)) return hr;
  // An object with the extension interface names its automation face through GetObjects; without
  // it the object itself must answer IDispatch.
  if (KORIVBExtension_var extension(made.get()); extension) {
    KORVABase* face = nullptr;
    KORBstr itemName = name.ToKORBstr();
    const HRESULT hr = extension->GetObjects(itemName.Get(), &face);
    KORVABase_var held;
    // Attached before the result is checked, so that a reference handed out together with a
    // failure is still released.
    held.Attach(face);
    if (FAILED(hr)) return hr;
    if (!held) return E_NOINTERFACE;
    out = KORComPtr<IDispatch>::Query(static_cast<KORBaseUnknown*>(held.get()), IID_IDispatch);
  } else {
    out = KORComPtr<IDispatch>::Query(static_cast<KORBaseUnknown*>(made.get()), IID_IDispatch);
  }
  return out ? S_OK : E_NOINTERFACE;
}
