// The attribute mapping manager: loading of the PDM's mapping definition into the class and group-type
// caches, the special attributes, and what the caches hold. The translations are in KORVtiMappingToPdm.cpp
// and KORVtiMappingToHost.cpp.
#include "mapping/KORVtiMappingMngr.h"
#include "mapping/KORVtiMappingPairs.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "KORVtiPerfoManager.h"
#include "KORVtiTraces.h"
#include "session/VTCOMUtil.h"

// Loads the PDM's property group definitions into mapping objects and keeps them in two static
// caches, one for PDM classes and one for group types and single groups. A look-up tries the cache
// first; on a miss it reads the definition, hands the object to an owning vector and records its
// pointer and its key at the same position of two parallel lists. Class objects link to their
// parent's object, and Collect follows that link to gather inherited entries. The pointers handed
// out stay valid until RemoveTerminalClass or ResetAll frees their object.
KORVtiStatic<KORListPtr<KORVtiMngdMappingClass>> KORVtiMappingMngr::_MappingClasses;
KORVtiStatic<KORListValKORUnicodeString> KORVtiMappingMngr::_MappingClassNames;
// Holds whole group types and single groups side by side; the keys made by WholeTypeKey and
// GroupKey tell them apart.
KORVtiStatic<KORListPtr<KORVtiMngdMappingClass>> KORVtiMappingMngr::_AdditionnalMappingClasses;
KORVtiStatic<KORListValKORUnicodeString> KORVtiMappingMngr::_AdditionnalMappingClassNames;
// PDM names whose entries are marked as revision attributes when a definition is loaded. Filled by
// Init and left as it is by ResetAll.
KORVtiStatic<KORListValKORUnicodeString> KORVtiMappingMngr::_RevisionAttributes;
// PDM names that a class mapping may not write from the host to the PDM. Consulted only when a
// definition is loaded with `restrict`.
KORVtiStatic<KORListValKORUnicodeString> KORVtiMappingMngr::_ForbiddenAttributes;

void KORVtiMappingPairs::Trace(const KORUnicodeString& text) { GetTraceVtiMMngr().Write(1, text); }
void KORVtiMappingPairs::Trace(const char* text) { GetTraceVtiMMngr().Write(1, text); }

namespace {

using KORVtiMappingPairs::Trace;

// Cache keys of the group-type cache: a whole type and one group of it can never share a key, nor can two
// different (type, group) pairs, whatever their names hold.
KORUnicodeString WholeTypeKey(const KORUnicodeString& type) { return KORUnicodeString("*") + type; }
// The length before the type fixes where the type ends. Type "Part" with group "User" gives
// "G4:PartUser", while type "P" with group "artUser" gives "G1:PartUser"; without the length both
// would read "PartUser". The leading "G" keeps these keys apart from the "*" of a whole type.
KORUnicodeString GroupKey(const KORUnicodeString& type, const KORUnicodeString& group) {
  return KORUnicodeString::Format("G%d:", type.GetLength()) + type + group;
}

// The entries a collection of group properties adds, from `index` on; the next free index.
int AddPropertiesToMappingClass(const IVtGroupProperties& properties, bool restrict, KORVtiMngdMappingClass& object,
                                int index) {
  // The two name lists consulted below are empty until Init has filled them; without this call no
  // entry would be marked as revision or refused as forbidden.
  KORVtiMappingMngr::Init();
  const long count = properties.GetCount();
  for (long i = 0; i < count; ++i) {
    IVtGroupProperty property = properties.GetItem(i);
    if (!property) continue;
    const KORUnicodeString hostName = property.GetName();
    const bool hostUpdatable = property.GetUpdatable();
    IVtClassesMappings mappings = property.GetMappings();
    const KORUnicodeString where = object._className + "/" + object._GroupName + "/" + hostName;
    const long mappingCount = mappings ? mappings.GetCount() : 0;
    if (mappingCount < 1) {
      Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: No ClassesMappings for: ") + where);
      continue;
    }
    // Several class mappings only cause a warning: the first one is used and the others are
    // ignored.
    if (mappingCount > 1)
      Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: too many ClassesMappings for: ") +
            where);
    IVtClassMapping mapping = mappings.GetItem(0);
    if (!mapping) continue;
    const short maxLength = mapping.GetMaxLength();
    IVtClassAttribute attribute = mapping.GetAttribute();
    if (!attribute) {
      Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: No ClassesMappings for: ") + where);
      continue;
    }
    const KORUnicodeString pdmName = attribute.GetName();
    const bool pdmUpdatable = mapping.GetUpdatable();
    // The whole entry is dropped, not just its direction to the PDM. With `restrict`, FILE_NAME
    // mapped both ways gives no entry at all, while FILE_NAME mapped only from the PDM to the host
    // is kept.
    if (pdmUpdatable && restrict && KORVtiMappingMngr::_ForbiddenAttributes->Contains(pdmName)) {
      Trace(KORUnicodeString(
                "KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: Mapping from KORVA to VANTOREL is forbiden for "
                "attribute: ") +
            where + "/" + pdmName);
      continue;
    }
    object.SetEntry(index, pdmName, KORVtiMappingMngr::_RevisionAttributes->Contains(pdmName), attribute, hostName,
                    maxLength, KORVtiMappingDirection(hostUpdatable, pdmUpdatable));
    // Moves on only after an entry was stored, so skipped properties leave no gaps and the
    // returned index equals the number of entries filled so far.
    ++index;
  }
  return index;
}

