// KORVtiRunScript: what the ten run-script commands share. Each runs, on the current item, the PDM script
// function the user attached to its slot in the setting repository "VantorelScripts" (keys "FileNameNN" and
// "FunctionNameNN"); the run waits for a short time-out, so that the command has returned to the host first.
#pragma once

#include <KORCommand.h>
#include <KORString.h>

class KORVtiRunScript : public KORCommand {
 public:
  // `slot`: "01" to "10".
  KORVtiRunScript(const char* className, const char* slot);
  ~KORVtiRunScript() override;
  int Activate() override;

 private:
  void RunDeferred();

  KORCommand* _emptyCommand = nullptr;  // carries the time-out; null when none is pending
  KORString _fileNameKey;
  KORString _functionNameKey;
  KORString _fileName;
  KORString _functionName;
};
