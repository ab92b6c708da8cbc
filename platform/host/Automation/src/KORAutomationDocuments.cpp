// The documents collection: the session's documents by position or name, and File > Open and New as a
// script asks them.
#include "KORAutomationDocuments.h"

#include "KORAutomationApplication.h"
#include "KORAutomationDocument.h"
#include "KORAutomationText.h"
#include "KORDocumentServices.h"
#include "KORDocumentTypes.h"
#include "KORSession.h"

#include <filesystem>

// Gives scripts the session's documents, and opens or makes new ones. The collection holds no
// documents of its own: Count and Item read the session's list on each call, so separate
// collection objects show the same contents. Open and Add run the File menu's methods and then
// make the result the active document. The members wrap each document through
// KORAutomationDocument::For, which gives a script the same object for the same document.
KORImplementClass(KORAutomationDocuments, KORImplementation, KORBaseObject, KORNullLateType, "KORAutomation")

namespace {

constexpr DISPID kCountId = 1;
constexpr DISPID kItemId = 2;
constexpr DISPID kOpenId = 3;
constexpr DISPID kAddId = 4;
constexpr DISPID kActiveDocumentId = 5;
constexpr DISPID kOpenForComparisonId = 6;

using kor_automation::Wide;

const std::vector<KORDocumentRef>& SessionDocuments() {
  // An empty static list lets the function return a reference even when there is no session, so
  // callers see zero documents and need no check of their own.
  static const std::vector<KORDocumentRef> none;
  const KORSession* session = KORSession::GetPtrSession();
  return session ? session->GetDocuments() : none;
}

}  // namespace

// The caller owns the only reference, so a temporary from Make() lasts just to the end of its
// expression unless something else takes a reference.
KORVABase_var KORAutomationDocuments::Make() {
  KORVABase_var made;
  made.Attach(new KORAutomationDocuments());  // takes the creation reference
  return made;
}

KORAutomationDocuments::KORAutomationDocuments() : KORBaseObject("Documents") {
  AddGetter(u"Count", kCountId, [](const KORDispatchArgs&) {
    return KORVariant(static_cast<LONG>(SessionDocuments().size()));
  });
  AddGetter(u"Item", kItemId, [](const KORDispatchArgs& args) {
    // Find answers null both for a name or position without a match and for a value that is no
    // position at all; all of these become the one error below.
    KORDocumentRef document = Find(args[0]);
    if (!document)
      throw KORAutomationError(E_INVALIDARG, u"no such document in session: " + args[0].ToString());
    KORComPtr<IDispatch> item = KORAutomationDocument::For(document);
    return KORVariant(item.Get());
  }, 1);
  AddMethod(u"Open", kOpenId, 1, 1, [](const KORDispatchArgs& args) {
    KORDocumentRef document;
    const std::string path = KORUnicodeString(args.String(0)).ToUTF8();
    kor_automation::CheckDocumentService(Open(path, document), "cannot open " + path);
    KORComPtr<IDispatch> item = KORAutomationDocument::For(document);
    return KORVariant(item.Get());
  });
  // Opens the document for a design comparison: shown to be compared, not edited.
  AddMethod(u"OpenForComparison", kOpenForComparisonId, 1, 1, [](const KORDispatchArgs& args) {
    KORDocumentRef document;
    const std::string path = KORUnicodeString(args.String(0)).ToUTF8();
    kor_automation::CheckDocumentService(Open(path, document), "cannot open " + path);
    // Set only after Open has succeeded, when the document is already active and shown in an
    // editor if there is a frame.
    document->SetOpenForDesignCompare(true);
    KORComPtr<IDispatch> item = KORAutomationDocument::For(document);
    return KORVariant(item.Get());
  });
  AddMethod(u"Add", kAddId, 1, 1, [](const KORDispatchArgs& args) {
    KORDocumentRef document;
    const std::string type = KORUnicodeString(args.String(0)).ToUTF8();
    kor_automation::CheckDocumentService(Add(type, document), "cannot make a new document of type " + type);
    KORComPtr<IDispatch> item = KORAutomationDocument::For(document);
    return KORVariant(item.Get());
  });
  AddGetter(u"ActiveDocument", kActiveDocumentId, [](const KORDispatchArgs&) {
    KORComPtr<IDispatch> item = KORAutomationDocument::For(KORAutomationApplication::Get()->GetActiveDocument());
    return KORVariant(item.Get());
  });
}

HRESULT KORAutomationDocuments::put_Name(BSTR) { return E_ACCESSDENIED; }

// Failures up to the null check leave `out` empty. If only the activation fails, the document is
// already open and `out` still holds it along with the error.
HRESULT KORAutomationDocuments::Open(const std::string& path, KORDocumentRef& out) {
  out.reset();
  if (!KORSession::GetPtrSession()) return E_UNEXPECTED;
  const HRESULT hr = KORFileMenuMethods::Open(path, out);
  if (FAILED(hr)) return hr;
  if (!out) return E_FAIL;
  // Shown in an editor, as an interactive open or new does.
  if (HRESULT shown = KORAutomationApplication::Get()->SetActiveDocument(out); FAILED(shown)) return shown;
  // Returns the menu method's own result, so a success code other than S_OK reaches the caller.
  return hr;
}

HRESULT KORAutomationDocuments::Add(const std::string& type, KORDocumentRef& out) {
  out.reset();
  if (!KORSession::GetPtrSession()) return E_UNEXPECTED;
  std::string hostType = type;
  // The type is tried as given and then with the prefix: "Part" becomes "KORPart" if only that is
  // registered. If neither is known, the text goes to New unchanged and New decides.
  if (!KORDocumentTypes::FindByType(hostType) && KORDocumentTypes::FindByType("KOR" + type))
    hostType = KORDocumentTypes::FindByType("KOR" + type)->type;
  const HRESULT hr = KORFileMenuMethods::New(hostType, out);
  if (FAILED(hr)) return hr;
  if (!out) return E_FAIL;
  // Shown in an editor, as an interactive open or new does.
  if (HRESULT shown = KORAutomationApplication::Get()->SetActiveDocument(out); FAILED(shown)) return shown;
  return hr;
}

// A string is always taken as a name, even "2"; any other value is converted to a position. Null
// means not found.
KORDocumentRef KORAutomationDocuments::Find(const KORVariant& which) {
  const auto& documents = SessionDocuments();
  if (which.vt != VT_BSTR) {
    LONG position = 0;
    try {
      // A value that cannot be converted counts as not found, so the caller can report it like any
      // other miss.
      position = which.ToLong();
    } catch (const KORAutomationError&) {
      return nullptr;
    }
    // Positions start at 1: with three documents, 1 to 3 give elements 0 to 2, while 0 and 4 give
    // null. Testing for less than 1 first keeps negative numbers out of the unsigned cast.
    if (position < 1 || static_cast<std::size_t>(position) > documents.size()) return nullptr;
    return documents[position - 1];
  }
  const std::string name = KORUnicodeString(which.ToString()).ToUTF8();
  for (const KORDocumentRef& document : documents) {
    const std::string& path = document->GetPhysicalPath();
    // Display name and full path must match exactly, the bare file name in any case, so
    // "wheel.doc" finds "/work/Wheel.doc". The first match in session order wins. The empty-path
    // tests keep a document without a file from matching an empty name.
    if (document->GetDisplayName() == name || (!path.empty() && path == name) ||
        (!path.empty() && KOREqualsIgnoringCase(std::filesystem::path(path).filename().string(), name)))
      return document;
  }
  return nullptr;
}
