// Message catalogues: files found along KORMsgCatalogPath, read once, and parameter replacement.
#include "KORMsgCatalog.h"

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "KOREnvironment.h"
#include "KORPath.h"
#include "KORTraceChannel.h"

namespace {

using Messages = std::unordered_map<std::string, KORUnicodeString>;

// Made at load so that it can be listed and switched on before any catalogue is read.
KORTraceChannel gCatalogTrace("KORMsgCatalog", "Message catalogue loading", 0);
KORTraceChannel& CatalogTrace() { return gCatalogTrace; }

std::map<std::string, Messages>& Cache() {
  static std::map<std::string, Messages> cache;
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

Messages Load(const std::string& path) {
  Messages messages;
  std::ifstream in(path);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string_view view(line);
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t')) view.remove_prefix(1);
    if (!view.empty() && view.back() == '\r') view.remove_suffix(1);
    if (view.empty() || view.starts_with("//")) continue;
    auto parsed = ParseLine(view);
    if (!parsed) {
      CatalogTrace().Write(1, KORString::Format("%s:%d: not a message line, skipped", path.c_str(), number));
      continue;
    }
    messages[parsed->first] = KORUnicodeString::FromUTF8(parsed->second);
  }
  return messages;
}

const Messages& Catalog(const KORString& name) {
  auto& cache = Cache();
  const auto found = cache.find(name.Std());
  if (found != cache.end()) return found->second;
  KORUnicodeString path;
  Messages messages;
  if (!name.IsNull() &&
      KORGetFilePathFromOfficialVariable("KORMsgCatalogPath", KORUnicodeString(name + ".KORNLS"), path) == 0) {
    messages = Load(path.ToUTF8());
  }
  return cache.emplace(name.Std(), std::move(messages)).first->second;
}

}  // namespace

KORUnicodeString KORMsgCatalog::BuildMessage(const KORString& catalog, const KORString& key,
                                             const KORUnicodeString& defaultText,
                                             const KORListValKORUnicodeString& parameters) {
  const Messages& messages = Catalog(catalog);
  const auto found = messages.find(key.Std());
  return ReplaceParameters(found == messages.end() ? defaultText : found->second, parameters);
}

bool KORMsgCatalog::HasMessage(const KORString& catalog, const KORString& key) {
  return Catalog(catalog).count(key.Std()) != 0;
}

KORUnicodeString KORMsgCatalog::ReplaceParameters(const KORUnicodeString& text,
                                                  const KORListValKORUnicodeString& parameters) {
  const std::u16string& s = text.Std();
  std::u16string out;
  std::size_t i = 0;
  while (i < s.size()) {
    // "/p" and the longest run of digits after it name the parameter, so "/p12" is never "/p1" + "2".
    if (s[i] == u'/' && i + 2 < s.size() && s[i + 1] == u'p' && s[i + 2] >= u'0' && s[i + 2] <= u'9') {
      std::size_t j = i + 2;
      long long n = 0;
      while (j < s.size() && s[j] >= u'0' && s[j] <= u'9' && n < 100000) n = n * 10 + (s[j++] - u'0');
      if (n >= 1 && n <= parameters.Size()) {
        out += parameters[static_cast<int>(n)].Std();
        i = j;
        continue;
      }
    }
    out += s[i++];
  }
  return KORUnicodeString(std::move(out));
}

void KORMsgCatalog::ResetCache() { Cache().clear(); }
