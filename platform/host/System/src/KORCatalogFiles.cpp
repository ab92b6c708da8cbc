// Catalogue files (messages and resources): found along KORMsgCatalogPath, parsed once per process.
#include "KORCatalogFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <optional>
#include <sstream>

#include "KORFile.h"
#include "KORPath.h"
#include "KORTraceChannel.h"

namespace kor::detail {
namespace {

// Made at load so that it can be listed and switched on before any catalogue is read.
KORTraceChannel gCatalogTrace("KORMsgCatalog", "Message catalogue loading", 0);
KORTraceChannel& CatalogTrace() { return gCatalogTrace; }

std::map<std::string, CatalogTexts>& Cache() {
  static std::map<std::string, CatalogTexts> cache;
  return cache;
}

// Parses `Key = "text";` into key and text; nullopt for anything else.
std::optional<std::pair<std::string, std::string>> ParseLine(std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view key = line.substr(0, eq);
  while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
  while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.remove_prefix(1);
  if (key.empty()) return std::nullopt;
  std::size_t i = eq + 1;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i >= line.size() || line[i] != '"') return std::nullopt;
  std::string text;
  for (++i; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      const char e = line[++i];
      text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    } else {
      text += line[i];
    }
  }
  if (i >= line.size()) return std::nullopt;  // no closing quote
  std::string_view tail = line.substr(i + 1);
  while (!tail.empty() && (tail.front() == ' ' || tail.front() == '\t')) tail.remove_prefix(1);
  while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\t' || tail.back() == '\r')) tail.remove_suffix(1);
  if (tail != ";") return std::nullopt;
  return std::make_pair(std::string(key), std::move(text));
}

CatalogTexts Load(const std::string& path) {
  CatalogTexts messages;
  // A catalogue is a regular file of modest size; anything else (a pipe, a device) is an absent catalogue.
  std::string content, error;
  if (KORReadRegularFile(path, 64u << 20, content, error) != 0 && errno != ENOENT)
    CatalogTrace().Write(1, KORString::Format("%s: %s, skipped", path.c_str(), error.c_str()));
  std::istringstream in(std::move(content));
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string_view view(line);
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t')) view.remove_prefix(1);
    if (!view.empty() && view.back() == '\r') view.remove_suffix(1);
    if (view.empty() || view.starts_with("//")) continue;
    auto parsed = ParseLine(view);
    if (!parsed) {
      CatalogTrace().Write(1, KORString::Format("%s:%d: not a catalogue line, skipped", path.c_str(), number));
      continue;
    }
    messages[parsed->first] = KORUnicodeString::FromUTF8(parsed->second);
  }
  return messages;
}

}  // namespace

const CatalogTexts& CatalogFile(const KORString& name, const char* extension) {
  auto& cache = Cache();
  // A catalogue may be named with its file's extension ("KORVantorelIntegration.KORNls"): it is the same one.
  const std::string given = name.Std(), suffix = extension;
  const bool suffixed = given.size() > suffix.size() &&
                        std::equal(suffix.begin(), suffix.end(), given.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                               std::tolower(static_cast<unsigned char>(b)); });
  if (suffixed) return CatalogFile(KORString(given.substr(0, given.size() - suffix.size())), extension);
  const std::string id = name.Std() + extension;
  const auto found = cache.find(id);
  if (found != cache.end()) return found->second;
  KORUnicodeString path;
  CatalogTexts texts;
  if (!name.IsNull() &&
      KORGetFilePathFromOfficialVariable("KORMsgCatalogPath", KORUnicodeString(name + KORString(extension)), path) == 0) {
    texts = Load(path.ToUTF8());
  }
  return cache.emplace(id, std::move(texts)).first->second;
}

void ResetCatalogFiles() { Cache().clear(); }

}  // namespace kor::detail
