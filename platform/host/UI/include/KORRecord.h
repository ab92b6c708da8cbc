// The host's record and replay engine: a session captured once (what its windows showed and how they were
// answered) and replayed later, with the replay checked against the capture.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class KORRecord {
 public:
  enum class Mode { Capture, Replay };

  // One answered window of the session, as the journal holds it.
  struct Step {
    std::string window;
    std::string kind;
    std::string answer;
    friend bool operator==(const Step&, const Step&) = default;
  };

  // The recorder of the running session; null while none runs.
  static KORRecord* GetMain();
  // Starts the session's recorder on `path`. A replay reads its capture at once. False, with the reason, when
  // a recorder runs already or the capture cannot be read (nothing is started then).
  static bool Start(Mode mode, const std::string& path, std::string& error);
  // Ends the session's recorder. A capture writes the windows answered since its start to its file; a replay
  // answers whether the session was answered as captured, the first difference in `error` otherwise.
  static bool Stop(std::string& error);

  int IsCapture() const { return _mode == Mode::Capture; }
  int IsReplay() const { return _mode == Mode::Replay; }
  const std::string& GetPath() const { return _path; }
  // Replay: the captured steps read at the start.
  const std::vector<Step>& Captured() const { return _captured; }
  // The windows answered since the start, in order.
  std::vector<Step> Answered() const;

 private:
  KORRecord(Mode mode, std::string path, std::size_t journalStart)
      : _mode(mode), _path(std::move(path)), _journalStart(journalStart) {}
  bool Finish(std::string& error) const;

  Mode _mode;
  std::string _path;
  std::size_t _journalStart;
  std::vector<Step> _captured;
};

// Ends the session's recorder when it goes out of scope, so a run that fails still leaves its capture.
class KORRecordSession {
 public:
  KORRecordSession() = default;
  ~KORRecordSession();
  KORRecordSession(const KORRecordSession&) = delete;
  KORRecordSession& operator=(const KORRecordSession&) = delete;
  bool Start(KORRecord::Mode mode, const std::string& path, std::string& error);
  // Ends it now; the outcome of the replay check, or of writing the capture.
  bool Stop(std::string& error);

 private:
  bool _started = false;
};
