// libxml2 glue shared by the parsers: one initialisation, errors turned into KORXMLError, whole-file reads.
#include "KORXMLLibxml.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace KORXMLLibxml {

void Initialise() {
  static const bool initialised = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialised;
}

KORXMLError ErrorOf(xmlParserCtxtPtr context, const std::string& sourceName) {
  KORXMLError error;
  error.file = sourceName;
  const xmlError* last = context ? xmlCtxtGetLastError(context) : nullptr;
  if (last && last->code != XML_ERR_OK) {
    if (last->file && *last->file) error.file = last->file;
    error.line = last->line;
    error.column = last->int2;
    error.message = last->message ? last->message : "malformed XML";
    while (!error.message.empty() && (error.message.back() == '\n' || error.message.back() == ' '))
      error.message.pop_back();
  } else {
    error.message = "malformed XML";
  }
  return error;
}

KORXMLStatus ReadWholeFile(const std::string& path, std::string& content) {
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) return KORXMLStatus::Failure({path, 0, 0, "is a folder, not a file"});
  errno = 0;
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    const int cause = errno;
    return KORXMLStatus::Failure(
        {path, 0, 0, std::string("cannot open the file: ") + (cause ? std::strerror(cause) : "unknown reason")});
  }
  std::ostringstream buffer;
  buffer << stream.rdbuf();
  if (stream.bad()) return KORXMLStatus::Failure({path, 0, 0, "cannot read the file"});
  content = std::move(buffer).str();
  return KORXMLStatus::Ok();
}

KORXMLStatus CheckSize(std::size_t size, const std::string& sourceName) {
  if (size > static_cast<std::size_t>(INT_MAX))
    return KORXMLStatus::Failure({sourceName, 0, 0, "the input is too large to parse"});
  return KORXMLStatus::Ok();
}

}  // namespace KORXMLLibxml
