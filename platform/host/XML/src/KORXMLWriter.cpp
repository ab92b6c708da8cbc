// Writing through libxml2's writer (so encodings and escaping are its), and durable replacement of files.
#include "KORXMLWriter.h"

#include "KORXMLLibxml.h"

#include <KORFileBatch.h>

#include <libxml/xmlwriter.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

const xmlChar* X(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

bool HoldsText(const KORXMLNode& node) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i)
    if (node.Child(i).Kind() == KORXMLNodeKind::Text || node.Child(i).Kind() == KORXMLNodeKind::CData) return true;
  return false;
}

// "]]>" cannot stand inside a CDATA section: it is split between two sections, as libxml2's own saving does.
bool WriteCData(xmlTextWriterPtr writer, const std::string& text) {
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("]]>", start)) != std::string::npos; start = end + 2)
    if (xmlTextWriterWriteCDATA(writer, X(text.substr(start, end + 2 - start))) < 0) return false;
  return xmlTextWriterWriteCDATA(writer, X(text.substr(start))) >= 0;
}

// Straight from our tree to libxml2's writer: one pass, no second tree. An element holding text is written
// without indentation inside it, so that the text reads back as it was.
bool WriteNode(xmlTextWriterPtr writer, const KORXMLNode& node, bool indent) {
  switch (node.Kind()) {
    case KORXMLNodeKind::Element: {
      if (xmlTextWriterStartElement(writer, X(node.Name())) < 0) return false;
      for (const KORXMLAttribute& attribute : node.Attributes())
        if (xmlTextWriterWriteAttribute(writer, X(attribute.name), X(attribute.value)) < 0) return false;
      const bool inner = indent && !HoldsText(node);
      if (indent && !inner) xmlTextWriterSetIndent(writer, 0);
      for (std::size_t i = 0; i < node.ChildCount(); ++i)
        if (!WriteNode(writer, node.Child(i), inner)) return false;
      if ((node.ChildCount() == 0 ? xmlTextWriterEndElement(writer) : xmlTextWriterFullEndElement(writer)) < 0) return false;
      if (indent && !inner) {
        // The line end the writer gives an indented element, which it left out while indenting was off.
        if (xmlTextWriterWriteRaw(writer, BAD_CAST "\n") < 0) return false;
        xmlTextWriterSetIndent(writer, 1);
      }
      return true;
    }
    case KORXMLNodeKind::Text:
      return xmlTextWriterWriteString(writer, X(node.Value())) >= 0;
    case KORXMLNodeKind::CData:
      return WriteCData(writer, node.Value());
    case KORXMLNodeKind::Comment:
      return xmlTextWriterWriteComment(writer, X(node.Value())) >= 0;
    case KORXMLNodeKind::ProcessingInstruction:
      return xmlTextWriterWritePI(writer, X(node.Name()), X(node.Value())) >= 0;
    case KORXMLNodeKind::Document:
      break;
  }
  return false;
}

}  // namespace

KORXMLStatus KORXMLWriter::WriteMemory(const KORXMLDocument& document, std::string& out,
                                       const KORXMLWriteOptions& options) {
  KORXMLLibxml::Initialise();
  if (!document.Root()) return KORXMLStatus::Failure({"", 0, 0, "the document has no root element"});
  std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
  if (!buffer) return KORXMLStatus::Failure({"", 0, 0, "out of memory writing the XML document"});
  std::unique_ptr<xmlTextWriter, decltype(&xmlFreeTextWriter)> writer(xmlNewTextWriterMemory(buffer.get(), 0),
                                                                        &xmlFreeTextWriter);
  if (!writer) return KORXMLStatus::Failure({"", 0, 0, "out of memory writing the XML document"});
  if (options.indent) {
    xmlTextWriterSetIndent(writer.get(), 1);
    xmlTextWriterSetIndentString(writer.get(), BAD_CAST "  ");
  }
  if (xmlTextWriterStartDocument(writer.get(), document.Version().c_str(), options.encoding.c_str(), nullptr) < 0)
    return KORXMLStatus::Failure({"", 0, 0, "cannot write the document in the encoding " + options.encoding});
  for (std::size_t i = 0; i < document.ChildCount(); ++i)
    if (!WriteNode(writer.get(), document.Child(i), options.indent))
      return KORXMLStatus::Failure({"", 0, 0, "cannot write the node " + document.Child(i).Name()});
  if (xmlTextWriterEndDocument(writer.get()) < 0 || xmlTextWriterFlush(writer.get()) < 0)
    return KORXMLStatus::Failure({"", 0, 0, "cannot write the document in the encoding " + options.encoding});
  writer.reset();  // writes what the encoder still holds
  out.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), static_cast<std::size_t>(xmlBufferLength(buffer.get())));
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
  std::vector<KORXMLFileContent> files{{path, content}};
  return ReplaceFiles(std::move(files));
}

KORXMLStatus KORXMLWriter::ReplaceFiles(std::vector<KORXMLFileContent> files) {
  namespace fs = std::filesystem;
  // Every target is checked before anything is written, so that a refused one changes none.
  for (const KORXMLFileContent& file : files) {
    const fs::path target(file.path);
    if (target.filename().empty()) return KORXMLStatus::Failure({file.path, 0, 0, "no file name to write"});
    std::error_code code;
    if (fs::is_directory(target, code)) return KORXMLStatus::Failure({file.path, 0, 0, "is a folder, not a file"});
    // A read-only file is not replaced, as the platform the host comes from refuses it: such files are
    // often copies that something else owns (a vault's, a release's).
    struct stat existing {};
    if (::stat(file.path.c_str(), &existing) == 0 && !(existing.st_mode & S_IWUSR))
      return KORXMLStatus::Failure({file.path, 0, 0, "the file is read-only"});
  }
  KORFileBatch batch;
  for (KORXMLFileContent& file : files) batch.Add(std::move(file.path), std::move(file.content));
  if (batch.Commit() != 0) return KORXMLStatus::Failure({batch.FailedPath(), 0, 0, batch.Failure()});
  return KORXMLStatus::Ok();
}
