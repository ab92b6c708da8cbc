// KORVtiVTCOMUtilServices: the class-name look-up of the PDM COM utility layer as an HRESULT service.
#include "session/KORVtiVTCOMUtilServices.h"

#include "KORVtiPerfoManager.h"
#include "session/VTCOMUtil.h"

#include <limits>

KORVtiVTCOMUtilServices::~KORVtiVTCOMUtilServices() = default;

HRESULT KORVtiVTCOMUtilServices::GetClassNameFromClassID(int classId, KORUnicodeString& className) {
  KORVtiPerfoInstance probe("VTCOMUtil", "GetClassNameFromClassID");
  className = KORUnicodeString();
  // A class ID is 16-bit: one that does not fit names no class rather than another one by narrowing.
  if (classId < 1 || classId > std::numeric_limits<short>::max()) return E_FAIL;
  return S_GetClassNameFromClassID(static_cast<short>(classId), className) == 0 ? S_OK : E_FAIL;
}
