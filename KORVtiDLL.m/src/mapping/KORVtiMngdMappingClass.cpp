// The mapping data of one PDM class or mapping group, with its dump.
#include "mapping/KORVtiMngdMappingClass.h"

#include "KORVtiTraces.h"

// Holds one class's or group's attribute mapping as six parallel arrays, where one index describes
// one entry across all of them. SetMappingArraySize sizes the arrays, SetEntry fills or extends
// them, and Dump walks them up to _count, writing each line through KORVtiMappingDumpLine. The
// direction stored per entry is the kind worked out here from two flags: true and false give
// KORVTI_VANTOREL2KORVA (1), both true give KORVTI_BOTH (3).
KORVTI_MAPPING_DIRECTION KORVtiMappingDirection(bool groupPropertyUpdatable, bool classMappingUpdatable) {
  if (groupPropertyUpdatable && classMappingUpdatable) return KORVTI_BOTH;
  if (groupPropertyUpdatable) return KORVTI_VANTOREL2KORVA;
  if (classMappingUpdatable) return KORVTI_KORVA2VANTOREL;
  return KORVTI_NO_MAPPING;
}

void KORVtiMappingDumpLine(FILE* stream, const KORUnicodeString& line) {
  GetTraceVtiMMngr().Write(1, line);
  // The text goes through "%s" so that a percent sign in an attribute or class name is printed and
  // not read as a format.
  if (stream) std::fprintf(stream, "%s\n", line.ToUTF8().c_str());
}

// The father is kept as a plain pointer, and Dump reads its _className, so the father must outlive
// this object or at least its last dump.
KORVtiMngdMappingClass::KORVtiMngdMappingClass(KORUnicodeString className, KORUnicodeString groupName,
                                               KORVtiMngdMappingClass* father)
    : _className(std::move(className)), _GroupName(std::move(groupName)), _father(father) {}

// Leaves the group name empty, which makes Dump omit the _GroupName line.
KORVtiMngdMappingClass::KORVtiMngdMappingClass(KORUnicodeString className, KORVtiMngdMappingClass* father)
    : KORVtiMngdMappingClass(std::move(className), KORUnicodeString(), father) {}

KORVtiMngdMappingClass::~KORVtiMngdMappingClass() {
  _count = 0;
  _father = nullptr;
}

// A nonzero _count marks the object as already sized. After a call with 0 the count is still 0, so
// a later call may size the arrays.
void KORVtiMngdMappingClass::SetMappingArraySize(int n) {
  if (_count != 0) {
    GetTraceVtiMMngr().Write(1, "KORVtiMngdMappingClass::SetMappingArraySize. ERROR: internal tables already allocated");
    return;
  }
  _count = n;
  // A negative n is taken as 0 here, since cast directly to size_t it would ask for an enormous
  // array.
  const size_t size = n > 0 ? static_cast<size_t>(n) : 0;
  _attrVNRArray.resize(size);
  _IsRevision.resize(size, 0);
  _classAttrArray.resize(size);
  _attrKALArray.resize(size);
  _displaySizesArray.resize(size, 0);
  _dirArray.resize(size, KORVTI_NO_MAPPING);
}

void KORVtiMngdMappingClass::SetEntry(int index, const KORUnicodeString& pdmAttribute, bool isRevision,
                                      const IVtClassAttribute& attribute, const KORUnicodeString& hostProperty,
                                      int16_t displaySize, KORVTI_MAPPING_DIRECTION direction) {
  if (index < 0) return;
  // The definition may have grown between the counting pass and this one: the arrays grow with it.
  const size_t at = static_cast<size_t>(index);
  // Growth covers all six arrays at once so that they keep one length. With 2 entries and index 4
  // they grow to 5, and entries 2 and 3 stay empty with KORVTI_NO_MAPPING. _count is not touched
  // here, so the new entries show in Dump only once SetCount covers them.
  if (at >= _attrVNRArray.size()) {
    _attrVNRArray.resize(at + 1);
    _IsRevision.resize(at + 1, 0);
    _classAttrArray.resize(at + 1);
    _attrKALArray.resize(at + 1);
    _displaySizesArray.resize(at + 1, 0);
    _dirArray.resize(at + 1, KORVTI_NO_MAPPING);
  }
  _attrVNRArray[at] = pdmAttribute;
  _IsRevision[at] = isRevision ? 1 : 0;
  _classAttrArray[at] = attribute;
  _attrKALArray[at] = hostProperty;
  _displaySizesArray[at] = displaySize;
  _dirArray[at] = direction;
}

void KORVtiMngdMappingClass::Dump(FILE* stream) const {
  auto line = [stream](const KORUnicodeString& text) { KORVtiMappingDumpLine(stream, text); };
  line("== Data associated to current class ===");
  line(KORUnicodeString("_className      =") + _className);
  if (!_GroupName.IsEmpty()) line(KORUnicodeString("_GroupName      =") + _GroupName);
  line(KORUnicodeString("_father         =") + (_father ? _father->_className : KORUnicodeString("NULL")));
  // Bounded by the array length as well as _count, because SetCount can set a count larger than
  // the arrays. Testing one array is enough as the others have the same length.
  for (int i = 0; i < _count && static_cast<size_t>(i) < _attrVNRArray.size(); ++i) {
    const size_t at = static_cast<size_t>(i);
    line(KORUnicodeString("  _attrVNRArray[i]     = ") + _attrVNRArray[at]);
    line(KORUnicodeString("  _attrKALArray[i]     = ") + _attrKALArray[at]);
    line(KORUnicodeString("  _IsRevision[i]       = ") + KORUnicodeString(_IsRevision[at] ? "YES" : "NO "));
    line(KORUnicodeString("  _displaySizesArray[i]=") + KORUnicodeString::BuildFromNum(int(_displaySizesArray[at])));
    // Stays null for a value outside the enumeration, in which case the direction line is left
    // out.
    const char* direction = nullptr;
    switch (_dirArray[at]) {
      case KORVTI_VANTOREL2KORVA: direction = "VANTOREL to KORVA"; break;
      case KORVTI_KORVA2VANTOREL: direction = "KORVA to VANTOREL"; break;
      case KORVTI_BOTH: direction = "BOTH directions"; break;
      case KORVTI_NO_MAPPING: direction = "NO mapping"; break;
    }
    if (direction) line(KORUnicodeString("  _dirArray[i]         = ") + KORUnicodeString(direction));
    line(KORUnicodeString());
  }
}
