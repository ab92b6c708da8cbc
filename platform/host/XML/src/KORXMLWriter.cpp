// Writing through libxml2 (so encodings and escaping are its), and the temp-file-and-rename replacement.
#include "KORXMLWriter.h"

#include "KORXMLLibxml.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

const xmlChar* X(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

void AppendChildren(xmlDocPtr doc, xmlNodePtr parent, const KORXMLNode& node);

xmlNodePtr MakeNode(xmlDocPtr doc, const KORXMLNode& node) {
  switch (node.Kind()) {
    case KORXMLNodeKind::Element: {
      xmlNodePtr element = xmlNewDocNode(doc, nullptr, X(node.Name()), nullptr);
      if (!element) return nullptr;
      for (const KORXMLAttribute& attribute : node.Attributes())
        if (!xmlNewProp(element, X(attribute.name), X(attribute.value))) {
          xmlFreeNode(element);
          return nullptr;
        }
      AppendChildren(doc, element, node);
      return element;
    }
    case KORXMLNodeKind::Text:
      return xmlNewDocText(doc, X(node.Value()));
    case KORXMLNodeKind::CData:
      return xmlNewCDataBlock(doc, X(node.Value()), static_cast<int>(node.Value().size()));
    case KORXMLNodeKind::Comment:
      return xmlNewDocComment(doc, X(node.Value()));
    case KORXMLNodeKind::ProcessingInstruction:
      return xmlNewDocPI(doc, X(node.Name()), X(node.Value()));
    case KORXMLNodeKind::Document:
      break;
  }
  return nullptr;
}

void AppendChildren(xmlDocPtr doc, xmlNodePtr parent, const KORXMLNode& node) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i)
    if (xmlNodePtr child = MakeNode(doc, node.Child(i))) xmlAddChild(parent, child);
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string SystemMessage(const char* what, int cause) { return std::string(what) + ": " + std::strerror(cause); }

// Writes every byte or reports why not; a short write is retried, a failed one is not.
bool WriteAll(int fd, const std::string& content, int& cause) {
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      cause = errno;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

KORXMLStatus KORXMLWriter::WriteMemory(const KORXMLDocument& document, std::string& out,
                                       const KORXMLWriteOptions& options) {
  KORXMLLibxml::Initialise();
  if (!document.Root()) return KORXMLStatus::Failure({"", 0, 0, "the document has no root element"});
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(xmlNewDoc(X(document.Version())), &xmlFreeDoc);
  if (!doc) return KORXMLStatus::Failure({"", 0, 0, "out of memory building the XML document"});
  for (std::size_t i = 0; i < document.ChildCount(); ++i) {
    xmlNodePtr node = MakeNode(doc.get(), document.Child(i));
    if (!node) return KORXMLStatus::Failure({"", 0, 0, "cannot build the node " + document.Child(i).Name()});
    if (document.Child(i).IsElement())
      xmlDocSetRootElement(doc.get(), node);
    else
      xmlAddChild(reinterpret_cast<xmlNodePtr>(doc.get()), node);
  }
  xmlChar* buffer = nullptr;
  int size = 0;
  xmlDocDumpFormatMemoryEnc(doc.get(), &buffer, &size, options.encoding.c_str(), options.indent ? 1 : 0);
  std::unique_ptr<xmlChar, KORXMLLibxml::Free> owned(buffer);
  if (!buffer || size <= 0)
    return KORXMLStatus::Failure({"", 0, 0, "cannot write the document in the encoding " + options.encoding});
  out.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
  return KORXMLStatus::Ok();
}

KORXMLStatus KORXMLWriter::WriteFile(const KORXMLDocument& document, const std::string& path,
                                     const KORXMLWriteOptions& options) {
  std::string content;
  if (KORXMLStatus status = WriteMemory(document, content, options); !status) {
    KORXMLError error = status.Error();
    error.file = path;
    return KORXMLStatus::Failure(error);
  }
  return ReplaceFileContent(path, content);
}

KORXMLStatus KORXMLWriter::ReplaceFileContent(const std::string& path, const std::string& content) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  if (target.filename().empty()) return KORXMLStatus::Failure({path, 0, 0, "no file name to write"});
  std::error_code code;
  if (fs::is_directory(target, code)) return KORXMLStatus::Failure({path, 0, 0, "is a folder, not a file"});
  // A read-only file is not replaced, as the platform the host comes from refuses it: such files are
  // often copies that something else owns (a vault's, a release's).
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !(existing.st_mode & S_IWUSR)) return KORXMLStatus::Failure({path, 0, 0, "the file is read-only"});

  // A hidden name beside the target, so that the rename stays within one file system.
  std::string hidden(".");
  hidden.append(target.filename().string()).append(".tmpXXXXXX");
  const std::string pattern = (target.parent_path() / hidden).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return KORXMLStatus::Failure({path, 0, 0, SystemMessage("cannot create a temporary file", errno)});
  const std::string temporary(name.data());

  int cause = 0;
  bool ok = WriteAll(fd, content, cause);
  if (ok && ::fsync(fd) != 0) {
    cause = errno;
    ok = false;
  }
  // Keep the permissions the replaced file had, else those a new file gets under the process's mask.
  const mode_t mode = exists ? (existing.st_mode & 07777) : NewFileMode();
  if (ok && ::fchmod(fd, mode) != 0) {
    cause = errno;
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    cause = errno;
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    cause = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return KORXMLStatus::Failure({path, 0, 0, SystemMessage("cannot write the file", cause)});
  }
  return KORXMLStatus::Ok();
}
