// KORBaseUnknown: reference counting, interface queries, late types, and what an object holds until it dies.
#include "KORBaseUnknown.h"

#include "KORCallbackManager.h"
#include "KORDictionary.h"

#include <utility>
#include <vector>

struct KORBaseUnknown::Attachments {
  std::unique_ptr<KORCallbackManager> callbacks;
  std::vector<std::pair<IID, KORBaseUnknown*>> adapters;                // owned
  std::vector<std::pair<const KORMetaClass*, KORBaseUnknown*>> extensions;  // owned, in creation order
};

const IID& KORBaseUnknown::ClassId() {
  static const IID id{0xC5338843, 0xB410, 0x4D89, {0x81, 0xB7, 0x5C, 0x60, 0xBF, 0xD4, 0x82, 0x0D}};
  return id;
}

const char* KORBaseUnknown::ClassName() { return "KORBaseUnknown"; }

KORMetaClass* KORBaseUnknown::MetaObject() {
  static KORMetaClass* meta = kor_detail::RetrieveInterfaceMeta(ClassName(), ClassId(), nullptr, "KORObjectModeler");
  return meta;
}

KORBaseUnknown::KORBaseUnknown() = default;

KORBaseUnknown::~KORBaseUnknown() { DropAttachments(); }

KORMetaClass* KORBaseUnknown::GetMetaObject() const { return MetaObject(); }

HRESULT KORBaseUnknown::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // An extension answers for the object it extends, so that every interface of that object is reachable.
  if (extended_) return extended_->QueryInterface(iid, out);
  if (iid == IID_IUnknown || iid == ClassId()) {
    AddRef();
    *out = static_cast<KORBaseUnknown*>(this);
    return S_OK;
  }
  HRESULT status = E_NOINTERFACE;
  KORBaseUnknown* adapter = KORFindAdapterInDictionary(*this, iid, status);
  if (!adapter) return status;
  adapter->AddRef();
  *out = adapter;
  return S_OK;
}

ULONG KORBaseUnknown::AddRef() {
  if (extended_) return extended_->AddRef();
  return ++refCount_;
}

ULONG KORBaseUnknown::Release() {
  if (extended_) return extended_->Release();
  // References taken and given back while the object tears down must not delete it a second time.
  if (destroying_) return 0;
  if (refCount_ == 0) return 0;
  if (--refCount_ > 0) return refCount_;
  destroying_ = true;
  DropAttachments();
  delete this;
  return 0;
}

bool KORBaseUnknown::IsA(std::string_view className) const {
  const KORMetaClass* meta = GetMetaObject();
  return meta && meta->GetClassName() == className;
}

bool KORBaseUnknown::IsAKindOf(std::string_view className) const {
  const KORMetaClass* meta = GetMetaObject();
  return meta && meta->IsAKindOf(className);
}

KORBaseUnknown* KORBaseUnknown::GetImpl() const { return const_cast<KORBaseUnknown*>(this); }

const KORBaseUnknown* KORBaseUnknown::GetIdentity() const {
  const KORBaseUnknown* object = this;
  for (;;) {
    if (const KORBaseUnknown* impl = object->GetImpl(); impl != object) {
      object = impl;
    } else if (object->extended_) {
      object = object->extended_;
    } else {
      return object;
    }
  }
}

std::string KORBaseUnknown::GetLateType() const {
  if (const KORBaseUnknown* impl = GetImpl(); impl != this) return impl->GetLateType();
  if (!lateType_.empty()) return lateType_;
  const KORMetaClass* meta = GetMetaObject();
  return meta ? meta->GetClassName() : std::string(ClassName());
}

void KORBaseUnknown::SetLateType(std::string lateType) { lateType_ = std::move(lateType); }

KORCallbackManager* KORBaseUnknown::GetCallbackManager() {
  // Adapters and extensions publish through the object they stand for, so that subscribing through any
  // interface of an object reaches what the object sends.
  if (auto* identity = const_cast<KORBaseUnknown*>(GetIdentity()); identity != this)
    return identity->GetCallbackManager();
  if (destroying_) return nullptr;
  if (!attachments_) attachments_ = std::make_unique<Attachments>();
  if (!attachments_->callbacks) attachments_->callbacks = std::make_unique<KORCallbackManager>(this);
  return attachments_->callbacks.get();
}

KORCallbackManager* KORBaseUnknown::FindCallbackManager() const {
  if (const KORBaseUnknown* identity = GetIdentity(); identity != this) return identity->FindCallbackManager();
  return attachments_ ? attachments_->callbacks.get() : nullptr;
}

KORBaseUnknown* KORBaseUnknown::FindAdapter(REFIID iid) const {
  if (!attachments_) return nullptr;
  for (const auto& [id, adapter] : attachments_->adapters)
    if (id == iid) return adapter;
  return nullptr;
}

void KORBaseUnknown::KeepAdapter(REFIID iid, KORBaseUnknown* adapter) {
  if (!adapter) return;
  if (!attachments_) attachments_ = std::make_unique<Attachments>();
  attachments_->adapters.emplace_back(iid, adapter);
}

KORBaseUnknown* KORBaseUnknown::GetExtension(const KORMetaClass& extensionClass) {
  if (destroying_) return nullptr;
  if (!attachments_) attachments_ = std::make_unique<Attachments>();
  for (const auto& [meta, extension] : attachments_->extensions)
    if (meta == &extensionClass) return extension;
  KORObjectFactory factory = extensionClass.GetInstanceFactory();
  KORBaseUnknown* extension = factory ? factory() : nullptr;
  if (!extension) return nullptr;
  extension->extended_ = this;
  attachments_->extensions.emplace_back(&extensionClass, extension);
  return extension;
}

void KORBaseUnknown::DropAttachments() {
  destroying_ = true;
  std::unique_ptr<Attachments> held = std::move(attachments_);
  if (!held) return;
  // Subscribers learn first that this publisher goes, while the object is still whole.
  held->callbacks.reset();
  for (auto it = held->adapters.rbegin(); it != held->adapters.rend(); ++it) delete it->second;
  held->adapters.clear();
  for (auto it = held->extensions.rbegin(); it != held->extensions.rend(); ++it) {
    KORBaseUnknown* extension = it->second;
    // Its destructor may still reach the object it extends, which is whole until this loop ends.
    extension->DropAttachments();
    delete extension;
  }
}
