// The document types the host knows: type name, file extension, whether it is one of the host's own
// persistent formats (read and written as documents) or an exchange format written as a copy.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct KORDocumentTypeInfo {
  std::string type;       // "KORPart", "cgr", ...
  std::string extension;  // ".KORPart", ".cgr", ...
  bool persistent = true; // false: exchange copy only
};

class KORDocumentTypes {
 public:
  static const std::vector<KORDocumentTypeInfo>& All();
  // By type name, compared ignoring case as file types are.
  static std::optional<KORDocumentTypeInfo> FindByType(std::string_view type);
  // By the extension of a path ("a/b.KORPart" gives "KORPart"), ignoring case.
  static std::optional<KORDocumentTypeInfo> FindByPath(std::string_view path);
};

// Case-insensitive comparison for ASCII names (file types, extensions, file names).
bool KOREqualsIgnoringCase(std::string_view a, std::string_view b);
