// The host's object dictionary: create-by-name factories, class and interface pairs, interface identifiers.
#pragma once

#include "KORBaseUnknown.h"

#include <string>
#include <string_view>
#include <vector>

// Hands back the adapter through which `object` answers one interface (already made or made now),
// without adding a reference; null when it cannot be made.
using KORAdapterCreator = KORBaseUnknown* (*)(KORBaseUnknown* object);

enum class KORDictionaryEntryKind {
  CreateByName = 1,   // a class name and its factory
  ClassInterface = 2, // a class meta object, an interface meta object and the adapter creator
  InterfaceId = 3,    // an interface identifier, the meta-class class identifier and the interface meta object
};

struct KORDictionaryEntry {
  KORDictionaryEntryKind kind = KORDictionaryEntryKind::CreateByName;
  std::string className;  // the registered name, the class of a pair, or the interface of an identifier entry
  KORObjectFactory factory = nullptr;
  KORMetaClass* classMeta = nullptr;
  KORMetaClass* interfaceMeta = nullptr;
  KORAdapterCreator creator = nullptr;
  KORAdapterCreator secondCreator = nullptr;
  int flag = 0;
  IID interfaceId{};
  IID metaClassId{};
  std::string framework;
  std::string library;  // the library whose load made the entry; its unload removes it
};

// An entry that lacks what it needs is refused with std::invalid_argument, so that a registration cannot go
// missing unnoticed.
void KORFillDictionary(const char* className, KORObjectFactory factory);
void KORFillDictionary(KORMetaClass* classMeta, KORMetaClass* interfaceMeta, KORAdapterCreator creator,
                       KORAdapterCreator secondCreator = nullptr, int flag = 1);
void KORFillDictionary(const IID& interfaceId, const IID& metaClassId, KORMetaClass* interfaceMeta);

// The class meta object of that name, made on the first call; later calls return the same one unchanged.
KORMetaClass* fct_RetrieveMetaObject(const char* className, int kind, const KORMetaClass* base,
                                     const char* lateType, const char* framework);
// The meta object (class or interface) of that name; null when none was made.
KORMetaClass* fct_FindMetaObject(std::string_view typeName);

// Makes an instance of a class registered by name through its factory; null when the name is unknown or
// the factory fails.
KORBaseUnknown_var KORCreateObjectByName(std::string_view className);

// The entries in the order they were made, all of them or those a library made.
std::vector<KORDictionaryEntry> KORListDictionary();
std::vector<KORDictionaryEntry> KORListDictionary(std::string_view library);
// Removes what a library entered, so that it can unload and load again; answers how many went.
int KORRemoveDictionaryEntries(std::string_view library);

// Names the library (and the framework of its create-by-name entries) for the entries made while alive.
class KORDictionaryOwnerScope {
 public:
  KORDictionaryOwnerScope(std::string library, std::string framework);
  ~KORDictionaryOwnerScope();
  KORDictionaryOwnerScope(const KORDictionaryOwnerScope&) = delete;
  KORDictionaryOwnerScope& operator=(const KORDictionaryOwnerScope&) = delete;

 private:
  std::string _library;
  std::string _framework;
  KORDictionaryOwnerScope* _previous;
  friend struct KORDictionaryAccess;
};

// Declares that objects of late type `lateType` are also of the more general late type `kindOf` (every
// document type is a kind of "KORDocument"), so that extensions of the general type extend them too.
void KORDeclareLateTypeKindOf(std::string lateType, std::string kindOf);

// Looks up the adapter for an interface: first the pairs of the object's class and the classes it derives
// from, then the extensions registered for its late type, for the more general late types it is a kind of,
// and for the type names along its class chain.
// Used by KORBaseUnknown::QueryInterface; answers the adapter without a reference added.
KORBaseUnknown* KORFindAdapterInDictionary(KORBaseUnknown& object, REFIID iid, HRESULT& status);
