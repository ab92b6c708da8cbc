// libxml2 glue shared by the parsers: one initialisation, errors turned into KORXMLError, whole-file reads.
#include "KORXMLLibxml.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  // One open, one size, one read into the buffer the parser takes: no stream copies.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int cause = errno;
    return KORXMLStatus::Failure({path, 0, 0, std::string("cannot open the file: ") + std::strerror(cause)});
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int cause = errno;
    ::close(fd);
    return KORXMLStatus::Failure({path, 0, 0, std::string("cannot read the file: ") + std::strerror(cause)});
  }
  if (S_ISDIR(status.st_mode)) {
    ::close(fd);
    return KORXMLStatus::Failure({path, 0, 0, "is a folder, not a file"});
  }
  std::string buffer;
  buffer.resize(S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) : 0);
  std::size_t filled = 0;
  for (;;) {
    // A file that grew since fstat, or one of no known size (a pipe), is read on to its end.
    if (filled == buffer.size()) buffer.resize(buffer.size() + 65536);
    const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return KORXMLStatus::Failure({path, 0, 0, "cannot read the file"});
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  buffer.resize(filled);
  content = std::move(buffer);
  return KORXMLStatus::Ok();
}

KORXMLStatus CheckSize(std::size_t size, const std::string& sourceName) {
  if (size > static_cast<std::size_t>(INT_MAX))
    return KORXMLStatus::Failure({sourceName, 0, 0, "the input is too large to parse"});
  return KORXMLStatus::Ok();
}

}  // namespace KORXMLLibxml
