// The PDM look-ups and the one write behind the drawing text mapping dialog: a document's PDM class, its
// property group type, the attributes a text may show, and a group property's class mapping read and written.
#pragma once

#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

// The property group a drawing text's mapping goes into.
inline constexpr const char* KORVtiUserAttributesGroup = "User Attributes";

// S_OK with the PDM class of the item's object; E_FAIL for an item the PDM does not hold.
HRESULT KORVtiGetClassNameOfDBItem(const KORIDBItemInt_var& item, KORUnicodeString& className);
// S_OK when the integration has a property group type of that name; E_FAIL otherwise or on a PDM error.
HRESULT KORVtiCheckPropertyGroupType(const KORUnicodeString& name);
// The external names and the PDM names, in the same positions and in the PDM's order, of the class's
// attributes that are no service attributes; nothing for an unknown class.
void KORVtiGetClassAttributeNames(const KORUnicodeString& className, KORListValKORUnicodeString& externalNames,
                                  KORListValKORUnicodeString& names);
// The first class mapping of the group property of that name in the group of the class's group type: its
// attribute (external and PDM name) and the two flags (class mapping: host to PDM; group property: PDM to
// host). E_FAIL when any of them is missing or the PDM fails.
HRESULT KORVtiGetGroupPropertyMapping(const KORUnicodeString& className, const KORUnicodeString& groupName,
                                      const KORUnicodeString& propertyName, KORUnicodeString& attributeExternalName,
                                      KORUnicodeString& attributeName, int& classMappingUpdatable,
                                      int& groupPropertyUpdatable);

// 1 when the connected user may change the integration's mapping definition (a PDM administrator).
int KORVtiMayChangeMappingDefinition();

// What the drawing text mapping dialog asks to be written.
struct KORVtiGroupPropertyMappingRequest {
  KORUnicodeString className;       // the PDM class whose attribute is mapped
  KORUnicodeString propertyName;    // the group property, named like the host parameter
  KORUnicodeString attributeName;   // the PDM name of the chosen attribute
  bool hostToPdm = false;           // the class mapping's flag
  bool pdmToHost = false;           // the group property's flag
  KORUnicodeString groupTypeName;
  KORUnicodeString groupName;
};

// Writes the group property (and its group when new) with its class mapping in one save, so the shared
// definition is changed whole or not at all. A group property already mapped to another attribute gets only
// its PDM-to-host flag. S_OK; E_ACCESSDENIED for a user who may not change the definition; E_FAIL, with the
// reason, when anything is missing or the PDM refuses. On any failure the mapping caches are emptied, so that
// the next use reads the definition from the PDM; on success the class is read again at its next use.
HRESULT KORVtiUpdateGroupPropertyMapping(const KORVtiGroupPropertyMappingRequest& request, KORUnicodeString& reason);
