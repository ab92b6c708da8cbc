// Feature switches and integration options: behaviour that varies between installations, PDM client releases
// and test set-ups, each answered from one source and held for the process; the screen-refresh option of
// the save, the document-environment mode and the hand-over of the host's main window to the PDM client.
#pragma once

#include "KORUnicodeString.h"
#include "KORVtiStatic.h"
#include "WinTypes.h"

// Constants.
short UseMappingDirty();
short UseNewTextIDMapping();
short VantorelDependenceView();

// PDM client version gates; while the version cannot be read they answer 0 and ask again next time.
short IsWIPFunctionalityAvailableOnCODocuments();
short UseRollBackFileNameChange();
// Also needs "$Admin\KORVA\SaveInstanceData" to be "true" (any case).
short SaveInstancesInVantorel();

// Environment variables, each read once per process (a variable counts as set whatever its value).
short RollBackInstanceDirtyCalculation();
short UseNewBehaviorZEL003ToManagerProperties();
short UseNewUCOMessage();
short UsePreviewTSDirty();
short UseOldSaveModeDuringReleaseFromCO();
short UseOldUndoCheckOutMode();
unsigned char UseVantorelIcons();

// Stores a mode of 0 or 1 (any other value changes nothing) and answers the stored mode; 1 at start.
short UseHolvaneDocEnvMode(short mode);

// The value of "Refresh_Screen" as last read or written; empty until then.
extern KORVtiStatic<KORUnicodeString> KORVtiRefreshScreenCache;
// 1 unless the setting holds "FALSE" (any case).
unsigned char KORVtiGetRefreshScreen();
// Writes "TRUE" or "FALSE" when it differs from the cache.
void KORVtiRefreshScreen(unsigned char on);
// Empties the cache, so that the next read asks the configuration again (before disconnection).
void KORVtiResetRefreshScreen();

// Hands the window (the host's main window for a null one with the flag 1) to the PDM's CAD-integration
// object as the owner of its dialogs, unless "$Admin\KORVA\UseMainWindowHandle" is "NO" (any case).
void KORVtiSetMainWindowHandle(HWND window, unsigned char useMainWindow);

// Forgets every answer held, as a new process would start.
void KORVtiResetFeatureSwitches();
