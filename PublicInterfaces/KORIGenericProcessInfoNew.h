// KORIGenericProcessInfoNew: one row of a global refresh, what the session holds of a document against what
// the PDM holds, the action the refresh proposes for it and the message it carries; the row builds its own
// texts and icon names for the refresh's dialogs.
#pragma once

#include "KORError.h"
#include "KORIDBItemInt.h"
#include "KORString.h"
#include "KORTie.h"
#include "KORUnicodeString.h"

class KORIGenericProcessInfoNew : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // 0 when the document can be unloaded; otherwise why it cannot.
  virtual void SetNotUnloadableStatus(int status) = 0;
  virtual int GetNotUnloadableStatus() = 0;
  virtual void SetModified(unsigned char modified) = 0;
  virtual unsigned char IsModified() = 0;
  // KORVtiReplaceAction: 0 none, 1 refresh, 2 refresh of a modified document, 3 remove, 4 insert, -1 failed.
  virtual void SetReplaceAction(int action) = 0;
  virtual int GetReplaceAction() = 0;
  virtual void SetRevisions(const KORUnicodeString& revision, const KORUnicodeString& latestRevision) = 0;
  virtual void GetRevisions(KORUnicodeString& revision, KORUnicodeString& latestRevision) = 0;
  // PDM states (-1 not in the PDM, -2 unknown) of the item in session and of the PDM's latest revision.
  virtual void SetStates(const int& hostState, const int& pdmState) = 0;
  virtual void GetStates(int& hostState, int& pdmState) = 0;
  // `proposal` 1 while the refresh is proposed, 0 for its result.
  virtual void GetStateIcons(KORString& hostIcon, KORString& pdmIcon, unsigned char proposal) = 0;
  virtual void GetMessageText(KORUnicodeString& text, unsigned char proposal) = 0;
  virtual void GetRefreshIcon(KORString& icon) = 0;
  virtual void GetReplaceActionText(KORUnicodeString& text, unsigned char proposal) = 0;
  virtual void SetDBItem(const KORIDBItemInt_var& item) = 0;
  // The row owns its error: a new one (or null) releases the one it held.
  virtual void SetError(KORError* error) = 0;
  virtual HRESULT GetError(KORError*& error) = 0;
  virtual void SetUnloadCode(int code) = 0;
  virtual int GetUnloadCode() = 0;
};
KORDeclareHandle(KORIGenericProcessInfoNew);

template <class Impl>
class TIEKORIGenericProcessInfoNew : public KORTieBase<KORIGenericProcessInfoNew, Impl> {
  Impl* T() const { return this->Target(); }

 public:
  using KORTieBase<KORIGenericProcessInfoNew, Impl>::KORTieBase;
  void SetNotUnloadableStatus(int status) override { T()->SetNotUnloadableStatus(status); }
  int GetNotUnloadableStatus() override { return T()->GetNotUnloadableStatus(); }
  void SetModified(unsigned char modified) override { T()->SetModified(modified); }
  unsigned char IsModified() override { return T()->IsModified(); }
  void SetReplaceAction(int action) override { T()->SetReplaceAction(action); }
  int GetReplaceAction() override { return T()->GetReplaceAction(); }
  void SetRevisions(const KORUnicodeString& revision, const KORUnicodeString& latest) override {
    T()->SetRevisions(revision, latest);
  }
  void GetRevisions(KORUnicodeString& revision, KORUnicodeString& latest) override { T()->GetRevisions(revision, latest); }
  void SetStates(const int& hostState, const int& pdmState) override { T()->SetStates(hostState, pdmState); }
  void GetStates(int& hostState, int& pdmState) override { T()->GetStates(hostState, pdmState); }
  void GetStateIcons(KORString& hostIcon, KORString& pdmIcon, unsigned char proposal) override {
    T()->GetStateIcons(hostIcon, pdmIcon, proposal);
  }
  void GetMessageText(KORUnicodeString& text, unsigned char proposal) override { T()->GetMessageText(text, proposal); }
  void GetRefreshIcon(KORString& icon) override { T()->GetRefreshIcon(icon); }
  void GetReplaceActionText(KORUnicodeString& text, unsigned char proposal) override {
    T()->GetReplaceActionText(text, proposal);
  }
  void SetDBItem(const KORIDBItemInt_var& item) override { T()->SetDBItem(item); }
  void SetError(KORError* error) override { T()->SetError(error); }
  HRESULT GetError(KORError*& error) override { return T()->GetError(error); }
  void SetUnloadCode(int code) override { T()->SetUnloadCode(code); }
  int GetUnloadCode() override { return T()->GetUnloadCode(); }
};
