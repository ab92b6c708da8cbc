// Configuration values in "VNTREL32.INI": "[scope\application]" sections of "key=value" lines.
#include "KORPdmConfig.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "KORPdmFiles.h"
#include "KORPdmText.h"
#include "KORPdmTrace.h"

namespace {

// Holds the configuration file as a list of lines, each keeping its raw text beside the section,
// key and value parsed from it. Load fills that list and must come first, since it also sets the
// path that Save writes to. Look-ups and changes both split their path with ParsePath and search
// the list from the end. SetValues changes the lines in memory, then writes the whole file, and
// puts the earlier lines back when either step fails.
struct ConfigPath {
  std::string section;
  std::string key;
};

// Brackets, an equals sign or a line break would change how the written line is parsed again. Load
// trims names, so one with outer blanks would not be found after a reload.
bool IsCleanPart(std::string_view part) {
  return !part.empty() && part.find_first_of("[]=\r\n") == std::string_view::npos && KORPdmText::Trim(part) == part;
}

// Splits at the first two backslashes: "$Admin\Database\BusyWaitSeconds" gives section
// "$Admin\Database" and key "BusyWaitSeconds". "$Admin\Database" alone gives nothing, and so does
// a third backslash, which would fall into the key.
std::optional<ConfigPath> ParsePath(std::string_view path) {
  size_t first = path.find('\\');
  if (first == std::string_view::npos) return std::nullopt;
  size_t second = path.find('\\', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  std::string_view scope = path.substr(0, first);
  std::string_view application = path.substr(first + 1, second - first - 1);
  std::string_view key = path.substr(second + 1);
  bool knownScope = KORPdmText::EqualNoCase(scope, "$User") || KORPdmText::EqualNoCase(scope, "$Admin") ||
                    KORPdmText::EqualNoCase(scope, "$Local");
  if (!knownScope || !IsCleanPart(application) || !IsCleanPart(key) || key.find('\\') != std::string_view::npos)
    return std::nullopt;
  return ConfigPath{std::string(scope) + "\\" + std::string(application), std::string(key)};
}

}  // namespace

bool KORPdmConfig::IsWellFormed(std::string_view path) { return ParsePath(path).has_value(); }

bool KORPdmConfig::IsUserScope(std::string_view path) {
  return IsWellFormed(path) && KORPdmText::EqualNoCase(path.substr(0, path.find('\\')), "$User");
}

KORPdmStatus KORPdmConfig::Load(const std::string& path, KORPdmConfig& out) {
  out = KORPdmConfig();
  out._path = path;
  std::error_code error;
  bool there = std::filesystem::exists(path, error);
  std::ifstream file;
  // A directory at this path is not opened and so ends as unreadable, not as a file without lines.
  if (!there || std::filesystem::is_regular_file(path, error)) file.open(path, std::ios::binary);
  if (!file.is_open()) {
    // A file that is there but cannot be read must not be taken for an empty one: a write would replace it.
    if (there) {
      out._unreadable = true;
      return KORPdmStatus::Failure("cannot read the configuration file " + path);
    }
    return KORPdmStatus::Ok();
  }
  std::string text;
  std::string section;
  int number = 0;
  while (std::getline(file, text)) {
    ++number;
    // The binary stream keeps the carriage return of a CRLF ending; left in, it would be written
    // back with the raw text.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    Line line;
    line.raw = text;
    std::string_view trimmed = KORPdmText::Trim(text);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') {
      out._lines.push_back(std::move(line));
      continue;
    }
    if (trimmed.front() == '[' && trimmed.back() == ']' && trimmed.size() > 2) {
      // "[ ]" passes the size test but trims to an empty name, so the keys below it are skipped as
      // malformed until a named section follows.
      section = std::string(KORPdmText::Trim(trimmed.substr(1, trimmed.size() - 2)));
      line.section = section;
      line.isSection = true;
      out._lines.push_back(std::move(line));
      continue;
    }
    // Only the first equals sign splits the line: "a=b=c" is key "a" with value "b=c".
    size_t equal = trimmed.find('=');
    std::string_view key = equal == std::string_view::npos ? std::string_view() : KORPdmText::Trim(trimmed.substr(0, equal));
    if (section.empty() || key.empty()) {
      // Kept as written so that a rewrite loses nothing, but never read as a value.
      KORPdmTraceLine(path + ":" + std::to_string(number) + ": malformed line skipped");
      out._lines.push_back(std::move(line));
      continue;
    }
    line.section = section;
    line.key = std::string(key);
    line.value = std::string(KORPdmText::Trim(trimmed.substr(equal + 1)));
    out._lines.push_back(std::move(line));
  }
  return KORPdmStatus::Ok();
}

