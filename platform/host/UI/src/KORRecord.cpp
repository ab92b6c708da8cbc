// The host's record and replay engine over the user-interface journal: the capture file is XML written and
// read through the host's XML library.
#include "KORRecord.h"

#include <memory>

#include "KORUIJournal.h"
#include "KORXMLParser.h"
#include "KORXMLWriter.h"

namespace {

constexpr const char* kRoot = "KORRecord";
constexpr const char* kStep = "Answer";

std::unique_ptr<KORRecord>& Main() {
  static std::unique_ptr<KORRecord> main;
  return main;
}

bool ReadCapture(const std::string& path, std::vector<KORRecord::Step>& steps, std::string& error) {
  KORXMLDocument document;
  if (KORXMLStatus status = KORXMLParser::ParseFile(path, document); !status) {
    error = "the capture cannot be read: " + status.Error().ToString();
    return false;
  }
  const KORXMLNode* root = document.Root();
  if (!root || root->Name() != kRoot) {
    error = "the file " + path + " is no capture of a session (its root is not " + kRoot + ")";
    return false;
  }
  for (const KORXMLNode* node : root->ChildElements(kStep))
    steps.push_back({node->GetAttribute("window"), node->GetAttribute("kind"), node->TextContent()});
  return true;
}

std::string Describe(const KORRecord::Step& step) {
  return step.kind + " \"" + step.window + "\" answered " + step.answer;
}

}  // namespace

KORRecord* KORRecord::GetMain() { return Main().get(); }

bool KORRecord::Start(Mode mode, const std::string& path, std::string& error) {
  if (Main()) {
    error = "a recorder runs already, on " + Main()->_path;
    return false;
  }
  if (path.empty()) {
    error = "the recorder needs a file";
    return false;
  }
  std::unique_ptr<KORRecord> recorder(new KORRecord(mode, path, KORUIJournal::Instance().Entries().size()));
  if (mode == Mode::Replay && !ReadCapture(path, recorder->_captured, error)) return false;
  Main() = std::move(recorder);
  return true;
}

bool KORRecord::Stop(std::string& error) {
  std::unique_ptr<KORRecord> recorder = std::move(Main());
  if (!recorder) {
    error = "no recorder runs";
    return false;
  }
  return recorder->Finish(error);
}

std::vector<KORRecord::Step> KORRecord::Answered() const {
  const std::vector<KORUIEntry>& entries = KORUIJournal::Instance().Entries();
  // A journal emptied since the start holds only what came after.
  const std::size_t from = _journalStart <= entries.size() ? _journalStart : 0;
  std::vector<Step> steps;
  for (std::size_t i = from; i < entries.size(); ++i)
    if (entries[i].event == "answer")
      steps.push_back({entries[i].name, KORUIKindName(entries[i].kind), entries[i].answer});
  return steps;
}

bool KORRecord::Finish(std::string& error) const {
  const std::vector<Step> answered = Answered();
  if (_mode == Mode::Capture) {
    KORXMLDocument document(kRoot);
    for (const Step& step : answered) {
      KORXMLNode& node = document.Root()->AppendElement(kStep);
      node.SetAttribute("window", step.window);
      node.SetAttribute("kind", step.kind);
      node.AppendText(step.answer);
    }
    if (KORXMLStatus status = KORXMLWriter::WriteFile(document, _path); !status) {
      error = "the capture cannot be written: " + status.Error().ToString();
      return false;
    }
    return true;
  }
  for (std::size_t i = 0; i < answered.size() || i < _captured.size(); ++i) {
    const std::string place = "step " + std::to_string(i + 1) + ": ";
    if (i >= _captured.size()) {
      error = place + "the capture ends, the replay went on with " + Describe(answered[i]);
      return false;
    }
    if (i >= answered.size()) {
      error = place + "the replay ended before " + Describe(_captured[i]);
      return false;
    }
    if (!(answered[i] == _captured[i])) {
      error = place + "captured " + Describe(_captured[i]) + ", replayed " + Describe(answered[i]);
      return false;
    }
  }
  return true;
}

KORRecordSession::~KORRecordSession() {
  std::string ignored;
  // A run that ends without stopping keeps what it captured; the outcome was not asked for.
  if (_started) (void)Stop(ignored);
}

bool KORRecordSession::Start(KORRecord::Mode mode, const std::string& path, std::string& error) {
  _started = KORRecord::Start(mode, path, error);
  return _started;
}

bool KORRecordSession::Stop(std::string& error) {
  if (!_started) {
    error = "no recorder runs";
    return false;
  }
  _started = false;
  return KORRecord::Stop(error);
}
