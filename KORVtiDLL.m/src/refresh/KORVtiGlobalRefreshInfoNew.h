// KORVtiGlobalRefreshInfoNew: one row of a global refresh (KORIGenericProcessInfoNew), made by the collection,
// updated by the refresh, read by the monitor and the report dialog.
#pragma once

#include <memory>

#include "KORIGenericProcessInfoNew.h"

// The actions a row proposes, and the markers the collection gives rows before it decides.
namespace KORVtiReplaceAction {
inline constexpr int None = 0;
inline constexpr int Refresh = 1;          // a newer revision or a newer file in the PDM
inline constexpr int RefreshModified = 2;  // the same for a document modified in session
inline constexpr int Remove = 3;
inline constexpr int Insert = 4;
inline constexpr int Failed = -1;
inline constexpr int NewerRevision = 12345;   // the PDM holds a newer revision
inline constexpr int NewerSave = -12345;      // the PDM holds a newer save of the same revision
inline constexpr int Modified = -12346;       // the document is modified in session
inline constexpr int NothingNewer = -12347;
inline bool IsMarker(int action) {
  return action == NewerRevision || action == NewerSave || action == Modified || action == NothingNewer;
}
}  // namespace KORVtiReplaceAction

// Why an inserted row's document cannot stand for the PDM's: it was found with other PDM ids.
inline constexpr int KORVtiNotUnloadableOtherIds = 4;

class KORVtiGlobalRefreshInfoNew : public KORBaseUnknown {
  KORDeclareClass
 public:
  KORVtiGlobalRefreshInfoNew();
  ~KORVtiGlobalRefreshInfoNew() override;

  void SetNotUnloadableStatus(int status);
  int GetNotUnloadableStatus();
  void SetModified(unsigned char modified);
  unsigned char IsModified();
  void SetReplaceAction(int action);
  int GetReplaceAction();
  void SetRevisions(const KORUnicodeString& revision, const KORUnicodeString& latestRevision);
  void GetRevisions(KORUnicodeString& revision, KORUnicodeString& latestRevision);
  void SetStates(const int& hostState, const int& pdmState);
  void GetStates(int& hostState, int& pdmState);
  void GetStateIcons(KORString& hostIcon, KORString& pdmIcon, unsigned char proposal);
  void GetMessageText(KORUnicodeString& text, unsigned char proposal);
  void GetRefreshIcon(KORString& icon);
  void GetReplaceActionText(KORUnicodeString& text, unsigned char proposal);
  void SetDBItem(const KORIDBItemInt_var& item);
  void SetError(KORError* error);
  HRESULT GetError(KORError*& error);
  void SetUnloadCode(int code);
  int GetUnloadCode();

  // The catalogue keys the texts and icons are read under (the catalogues' contract).
  KORString RefreshIconKey() const;
  KORString ReplaceActionKey(unsigned char proposal) const;
  KORString HostStateIconKey(unsigned char proposal) const;
  KORString PdmStateIconKey() const;

 private:
  int _notUnloadable = 0;
  int _action = KORVtiReplaceAction::None;
  unsigned char _modified = 0;
  int _hostState = -1;
  int _pdmState = -1;
  KORUnicodeString _revision;
  KORUnicodeString _latestRevision;
  KORIDBItemInt_var _item;
  std::unique_ptr<KORError> _error;
  int _unloadCode = 0;
};

KORDeclareTIECreator(KORIGenericProcessInfoNew, KORVtiGlobalRefreshInfoNew);

// The row interface of an object; null when it answers none.
KORIGenericProcessInfoNew_var KORVtiRowOf(const KORBaseUnknown_var& object);

// Why a document to refresh is kept in session: it is modified, and reloading it would lose its changes.
inline constexpr int KORVtiNotUnloadableModified = 5;
