// KORVtiMngdMappingClass: the mapping data of one PDM class or one mapping group read from the PDM's
// definition: per entry the PDM attribute, the host property, the display size and the direction.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "IVt.h"
#include "KORUnicodeString.h"

enum KORVTI_MAPPING_DIRECTION : int32_t {
  KORVTI_VANTOREL2KORVA = 1,  // PDM to host only
  KORVTI_KORVA2VANTOREL = 2,  // host to PDM only
  KORVTI_BOTH = 3,
  KORVTI_NO_MAPPING = 4
};

// The direction of an entry from the two flags of the definition: the group property's (the host side may
// be written) and its class mapping's (the PDM side may be written).
KORVTI_MAPPING_DIRECTION KORVtiMappingDirection(bool groupPropertyUpdatable, bool classMappingUpdatable);
inline bool KORVtiMapsToHost(KORVTI_MAPPING_DIRECTION d) { return d == KORVTI_VANTOREL2KORVA || d == KORVTI_BOTH; }
inline bool KORVtiMapsToPdm(KORVTI_MAPPING_DIRECTION d) { return d == KORVTI_KORVA2VANTOREL || d == KORVTI_BOTH; }

class KORVtiMngdMappingClass {
 public:
  KORVtiMngdMappingClass(KORUnicodeString className, KORUnicodeString groupName, KORVtiMngdMappingClass* father);
  KORVtiMngdMappingClass(KORUnicodeString className, KORVtiMngdMappingClass* father);
  ~KORVtiMngdMappingClass();
  KORVtiMngdMappingClass(const KORVtiMngdMappingClass&) = delete;
  KORVtiMngdMappingClass& operator=(const KORVtiMngdMappingClass&) = delete;

  // Reserves room for n entries once; a second call on an object that has entries does nothing but trace.
  void SetMappingArraySize(int n);
  // Fills the entry at `index` (0-based), growing the arrays when a definition holds more than was counted.
  void SetEntry(int index, const KORUnicodeString& pdmAttribute, bool isRevision, const IVtClassAttribute& attribute,
                const KORUnicodeString& hostProperty, int16_t displaySize, KORVTI_MAPPING_DIRECTION direction);
  void SetCount(int count) { _count = count; }
  // Every line to the mapping trace and, when the stream is not null, to the stream.
  void Dump(FILE* stream) const;

  KORUnicodeString _className;
  KORUnicodeString _GroupName;
  int32_t _count = 0;
  std::vector<KORUnicodeString> _attrVNRArray;
  std::vector<unsigned char> _IsRevision;
  std::vector<IVtClassAttribute> _classAttrArray;
  std::vector<KORUnicodeString> _attrKALArray;
  std::vector<int16_t> _displaySizesArray;
  std::vector<KORVTI_MAPPING_DIRECTION> _dirArray;
  KORVtiMngdMappingClass* _father = nullptr;  // not owned
};

// One line of a dump: to the mapping trace, and to the stream when there is one.
void KORVtiMappingDumpLine(FILE* stream, const KORUnicodeString& line);
