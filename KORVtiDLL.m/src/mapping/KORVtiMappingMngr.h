// KORVtiMappingMngr: the two-way mapping between host document properties and PDM attributes, read from the
// PDM's mapping definition (the property group types of the integration) on first use and cached per PDM
// class and per mapping group until reset.
#pragma once

#include <cstdio>
#include <memory>

#include "IVt.h"
#include "KORIDBItem.h"
#include "KORIDBItemInt.h"
#include "KORListPtr.h"
#include "KORListVal.h"
#include "KORRawColl.h"
#include "KORUnicodeString.h"
#include "KORVtiStatic.h"
#include "WinHResult.h"
#include "mapping/KORVtiMngdMappingClass.h"

class KORVtiMappingMngr {
 public:
  virtual ~KORVtiMappingMngr();

  static void Init();
  // The class's mapping data, its ancestors loaded first; null when the definition could not be read whole
  // (nothing is cached then, so the next use reads it again).
  static KORVtiMngdMappingClass* GetInfosForClass(const KORUnicodeString& className);
  // A whole mapping group type, or one property group of it.
  static KORVtiMngdMappingClass* GetInfosForMGT(const KORUnicodeString& groupType);
  static KORVtiMngdMappingClass* GetInfosForMGT(const KORUnicodeString& groupType, const KORUnicodeString& groupName);

  // Host to PDM: fills the columns of the one record of the list. A value that cannot be written (no
  // look-up or reference of that name, no number, no date) gets no column and an entry in the save report,
  // so the PDM keeps what it had; one cut to its display size is written cut and reported.
  static HRESULT KORVA2VANTOREL(const KORIDBItemInt_var& item, const IVtRecordList& recordList,
                                const KORUnicodeString& className);
  static HRESULT FirstKORVA2VANTOREL(const KORIDBItemInt_var& item, const IVtRecordList& recordList);
  // PDM to host, ancestors first.
  static HRESULT VANTOREL2KORVA(const KORIDBItemInt_var& item, const IVtRecordList& recordList,
                                const KORUnicodeString& className, bool both);
  static HRESULT VANTOREL2KORVA_Rev(const KORIDBItemInt_var& item, const KORUnicodeString& className);
  static HRESULT VANTOREL2KORVA_Rev(const KORIDBItemInt_var& item, const KORUnicodeString& className,
                                    const IVtRecord& record);
  static HRESULT VANTOREL2KORVA_RevisionBlock(const KORIDBItem_var& item, const IVtRecordList& recordList,
                                              const KORVtiMngdMappingClass* mapping, int& row);
  static HRESULT AddHeaders4VT2KORVA(const IVtRecordList& recordList, const KORUnicodeString& className);
  static HRESULT GetSpecialAttribute(const KORUnicodeString& name, KORUnicodeString& pdmAttribute, int16_t& displaySize,
                                     IVtClassAttribute& attribute, KORVTI_MAPPING_DIRECTION& direction);
  static bool HasVANTOREL2KORVARevisionMapping(const KORUnicodeString& className);
  static HRESULT RemoveTerminalClass(const KORUnicodeString& className);
  static void ResetAll();
  static void Dump(FILE* stream);

  // The definitions loaded so far, by class and by group type, and the attributes the mapping treats apart.
  static KORVtiStatic<KORListPtr<KORVtiMngdMappingClass>> _MappingClasses;
  static KORVtiStatic<KORListValKORUnicodeString> _MappingClassNames;
  static KORVtiStatic<KORListPtr<KORVtiMngdMappingClass>> _AdditionnalMappingClasses;
  static KORVtiStatic<KORListValKORUnicodeString> _AdditionnalMappingClassNames;
  static KORVtiStatic<KORListValKORUnicodeString> _RevisionAttributes;
  static KORVtiStatic<KORListValKORUnicodeString> _ForbiddenAttributes;

 private:
  KORVtiMappingMngr() = default;
};

// The display size the mapping data of the class gives REVISION: that of its last entry for REVISION with a
// size of at least 1, else `size`.
int16_t KORVtiRevisionDisplaySizeOfClass(const KORUnicodeString& className, int16_t size);
