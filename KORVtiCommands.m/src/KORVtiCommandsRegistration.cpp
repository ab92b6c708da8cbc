// KORVtiCommands' load-time pass: the create-by-name entries of the command classes and the pairs of the
// command-side classes, in the order of the module's table, run by the library's one static registrar.
// Each class written later adds its rows at its place in that order.
#include "connection/KORVtiBatchModeCheck.h"
#include "connection/KORVtiBatchModeUncheck.h"
#include "connection/KORVtiConnect.h"
#include "connection/KORVtiDisconnect.h"
#include "lifecycle/KORVtiLifeCycleApprove.h"
#include "lifecycle/KORVtiLifeCycleCheckOut.h"
#include "lifecycle/KORVtiLifeCycleNewRelease.h"
#include "lifecycle/KORVtiLifeCycleRegister.h"
#include "lifecycle/KORVtiLifeCycleUndoCheckOut.h"
#include "open/KORVtiBlockedDocChooser.h"
#include "open/KORVtiBlockedDocChooserFind.h"
#include "open/KORVtiDocumentSelector.h"
#include "open/KORVtiDocumentSelectorFind.h"
#include "refresh/KORVtiGlobalRefresh.h"
#include "refresh/KORVtiLoadProperties.h"
#include "refresh/KORVtiRefreshIcons.h"
#include "refresh/KORVtiSaveProperties.h"
#include "screens/KORVtiMapTextValue.h"
#include "base/KORVtiProgressTask.h"
#include "KORVtiRegistrationPass.h"
#include "save/KORVtiSave.h"
#include "save/KORVtiSaveAs.h"
#include "save/KORVtiSaveAsType.h"
#include "connection/KORVtiUIModeCheck.h"
#include "connection/KORVtiUIModeUnCheck.h"

namespace {

void RegisterKORVtiCommands(KORVtiRegistrationPass& pass) {
  // Create-by-name entries in the table's order; each class not built yet is named at its place.
  // KORVtiAttachRepCmd.
  pass.CreateByName("KORVtiBatchModeCheck", &fctCreateKORVtiBatchModeCheck);
  pass.CreateByName("KORVtiBatchModeUncheck", &fctCreateKORVtiBatchModeUncheck);
  // KORVtiBulkLoading, KORVtiClassManagement.
  pass.CreateByName("KORVtiConnect", &fctCreateKORVtiConnect);
  // KORVtiCurrentTemplatesProject, KORVtiDeactivateParentsRepCmd, KORVtiDefaultLinkSettings, KORVtiDepViewCmd.
  pass.CreateByName("KORVtiDisconnect", &fctCreateKORVtiDisconnect);
  // KORVtiDisplayMeasureCmd, KORVtiFileNewFrom, KORVtiFindDocByAttributes, KORVtiFindDocByExample,
  // KORVtiFindDocByQuery.
  pass.CreateByName("KORVtiGlobalRefresh", &fctCreateKORVtiGlobalRefresh);
  // KORVtiInsertComponentInWIP.
  pass.CreateByName("KORVtiLifeCycleCheckOut", &fctCreateKORVtiLifeCycleCheckOut);
  pass.CreateByName("KORVtiLifeCycleNewRelease", &fctCreateKORVtiLifeCycleNewRelease);
  pass.CreateByName("KORVtiLifeCycleRegister", &fctCreateKORVtiLifeCycleRegister);
  pass.CreateByName("KORVtiLifeCycleApprove", &fctCreateKORVtiLifeCycleApprove);
  pass.CreateByName("KORVtiLifeCycleUndoCheckOut", &fctCreateKORVtiLifeCycleUndoCheckOut);
  pass.CreateByName("KORVtiLoadProperties", &fctCreateKORVtiLoadProperties);
  // KORVtiLocalFilesExplorer, KORVtiLocate.
  pass.CreateByName("KORVtiMapTextValue", &fctCreateKORVtiMapTextValue);
  // KORVtiPropertiesManagement.
  pass.CreateByName("KORVtiRefreshIcons", &fctCreateKORVtiRefreshIcons);
  // KORVtiRefreshRepresentation, KORVtiRepActivationCmd, KORVtiReplaceSelectedRevision, KORVtiResetMeasureCmd,
  // KORVtiRunScript01 to 10.
  pass.CreateByName("KORVtiSave", &fctCreateKORVtiSave);
  pass.CreateByName("KORVtiSaveAs", &fctCreateKORVtiSaveAs);
  pass.CreateByName("KORVtiSaveAsType", &fctCreateKORVtiSaveAsType);
  pass.CreateByName("KORVtiSaveProperties", &fctCreateKORVtiSaveProperties);
  // KORVtiSwitchToDesignRepresentation, KORVtiSwitchToLightRepresentation,
  // KORVtiSwitchToVantorel, KORVtiSynchronizeWIP.
  pass.CreateByName("KORVtiUIModeCheck", &fctCreateKORVtiUIModeCheck);
  pass.CreateByName("KORVtiUIModeUnCheck", &fctCreateKORVtiUIModeUnCheck);
  // KORVtiWhereUsed, KORVtiXMLReportCmd.

  pass.Pair(KORVtiBlockedDocChooser::MetaObject(), KORIFmuBlockedDocChooser::MetaObject(),
            &CreateBOAKORIFmuBlockedDocChooserKORVtiBlockedDocChooser);
  pass.Pair(KORVtiBlockedDocChooserFind::MetaObject(), KORIFmuBlockedDocChooser::MetaObject(),
            &CreateBOAKORIFmuBlockedDocChooserKORVtiBlockedDocChooserFind);
  pass.Pair(KORVtiDocumentSelector::MetaObject(), KORIFmuDocumentSelector::MetaObject(),
            &CreateBOAKORIFmuDocumentSelectorKORVtiDocumentSelector);
  pass.Pair(KORVtiDocumentSelector::MetaObject(), KORIFmuDocEnv::MetaObject(), &CreateTIEKORIFmuDocEnvKORVtiDocumentSelector);
  pass.Pair(KORVtiDocumentSelectorFind::MetaObject(), KORIFmuDocumentSelector::MetaObject(),
            &CreateBOAKORIFmuDocumentSelectorKORVtiDocumentSelectorFind);
  pass.Pair(KORVtiDocumentSelectorFind::MetaObject(), KORIFmuDocEnv::MetaObject(),
            &CreateTIEKORIFmuDocEnvKORVtiDocumentSelectorFind);
  pass.Pair(KORVtiProgressTask::MetaObject(), KORIProgressTask::MetaObject(),
            &CreateTIEKORIProgressTaskKORVtiProgressTask);
  // Here come, once written: KORVtiScriptsSettings and KORVtiScriptsSettingsFactory.
}

const KORVtiRegistrar registrar("KORVtiCommands", &RegisterKORVtiCommands);

}  // namespace
