// The record file's lines, and its reading: through the host's XML parser for the escaped format capture
// writes, line by line for the original format.
#include "session/KORVtiRecordFile.h"

#include "KORXMLText.h"

#include <cctype>
#include <cstddef>

#include "KORUnicodeString.h"
#include "KORXMLSAXParser.h"

namespace KORVtiRecordFile {

namespace {

using Kind = Event::Kind;

// The text as XML content or attribute value on one line; false for a character XML cannot hold at all.
bool Escape(std::string_view text, std::string& out) {
  out.clear();
  if (!KORXMLCanHold(text)) return false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      default:
        out += ch;
    }
  }
  return true;
}

// Reads the record file's blocks as the parser streams them. The file has no root element of its own: the
// caller wraps it in one, which this reader does not report.
class RecordReader final : public KORXMLSAXHandler {
 public:
  explicit RecordReader(std::vector<Event>& events) : _events(events) {}

  void StartElement(const std::string& name, const std::vector<KORXMLAttribute>& attributes) override {
    ++_level;
    if (_level == 1) return;
    // Markup inside a value adds nothing but its text.
    if (_inData) return;
    Event event;
    if (name == kBlock) {
      event.kind = Kind::BlockStart;
      event.depth = ++_blockDepth;
      Attribute(attributes, "type", event);
    } else if (name == kData) {
      _inData = true;
      _dataLevel = _level;
      _data = Event{Kind::Data, _blockDepth, false, {}, {}};
      Attribute(attributes, "name", _data);
      return;
    } else {
      event.kind = Kind::Other;
      event.depth = _blockDepth;
      event.name = name;
    }
    _events.push_back(std::move(event));
  }
  void EndElement(const std::string& name) override {
    const int level = _level--;
    if (_inData) {
      if (level == _dataLevel) {
        _inData = false;
        _events.push_back(std::move(_data));
      }
      return;
    }
    if (level == 1 || name != kBlock) return;
    _events.push_back(Event{Kind::BlockEnd, _blockDepth--, false, {}, {}});
  }
  void Characters(std::string_view text) override {
    if (_inData) _data.value += text;
  }

 private:
  static void Attribute(const std::vector<KORXMLAttribute>& attributes, const char* key, Event& event) {
    for (const KORXMLAttribute& attribute : attributes) {
      if (attribute.name != key) continue;
      event.named = true;
      event.name = attribute.value;
      return;
    }
  }

  std::vector<Event>& _events;
  int _level = 0;
  int _blockDepth = 0;
  bool _inData = false;
  int _dataLevel = 0;
  Event _data;
};

// Whether a value of the file is named "Password" (in any case), as record files of old may hold one.
bool HoldsPassword(std::string_view content) {
  std::string lower;
  lower.reserve(content.size());
  for (const char c : content) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("name=\"password\"") != std::string::npos;
}

// The whole file through the parser, inside a synthetic root placed after the XML declaration.
Content ReadEscaped(const std::string& content, const std::string& source) {
  std::size_t body = 0;
  if (content.rfind("<?xml", 0) == 0) {
    const std::size_t end = content.find("?>");
    if (end != std::string::npos) body = end + 2;
  }
  const std::string text = content.substr(0, body) + "<KORVtiRecordFile>" + content.substr(body) + "</KORVtiRecordFile>";
  Content read;
  RecordReader reader(read.events);
  if (KORXMLStatus status = KORXMLSAXParser::ParseMemory(text, reader, source); !status) {
    KORXMLError error = status.Error();
    // The parser's reason may quote the text where it stopped, a piece of a password value among them:
    // the fault of a file holding one tells only where it lies.
    if (HoldsPassword(content)) error.message = "malformed XML";
    read.fault = error.ToString();
  }
  return read;
}

