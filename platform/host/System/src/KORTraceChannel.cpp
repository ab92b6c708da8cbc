// Trace channels: a registry that outlives every static channel, buffered outputs and test captures.
#include "KORTraceChannel.h"

#include <algorithm>

#include "KOREnvironment.h"

namespace {

// Routes trace lines from named channels to stderr or a file, and to in-memory captures. Channels
// and captures add their own pointers to this shared registry when constructed and remove them
// when destroyed, so it owns neither. A write first passes the on switch, then reaches the
// captures, then the channel's buffer, and goes out through Flush and Emit. Nothing here takes a
// lock.
struct Registry {
  std::vector<KORTraceChannel*> channels;
  std::vector<KORTraceCapture*> captures;
};

// Deliberately never destroyed: channels that are statics of other libraries may be destroyed after this
// library's own statics at process exit.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// KOR_TRACE is a comma-separated list in which spaces around a name are ignored and "*" matches
// every channel, so "A, B" names A and B. Names must match in full.
bool ForcedOnByEnvironment(const KORString& name) {
  const char* list = KORGetEnv("KOR_TRACE");
  if (!list) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (item == "*" || item == name.AsView()) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

// A null or empty output means STDERR, and a negative buffer size counts as 0, which sends each
// line out at once. The environment can switch on a channel whose default is off, but not the
// reverse.
KORTraceChannel::KORTraceChannel(const char* name, const char* description, int defaultOn, const char* output,
                                 int bufferSize)
    : _name(name),
      _description(description),
      _output(output && *output ? output : "STDERR"),
      _bufferSize(std::max(0, bufferSize)),
      _on(defaultOn != 0 || ForcedOnByEnvironment(_name)) {
  TheRegistry().channels.push_back(this);
}

KORTraceChannel::~KORTraceChannel() {
  // Buffered lines must go out before the file closes.
  Flush();
  if (_file) std::fclose(_file);
  auto& channels = TheRegistry().channels;
  channels.erase(std::remove(channels.begin(), channels.end(), this), channels.end());
}

void KORTraceChannel::Write(int level, const KORString& text) {
  if (!_on) return;
  // Captures get the bare text before any buffering, so they see a line at once, but only while
  // the channel is on.
  for (KORTraceCapture* capture : TheRegistry().captures) capture->Record(_name, level, text);
  std::string line = _name.Std();
  line += '(';
  line += std::to_string(level);
  line += "): ";
  line += text.Std();
  line += '\n';
  // Flushing first keeps lines in order. With a size of 100 and 80 bytes held, a 30-byte line
  // flushes the 80 and is then buffered; a 120-byte line also flushes them but is emitted
  // directly.
  if (_buffer.size() + line.size() > static_cast<std::size_t>(_bufferSize)) Flush();
  if (line.size() > static_cast<std::size_t>(_bufferSize)) {
    Emit(line);
  } else {
    _buffer += line;
  }
}

void KORTraceChannel::Flush() {
  if (_buffer.empty()) return;
  std::string pending;
  // The swap leaves the buffer empty before any output is attempted.
  pending.swap(_buffer);
  Emit(pending);
}

void KORTraceChannel::Emit(const std::string& bytes) {
  std::FILE* out = stderr;
  // The file is opened in append mode on the first output, not at construction, so an unused
  // channel creates none. A failed open is remembered and not retried.
  if (_output.Compare("STDERR") == KORCompareDifferent && !_fileFailed) {
    if (!_file) _file = std::fopen(_output.ConvertToChar(), "a");
    if (_file) {
      out = _file;
    } else {
      // The lines are not lost: they go to stderr, after one line saying why.
      _fileFailed = true;
      std::fprintf(stderr, "%s(0): cannot open trace output %s, writing to STDERR\n", _name.ConvertToChar(),
                   _output.ConvertToChar());
    }
  }
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fflush(out);
}

KORTraceChannel* KORTraceChannel::Find(const KORString& name) {
  for (KORTraceChannel* channel : TheRegistry().channels) {
    // If two channels share a name, the one registered first is returned.
    if (channel->_name == name) return channel;
  }
  return nullptr;
}

std::vector<KORTraceChannel*> KORTraceChannel::List() { return TheRegistry().channels; }

void KORTraceChannel::FlushAll() {
  for (KORTraceChannel* channel : TheRegistry().channels) channel->Flush();
}

void KORTraceChannel::ApplyEnvironment() {
  for (KORTraceChannel* channel : TheRegistry().channels) {
    // Only switches channels on; one that the list doesn't name keeps its state.
    if (ForcedOnByEnvironment(channel->_name)) channel->_on = true;
  }
}

KORTraceCapture::KORTraceCapture() { TheRegistry().captures.push_back(this); }

KORTraceCapture::KORTraceCapture(const KORString& channel) : _filter(channel) {
  TheRegistry().captures.push_back(this);
}

KORTraceCapture::~KORTraceCapture() {
  auto& captures = TheRegistry().captures;
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

void KORTraceCapture::Record(const KORString& channel, int level, const KORString& text) {
  // A capture with a null filter records every channel.
  if (_filter.IsNull() || _filter == channel) _lines.push_back({channel, level, text});
}

std::vector<KORString> KORTraceCapture::Texts() const {
  std::vector<KORString> texts;
  for (const auto& line : _lines) texts.push_back(line.text);
  return texts;
}

bool KORTraceCapture::Contains(const KORString& fragment) const {
  return std::any_of(_lines.begin(), _lines.end(), [&](const Line& l) { return l.text.Search(fragment) >= 0; });
}
