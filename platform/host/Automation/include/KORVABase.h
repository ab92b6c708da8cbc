// KORVABase: the interface every host automation object answers (application, parent, name, items by name),
// and the call hooks the adapters of automation interfaces bracket each call with.
#pragma once

#include "KORBaseUnknown.h"
#include "WinBstr.h"
#include "WinDispatch.h"

#include <functional>

class KORVABase : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // Out objects carry a reference for the caller; BSTRs are the caller's to free.
  virtual HRESULT get_Application(KORVABase** out) = 0;
  virtual HRESULT get_Parent(KORVABase** out) = 0;
  virtual HRESULT get_Name(BSTR* out) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  // An automation object by name: one registered under it, or one the dictionary makes by that class name.
  virtual HRESULT GetItem(BSTR name, IDispatch** out) = 0;
};
KORDeclareHandle(KORVABase);

// The host's before-call and after-call hooks of automation interfaces: the adapters of an automation
// interface call them around each forwarded call with the method's index in the interface. Observers (the
// macro recorder, tests) see every call; Depth() tells whether a call is running.
class KORAutomationCallHooks {
 public:
  using Observer = std::function<void(const KORBaseUnknown* object, int methodIndex, bool before)>;

  static void BeforeCall(const KORBaseUnknown* object, int methodIndex);
  static void AfterCall(const KORBaseUnknown* object, int methodIndex);
  static int Depth();
  // Answers a number that RemoveObserver takes.
  static int AddObserver(Observer observer);
  static void RemoveObserver(int number);
};

// Brackets one forwarded call: the after-call hook runs on every way out, exceptions included.
class KORAutomationCallBracket {
 public:
  KORAutomationCallBracket(const KORBaseUnknown* object, int methodIndex) : _object(object), _index(methodIndex) {
    KORAutomationCallHooks::BeforeCall(_object, _index);
  }
  ~KORAutomationCallBracket() { KORAutomationCallHooks::AfterCall(_object, _index); }
  KORAutomationCallBracket(const KORAutomationCallBracket&) = delete;
  KORAutomationCallBracket& operator=(const KORAutomationCallBracket&) = delete;

 private:
  const KORBaseUnknown* _object;
  int _index;
};