IVtPropertyGroupType FindGroupType(const KORUnicodeString& name) {
  if (AttachVtSpecificIntegrationStore() != 0) return {};
  IVtPropertyGroupTypes types = KORVtiGlobalSpecificIntegrationStore->GetPropertyGroupTypes();
  return types ? types.ItemByName(name) : IVtPropertyGroupType();
}

// A whole group type (a PDM class, or a named type such as "Special Attributes"). Null when a PDM failure
// cut the reading short: a partial definition must not stand for the whole one for the rest of the process.
std::unique_ptr<KORVtiMngdMappingClass> LoadGroupType(const KORUnicodeString& name, bool restrict,
                                                      KORVtiMngdMappingClass* father) {
  // Built before the PDM is asked, so that a class without a group type of its own still gets an
  // object. That object has no entries but keeps its father, through which the inherited ones are
  // reached.
  auto object = std::make_unique<KORVtiMngdMappingClass>(name, father);
  try {
    IVtPropertyGroupType type = FindGroupType(name);
    if (!type) return object;
    IVtPropertyGroups groups = type.GetGroups();
    if (!groups) {
      Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMGT. WARNING: No PropertyGroup defined for class: ") + name);
      return object;
    }
    const long count = groups.GetCount();
    if (count == 0)
      Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMGT. WARNING: No PropertyGroup defined for: ") + name);
    // A first pass adds up the properties of the groups because the arrays are sized once, before
    // filling. The sum is an upper limit: groups with 3 and 2 properties reserve 5 places, and if
    // one property has no class mapping, SetCount below receives 4.
    int total = 0;
    for (long i = 0; i < count; ++i) {
      IVtPropertyGroup group = groups.GetItem(i);
      IVtGroupProperties properties = group ? group.GetProperties() : IVtGroupProperties();
      if (properties) total += static_cast<int>(properties.GetCount());
    }
    object->SetMappingArraySize(total);
    int index = 0;
    for (long i = 0; i < count; ++i) {
      IVtPropertyGroup group = groups.GetItem(i);
      if (!group) continue;
      const KORUnicodeString groupName = group.GetName();
      IVtGroupProperties properties = group.GetProperties();
      if (!properties)
        Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMGT. WARNING: No GroupProperties for: ") + name + "/" +
              groupName);
      else if (properties.GetCount() == 0)
        Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: No GroupProperties for: ") + name +
              "/" + groupName);
      else
        index = AddPropertiesToMappingClass(properties, restrict, *object, index);
    }
    object->SetCount(index);
    return object;
  } catch (const KORAutomationError&) {
    Trace("KORVtiMappingMngr::GetInfosForMGT. ERROR: exception caught in GetInfosForMGT");
    // The partly filled object is destroyed here and the callers cache nothing for a null, so the
    // next look-up reads the definition again.
    return nullptr;
  }
}

