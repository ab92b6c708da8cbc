// The table of document types; one place so that open, save as and identifiers agree.
#include "KORDocumentTypes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

// Finds the document type that a name or a path's extension stands for, ignoring case. Both
// lookups scan one static table in order and return a copy of the entry, or nullopt when none
// matches.
bool KOREqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

const std::vector<KORDocumentTypeInfo>& KORDocumentTypes::All() {
  // Order matters to callers that count the persistent entries: "cgr" has index 6 among them, and
  // "stp", not persistent, has none.
  static const std::vector<KORDocumentTypeInfo> types = {
      {"KORPart", ".KORPart", true},         {"KORProduct", ".KORProduct", true},
      {"KORDrawing", ".KORDrawing", true},   {"KORProcess", ".KORProcess", true},
      {"KORAnalysis", ".KORAnalysis", true}, {"KORMaterial", ".KORMaterial", true},
      {"cgr", ".cgr", true},                 {"model", ".model", true},
      {"stp", ".stp", false},                {"igs", ".igs", false},
  };
  return types;
}

std::optional<KORDocumentTypeInfo> KORDocumentTypes::FindByType(std::string_view type) {
  for (const auto& info : All())
    if (KOREqualsIgnoringCase(info.type, type)) return info;
  return std::nullopt;
}

std::optional<KORDocumentTypeInfo> KORDocumentTypes::FindByPath(std::string_view path) {
  // The extension keeps its dot, as the table's do: "a/wing.KORPART" gives ".KORPART" and matches
  // the first entry, while "wing" gives nothing.
  const std::string extension = std::filesystem::path(path).extension().string();
  if (extension.empty()) return std::nullopt;
  for (const auto& info : All())
    if (KOREqualsIgnoringCase(info.extension, extension)) return info;
  return std::nullopt;
}
