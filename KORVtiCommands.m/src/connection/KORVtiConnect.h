// KORVtiConnect: the command that connects the host session to the PDM through the engine "ZELEngine",
// with the PDM's own login.
#pragma once

#include <KORCommand.h>
#include <KORTie.h>

class KORVtiConnect : public KORCommand {
  KORDeclareClass
 public:
  KORVtiConnect();
  int Activate() override;

  // Whether ZEL_RECORD_MODE was set when first asked: a recorded or replayed session runs without user
  // interface. Held for the process; the reset lets a test start as a new process.
  static bool IsRecordModeSet();
  static void ResetRecordModeCache();
};

KORDeclareFactory(KORVtiConnect);
