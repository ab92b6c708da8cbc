// KORVtiVTCOMUtilServices: services of the PDM COM utility layer offered as static operations only.
#pragma once

#include "KORUnicodeString.h"
#include "WinHResult.h"

class KORVtiVTCOMUtilServices {
 public:
  virtual ~KORVtiVTCOMUtilServices();
  // The name of the PDM class; E_FAIL (name empty) for a class ID below 1, without asking the PDM.
  static HRESULT GetClassNameFromClassID(int classId, KORUnicodeString& className);

 private:
  KORVtiVTCOMUtilServices();
  KORVtiVTCOMUtilServices(const KORVtiVTCOMUtilServices&);
};
