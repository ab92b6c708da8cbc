// Each switch is its own environment variable, read at each call.
#include "KORVtiEnvVariableServices.h"

#include <KOREnvironment.h>

#include <algorithm>
#include <cctype>
#include <string>

// Turns environment variables into yes/no switches. The methods generated by KORVTI_SWITCH pass
// their variable name to IsVariableOn, which fetches the value and compares its lowercased text
// with a short list of "off" words. Nothing is cached here, so a change to the environment shows
// at the next call. One switch has a second overload that also hands the variable's text back to
// the caller.
bool KORVtiEnvVariableServices::IsVariableOn(const char* variable) {
  const char* value = KORGetEnv(variable);
  // An unset variable and one set to an empty text both count as off, and the null test must come
  // first because the next step builds a string from the pointer.
  if (!value || !*value) return false;
  std::string text(value);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char above 127 can give.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // Whatever is not one of these three words is on: "False" becomes "false" and is off, while "1",
  // "off" or a file path is on.
  return text != "0" && text != "false" && text != "no";
}

// The variable name is given apart from the method name because the two often differ, as with
// IsPropagatUCOActive and KORVTI_PROPAGATE_UNDO_CHECK_OUT.
#define KORVTI_SWITCH(Name, Variable) \
  bool KORVtiEnvVariableServices::Name() { return IsVariableOn(Variable); }

KORVTI_SWITCH(ActivateManageRepresentations, "KORVTI_MANAGE_REPRESENTATIONS")
KORVTI_SWITCH(AllowOpenForEdit, "KORVTI_ALLOW_OPEN_FOR_EDIT")
KORVTI_SWITCH(CheckDocumentInSessionEnabled, "KORVTI_CHECK_DOCUMENT_IN_SESSION")
KORVTI_SWITCH(ClearHashTables, "KORVTI_CLEAR_HASH_TABLES")
KORVTI_SWITCH(DeactivateVantorelIntegrationUI, "KORVTI_DEACTIVATE_INTEGRATION_UI")
KORVTI_SWITCH(HideLargeAssemblyTooltip, "KORVTI_HIDE_LARGE_ASSEMBLY_TOOLTIP")
KORVTI_SWITCH(IsCheckMultiSiteEnvEnabled, "KORVTI_CHECK_MULTISITE")
KORVTI_SWITCH(IsCheckOutWarningMessageActivated, "KORVTI_CHECK_OUT_WARNING_MESSAGE")
KORVTI_SWITCH(IsCustomizedBulkLoading, "KORVTI_CUSTOMIZED_BULK_LOADING")
KORVTI_SWITCH(IsPropagatUCOActive, "KORVTI_PROPAGATE_UNDO_CHECK_OUT")
KORVTI_SWITCH(IsProxyImplementationActivated, "KORVTI_PROXY_IMPLEMENTATION")
KORVTI_SWITCH(IsWIPModificationCommandsAvailable, "KORVTI_WIP_MODIFICATION_COMMANDS")
KORVTI_SWITCH(LoadDocumentsForRevMapping, "KORVTI_LOAD_DOCUMENTS_FOR_REV_MAPPING")
KORVTI_SWITCH(RollBackCleanHTDuringCloseDoc, "KORVTI_ROLLBACK_CLEAN_HT_DURING_CLOSE_DOC")
KORVTI_SWITCH(RollBackCompareTSWithAllChildren, "KORVTI_ROLLBACK_COMPARE_TS_WITH_ALL_CHILDREN")
KORVTI_SWITCH(RollBackDeleteFileDocDescOnFirstModify, "KORVTI_ROLLBACK_DELETE_FILE_DOCDESC_ON_FIRST_MODIFY")
KORVTI_SWITCH(RollBackSaveAttributesDuringCI, "KORVTI_ROLLBACK_SAVE_ATTRIBUTES_DURING_CI")
KORVTI_SWITCH(RollBackVTUpdate, "KORVTI_ROLLBACK_VTUPDATE")
KORVTI_SWITCH(RollbackImproveSaveDuringCheckIn, "KORVTI_ROLLBACK_IMPROVE_SAVE_DURING_CHECKIN")
KORVTI_SWITCH(RollbackLoadDocForMapping, "KORVTI_ROLLBACK_LOAD_DOC_FOR_MAPPING")
KORVTI_SWITCH(RollbackRedrawNodeVisuForReference, "KORVTI_ROLLBACK_REDRAW_NODE_VISU_FOR_REFERENCE")
KORVTI_SWITCH(RollbackRemoveChildrenFromList, "KORVTI_ROLLBACK_REMOVE_CHILDREN_FROM_LIST")
KORVTI_SWITCH(SaveInstanceInfoOnRep, "KORVTI_SAVE_INSTANCE_INFO_ON_REP")
KORVTI_SWITCH(SkipResetDirty, "KORVTI_SKIP_RESET_DIRTY")
KORVTI_SWITCH(SkipSaveNonLoadedDocs, "KORVTI_SKIP_SAVE_NON_LOADED_DOCS")
KORVTI_SWITCH(isEnvSwitchFromExposeOnToExposeOff, "KORVTI_SWITCH_FROM_EXPOSE_ON_TO_EXPOSE_OFF")

bool KORVtiEnvVariableServices::SkipSaveNonLoadedDocs(KORUnicodeString& iniFile) {
  // Cleared first, so a caller that gets false does not keep an old name.
  iniFile = KORUnicodeString();
  if (!SkipSaveNonLoadedDocs()) return false;
  // The raw value is handed over with its case kept, since the lowercasing in IsVariableOn works
  // on a copy. A plain "1" would come back as the text "1".
  iniFile = KORUnicodeString::FromUTF8(KORGetEnv("KORVTI_SKIP_SAVE_NON_LOADED_DOCS"));
  return true;
}
