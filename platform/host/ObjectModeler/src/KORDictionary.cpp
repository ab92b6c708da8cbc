// The object dictionary and the meta-object table: registration, look-up, creation by name, adapters.
#include "KORDictionary.h"

#include <algorithm>
#include <map>
#include <stdexcept>

// Keeps one process-wide registry: meta objects by class name, dictionary entries in registration
// order, and links from late types to more general ones. Registration calls append entries stamped
// with the innermost live owner scope, so that a library's entries can be listed or removed
// together. Creation by name runs the factory of the first matching entry. Adapter look-up tries
// the object's class chain first and then code extensions, with the late-type links widening that
// second search. Removing entries leaves the meta objects in place.
struct KORDictionaryAccess {
  static const std::string& Library(const KORDictionaryOwnerScope* s) { return s->_library; }
  static const std::string& Framework(const KORDictionaryOwnerScope* s) { return s->_framework; }
};

namespace {

// Metas are held by unique_ptr, so each keeps its address while the map grows, and entries can
// store raw pointers to it. Entry order matters because look-ups take the first match.
struct DictionaryState {
  std::map<std::string, std::unique_ptr<KORMetaClass>, std::less<>> metas;
  std::vector<KORDictionaryEntry> entries;
  std::multimap<std::string, std::string, std::less<>> lateTypeKinds;  // late type -> a more general one
  KORDictionaryOwnerScope* owner = nullptr;
};

// A function-local static is built on first use, so registrations that run during static
// initialization of other source files find it ready.
DictionaryState& State() {
  static DictionaryState state;
  return state;
}

KORDictionaryEntry NewEntry(KORDictionaryEntryKind kind) {
  KORDictionaryEntry entry;
  entry.kind = kind;
  if (const KORDictionaryOwnerScope* owner = State().owner) {
    entry.library = KORDictionaryAccess::Library(owner);
    entry.framework = KORDictionaryAccess::Framework(owner);
  }
  return entry;
}

// Matching goes through IsAKindOf, so an entry for a derived interface also answers a query for
// its base interface.
bool Answers(const KORDictionaryEntry& entry, REFIID iid) {
  return entry.kind == KORDictionaryEntryKind::ClassInterface && entry.creator && entry.interfaceMeta &&
         entry.interfaceMeta->IsAKindOf(iid);
}

}  // namespace

// Scopes form a stack through _previous, which is read before this scope becomes the owner. They
// must end in reverse order of creation, or State().owner would be left pointing to a dead scope.
KORDictionaryOwnerScope::KORDictionaryOwnerScope(std::string library, std::string framework)
    : _library(std::move(library)), _framework(std::move(framework)), _previous(State().owner) {
  State().owner = this;
}

KORDictionaryOwnerScope::~KORDictionaryOwnerScope() { State().owner = _previous; }

KORMetaClass* KORMetaClass::AddDictionary(std::unique_ptr<KORMetaClass> meta) {
  if (!meta) return nullptr;
  auto& metas = State().metas;
  auto found = metas.find(meta->GetClassName());
  // The first meta object of a name wins: a second one is destroyed on return and its caller gets
  // the first.
  if (found != metas.end()) return found->second.get();
  std::string name = meta->GetClassName();
  return metas.emplace(std::move(name), std::move(meta)).first->second.get();
}

KORMetaClass* fct_FindMetaObject(std::string_view typeName) {
  auto& metas = State().metas;
  auto found = metas.find(typeName);
  return found == metas.end() ? nullptr : found->second.get();
}

KORMetaClass* fct_RetrieveMetaObject(const char* className, int kind, const KORMetaClass* base,
                                     const char* lateType, const char* framework) {
  if (!className || !*className || kind < KORImplementation || kind > KORCodeExtension) return nullptr;
  // A known name returns its meta object as it is; the kind, base, late type and framework of this
  // call are ignored.
  if (KORMetaClass* made = fct_FindMetaObject(className)) return made;
  return KORMetaClass::AddDictionary(std::make_unique<KORMetaClass>(
      className, static_cast<KORClassKind>(kind), base, lateType ? lateType : "", framework ? framework : ""));
}

