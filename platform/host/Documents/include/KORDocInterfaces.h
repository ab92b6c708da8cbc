// The interfaces the session and documents answer in the component model: the session's life events,
// a document's modification events, its PDM-property signal and its redraw. Each names the notification
// class of its event, sent by the object that answers it (subscribe with a KOREventSubscriber).
#pragma once

#include <KORTie.h>

#include <WinHResult.h>

#include <string>

// Asked of the session (KORSession::GetPtrSession()).
class KORIDocLifeEvents : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual const char* GetCreateDocumentEvent() = 0;
  virtual const char* GetEndOpenTransactionEvent() = 0;
  virtual const char* GetCloseDocTransactionEvent() = 0;
  virtual const char* GetReplaceUUIDsEvent() = 0;
};
KORDeclareHandle(KORIDocLifeEvents);

template <class Impl>
class TIEKORIDocLifeEvents : public KORTieBase<KORIDocLifeEvents, Impl> {
 public:
  using KORTieBase<KORIDocLifeEvents, Impl>::KORTieBase;
  const char* GetCreateDocumentEvent() override { return this->Target()->GetCreateDocumentEvent(); }
  const char* GetEndOpenTransactionEvent() override { return this->Target()->GetEndOpenTransactionEvent(); }
  const char* GetCloseDocTransactionEvent() override { return this->Target()->GetCloseDocTransactionEvent(); }
  const char* GetReplaceUUIDsEvent() override { return this->Target()->GetReplaceUUIDsEvent(); }
};

// Asked of a document's object.
class KORIDocModificationEvents : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual const char* GetNameChangeEvent() = 0;
  virtual const char* GetFirstModificationEvent() = 0;
};
KORDeclareHandle(KORIDocModificationEvents);

template <class Impl>
class TIEKORIDocModificationEvents : public KORTieBase<KORIDocModificationEvents, Impl> {
 public:
  using KORTieBase<KORIDocModificationEvents, Impl>::KORTieBase;
  const char* GetNameChangeEvent() override { return this->Target()->GetNameChangeEvent(); }
  const char* GetFirstModificationEvent() override { return this->Target()->GetFirstModificationEvent(); }
};

// Asked of a document's object: the event it names, then the signal that a PDM property was modified.
class KORIDBProperty : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual const char* GetModificationEvent() = 0;
  virtual HRESULT SignalModification() = 0;
};
KORDeclareHandle(KORIDBProperty);

template <class Impl>
class TIEKORIDBProperty : public KORTieBase<KORIDBProperty, Impl> {
 public:
  using KORTieBase<KORIDBProperty, Impl>::KORTieBase;
  const char* GetModificationEvent() override { return this->Target()->GetModificationEvent(); }
  HRESULT SignalModification() override { return this->Target()->SignalModification(); }
};

// Asked of a document's object: its providers list, objects that modules add for an interface they
// implement for the document (state icons, short help).
class KORIProviders : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT AddProvider(const std::string& interfaceName, KORBaseUnknown* provider) = 0;
  virtual HRESULT RemoveProvider(const std::string& interfaceName, KORBaseUnknown* provider) = 0;
  virtual KORListValKORBaseUnknown_var GetProviders(const std::string& interfaceName) = 0;
};
KORDeclareHandle(KORIProviders);

template <class Impl>
class TIEKORIProviders : public KORTieBase<KORIProviders, Impl> {
 public:
  using KORTieBase<KORIProviders, Impl>::KORTieBase;
  HRESULT AddProvider(const std::string& i, KORBaseUnknown* p) override { return this->Target()->AddProvider(i, p); }
  HRESULT RemoveProvider(const std::string& i, KORBaseUnknown* p) override { return this->Target()->RemoveProvider(i, p); }
  KORListValKORBaseUnknown_var GetProviders(const std::string& i) override { return this->Target()->GetProviders(i); }
};

// Asked of a document's object: the plain redraw and the node-visualisation redraw.
class KORIRedrawEvent : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT Redraw() = 0;
  virtual HRESULT RedrawNodeVisualisation() = 0;
};
KORDeclareHandle(KORIRedrawEvent);

template <class Impl>
class TIEKORIRedrawEvent : public KORTieBase<KORIRedrawEvent, Impl> {
 public:
  using KORTieBase<KORIRedrawEvent, Impl>::KORTieBase;
  HRESULT Redraw() override { return this->Target()->Redraw(); }
  HRESULT RedrawNodeVisualisation() override { return this->Target()->RedrawNodeVisualisation(); }
};
