// The rows of a global refresh: what they hold and the texts and icon names they build from the catalogues
// "KORVtiGlobalRefreshInfoNew".
#include "refresh/KORVtiGlobalRefreshInfoNew.h"

#include "KORMsgCatalog.h"
#include "KORRscCatalog.h"
#include "KORVtiFramework.h"
#include "KORVtiTraces.h"
#include "refresh/KORVtiGRError.h"

// Keeps the outcome of one refresh row in plain fields and turns them on request into catalogue
// keys, then into texts and icon names. The key builders only read the fields and append string
// parts; the catalogues are opened by the methods that call them. No text or icon is stored, so
// each answer follows the fields as they stand, and action, status, revisions and states have to
// be set before it is asked for. The proposal flag chooses between what a row shows before the
// refresh and after it.
KORVtiImplementClass(KORVtiGlobalRefreshInfoNew, KORImplementation, KORBaseUnknown, KORNullLateType)
KORImplementTIE(KORIGenericProcessInfoNew, KORVtiGlobalRefreshInfoNew)

namespace {

// Gives the last part of a state icon key: 3 becomes "3", -2 becomes "Unknown", and another
// negative value, such as the -1 a new row starts with, adds nothing.
KORString StateNumber(int state) {
  if (state >= 0) return KORString::BuildFromNum(state);
  return state == -2 ? KORString("Unknown") : KORString();
}

bool Concat(KORString& key, const char* part) {
  key = KORString(key.Std() + part);
  return true;
}

}  // namespace

KORVtiGlobalRefreshInfoNew::KORVtiGlobalRefreshInfoNew() {
  GetTraceVtiGR().Write(4, "<--> KORVtiGlobalRefreshInfoNew::KORVtiGlobalRefreshInfoNew()");
}

KORVtiGlobalRefreshInfoNew::~KORVtiGlobalRefreshInfoNew() {
  GetTraceVtiGR().Write(4, "<--> KORVtiGlobalRefreshInfoNew::~KORVtiGlobalRefreshInfoNew()");
}

void KORVtiGlobalRefreshInfoNew::SetNotUnloadableStatus(int status) { _notUnloadable = status; }
int KORVtiGlobalRefreshInfoNew::GetNotUnloadableStatus() { return _notUnloadable; }
void KORVtiGlobalRefreshInfoNew::SetModified(unsigned char modified) { _modified = modified; }
unsigned char KORVtiGlobalRefreshInfoNew::IsModified() { return _modified; }
void KORVtiGlobalRefreshInfoNew::SetReplaceAction(int action) { _action = action; }
int KORVtiGlobalRefreshInfoNew::GetReplaceAction() { return _action; }

void KORVtiGlobalRefreshInfoNew::SetRevisions(const KORUnicodeString& revision, const KORUnicodeString& latestRevision) {
  if (revision != _revision) _revision = revision;
  if (latestRevision != _latestRevision) _latestRevision = latestRevision;
}

void KORVtiGlobalRefreshInfoNew::GetRevisions(KORUnicodeString& revision, KORUnicodeString& latestRevision) {
  revision = _revision;
  latestRevision = _latestRevision;
}

// The refresh passes -2 for a state it could not read, which StateNumber turns into "Unknown".
void KORVtiGlobalRefreshInfoNew::SetStates(const int& hostState, const int& pdmState) {
  _hostState = hostState;
  _pdmState = pdmState;
}

void KORVtiGlobalRefreshInfoNew::GetStates(int& hostState, int& pdmState) {
  hostState = _hostState;
  pdmState = _pdmState;
}

KORString KORVtiGlobalRefreshInfoNew::RefreshIconKey() const {
  // Failed is tested before the modified flag because the refresh clears that flag on a row whose
  // copy failed; the row must still show a Modified icon.
  if (_action == KORVtiReplaceAction::Failed)
    return _notUnloadable != 0 ? "RefreshIcon.NotUnloadable.Modified" : "RefreshIcon.Unloadable.Modified";
  if (_action == KORVtiReplaceAction::None) return "RefreshIcon.None";
  if (_notUnloadable != 0) return "RefreshIcon.NotUnloadable.Modified";
  return _modified ? "RefreshIcon.Unloadable.Modified" : "RefreshIcon.Unloadable.NotModified";
}