// Reads one named group of a type, with the same outcomes as LoadGroupType: an object without
// entries when the type, the group or its properties are missing, null when the PDM throws.
std::unique_ptr<KORVtiMngdMappingClass> LoadGroup(const KORUnicodeString& typeName, const KORUnicodeString& groupName,
                                                  bool restrict, KORVtiMngdMappingClass* father) {
  auto object = std::make_unique<KORVtiMngdMappingClass>(typeName, groupName, father);
  try {
    IVtPropertyGroupType type = FindGroupType(typeName);
    if (!type) return object;
    IVtPropertyGroups groups = type.GetGroups();
    if (!groups) {
      Trace(KORUnicodeString(
                "KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: No MappingGroupType defined for class: ") +
            typeName);
      return object;
    }
    if (groups.GetCount() == 0)
      Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: No PropertyGroup defined for: ") +
            typeName);
    IVtPropertyGroup group = groups.ItemByName(groupName);
    if (!group) {
      Trace(KORUnicodeString(
                "KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: No PropertyGroup defined for class: ") +
            typeName);
      return object;
    }
    IVtGroupProperties properties = group.GetProperties();
    if (!properties || properties.GetCount() == 0) {
      Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: No GroupProperties for: ") + typeName +
            "/" + groupName);
      return object;
    }
    object->SetMappingArraySize(static_cast<int>(properties.GetCount()));
    object->SetCount(AddPropertiesToMappingClass(properties, restrict, *object, 0));
    return object;
  } catch (const KORAutomationError&) {
    Trace("KORVtiMappingMngr::GetInfosForMappingGroup. ERROR: exception caught in GetInfosForMappingGroup");
    return nullptr;
  }
}

// The cached objects, owned here so that whatever is cached when the process ends is freed with it.
std::vector<std::unique_ptr<KORVtiMngdMappingClass>>& Owned() {
  static std::vector<std::unique_ptr<KORVtiMngdMappingClass>> owned;
  return owned;
}

// The vector may move its smart pointers as it grows, but the objects themselves stay where they
// are, so the returned raw pointer remains good until Free erases its owner.
KORVtiMngdMappingClass* Own(std::unique_ptr<KORVtiMngdMappingClass> object) {
  Owned().push_back(std::move(object));
  return Owned().back().get();
}

// Destroys the object, so its pointer must also leave the cache lists. A pointer the vector does
// not own changes nothing.
void Free(const KORVtiMngdMappingClass* object) {
  auto& owned = Owned();
  for (auto it = owned.begin(); it != owned.end(); ++it)
    if (it->get() == object) {
      owned.erase(it);
      return;
    }
}

// Empties one cache: the objects are freed through their owner, then both lists are cleared
// together so that their positions keep matching. The lists count from 1.
void Destroy(KORListPtr<KORVtiMngdMappingClass>& objects, KORListValKORUnicodeString& names) {
  for (int i = 1; i <= objects.Size(); ++i) Free(objects[i]);
  objects.RemoveAll();
  names.RemoveAll();
}
}  // namespace

// Appends the class's own entries for the wanted direction first, then those of its ancestors,
// nearest first. For a class "Bolt" under "Part", the entries of "Bolt" precede those of "Part".
// The pairs are built from pointers to cached objects, so they must not be used after those
// objects are freed. On E_FAIL `pairs` may already hold entries gathered before the failure.
HRESULT KORVtiMappingPairs::Collect(const KORUnicodeString& className, bool toPdm, Pairs& pairs) {
  const char* name = toPdm ? "GetMappedAttributes4KORVA2VANTOREL" : "GetMappedAttributes4VANTOREL2KORVA";
  KORVtiMngdMappingClass* object = KORVtiMappingMngr::GetInfosForClass(className);
  if (!object) {
    Trace(KORUnicodeString::Format("KORVtiMappingMngr::%s. ERROR: no MngdMappingClass", name));
    return E_FAIL;
  }
  for (int i = 0; i < object->_count; ++i) {
    const KORVTI_MAPPING_DIRECTION direction = object->_dirArray[static_cast<size_t>(i)];
    if (toPdm ? KORVtiMapsToPdm(direction) : KORVtiMapsToHost(direction)) pairs.emplace_back(object, i);
  }
  if (object->_father && FAILED(Collect(object->_father->_className, toPdm, pairs))) {
    Trace(KORUnicodeString::Format("KORVtiMappingMngr::%s. ERROR: recursive %s FAILED", name, name));
    return E_FAIL;
  }
  return S_OK;
}


// The caches are static, so the end of one instance empties them for every user of the class.
KORVtiMappingMngr::~KORVtiMappingMngr() { ResetAll(); }

