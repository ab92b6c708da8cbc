// The batch-mode and user-interface-mode switches behind the check headers' commands.
#include "base/KORVtiCommandEngine.h"
#include "KORVtiDBConnection.h"
#include "ZELEngine.h"

#include <KORCmdHeader.h>
#include <KORVtiItemServices.h>
#include <WinAutomationError.h>

void KORVtiSwitchBatchMode(int mode) {
  int inForce = -1;  // what the connection reports: -1 while there is none or it is not connected
  try {
    KORVtiSelectZELEngine();
    if (KORIDBConnection_var connection = KORVtiGetDBConnection(1)) {
      connection->SetBatchMode(mode);
      inForce = connection->GetBatchMode();
    }
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("Batch Mode Save");
  }
  if (inForce == mode) return;
  // Refused: the PDM says so only through the header, which the click had already flipped. Without a
  // connection no batch mode is in force, so a refused uncheck leaves the header unchecked too.
  if (KORCmdHeader* header = KORCmdHeaderList::Find("KORVtiBatchModeGlobal")) header->SetState(inForce == 1 ? 1 : 0);
}

void KORVtiSwitchUIMode(int mode) {
  KORVtiSelectZELEngine();
  if (!KORVtiIsConnected()) return;
  KORIVtiEngineInt_var engine;
  if (SUCCEEDED(KORVtiGetCurrentEngine(engine))) engine->SetUIMode(mode);
}
