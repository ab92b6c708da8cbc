// Process start through posix_spawn with an argument vector, and waiting with the exit status decoded.
#include "WinProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a child program and keeps its process id until the child has been reaped. Start sets up
// directory, redirections and environment, Wait blocks for the end and decodes the status, and
// Kill ends the child by force and reaps it. A _pid above zero means a child is owned. Destroying
// the object or assigning over it kills that child, so a caller who wants it to finish must call
// Wait first.
extern char** environ;

namespace {

HRESULT FromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return HRESULT_FROM_WIN32(2);   // ERROR_FILE_NOT_FOUND
    case EACCES:
    case EPERM: return HRESULT_FROM_WIN32(5);     // ERROR_ACCESS_DENIED
    case ENOMEM: return E_OUTOFMEMORY;
    default: return E_FAIL;
  }
}

// The caller's environment with the options' entries laid over it.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  // The map keeps the latest entry per name and order the first appearance: A=1, B=2 overlaid with
  // A=3 gives A=3, B=2.
  std::map<std::string, std::string> byName;
  std::vector<std::string> order;
  auto put = [&](const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('='));
    if (!byName.count(name)) order.push_back(name);
    byName[name] = entry;
  };
  for (char** e = environ; e && *e; ++e) put(*e);
  for (const auto& entry : extra) put(entry);
  std::vector<std::string> merged;
  for (const auto& name : order) merged.push_back(byName[name]);
  return merged;
}

// posix_spawn's bracketed attribute objects.
struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  // A copy would destroy the same actions object twice.
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

}  // namespace

KORProcess& KORProcess::operator=(KORProcess&& other) noexcept {
  if (this != &other) {
    // The child held so far is ended before its id is overwritten, as nothing could wait for it
    // afterwards.
    Kill();
    // The source is left without a child, so its destructor does not kill the one just moved.
    _pid = std::exchange(other._pid, -1);
  }
  return *this;
}

KORProcess::~KORProcess() { Kill(); }

HRESULT KORProcess::Start(const std::vector<std::string>& argv, const KORProcessOptions& options) {
  if (argv.empty() || argv[0].empty()) return E_INVALIDARG;
  if (_pid > 0) return E_UNEXPECTED;
  FileActions files;
  // The child performs the actions in the order added, so relative output paths below resolve
  // against the new working directory.
  if (!options.workingDirectory.empty() &&
      posix_spawn_file_actions_addchdir_np(&files.actions, options.workingDirectory.c_str()) != 0)
    return E_FAIL;
  const int flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (!options.standardOutput.empty() &&
      posix_spawn_file_actions_addopen(&files.actions, STDOUT_FILENO, options.standardOutput.c_str(), flags, 0644))
    return E_FAIL;
  if (!options.standardError.empty() &&
      posix_spawn_file_actions_addopen(&files.actions, STDERR_FILENO, options.standardError.c_str(), flags, 0644))
    return E_FAIL;

  std::vector<char*> args;
  // The pointers borrow the strings of argv, and envp those of env; both have to outlive the spawn
  // call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::vector<std::string> env = MergedEnvironment(options.environment);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_t pid = -1;
  // A program name without a slash is looked up in PATH. The error comes back as the return value,
  // not through errno.
  const int error = posix_spawnp(&pid, args[0], &files.actions, nullptr, args.data(), envp.data());
  if (error != 0) return FromErrno(error);
  _pid = pid;
  // posix_spawn reports a failed chdir or open only as the child's exit code 127; the child is still ours.
  return S_OK;
}

HRESULT KORProcess::Wait(int* exitCode) {
  if (_pid <= 0) return E_UNEXPECTED;
  int status = 0;
  pid_t done;
  // A signal handled by this process can interrupt the wait, which is then repeated.
  do {
    done = waitpid(_pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done < 0) return FromErrno(errno);
  // Cleared only once the child is reaped, since the system may then give the id to another
  // process.
  _pid = -1;
  // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137, as shells report it.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  if (exitCode) *exitCode = code;
  return S_OK;
}

HRESULT KORProcess::Kill() {
  if (_pid <= 0) return S_FALSE;
  ::kill(_pid, SIGKILL);
  // A killed child stays a zombie until it is waited for.
  return Wait(nullptr);
}
