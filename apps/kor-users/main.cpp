// kor-users: starts one command per user at once, each a process of its own, and waits for them all, as many
// users of one installation start their work at the same moment.
//
//   kor-users --out DIR [--kill-after MS] [--env NAME=VALUE]... --users N -- COMMAND [ARG...]
//             [--and --users M -- COMMAND [ARG...]]...
//
// Each group of users runs its own command: the first N users the first, the next M the second, and so on.
// "{user}" in COMMAND, an ARG or an env VALUE is the user's number (1 to N, then N+1 to N+M...). Each user's standard output and
// error go to DIR/user<n>.log. With --kill-after, the processes still running MS milliseconds after the start
// are killed (SIGKILL), as a crash or a power cut ends a user's work. For each user one line is printed:
// "user <n>: exit status <s> after <ms> ms", or "user <n>: killed after <ms> ms". The exit status is 0 once
// every process has ended, 2 for a usage error.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int Usage() {
  std::fprintf(stderr,
               "usage: kor-users --out DIR [--kill-after MS] [--env NAME=VALUE]... --users N -- COMMAND [ARG...]\n"
               "                 [--and --users M -- COMMAND [ARG...]]...\n");
  return 2;
}

std::string ForUser(std::string text, int user) {
  const std::string mark = "{user}";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
    text.replace(at, mark.size(), std::to_string(user));
  return text;
}

struct Running {
  pid_t pid = -1;
  bool done = false;
  bool killed = false;
  int status = 0;
  long long elapsed = 0;
};

}  // namespace

int main(int argc, char** argv) {
  struct Group {
    int users = 0;
    std::vector<std::string> command;
  };
  std::vector<Group> groups(1);
  long long killAfter = -1;
  std::string out;
  std::vector<std::string> env;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (word == "--") {
      for (++i; i < argc && std::string(argv[i]) != "--and"; ++i) groups.back().command.emplace_back(argv[i]);
      if (i < argc) groups.emplace_back();
    } else if (word == "--users") {
      const char* v = value();
      groups.back().users = v ? std::atoi(v) : 0;
    } else if (word == "--out") {
      const char* v = value();
      if (!v) return Usage();
      out = v;
    } else if (word == "--kill-after") {
      const char* v = value();
      if (!v) return Usage();
      killAfter = std::atoll(v);
    } else if (word == "--env") {
      const char* v = value();
      if (!v || !std::strchr(v, '=')) return Usage();
      env.emplace_back(v);
    } else {
      return Usage();
    }
  }
  if (out.empty()) return Usage();
  int users = 0;
  std::vector<const std::vector<std::string>*> commandOf;  // by user
  for (const Group& group : groups) {
    if (group.users < 1 || group.command.empty()) return Usage();
    users += group.users;
    for (int n = 0; n < group.users; ++n) commandOf.push_back(&group.command);
  }

  std::vector<Running> running(static_cast<size_t>(users));
  const Clock::time_point start = Clock::now();
  for (int user = 1; user <= users; ++user) {
    std::vector<std::string> words;
    for (const std::string& word : *commandOf[static_cast<size_t>(user - 1)]) words.push_back(ForUser(word, user));
    std::vector<std::string> variables;
    for (const std::string& variable : env) variables.push_back(ForUser(variable, user));
    const std::string log = out + "/user" + std::to_string(user) + ".log";
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("kor-users: fork");
      return 1;
    }
    if (pid == 0) {
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(126);
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      close(fd);
      for (std::string& variable : variables) putenv(variable.data());
      std::vector<char*> args;
      for (std::string& word : words) args.push_back(word.data());
      args.push_back(nullptr);
      execvp(args[0], args.data());
      std::perror("kor-users: exec");
      _exit(127);
    }
    running[static_cast<size_t>(user - 1)].pid = pid;
  }

  size_t left = running.size();
  bool killSent = false;
  while (left > 0) {
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (killAfter >= 0 && !killSent && now >= killAfter) {
      for (Running& r : running)
        if (!r.done) {
          kill(r.pid, SIGKILL);
          r.killed = true;
        }
      killSent = true;
    }
    bool reaped = false;
    for (Running& r : running) {
      if (r.done) continue;
      int status = 0;
      if (waitpid(r.pid, &status, WNOHANG) == r.pid) {
        r.done = true;
        r.status = status;
        r.elapsed = now;
        --left;
        reaped = true;
      }
    }
    if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (size_t i = 0; i < running.size(); ++i) {
    const Running& r = running[i];
    if (WIFSIGNALED(r.status) && r.killed)
      std::printf("user %zu: killed after %lld ms\n", i + 1, r.elapsed);
    else if (WIFEXITED(r.status))
      std::printf("user %zu: exit status %d after %lld ms\n", i + 1, WEXITSTATUS(r.status), r.elapsed);
    else
      std::printf("user %zu: ended by signal %d after %lld ms\n", i + 1, WTERMSIG(r.status), r.elapsed);
  }
  return 0;
}
