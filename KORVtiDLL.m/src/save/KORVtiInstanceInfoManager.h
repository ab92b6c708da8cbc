// KORVtiInstanceInfoManager: the assembly-instance records of a product's links in the PDM (one satellite
// object of the documents-tree link per placement of a child, with its name and position): the rows the
// save sends with its links, and the PDM classes they live in, cached for one caller's work.
#pragma once

#include <cstdint>

#include "IVt.h"
#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORMathTransformation.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

class KORVtiInstanceInfoManager {
 public:
  KORVtiInstanceInfoManager();
  ~KORVtiInstanceInfoManager();
  KORVtiInstanceInfoManager(const KORVtiInstanceInfoManager&) = delete;
  KORVtiInstanceInfoManager& operator=(const KORVtiInstanceInfoManager&) = delete;

  // The class ID of the link class "Documents Tree"; -1 when the PDM has none (asked again next time).
  int16_t GetDocumentsTreeClassId();
  // The satellite class of the documents-tree links for the mechanism "RQX_KORVA_INS_DHL"; unbound when it
  // cannot be resolved.
  const IVtClass& GetInstanceSatelliteClass();

  // The instance satellite objects of a documents-tree link object; unbound when there are none to be had.
  IVtObjects RetrieveInstanceObjects(const IVtObject& link);
  // The position an instance object holds, and its name into `name`; the all-zero transformation, and the
  // name left as it was, for an unbound object.
  static KORMathTransformation GetMatrix(const IVtObject& instance, KORUnicodeString& name);
  // 1 when the item is a checked-out product whose first child document held by the PDM is linked to it
  // without instance records, so that the save sends its links and records again; 0 otherwise, and on any
  // failure. PDM automation errors reach the caller.
  int KORVtiIsInstanceDirty(const KORIDBItemInt_var& item);

  // One instance row: FILE_NAME, RQX_COMPONENT_NAME, INTEGRATION_BEHAVIOR, RQX_INSTANCE_NAME,
  // RQX_INSTANCE_BEHAVIOR and the twelve position coefficients. S_OK without writing for a null position;
  // E_FAIL for an empty integration behaviour. The instance name is appended to `names`, never looked up.
  static HRESULT RecListAddInstance(const IVtRecordList& recordList, const KORUnicodeString& fileName,
                                    const KORUnicodeString& componentName, const KORUnicodeString& behavior,
                                    const KORUnicodeString& instanceName, const KORMathTransformation* position,
                                    KORListValKORUnicodeString& names);
  // The row of a child item's instance.
  static HRESULT RecListAddInstances(const IVtRecordList& recordList, const KORIDBItemInt_var& child,
                                     const KORUnicodeString& instanceName, const KORMathTransformation* position);
  // Whether the PDM client stores instance records (5.19 SP8, 5.2 SP2, 5.21 and later); asked once per process.
  static bool IsInstanceInfoSupported();
  // Forgets the answer and the accepted child file types (tests, as a new process).
  static void ResetSupport();

 private:
  int16_t _documentsTreeClassId = -1;
  IVtClass _instanceSatelliteClass;
  IVtObjects _objectCache;
};