// A value of the original format is 8-bit text, one character per byte: kept when it is UTF-8 already (as
// this host writes it), else each byte taken as the character of that code.
std::string Text(std::string_view bytes) {
  const std::string given(bytes);
  if (KORUnicodeString::FromUTF8(given).ToUTF8() == given) return given;
  std::u16string characters;
  for (const char ch : bytes) characters += static_cast<char16_t>(static_cast<unsigned char>(ch));
  return KORUnicodeString(characters).ToUTF8();
}

// The text after `key` and the double quote that follows it, up to the next double quote; false when
// either quote is missing. `after` is where the closing quote lies.
bool Quoted(std::string_view line, std::size_t from, const char* key, std::string_view& text, std::size_t& after) {
  const std::size_t at = line.find(key, from);
  if (at == std::string_view::npos) return false;
  const std::size_t open = line.find('"', at);
  if (open == std::string_view::npos) return false;
  const std::size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) return false;
  text = line.substr(open + 1, close - open - 1);
  after = close + 1;
  return true;
}

// One line of the original format as its reader takes it; false for a line that is no whole line of it (a
// file cut inside a value, or no record file at all).
bool ReadLegacyLine(std::string_view line, std::vector<Event>& events) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find_first_not_of(" \t") == std::string_view::npos) return true;
  if (line.rfind("<?xml", 0) == 0) return line.find("?>") != std::string_view::npos;
  const std::string blockStart = std::string("<") + kBlock;
  const std::string blockEnd = std::string("</") + kBlock + ">";
  const std::string dataStart = std::string("<") + kData;
  const std::string dataEnd = std::string("</") + kData + ">";
  std::string_view text;
  std::size_t after = 0;
  if (const std::size_t at = line.find(blockStart); at != std::string_view::npos) {
    if (!Quoted(line, at, "type", text, after) || line.find('>', after) == std::string_view::npos) return false;
    events.push_back(Event{Kind::BlockStart, 1, true, Text(text), {}});
    return true;
  }
  if (line.find(blockEnd) != std::string_view::npos) {
    events.push_back(Event{Kind::BlockEnd, 1, false, {}, {}});
    return true;
  }
  if (const std::size_t at = line.find(dataStart); at != std::string_view::npos) {
    if (!Quoted(line, at, "name", text, after)) return false;
    const std::size_t open = line.find('>', after);
    if (open == std::string_view::npos) return false;
    const std::size_t close = line.find('<', open + 1);
    // Without its closing tag the line is cut, not a value.
    if (close == std::string_view::npos || line.substr(close, dataEnd.size()) != dataEnd) return false;
    events.push_back(Event{Kind::Data, 1, true, Text(text), Text(line.substr(open + 1, close - open - 1))});
    return true;
  }
  return false;
}

// The original format, line by line; false when one line is no line of it.
bool ReadLegacy(const std::string& content, Content& read) {
  std::vector<Event> events;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    if (!ReadLegacyLine(std::string_view(content).substr(start, end - start), events)) return false;
    start = end + 1;
  }
  read = Content{std::move(events), {}};
  return true;
}

}  // namespace

std::string Declaration() { return "<?xml version='1.0' ?>\n"; }

bool BlockStartLine(std::string_view type, std::string& line) {
  std::string escaped;
  if (!Escape(type, escaped)) return false;
  line = std::string("<") + kBlock + " type = \"" + escaped + "\">\n";
  return true;
}

bool DataLine(std::string_view name, std::string_view value, std::string& line) {
  std::string escapedName, escapedValue;
  if (!Escape(name, escapedName) || !Escape(value, escapedValue)) return false;
  line = std::string("  <") + kData + " name=\"" + escapedName + "\">" + escapedValue + "</" + kData + ">\n";
  return true;
}

std::string BlockEndLine() { return std::string("</") + kBlock + ">\n"; }

Content Read(const std::string& text, const std::string& source) {
  Content read = ReadEscaped(text, source);
  // Values of the original format are not escaped: an "&" of a value, or 8-bit text, is no XML. Such a file
  // reads as its own format says; a file neither reads as is left with its fault.
  if (!read.fault.empty()) (void)ReadLegacy(text, read);
  return read;
}

}  // namespace KORVtiRecordFile