KORString KORVtiGlobalRefreshInfoNew::ReplaceActionKey(unsigned char proposal) const {
  KORString key;
  switch (_action) {
    case KORVtiReplaceAction::None: key = "ReplaceAction.None"; break;
    case KORVtiReplaceAction::Refresh:
    case KORVtiReplaceAction::RefreshModified: key = "ReplaceAction.Refresh"; break;
    case KORVtiReplaceAction::Remove: key = "ReplaceAction.Remove"; break;
    case KORVtiReplaceAction::Insert: key = "ReplaceAction.Insert"; break;
    case KORVtiReplaceAction::Failed: key = "ReplaceAction.Failed"; break;
    // The collection's markers, such as NewerRevision, have no text of their own and leave the key
    // empty.
    default: break;
  }
  // A failed row gets the suffix even in a proposal. Otherwise only a row that was acted on does:
  // Refresh with status 0 and proposal 0 gives "ReplaceAction.Refresh.AfterRefresh", while with
  // status 5 the document was kept and the key stays "ReplaceAction.Refresh".
  if (_action == KORVtiReplaceAction::Failed ||
      (!proposal && _notUnloadable == 0 && _action != KORVtiReplaceAction::None))
    Concat(key, ".AfterRefresh");
  return key;
}

KORString KORVtiGlobalRefreshInfoNew::HostStateIconKey(unsigned char proposal) const {
  KORString key("KORVAState");
  const bool refreshed = _action == KORVtiReplaceAction::Refresh || _action == KORVtiReplaceAction::RefreshModified ||
                         _action == KORVtiReplaceAction::Failed;
  // After the refresh the status part remains only while the revisions still differ. A proposed
  // Refresh with status 5, modified, host state 2 gives "KORVAState.Status1.Value2"; once
  // refreshed to equal revisions it gives "KORVAState.Value2".
  if (refreshed && (proposal || _revision != _latestRevision))
    Concat(key, _notUnloadable != 0 && _modified ? ".Status1" : ".Status0");
  Concat(key, ".Value");
  Concat(key, StateNumber(_hostState).ConvertToChar());
  return key;
}

KORString KORVtiGlobalRefreshInfoNew::PdmStateIconKey() const {
  KORString key("VANTORELState");
  Concat(key, StateNumber(_pdmState).ConvertToChar());
  return key;
}

void KORVtiGlobalRefreshInfoNew::GetStateIcons(KORString& hostIcon, KORString& pdmIcon, unsigned char proposal) {
  hostIcon = KORString(KORRscCatalog::BuildResource(KORVtiGRCatalog, HostStateIconKey(proposal), KORUnicodeString()).ToUTF8());
  pdmIcon = KORString(KORRscCatalog::BuildResource(KORVtiGRCatalog, PdmStateIconKey(), KORUnicodeString()).ToUTF8());
}

// Before the refresh every message but an Information is shown as it stands. Afterwards only
// Failed and Error rows speak, through the same key with ".AfterRefresh" and the same parameters.
// The text is emptied first, so a row without error gives an empty one.
void KORVtiGlobalRefreshInfoNew::GetMessageText(KORUnicodeString& text, unsigned char proposal) {
  text = KORUnicodeString();
  if (!_error) return;
  const int type = KORVtiGRError::TypeOf(*_error);
  if (proposal) {
    if (type != KORVtiGRErrorType::Information) text = _error->GetMessageText();
    return;
  }
  if (type == KORVtiGRErrorType::Failed || type == KORVtiGRErrorType::Error)
    text = KORMsgCatalog::BuildMessage(_error->GetCatalogName(), KORString(_error->GetKey().Std() + ".AfterRefresh"),
                                       KORUnicodeString(), _error->GetParameters());
}

void KORVtiGlobalRefreshInfoNew::GetRefreshIcon(KORString& icon) {
  icon = KORString(KORRscCatalog::BuildResource(KORVtiGRCatalog, RefreshIconKey(), KORUnicodeString()).ToUTF8());
}

void KORVtiGlobalRefreshInfoNew::GetReplaceActionText(KORUnicodeString& text, unsigned char proposal) {
  text = KORMsgCatalog::BuildMessage(KORVtiGRCatalog, ReplaceActionKey(proposal), KORUnicodeString());
}

// A null item is accepted: the refresh passes one when a document did not come back to the
// session.
void KORVtiGlobalRefreshInfoNew::SetDBItem(const KORIDBItemInt_var& item) {
  if (item.get() != _item.get()) _item = item;
}

void KORVtiGlobalRefreshInfoNew::SetError(KORError* error) {
  // The row owns the error and deletes the one it held. Passing the held pointer again must change
  // nothing, since a reset to it would delete the object and keep its address.
  if (error != _error.get()) _error.reset(error);
}

// Lends the pointer until the next SetError or the end of the row; the caller must not delete it.
// A row without error also answers S_OK, so callers have to test the pointer too.
HRESULT KORVtiGlobalRefreshInfoNew::GetError(KORError*& error) {
  error = _error.get();
  return S_OK;
}

void KORVtiGlobalRefreshInfoNew::SetUnloadCode(int code) { _unloadCode = code; }
int KORVtiGlobalRefreshInfoNew::GetUnloadCode() { return _unloadCode; }

KORIGenericProcessInfoNew_var KORVtiRowOf(const KORBaseUnknown_var& object) {
  return object ? KORIGenericProcessInfoNew_var(object.get()) : KORIGenericProcessInfoNew_var();
}
