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
  if (_extended) return _extended->QueryInterface(iid, out);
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
  if (_extended) return _extended->AddRef();
  return ++_refCount;
}

ULONG KORBaseUnknown::Release() {
  if (_extended) return _extended->Release();
  // References taken and given back while the object tears down must not delete it a second time.
  if (_destroying) return 0;
  if (_refCount == 0) return 0;
  if (--_refCount > 0) return _refCount;
  _destroying = true;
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
    } else if (object->_extended) {
      object = object->_extended;
    } else {
      return object;
    }
  }
}

std::string KORBaseUnknown::GetLateType() const {
  if (const KORBaseUnknown* impl = GetImpl(); impl != this) return impl->GetLateType();
  if (!_lateType.empty()) return _lateType;
  const KORMetaClass* meta = GetMetaObject();
  return meta ? meta->GetClassName() : std::string(ClassName());
}

void KORBaseUnknown::SetLateType(std::string lateType) { _lateType = std::move(lateType); }

KORCallbackManager* KORBaseUnknown::GetCallbackManager() {
  // Adapters and extensions publish through the object they stand for, so that subscribing through any
  // interface of an object reaches what the object sends.
  if (auto* identity = const_cast<KORBaseUnknown*>(GetIdentity()); identity != this)
    return identity->GetCallbackManager();
  if (_destroying) return nullptr;
  if (!_attachments) _attachments = std::make_unique<Attachments>();
  if (!_attachments->callbacks) _attachments->callbacks = std::make_unique<KORCallbackManager>(this);
  return _attachments->callbacks.get();
}

KORCallbackManager* KORBaseUnknown::FindCallbackManager() const {
  if (const KORBaseUnknown* identity = GetIdentity(); identity != this) return identity->FindCallbackManager();
  return _attachments ? _attachments->callbacks.get() : nullptr;
}

KORBaseUnknown* KORBaseUnknown::FindAdapter(REFIID iid) const {
  if (!_attachments) return nullptr;
  for (const auto& [id, adapter] : _attachments->adapters)
    if (id == iid) return adapter;
  return nullptr;
}

void KORBaseUnknown::KeepAdapter(REFIID iid, KORBaseUnknown* adapter) {
  if (!adapter) return;
  if (!_attachments) _attachments = std::make_unique<Attachments>();
  _attachments->adapters.emplace_back(iid, adapter);
}

KORBaseUnknown* KORBaseUnknown::GetExtension(const KORMetaClass& extensionClass) {
  if (_destroying) return nullptr;
  if (!_attachments) _attachments = std::make_unique<Attachments>();
  for (const auto& [meta, extension] : _attachments->extensions)
    if (meta == &extensionClass) return extension;
  KORObjectFactory factory = extensionClass.GetInstanceFactory();
  KORBaseUnknown* extension = factory ? factory() : nullptr;
  if (!extension) return nullptr;
  extension->_extended = this;
  _attachments->extensions.emplace_back(&extensionClass, extension);
  return extension;
}

void KORBaseUnknown::DropAttachments() {
  _destroying = true;
  std::unique_ptr<Attachments> held = std::move(_attachments);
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
