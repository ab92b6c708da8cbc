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
#include "screens/KORVtiClassManagement.h"
#include "screens/KORVtiDefaultLinkSettings.h"
#include "screens/KORVtiFindDocByAttributes.h"
#include "screens/KORVtiFindDocByExample.h"
#include "screens/KORVtiFindDocByQuery.h"
#include "screens/KORVtiLocate.h"
#include "screens/KORVtiMapTextValue.h"
#include "screens/KORVtiPropertiesManagement.h"
#include "screens/KORVtiReplaceSelectedRevision.h"
#include "screens/KORVtiSwitchToVantorel.h"
#include "screens/KORVtiWhereUsed.h"
#include "base/KORVtiProgressTask.h"
#include "KORVtiRegistrationPass.h"
#include "save/KORVtiSave.h"
#include "save/KORVtiSaveAs.h"
#include "save/KORVtiSaveAsType.h"
#include "scripts/KORVtiRunScript01.h"
#include "scripts/KORVtiRunScript02.h"
#include "scripts/KORVtiRunScript03.h"
#include "scripts/KORVtiRunScript04.h"
#include "scripts/KORVtiRunScript05.h"
#include "scripts/KORVtiRunScript06.h"
#include "scripts/KORVtiRunScript07.h"
#include "scripts/KORVtiRunScript08.h"
#include "scripts/KORVtiRunScript09.h"
#include "scripts/KORVtiRunScript10.h"
#include "connection/KORVtiUIModeCheck.h"
#include "connection/KORVtiUIModeUnCheck.h"