namespace kor_detail {

KORMetaClass* RetrieveClassMeta(const char* name, KORClassKind kind, const KORMetaClass* base,
                                const char* lateType, const char* framework,
                                std::initializer_list<const char*> furtherTypes) {
  KORMetaClass* meta = fct_RetrieveMetaObject(name, kind, base, lateType, framework);
  if (!meta) throw std::invalid_argument(std::string("cannot make the meta object of ") + (name ? name : "?"));
  for (const char* type : furtherTypes) {
    // A type not known yet is still recorded by name: the extension applies once objects of it exist.
    if (const KORMetaClass* known = fct_FindMetaObject(type))
      meta->SetExtensionOf(*known);
    else
      meta->SetExtensionOf(type);
  }
  return meta;
}

KORMetaClass* RetrieveInterfaceMeta(const char* name, const IID& iid, const KORMetaClass* base,
                                    const char* framework) {
  if (KORMetaClass* made = fct_FindMetaObject(name)) return made;
  auto meta = std::make_unique<KORMetaClass>(iid, name, base);
  meta->SetFWname(framework ? framework : "");
  return KORMetaClass::AddDictionary(std::move(meta));
}

IID ParseInterfaceId(const char* text) {
  std::optional<GUID> id = GuidFromString(text ? text : "");
  if (!id) throw std::invalid_argument(std::string("malformed interface identifier ") + (text ? text : "(null)"));
  return *id;
}

}  // namespace kor_detail

void KORFillDictionary(const char* className, KORObjectFactory factory) {
  if (!className || !*className || !factory)
    throw std::invalid_argument("create-by-name entry without a class name or a factory");
  KORDictionaryEntry entry = NewEntry(KORDictionaryEntryKind::CreateByName);
  entry.className = className;
  entry.factory = factory;
  State().entries.push_back(std::move(entry));
}

void KORFillDictionary(KORMetaClass* classMeta, KORMetaClass* interfaceMeta, KORAdapterCreator creator,
                       KORAdapterCreator secondCreator, int flag) {
  if (!classMeta || !interfaceMeta || !creator)
    throw std::invalid_argument("class and interface entry without its class, interface or creator");
  if (!interfaceMeta->IsInterface())
    throw std::invalid_argument(interfaceMeta->GetClassName() + " is no interface");
  KORDictionaryEntry entry = NewEntry(KORDictionaryEntryKind::ClassInterface);
  entry.className = classMeta->GetClassName();
  entry.classMeta = classMeta;
  entry.interfaceMeta = interfaceMeta;
  entry.interfaceId = interfaceMeta->GetIID();
  entry.creator = creator;
  entry.secondCreator = secondCreator;
  entry.flag = flag;
  // Replaces the framework NewEntry took from the owner scope; the library stays the scope's.
  entry.framework = classMeta->GetFWname();
  State().entries.push_back(std::move(entry));
}

void KORFillDictionary(const IID& interfaceId, const IID& metaClassId, KORMetaClass* interfaceMeta) {
  if (!interfaceMeta) throw std::invalid_argument("interface identifier entry without its meta object");
  KORDictionaryEntry entry = NewEntry(KORDictionaryEntryKind::InterfaceId);
  entry.className = interfaceMeta->GetClassName();
  entry.interfaceMeta = interfaceMeta;
  entry.interfaceId = interfaceId;
  entry.metaClassId = metaClassId;
  entry.framework = interfaceMeta->GetFWname();
  State().entries.push_back(std::move(entry));
}

KORBaseUnknown_var KORCreateObjectByName(std::string_view className) {
  for (const KORDictionaryEntry& entry : State().entries) {
    if (entry.kind != KORDictionaryEntryKind::CreateByName || entry.className != className) continue;
    KORBaseUnknown_var made;
    // Attach takes over the factory's reference without adding one. If the factory returns null,
    // the handle is empty and later entries of that name are not tried.
    made.Attach(entry.factory());
    return made;
  }
  return {};
}