// Fills each list only while it is empty, so repeated calls add no duplicates.
void KORVtiMappingMngr::Init() {
  if (_RevisionAttributes->IsEmpty())
    for (const char* name : {"STATE", "USER_ID_MOD", "MODIFICATION_DATE", "REVISION", "PHASE", "PAR_REVISION",
                             "APPROVAL_DATE", "EFFECTIVE_FROM", "EFFECTIVE_UNTIL", "UNDER_OPERATION", "RQX_ORG_USER_ID",
                             "RQX_ORG_CREATEDATE", "RQX_APPROVED_BY", "CREATION_DATE"})
      _RevisionAttributes->Append(KORUnicodeString(name));
  if (_ForbiddenAttributes->IsEmpty())
    for (const char* name : {"FILE_TYPE", "FILE_NAME", "DIRECTORY", "CAD_REF_FILE_NAME", "CAD_REF_DIRECTORY",
                             "RQX_CAD_DIRTYFLAG", "RQX_COMPONENT_NAME"})
      _ForbiddenAttributes->Append(KORUnicodeString(name));
}

// Loads the parent chain before the class itself, by recursion. On a first request for "Bolt"
// under "Part", "Part" is cached first and "Bolt" then receives it as father. A failed load
// returns null and is not cached, whereas a class found to have no mapping is cached as an object
// without entries and not read again until it is removed.
KORVtiMngdMappingClass* KORVtiMappingMngr::GetInfosForClass(const KORUnicodeString& className) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "GetInfosForClass");
  // Locate gives a position counted from 1, and 0 for a name not in the list, so the condition
  // holds only for a cached class.
  if (const int at = _MappingClassNames->Locate(className)) return (*_MappingClasses)[at];
  KORVtiMngdMappingClass* father = nullptr;
  KORUnicodeString parent;
  if (S_GetParentClassName(className, parent)) {
    father = GetInfosForClass(parent);
    // Without its parent's mapping a class's mapping would silently lack the inherited entries.
    if (!father) return nullptr;
  }
  // Only classes are loaded with the restriction on forbidden attributes; the group-type look-ups
  // below pass false.
  std::unique_ptr<KORVtiMngdMappingClass> loaded = LoadGroupType(className, true, father);
  if (!loaded) return nullptr;
  KORVtiMngdMappingClass* object = Own(std::move(loaded));
  _MappingClasses->Append(object);
  _MappingClassNames->Append(className);
  return object;
}

// Group types have no parent, so the object gets no father and holds just its own entries.
KORVtiMngdMappingClass* KORVtiMappingMngr::GetInfosForMGT(const KORUnicodeString& groupType) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "GetInfosForMGT");
  const KORUnicodeString key = WholeTypeKey(groupType);
  if (const int at = _AdditionnalMappingClassNames->Locate(key)) return (*_AdditionnalMappingClasses)[at];
  std::unique_ptr<KORVtiMngdMappingClass> loaded = LoadGroupType(groupType, false, nullptr);
  if (!loaded) return nullptr;
  KORVtiMngdMappingClass* object = Own(std::move(loaded));
  _AdditionnalMappingClasses->Append(object);
  _AdditionnalMappingClassNames->Append(key);
  return object;
}

// A single group is cached apart from its whole type: asking for both loads two independent
// objects, even though their entries overlap.
KORVtiMngdMappingClass* KORVtiMappingMngr::GetInfosForMGT(const KORUnicodeString& groupType,
                                                          const KORUnicodeString& groupName) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "GetInfosForMGT");
  const KORUnicodeString key = GroupKey(groupType, groupName);
  if (const int at = _AdditionnalMappingClassNames->Locate(key)) return (*_AdditionnalMappingClasses)[at];
  std::unique_ptr<KORVtiMngdMappingClass> loaded = LoadGroup(groupType, groupName, false, nullptr);
  if (!loaded) return nullptr;
  KORVtiMngdMappingClass* object = Own(std::move(loaded));
  _AdditionnalMappingClasses->Append(object);
  _AdditionnalMappingClassNames->Append(key);
  return object;
}

