// File menu services over the host's document types.
#include "KORFmuServices.h"

#include "KORDocumentTypes.h"

namespace {
// One string serves the whole program: it is created empty at the first call,
// SetFmuCurrentDirectory overwrites it and GetFmuCurrentDirectory hands out a reference to it, so
// a caller that keeps that reference sees later changes.
std::string& CurrentDirectory() {
  static std::string folder;
  return folder;
}
}  // namespace

void KORFmuServices::ListAvailableExtensions(std::vector<std::string>& extensions, int persistentOnly) {
  extensions.clear();
  for (const KORDocumentTypeInfo& info : KORDocumentTypes::All()) {
    if (persistentOnly && !info.persistent) continue;
    std::string extension = info.extension;
    // The leading dot goes because ComputeDefaultFilters puts "*." in front itself; an extension
    // that is just "." ends up empty and is dropped.
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    if (!extension.empty()) extensions.push_back(extension);
  }
}

void KORFmuServices::ComputeDefaultFilters(const std::vector<std::string>& extensions, std::vector<std::string>& texts,
                                           std::vector<std::string>& patterns, int withAllFilter) {
  texts.clear();
  patterns.clear();
  if (withAllFilter && !extensions.empty()) {
    std::string all;
    // The first extension gets no separator: "a" and "b" give "*.a;*.b".
    for (const std::string& extension : extensions) all += (all.empty() ? "*." : ";*.") + extension;
    texts.push_back("All documents (" + all + ")");
    patterns.push_back(all);
  }
  for (const std::string& extension : extensions) {
    texts.push_back(extension + " files (*." + extension + ")");
    patterns.push_back("*." + extension);
  }
}

void KORFmuServices::SetFmuCurrentDirectory(const std::string& folder) { CurrentDirectory() = folder; }

const std::string& KORFmuServices::GetFmuCurrentDirectory() { return CurrentDirectory(); }

std::string KORFmuServices::GetFileExtension(const std::string& path) {
  // Answers the type of the matching document type, or an empty string when none matches; the
  // literal text after the dot comes from GetFileExtensionName.
  std::optional<KORDocumentTypeInfo> info = KORDocumentTypes::FindByPath(path);
  return info ? info->type : std::string();
}

std::string KORFmuServices::GetFileExtensionName(const std::string& path) {
  std::size_t name = path.find_last_of("/\\");
  name = name == std::string::npos ? 0 : name + 1;
  std::size_t dot = path.find_last_of('.');
  // A dot counts inside the last path component alone: in "/a.b/file" the dot is at 2 and the name
  // starts at 5, so the result is empty, as it is for a path ending in a dot.
  if (dot == std::string::npos || dot < name || dot + 1 >= path.size()) return {};
  return path.substr(dot + 1);
}

HRESULT KORFmuServices::UpdateWindowName(const KORDocumentRef& document, const KORFrmEditorRef& editor) {
  if (!editor || (document && editor->GetDocument() != document)) return E_FAIL;
  return KORFmuUpdateWindowName(editor);
}