std::vector<KORDictionaryEntry> KORListDictionary() { return State().entries; }

std::vector<KORDictionaryEntry> KORListDictionary(std::string_view library) {
  std::vector<KORDictionaryEntry> made;
  for (const KORDictionaryEntry& entry : State().entries)
    if (entry.library == library) made.push_back(entry);
  return made;
}

// Erases entries only, so pointers to the meta objects held elsewhere stay valid; returns how many
// entries went.
int KORRemoveDictionaryEntries(std::string_view library) {
  auto& entries = State().entries;
  int removed = 0;
  std::erase_if(entries, [&](const KORDictionaryEntry& entry) {
    if (entry.library != library) return false;
    // The library's code goes with it: its classes can no longer make extension instances.
    if (entry.classMeta) entry.classMeta->SetInstanceFactory(nullptr);
    ++removed;
    return true;
  });
  return removed;
}

void KORDeclareLateTypeKindOf(std::string lateType, std::string kindOf) {
  auto& kinds = State().lateTypeKinds;
  const auto [first, last] = kinds.equal_range(lateType);
  for (auto known = first; known != last; ++known)
    if (known->second == kindOf) return;
  kinds.emplace(std::move(lateType), std::move(kindOf));
}

KORBaseUnknown* KORFindAdapterInDictionary(KORBaseUnknown& object, REFIID iid, HRESULT& status) {
  status = E_NOINTERFACE;
  const auto& entries = State().entries;

  // The interfaces of the object's own class, then of the classes it derives from.
  std::vector<std::string> types{object.GetLateType()};
  // The list grows while it is walked, so links are followed to any depth, and the find keeps a
  // name from entering twice, which also ends cycles. With A linked to B, B to C and C to A, an
  // object of late type A gives A, B, C and stops.
  for (std::size_t i = 0; i < types.size(); ++i) {
    const auto [first, last] = State().lateTypeKinds.equal_range(types[i]);
    for (auto general = first; general != last; ++general)
      if (std::find(types.begin(), types.end(), general->second) == types.end()) types.push_back(general->second);
  }
  // Walks from the most derived class towards the base, so a class's own entry is found before one
  // its base has for the same interface.
  for (const KORMetaClass* meta = object.GetMetaObject(); meta; meta = meta->GetBaseMetaObject()) {
    if (meta->IsInterface()) continue;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].classMeta != meta || !Answers(entries[i], iid)) continue;
      // The first matching entry decides: a null adapter gives E_OUTOFMEMORY and later entries are
      // not tried. The creator macros add no reference to the result; QueryInterface does that.
      KORBaseUnknown* adapter = entries[i].creator(&object);
      status = adapter ? S_OK : E_OUTOFMEMORY;
      return adapter;
    }
    if (std::find(types.begin(), types.end(), meta->GetClassName()) == types.end())
      types.push_back(meta->GetClassName());
  }

  // The extensions of its late type first, then of the types along its class chain.
  for (const std::string& type : types) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const KORDictionaryEntry& entry = entries[i];
      if (!Answers(entry, iid) || !entry.classMeta->IsExtension() || !entry.classMeta->Extends(type)) continue;
      // Copied before GetExtension, which may run the extension's factory: if that code registered
      // entries, the vector could reallocate and leave `entry` dangling.
      KORAdapterCreator creator = entry.creator;
      // The object keeps one extension per extension class, so later queries reach the same
      // instance and its state. The creator gets the extension, not the object, because the
      // extension implements the interface.
      KORBaseUnknown* extension = object.GetExtension(*entry.classMeta);
      KORBaseUnknown* adapter = extension ? creator(extension) : nullptr;
      status = adapter ? S_OK : E_OUTOFMEMORY;
      return adapter;
    }
  }
  return nullptr;
}
