// KORIDBConnection: the PDM connection as the integration layer sees it: connect and disconnect, batch
// mode, operation tests, the PDM session and the class names of its five notifications.
#pragma once

#include "KORIDBItemInt.h"

// Declares the connection as an abstract interface, together with a template that implements it
// over a class offering the same methods. A call through the interface lands in the template's
// override, which hands the arguments to the target and returns its answer unchanged, without a
// check or state of its own. Each operation is therefore spelled twice, and a new one has to be
// added to both classes.
class IVtCADInterface;  // the PDM client's wrappers, bound by the implementation
class IVtSession;

class KORIDBConnection : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT ConnectWithUI(const KORUnicodeString& user, const KORUnicodeString& password,
                                const KORUnicodeString& database) = 0;
  virtual HRESULT Disconnect() = 0;
  // The answer is a plain int, not an HRESULT: compare it with zero, because SUCCEEDED would
  // accept 0 as well as 1.
  virtual int IsConnected() = 0;
  virtual int IsUserAdmin() = 0;
  // -1 when not connected, else 1 or 0.
  virtual int GetBatchMode() = 0;
  // Reports nothing back, so a caller that must know whether the mode took effect has to read
  // GetBatchMode afterwards.
  virtual void SetBatchMode(int mode) = 0;
  virtual bool IsOperationAllowed(KORIDBItemInt_var item, const KORUnicodeString& operation) = 0;
  virtual HRESULT RefreshStateDisplay() = 0;
  // The caller supplies both wrapper objects, and the implementation binds them through these
  // references.
  virtual HRESULT GetVtSession(IVtCADInterface& cadInterface, IVtSession& session) = 0;
  virtual KORString GetConnectionStatusChangedEvt() = 0;
  virtual KORString GetBatchModeSaveStatusChangedEvt() = 0;
  virtual KORString GetBeforeDisconnectEvt() = 0;
  virtual KORString GetRemoveDbBufferisationEvt() = 0;
  virtual KORString GetUpdateCmdHeaderEvt() = 0;
  // Asks about an operation as such, with no item, where IsOperationAllowed asks about one item.
  virtual int IsOperationAuthorized(const KORUnicodeString& operation, int mode) = 0;
  virtual HRESULT ConnectAfterUI(const KORUnicodeString& sessionId, const KORUnicodeString& replicaId) = 0;
};
KORDeclareHandle(KORIDBConnection);

template <class Impl>
class TIEKORIDBConnection : public KORTieBase<KORIDBConnection, Impl> {
  // The base class depends on Impl, so Target() is found only through `this->`.
  Impl* T() const { return this->Target(); }

 public:
  using KORTieBase<KORIDBConnection, Impl>::KORTieBase;
  HRESULT ConnectWithUI(const KORUnicodeString& user, const KORUnicodeString& password,
                        const KORUnicodeString& database) override {
    return T()->ConnectWithUI(user, password, database);
  }
  HRESULT Disconnect() override { return T()->Disconnect(); }
  int IsConnected() override { return T()->IsConnected(); }
  int IsUserAdmin() override { return T()->IsUserAdmin(); }
  int GetBatchMode() override { return T()->GetBatchMode(); }
  void SetBatchMode(int mode) override { T()->SetBatchMode(mode); }
  bool IsOperationAllowed(KORIDBItemInt_var item, const KORUnicodeString& operation) override {
    // The handle came by value and is not used again here, so it can be moved on.
    return T()->IsOperationAllowed(std::move(item), operation);
  }
  HRESULT RefreshStateDisplay() override { return T()->RefreshStateDisplay(); }
  HRESULT GetVtSession(IVtCADInterface& cadInterface, IVtSession& session) override {
    return T()->GetVtSession(cadInterface, session);
  }
  KORString GetConnectionStatusChangedEvt() override { return T()->GetConnectionStatusChangedEvt(); }
  KORString GetBatchModeSaveStatusChangedEvt() override { return T()->GetBatchModeSaveStatusChangedEvt(); }
  KORString GetBeforeDisconnectEvt() override { return T()->GetBeforeDisconnectEvt(); }
  KORString GetRemoveDbBufferisationEvt() override { return T()->GetRemoveDbBufferisationEvt(); }
  KORString GetUpdateCmdHeaderEvt() override { return T()->GetUpdateCmdHeaderEvt(); }
  int IsOperationAuthorized(const KORUnicodeString& operation, int mode) override {
    return T()->IsOperationAuthorized(operation, mode);
  }
  HRESULT ConnectAfterUI(const KORUnicodeString& sessionId, const KORUnicodeString& replicaId) override {
    return T()->ConnectAfterUI(sessionId, replicaId);
  }
};
