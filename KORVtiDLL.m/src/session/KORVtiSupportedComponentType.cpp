// KORVtiSupportedComponentType: the classes one CAD file type of the PDM manages.
#include "session/KORVtiSupportedComponentType.h"

#include "session/VTCOMUtil.h"
#include "WinAutomationError.h"

HRESULT KORVtiSupportedComponentType::ReadManagedClasses(const IVtCadFileType& fileType) {
  // A file type of this PDM manages one class; its name is what the readers compare.
  short classId = 0;
  try {
    classId = fileType.GetManagedClassId();
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  KORUnicodeString className;
  try {
    if (S_GetClassNameFromClassID(classId, className) == 0 && !className.IsEmpty())
      _managedClasses.Append(className);
  } catch (const KORAutomationError&) {
    // A class that cannot be read is skipped, as an unreadable item of the collection is.
  }
  return S_OK;
}