namespace {

// Fills the pass it is given with two kinds of rows. The first ties a class name, as text, to the
// function that creates that command, so that a command can be made from its name alone. The
// second ties a class and an interface, both given by their meta objects, to the function that
// creates the adapter between them. The function keeps no state and reads nothing back from the
// pass, so its whole effect is the sequence of calls. The registrar at the end of the file takes
// its address.
void RegisterKORVtiCommands(KORVtiRegistrationPass& pass) {
  // Create-by-name entries in the table's order; each class not built yet is named at its place.
  // KORVtiAttachRepCmd.
  pass.CreateByName("KORVtiBatchModeCheck", &fctCreateKORVtiBatchModeCheck);
  pass.CreateByName("KORVtiBatchModeUncheck", &fctCreateKORVtiBatchModeUncheck);
  // KORVtiBulkLoading.
  pass.CreateByName("KORVtiClassManagement", &fctCreateKORVtiClassManagement);
  pass.CreateByName("KORVtiConnect", &fctCreateKORVtiConnect);
  // KORVtiCurrentTemplatesProject, KORVtiDeactivateParentsRepCmd.
  pass.CreateByName("KORVtiDefaultLinkSettings", &fctCreateKORVtiDefaultLinkSettings);
  // KORVtiDepViewCmd.
  pass.CreateByName("KORVtiDisconnect", &fctCreateKORVtiDisconnect);
  // KORVtiDisplayMeasureCmd, KORVtiFileNewFrom.
  pass.CreateByName("KORVtiFindDocByAttributes", &fctCreateKORVtiFindDocByAttributes);
  pass.CreateByName("KORVtiFindDocByExample", &fctCreateKORVtiFindDocByExample);
  pass.CreateByName("KORVtiFindDocByQuery", &fctCreateKORVtiFindDocByQuery);
  pass.CreateByName("KORVtiGlobalRefresh", &fctCreateKORVtiGlobalRefresh);
  // KORVtiInsertComponentInWIP.
  pass.CreateByName("KORVtiLifeCycleCheckOut", &fctCreateKORVtiLifeCycleCheckOut);
  // Check-out and new release hand several items to the same multiple operation and differ there
  // only in the word they pass, "CHECKOUT" or "NEWRELEASE". Each class fixes its own word, so the
  // creator named here decides which operation runs.
  pass.CreateByName("KORVtiLifeCycleNewRelease", &fctCreateKORVtiLifeCycleNewRelease);
  pass.CreateByName("KORVtiLifeCycleRegister", &fctCreateKORVtiLifeCycleRegister);
  // Approve stands after Register, out of alphabetical order, because the rows follow the module's
  // table. Sorting this block by name would break that order.
  pass.CreateByName("KORVtiLifeCycleApprove", &fctCreateKORVtiLifeCycleApprove);
  pass.CreateByName("KORVtiLifeCycleUndoCheckOut", &fctCreateKORVtiLifeCycleUndoCheckOut);
  pass.CreateByName("KORVtiLoadProperties", &fctCreateKORVtiLoadProperties);
  // KORVtiLocalFilesExplorer.
  pass.CreateByName("KORVtiLocate", &fctCreateKORVtiLocate);
  pass.CreateByName("KORVtiMapTextValue", &fctCreateKORVtiMapTextValue);
  pass.CreateByName("KORVtiPropertiesManagement", &fctCreateKORVtiPropertiesManagement);
  pass.CreateByName("KORVtiRefreshIcons", &fctCreateKORVtiRefreshIcons);
  // KORVtiRefreshRepresentation, KORVtiRepActivationCmd.
  pass.CreateByName("KORVtiReplaceSelectedRevision", &fctCreateKORVtiReplaceSelectedRevision);
  // KORVtiResetMeasureCmd.
  pass.CreateByName("KORVtiRunScript01", &fctCreateKORVtiRunScript01);
  // The ten scripts are ten classes, each with its own creator. The compiler cannot check the text
  // against the function: "KORVtiRunScript02" beside the creator of 03 would still build, and the
  // name would then produce the wrong command.
  pass.CreateByName("KORVtiRunScript02", &fctCreateKORVtiRunScript02);
  pass.CreateByName("KORVtiRunScript03", &fctCreateKORVtiRunScript03);
  pass.CreateByName("KORVtiRunScript04", &fctCreateKORVtiRunScript04);
  pass.CreateByName("KORVtiRunScript05", &fctCreateKORVtiRunScript05);
  pass.CreateByName("KORVtiRunScript06", &fctCreateKORVtiRunScript06);
  pass.CreateByName("KORVtiRunScript07", &fctCreateKORVtiRunScript07);
  pass.CreateByName("KORVtiRunScript08", &fctCreateKORVtiRunScript08);
  pass.CreateByName("KORVtiRunScript09", &fctCreateKORVtiRunScript09);
  pass.CreateByName("KORVtiRunScript10", &fctCreateKORVtiRunScript10);
  pass.CreateByName("KORVtiSave", &fctCreateKORVtiSave);
  pass.CreateByName("KORVtiSaveAs", &fctCreateKORVtiSaveAs);
  pass.CreateByName("KORVtiSaveAsType", &fctCreateKORVtiSaveAsType);
  pass.CreateByName("KORVtiSaveProperties", &fctCreateKORVtiSaveProperties);
  // KORVtiSwitchToDesignRepresentation, KORVtiSwitchToLightRepresentation.
  pass.CreateByName("KORVtiSwitchToVantorel", &fctCreateKORVtiSwitchToVantorel);
  // KORVtiSynchronizeWIP.
  pass.CreateByName("KORVtiUIModeCheck", &fctCreateKORVtiUIModeCheck);
  // The spelling here is UnCheck with a capital C, while the batch-mode class is Uncheck. Each
  // text repeats the exact spelling of its class.
  pass.CreateByName("KORVtiUIModeUnCheck", &fctCreateKORVtiUIModeUnCheck);
  pass.CreateByName("KORVtiWhereUsed", &fctCreateKORVtiWhereUsed);
  // KORVtiXMLReportCmd.

  pass.Pair(KORVtiBlockedDocChooser::MetaObject(), KORIFmuBlockedDocChooser::MetaObject(),
            &CreateBOAKORIFmuBlockedDocChooserKORVtiBlockedDocChooser);
  // Same interface as the row before, but another class: a row stands for one class with one
  // interface, so each chooser brings its own creator.
  pass.Pair(KORVtiBlockedDocChooserFind::MetaObject(), KORIFmuBlockedDocChooser::MetaObject(),
            &CreateBOAKORIFmuBlockedDocChooserKORVtiBlockedDocChooserFind);
  pass.Pair(KORVtiDocumentSelector::MetaObject(), KORIFmuDocumentSelector::MetaObject(),
            &CreateBOAKORIFmuDocumentSelectorKORVtiDocumentSelector);
  // Second row for the same class, since the selector offers two interfaces: a BOA creator serves
  // KORIFmuDocumentSelector and a TIE creator serves KORIFmuDocEnv. The Find variant below follows
  // the same pattern with its own two creators.
  pass.Pair(KORVtiDocumentSelector::MetaObject(), KORIFmuDocEnv::MetaObject(), &CreateTIEKORIFmuDocEnvKORVtiDocumentSelector);
  pass.Pair(KORVtiDocumentSelectorFind::MetaObject(), KORIFmuDocumentSelector::MetaObject(),
            &CreateBOAKORIFmuDocumentSelectorKORVtiDocumentSelectorFind);
  pass.Pair(KORVtiDocumentSelectorFind::MetaObject(), KORIFmuDocEnv::MetaObject(),
            &CreateTIEKORIFmuDocEnvKORVtiDocumentSelectorFind);
  // The constructor of KORVtiProgressTask asks the new object for KORIProgressTask and returns
  // without scheduling anything when it gets none. A command such as KORVtiLifeCycleApprove would
  // then launch its task, and RunTask would not be called. The class has no create-by-name entry
  // above because LaunchProgressTask builds it directly with a parent, a catalogue and an icon.
  pass.Pair(KORVtiProgressTask::MetaObject(), KORIProgressTask::MetaObject(),
            &CreateTIEKORIProgressTaskKORVtiProgressTask);
  // Here come, once written: KORVtiScriptsSettings and KORVtiScriptsSettingsFactory.
}

// No other code here names this object: constructing it is its whole use, as that hands over the
// module name and the function. It has to stay at namespace scope to be built during static
// initialization.
const KORVtiRegistrar registrar("KORVtiCommands", &RegisterKORVtiCommands);

}  // namespace