// A malformed path and a missing key both give nothing, whereas a key written with no value gives
// an empty text.
std::optional<std::string> KORPdmConfig::GetValue(std::string_view path) const {
  auto parsed = ParsePath(path);
  if (!parsed) return std::nullopt;
  // The last definition wins, as a later line in the file overrides an earlier one.
  for (auto line = _lines.rbegin(); line != _lines.rend(); ++line) {
    if (!line->key.empty() && KORPdmText::EqualNoCase(line->section, parsed->section) &&
        KORPdmText::EqualNoCase(line->key, parsed->key))
      return line->value;
  }
  return std::nullopt;
}

KORPdmStatus KORPdmConfig::Put(std::string_view path, std::string_view value) {
  auto parsed = ParsePath(path);
  if (!parsed) return KORPdmStatus::Failure("malformed configuration path '" + std::string(path) + "'");
  if (value.find_first_of("\r\n") != std::string_view::npos)
    return KORPdmStatus::Failure("a configuration value cannot hold a line break");
  std::string text(KORPdmText::Trim(value));
  for (auto line = _lines.rbegin(); line != _lines.rend(); ++line) {
    if (!line->key.empty() && KORPdmText::EqualNoCase(line->section, parsed->section) &&
        KORPdmText::EqualNoCase(line->key, parsed->key)) {
      // GetValue answers from `value` and Save writes `raw`, so both must change together. The key
      // keeps the spelling it has in the file.
      line->value = text;
      line->raw = line->key + "=" + text;
      return KORPdmStatus::Ok();
    }
  }
  Line entry;
  entry.section = parsed->section;
  entry.key = parsed->key;
  entry.value = text;
  entry.raw = entry.key + "=" + text;
  // After the last line of the section, or in a new section at the end.
  for (size_t i = _lines.size(); i-- > 0;) {
    // Comments and blank lines carry no section, so they never match. With "[A]", "x=1", "; note"
    // the new entry lands after "x=1", ahead of the note.
    if (KORPdmText::EqualNoCase(_lines[i].section, parsed->section)) {
      _lines.insert(_lines.begin() + static_cast<long>(i) + 1, std::move(entry));
      return KORPdmStatus::Ok();
    }
  }
  Line header;
  header.section = parsed->section;
  header.isSection = true;
  header.raw = "[" + parsed->section + "]";
  _lines.push_back(std::move(header));
  _lines.push_back(std::move(entry));
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmConfig::Save() const {
  std::ostringstream out;
  for (const Line& line : _lines) out << line.raw << "\n";
  return KORPdmFiles::WriteAtomically(_path, out.str());
}

KORPdmStatus KORPdmConfig::SetValue(std::string_view path, std::string_view value) {
  return SetValues({{std::string(path), std::string(value)}});
}

KORPdmStatus KORPdmConfig::SetValues(const std::vector<std::pair<std::string, std::string>>& values) {
  if (_unreadable) return KORPdmStatus::Failure("the configuration file " + _path + " could not be read; it is not rewritten");
  // Put changes the lines at once, so this copy lets a malformed third pair undo the first two.
  std::vector<Line> before = _lines;
  for (const auto& [path, value] : values) {
    // The folders of the directory structure are stored absolute, found alike from any folder a program runs in.
    const bool folder = path.find("\\Directory Structure\\") != std::string::npos && !value.empty();
    if (auto status = Put(path, folder ? KORPdmFiles::Absolute(value) : value); !status) {
      _lines = std::move(before);
      return status;
    }
  }
  if (auto status = Save(); !status) {
    // Without this, look-ups would answer values that the file does not hold, and a later
    // successful save would write them.
    _lines = std::move(before);
    return status;
  }
  return KORPdmStatus::Ok();
}
