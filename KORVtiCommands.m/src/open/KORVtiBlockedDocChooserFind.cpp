// The chooser of the "Vantorel Query" source: the PDM's find dialog.
#include "open/KORVtiBlockedDocChooserFind.h"

#include "KORVtiFramework.h"
#include "KORVtiOpenEntries.h"

KORVtiImplementClass(KORVtiBlockedDocChooserFind, KORImplementation, KORBaseUnknown, KORNullLateType)
KORImplementBOA(KORIFmuBlockedDocChooser, KORVtiBlockedDocChooserFind)

HRESULT KORVtiBlockedDocChooserFind::RunDialog(KORListValKORUnicodeString& paths) {
  VantorelSelectComponents(paths, 1);
  return S_OK;
}
