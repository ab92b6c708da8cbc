// The process searches around a disconnect: listings started as programs with their arguments (never through
// a command interpreter), filtered here.
#include "session/KORVtiProcessSearch.h"

#include "KOREnvironment.h"
#include "KORFile.h"
#include "KORPath.h"
#include "KORVtiDlgService.h"
#include "KORVtiTraces.h"
#include "WinProcess.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kClientName = "vantorel";

bool IsSet(const char* variable) { return KORGetEnv(variable) != nullptr; }

void Trace(const char* text) { GetTraceVti().Write(4, text); }

// Standard output as the listings' own output reaches it, so that the two do not interleave.
void WriteOut(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Runs the program; its output goes to `output`, or to standard output when empty.
void Run(const std::vector<std::string>& argv, const std::string& output = {}) {
  std::fflush(stdout);
  KORProcessOptions options;
  options.standardOutput = output;
  KORProcess process;
  if (FAILED(process.Start(argv, options))) {
    GetTraceVti().Write(4, KORString("  -- cannot run " + argv.front()));
    return;
  }
  int exitCode = 0;
  process.Wait(&exitCode);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The lines of the listing of `argv` that name the client.
std::vector<std::string> ListClientProcesses(const std::vector<std::string>& argv) {
  KORUnicodeString listing;
  KORMakePath(KORGetTempDirectory(), KORUnicodeString::FromUTF8("VTProcessList" + std::to_string(getpid()) + ".txt"),
              listing);
  Run(argv, listing.ToUTF8());
  std::vector<std::string> lines = KORVtiProcessSearch::ClientLines(ReadAll(listing.ToUTF8()));
  std::remove(listing.ToUTF8().c_str());
  return lines;
}

}  // namespace

KORVtiProcessSearch::KORVtiProcessSearch(Wait wait) : _wait(std::move(wait)) {
  if (!_wait) _wait = [](std::chrono::seconds delay) { std::this_thread::sleep_for(delay); };
}

bool KORVtiProcessSearch::IsActive() {
  static const bool variables = IsSet("PLW_QTR_OUT") && IsSet("IN_QTR_MKPUtility");
  return variables && KORVtiUseUI() == 0;
}

std::vector<std::string> KORVtiProcessSearch::ClientLines(const std::string& listing) {
  std::vector<std::string> lines;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.find(kClientName) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

std::string KORVtiProcessSearch::ResultFile() {
  KORUnicodeString path;
  KORMakePath(KORGetTempDirectory(), "VTProcessSearch.txt", path);
  return path.ToUTF8();
}

void KORVtiProcessSearch::Before() {
  if (!IsActive()) return;
  Trace("  -- Search Vantorel process before disconnect");
  const std::vector<std::string> found = ListClientProcesses({"ps", "-A"});
  WriteOut(Joined(found));
  Trace(found.empty() ? "  -- NO Vantorel process FOUND BEFORE Disconnection !!!"
                      : "  -- Vantorel process found before Disconnection");
  Trace(" -- All Process on this machine BEFORE Disconnection");
  Run({"ps", "-Aef"});
}

void KORVtiProcessSearch::After() {
  if (!IsActive()) return;
  Trace("  -- Search Vantorel process after Disconnect --");
  _wait(kWaitAfterDisconnect);
  const std::vector<std::string> found = ListClientProcesses({"ps", "-Af"});
  const std::string result = ResultFile();
  {
    std::ofstream out(result, std::ios::binary | std::ios::trunc);
    out << Joined(found);
  }
  if (found.empty()) {
    Trace("  -- NO Vantorel process found after Disconnection --");
  } else {
    Trace("  -- WARNING! Vantorel process FOUND AFTER Disconnection !!!! --");
    WriteOut(ReadAll(result));
  }
  Trace("  -- All Process on this machine AFTER Disconnection --");
  Run({"ps", "-Aef"});
}
