// Reading one section of an INI file, as the integration's settings files are written.
#include "KORVtiIniFile.h"

#include <sstream>
#include <string_view>

#include "KORFile.h"

namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

KORVtiReadIniFile::KORVtiReadIniFile(const KORUnicodeString& path, const KORUnicodeString& section) {
  if (path.IsEmpty() || section.IsEmpty()) return;
  // An INI file is a regular file of modest size: a pipe or a device named instead would block the session.
  std::string content, error;
  if (KORReadRegularFile(path.ToUTF8(), 16u << 20, content, error) != 0) return;
  std::istringstream file(std::move(content));
  std::string line;
  bool inSection = false;
  bool first = true;
  while (std::getline(file, line)) {
    std::string_view text = line;
    // A byte-order mark at the head of the file belongs to no line.
    if (first && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    first = false;
    text = Trim(text);
    if (text.empty() || text.front() == ';' || text.front() == '#') continue;
    if (text.front() == '[') {
      const auto close = text.find(']');
      if (close == std::string_view::npos) continue;
      inSection = KORUnicodeString::FromUTF8(Trim(text.substr(1, close - 1))).EqualsIgnoringCase(section);
      continue;
    }
    if (!inSection) continue;
    const auto equal = text.find('=');
    const std::string_view key = Trim(text.substr(0, equal));
    if (key.empty()) continue;
    _keys.push_back(KORUnicodeString::FromUTF8(key));
  }
}

void KORVtiReadIniFile::ReadKeyNames(KORListValKORUnicodeString& keys) const {
  std::vector<const KORUnicodeString*> listed;
  for (const KORUnicodeString& key : _keys) {
    bool seen = false;
    for (const KORUnicodeString* before : listed) seen = seen || before->EqualsIgnoringCase(key);
    if (seen) continue;
    listed.push_back(&key);
    keys.Append(key);
  }
}
