// The host's record and replay engine: a session captured once (every line of its user-interface journal,
// what its windows showed and how they were answered) and replayed later, the replay checked against it.
#pragma once

#include <memory>
#include <string>
#include <vector>

class KORRecord {
 public:
  enum class Mode { Capture, Replay };

  // The recorder of the running session; null while none runs.
  static KORRecord* GetMain();
  // Starts the session's recorder on `path`; from then on it follows the journal (as its echo, which it
  // holds until it stops). A replay reads its capture at once. False, with the reason, when a recorder
  // runs already or the capture cannot be read (nothing is started then).
  static bool Start(Mode mode, const std::string& path, std::string& error);
  // Ends the session's recorder. A capture writes the journal lines it followed to its file; a replay
  // answers whether the session ran as captured, the first difference in `error` otherwise.
  static bool Stop(std::string& error);

  ~KORRecord();
  KORRecord(const KORRecord&) = delete;
  KORRecord& operator=(const KORRecord&) = delete;

  int IsCapture() const { return _mode == Mode::Capture; }
  int IsReplay() const { return _mode == Mode::Replay; }
  const std::string& GetPath() const { return _path; }
  // Replay: the journal lines of the capture, read at the start.
  const std::vector<std::string>& Captured() const { return _captured; }
  // The journal lines written since the start, in order, without their numbers (also across a reset of
  // the journal).
  const std::vector<std::string>& Followed() const;

 private:
  class LineSink;
  KORRecord(Mode mode, std::string path);
  bool Finish(std::string& error) const;

  Mode _mode;
  std::string _path;
  std::vector<std::string> _captured;
  std::unique_ptr<LineSink> _sink;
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
