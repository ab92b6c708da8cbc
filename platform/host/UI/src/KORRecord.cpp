// The host's record and replay engine over the user-interface journal: the capture file is XML written and
// read through the host's XML library.
#include "KORRecord.h"

#include <ostream>
#include <streambuf>

#include "KORUIJournal.h"
#include "KORXMLParser.h"
#include "KORXMLText.h"
#include "KORXMLWriter.h"

namespace {

constexpr const char* kRoot = "KORRecord";
constexpr const char* kLine = "Line";

std::unique_ptr<KORRecord>& Main() {
  static std::unique_ptr<KORRecord> main;
  return main;
}

bool ReadCapture(const std::string& path, std::vector<std::string>& lines, std::string& error) {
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
  for (const KORXMLNode* node : root->ChildElements(kLine)) lines.push_back(node->TextContent());
  return true;
}

}  // namespace

// The journal's echo: every line the journal writes, kept whole.
class KORRecord::LineSink final : public std::streambuf {
 public:
  LineSink() : stream(this) {}
  std::ostream stream;
  std::vector<std::string> lines;

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    if (traits_type::to_char_type(ch) == '\n') {
      lines.push_back(WithoutSequence(_pending));
      _pending.clear();
    } else {
      _pending += traits_type::to_char_type(ch);
    }
    return ch;
  }

 private:
  // A line opens with its number in the journal ("#12 "), which depends on what the journal held before
  // the recorder started; the order of the lines is what counts.
  static std::string WithoutSequence(const std::string& line) {
    std::size_t i = 0;
    if (line.empty() || line[0] != '#') return line;
    for (i = 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    }
    return i < line.size() && line[i] == ' ' ? line.substr(i + 1) : line;
  }
  std::string _pending;
};

KORRecord::KORRecord(Mode mode, std::string path)
    : _mode(mode), _path(std::move(path)), _sink(std::make_unique<LineSink>()) {}

KORRecord::~KORRecord() = default;

KORRecord* KORRecord::GetMain() { return Main().get(); }

const std::vector<std::string>& KORRecord::Followed() const { return _sink->lines; }

bool KORRecord::Start(Mode mode, const std::string& path, std::string& error) {
  if (Main()) {
    error = "a recorder runs already, on " + Main()->_path;
    return false;
  }
  if (path.empty()) {
    error = "the recorder needs a file";
    return false;
  }
  std::unique_ptr<KORRecord> recorder(new KORRecord(mode, path));
  if (mode == Mode::Replay && !ReadCapture(path, recorder->_captured, error)) return false;
  KORUIJournal::Instance().SetEcho(&recorder->_sink->stream);
  Main() = std::move(recorder);
  return true;
}

bool KORRecord::Stop(std::string& error) {
  std::unique_ptr<KORRecord> recorder = std::move(Main());
  if (!recorder) {
    error = "no recorder runs";
    return false;
  }
  KORUIJournal::Instance().SetEcho(nullptr);
  return recorder->Finish(error);
}

bool KORRecord::Finish(std::string& error) const {
  const std::vector<std::string>& followed = Followed();
  if (_mode == Mode::Capture) {
    KORXMLDocument document(kRoot);
    for (std::size_t i = 0; i < followed.size(); ++i) {
      // Checked before anything is written: a capture its replay could not read is no capture.
      if (std::string why = KORXMLTextRefusal(followed[i]); !why.empty()) {
        error = "the capture cannot be written: line " + std::to_string(i + 1) + " holds " + why;
        return false;
      }
      document.Root()->AppendElement(kLine).AppendText(followed[i]);
    }
    if (KORXMLStatus status = KORXMLWriter::WriteFile(document, _path); !status) {
      error = "the capture cannot be written: " + status.Error().ToString();
      return false;
    }
    return true;
  }
  for (std::size_t i = 0; i < followed.size() || i < _captured.size(); ++i) {
    const std::string place = "line " + std::to_string(i + 1) + ": ";
    if (i >= _captured.size()) {
      error = place + "the capture ends, the replay went on with " + followed[i];
      return false;
    }
    if (i >= followed.size()) {
      error = place + "the replay ended before " + _captured[i];
      return false;
    }
    if (followed[i] != _captured[i]) {
      error = place + "captured " + _captured[i] + ", replayed " + followed[i];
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
