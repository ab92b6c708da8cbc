// Knowledge parameters in the component model: a publisher (a document's parameters, a product's user
// properties) gives its parameters, each answering KORICkeParm (values as text) and KORIAlias; a product
// answers KORIPrdProperties (its user-property publisher) and KORIInertia.
#pragma once

#include "KORIAlias.h"

#include <KORBaseUnknown.h>
#include <KORTie.h>

#include <WinHResult.h>

#include <string>

// Declares four abstract interfaces for parameters and product data, each paired with a template
// that implements it by forwarding calls to an Impl object. A caller gets a publisher, from a
// product through KORIPrdProperties for example, asks it for parameters, and receives base objects
// to query for KORICkeParm before reading or writing values. The templates add no state or checks
// of their own, so results and failures are those of Impl.
class KORIParmPublisher : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual KORListValKORBaseUnknown_var GetParameters(bool visibleOnly) = 0;
  // By name, alias or quoted name; E_FAIL when there is none.
  virtual HRESULT FindParameter(const std::string& name, KORBaseUnknown_var& parameter) = 0;
  // An empty name is given one by the host.
  virtual HRESULT AddParameter(const std::string& type, const std::string& name, const std::string& value,
                               KORBaseUnknown_var& parameter) = 0;
};
KORDeclareHandle(KORIParmPublisher);

class KORICkeParm : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual std::string GetName() = 0;
  virtual std::string GetType() = 0;
  // The text comes back through the argument, which leaves the result free to report failure;
  // GetName, GetType and the two flags have no such channel.
  virtual HRESULT GetValueAsText(std::string& value) = 0;
  // E_ACCESSDENIED for a read-only parameter.
  virtual HRESULT SetValueFromText(const std::string& value) = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool IsVisible() = 0;
};
KORDeclareHandle(KORICkeParm);

class KORIPrdProperties : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT GetUserPropertyPublisher(KORBaseUnknown_var& publisher) = 0;
};
KORDeclareHandle(KORIPrdProperties);

class KORIInertia : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // 0 reads the main body, 1 the whole product.
  virtual HRESULT SetMode(int mode) = 0;
  // The reads take no mode, so what they measure depends on state set earlier through SetMode:
  // call SetMode(1) before GetMass to ask for the whole product's mass.
  virtual HRESULT GetVolume(double& volume) = 0;
  virtual HRESULT GetMass(double& mass) = 0;
  virtual HRESULT GetSurface(double& surface) = 0;
};
KORDeclareHandle(KORIInertia);

// Impl need not derive from the interface; it needs methods that accept these calls, as the
// non-virtual ones of KORParmPublisherBase do.
template <class Impl>
class TIEKORIParmPublisher : public KORTieBase<KORIParmPublisher, Impl> {
 public:
  using KORTieBase<KORIParmPublisher, Impl>::KORTieBase;
  KORListValKORBaseUnknown_var GetParameters(bool v) override { return this->Target()->GetParameters(v); }
  HRESULT FindParameter(const std::string& n, KORBaseUnknown_var& p) override { return this->Target()->FindParameter(n, p); }
  HRESULT AddParameter(const std::string& t, const std::string& n, const std::string& v, KORBaseUnknown_var& p) override {
    return this->Target()->AddParameter(t, n, v, p);
  }
};

// A signature changed in KORICkeParm must change here too, or override stops the build once the
// template is used.
template <class Impl>
class TIEKORICkeParm : public KORTieBase<KORICkeParm, Impl> {
 public:
  using KORTieBase<KORICkeParm, Impl>::KORTieBase;
  std::string GetName() override { return this->Target()->GetName(); }
  std::string GetType() override { return this->Target()->GetType(); }
  HRESULT GetValueAsText(std::string& v) override { return this->Target()->GetValueAsText(v); }
  HRESULT SetValueFromText(const std::string& v) override { return this->Target()->SetValueFromText(v); }
  bool IsReadOnly() override { return this->Target()->IsReadOnly(); }
  bool IsVisible() override { return this->Target()->IsVisible(); }
};

template <class Impl>
class TIEKORIPrdProperties : public KORTieBase<KORIPrdProperties, Impl> {
 public:
  using KORTieBase<KORIPrdProperties, Impl>::KORTieBase;
  HRESULT GetUserPropertyPublisher(KORBaseUnknown_var& p) override { return this->Target()->GetUserPropertyPublisher(p); }
};

template <class Impl>
class TIEKORIInertia : public KORTieBase<KORIInertia, Impl> {
 public:
  using KORTieBase<KORIInertia, Impl>::KORTieBase;
  // The one forwarder whose target has another name: Impl must supply SetInertiaMode, and a
  // SetMode of its own is not called from here.
  HRESULT SetMode(int mode) override { return this->Target()->SetInertiaMode(mode); }
  HRESULT GetVolume(double& v) override { return this->Target()->GetVolume(v); }
  HRESULT GetMass(double& m) override { return this->Target()->GetMass(m); }
  HRESULT GetSurface(double& s) override { return this->Target()->GetSurface(s); }
};
