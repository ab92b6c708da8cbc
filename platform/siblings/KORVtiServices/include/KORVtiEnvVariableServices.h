// The integration family's behaviour switches: one Boolean per behaviour, read from its environment
// variable on every call (so a change takes effect at once). A variable is on when set to anything but
// empty, "0", "false" or "no" (any case).
#pragma once

#include <KORUnicodeString.h>

class KORVtiEnvVariableServices {
 public:
  static bool ActivateManageRepresentations();
  static bool AllowOpenForEdit();
  static bool CheckDocumentInSessionEnabled();
  static bool ClearHashTables();
  static bool DeactivateVantorelIntegrationUI();
  static bool HideLargeAssemblyTooltip();
  static bool IsCheckMultiSiteEnvEnabled();
  static bool IsCheckOutWarningMessageActivated();
  static bool IsCustomizedBulkLoading();
  static bool IsPropagatUCOActive();
  static bool IsProxyImplementationActivated();
  static bool IsWIPModificationCommandsAvailable();
  static bool LoadDocumentsForRevMapping();
  static bool RollBackCleanHTDuringCloseDoc();
  static bool RollBackCompareTSWithAllChildren();
  static bool RollBackDeleteFileDocDescOnFirstModify();
  static bool RollBackSaveAttributesDuringCI();
  static bool RollBackVTUpdate();
  static bool RollbackImproveSaveDuringCheckIn();
  static bool RollbackLoadDocForMapping();
  static bool RollbackRedrawNodeVisuForReference();
  static bool RollbackRemoveChildrenFromList();
  static bool SaveInstanceInfoOnRep();
  static bool SkipResetDirty();
  static bool SkipSaveNonLoadedDocs();
  // The same switch, whose value names the INI file that lists the classes not to save when not loaded.
  static bool SkipSaveNonLoadedDocs(KORUnicodeString& iniFile);
  static bool isEnvSwitchFromExposeOnToExposeOff();

  // The variable a switch reads, and the reading rule, for callers that name a variable themselves.
  static bool IsVariableOn(const char* variable);
};
