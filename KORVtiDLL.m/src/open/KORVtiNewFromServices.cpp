// New From services: whether the PDM database can hold template projects, checked at connection.
#include "open/KORVtiNewFromServices.h"
#include "session/KORVtiPanelStyles.h"

#include "KORVtiDlgService.h"
#include "session/VTCOMUtil.h"
#include "session/VTCOMUtilDetail.h"
#include "WinAutomationError.h"

// Looks up the PDM's main class by name and tests whether it has the CN_TEMPLATE_PROJECT
// attribute. If it does, the check passes at once; if not, the user is warned and may refuse,
// unless the call is silent. A missing session, missing meta information or an automation error
// fails without a question.
HRESULT KORVtiCheckNewFromConfiguration(unsigned char silent) {
  try {
    IVtSession session = VTCOMUtilDetail::ConnectedSession();
    if (!session) return E_FAIL;
    IVtMetaInfo meta = session.GetMetaInfo();
    if (!meta) return E_FAIL;
    IVtClass mainClass = meta.GetVtClass(meta.GetMainClassId());
    const KORUnicodeString name = mainClass ? mainClass.GetName() : KORUnicodeString();
    IVtClass project;
    if (!name.IsEmpty() && AttachVtClassByName(project, name) == 0 && project.AttributeExists("CN_TEMPLATE_PROJECT"))
      return S_OK;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  // In silent mode a missing attribute still gives S_OK, so only failures to reach the PDM data
  // are reported.
  if (silent) return S_OK;
  const int answer = KORVtiDisplayPanel("NewFromWarning", KORVtiConfirmWarningPanel, KORVtiMainCatalog, "WarningNewFrom.Title",
                                        "Warning on New From", "WarningNewFrom.Text", "Warning on New From", nullptr,
                                        KORUnicodeString());
  return answer == 1 ? S_OK : E_FAIL;
}