HRESULT KORVtiMappingMngr::GetSpecialAttribute(const KORUnicodeString& name, KORUnicodeString& pdmAttribute,
                                               int16_t& displaySize, IVtClassAttribute& attribute,
                                               KORVTI_MAPPING_DIRECTION& direction) {
  KORVtiMngdMappingClass* special = GetInfosForMGT("Special Attributes");
  if (!special || special->_count == 0) return E_FAIL;
  for (int i = 0; i < special->_count; ++i) {
    const size_t at = static_cast<size_t>(i);
    // The stored host name may be wrapped in backquotes, which are stripped before comparing:
    // "`Mass`" matches the name "Mass". The caller therefore passes the name without them. The
    // first match wins, and the outputs are left untouched when there is none.
    if (special->_attrKALArray[at].Strip(KORStripMode::Both, u'`') != name) continue;
    pdmAttribute = special->_attrVNRArray[at];
    displaySize = special->_displaySizesArray[at];
    attribute = special->_classAttrArray[at];
    direction = special->_dirArray[at];
    return S_OK;
  }
  return E_FAIL;
}

// Drops one class from the class cache so that its next use reads it again from the PDM. E_FAIL
// when the class is not cached.
HRESULT KORVtiMappingMngr::RemoveTerminalClass(const KORUnicodeString& className) {
  const int at = _MappingClassNames->Locate(className);
  if (at == 0 || !(*_MappingClasses)[at]) return E_FAIL;
  KORVtiMngdMappingClass* object = (*_MappingClasses)[at];
  // Cached subclasses point to this object through `_father`, and freeing it would leave them with
  // a dangling pointer. With "Part" and its subclass "Bolt" cached, "Part" is refused until "Bolt"
  // has been removed.
  for (int i = 1; i <= _MappingClasses->Size(); ++i)
    if ((*_MappingClasses)[i] && (*_MappingClasses)[i]->_father == object) return E_FAIL;
  // Both lists lose the same position, otherwise the later names would lead to the wrong objects.
  _MappingClasses->RemovePosition(at);
  _MappingClassNames->RemovePosition(at);
  Free(object);
  return S_OK;
}

// Frees both caches, after which mapping pointers obtained earlier must not be used. IsBuilt is
// asked first so that lists never built are not touched.
void KORVtiMappingMngr::ResetAll() {
  if (_MappingClasses.IsBuilt() && _MappingClassNames.IsBuilt()) Destroy(*_MappingClasses, *_MappingClassNames);
  if (_AdditionnalMappingClasses.IsBuilt() && _AdditionnalMappingClassNames.IsBuilt())
    Destroy(*_AdditionnalMappingClasses, *_AdditionnalMappingClassNames);
}

void KORVtiMappingMngr::Dump(FILE* stream) {
  const KORUnicodeString rule("=======================================");
  KORVtiMappingDumpLine(stream, rule);
  KORVtiMappingDumpLine(stream, "========== KORVtiMappingMngr ==========");
  KORVtiMappingDumpLine(stream, rule);
  KORVtiMappingDumpLine(stream, KORUnicodeString());
  for (int i = 1; i <= _MappingClasses->Size(); ++i)
    if ((*_MappingClasses)[i]) (*_MappingClasses)[i]->Dump(stream);
  KORVtiMappingDumpLine(stream, rule);
  KORVtiMappingDumpLine(stream, rule);
  KORVtiMappingDumpLine(stream, KORUnicodeString());
  for (int i = 1; i <= _AdditionnalMappingClasses->Size(); ++i)
    if ((*_AdditionnalMappingClasses)[i]) (*_AdditionnalMappingClasses)[i]->Dump(stream);
  KORVtiMappingDumpLine(stream, rule);
  KORVtiMappingDumpLine(stream, rule);
}

// Returns the display size the class's own mapping gives to REVISION, or the caller's `size` when
// there is no mapping, no such entry or no size of at least 1. Entries of the father are not
// looked at. The first call for a class may read its definition from the PDM.
int16_t KORVtiRevisionDisplaySizeOfClass(const KORUnicodeString& className, int16_t size) {
  const KORVtiMngdMappingClass* mapping = KORVtiMappingMngr::GetInfosForClass(className);
  if (!mapping) return size;
  // The loop does not stop at a match, so the last usable entry decides: with `size` 5 and
  // REVISION entries of sizes 8, 3 and 0, the result is 3.
  for (int32_t i = 0; i < mapping->_count && static_cast<size_t>(i) < mapping->_attrVNRArray.size(); ++i)
    if (mapping->_attrVNRArray[i] == KORUnicodeString("REVISION") && i < int32_t(mapping->_displaySizesArray.size()) &&
        mapping->_displaySizesArray[i] >= 1)
      size = mapping->_displaySizesArray[i];
  return size;
}
