// KORProcess: starting a program with an argument vector (never through a shell) and waiting for its end.
#pragma once

#include "WinHResult.h"

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct KORProcessOptions {
  std::string workingDirectory;          // empty: the caller's
  std::vector<std::string> environment;  // "NAME=value" entries added to (or replacing in) the caller's
  std::string standardOutput;            // file that receives stdout (truncated), empty: the caller's
  std::string standardError;             // file that receives stderr (truncated), empty: the caller's
};

// One child process. Destroying a process that was not waited for kills and reaps it, so none is left behind.
class KORProcess {
 public:
  KORProcess() = default;
  KORProcess(const KORProcess&) = delete;
  KORProcess& operator=(const KORProcess&) = delete;
  KORProcess(KORProcess&& other) noexcept : _pid(std::exchange(other._pid, -1)) {}
  KORProcess& operator=(KORProcess&& other) noexcept;
  ~KORProcess();

  // argv[0] is the program: a path, or a name looked up in PATH. Each argument reaches the program as given,
  // spaces and quotes included. HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when there is no such program.
  HRESULT Start(const std::vector<std::string>& argv, const KORProcessOptions& options = {});
  // Waits for the end; the exit code, or 128 + signal number when a signal ended it.
  HRESULT Wait(int* exitCode);
  // Ends the process (SIGKILL) and waits for it.
  HRESULT Kill();
  bool IsStarted() const { return _pid > 0; }
  pid_t Id() const { return _pid; }

 private:
  pid_t _pid = -1;
};
