// The descriptor interfaces and the registry of pointed-document loaders.
#include "KORDocDescriptor.h"

#include <map>

KORImplementInterface(KORIDocDescriptor, "{6D1F0B52-94E3-4A7C-B8D5-2E7A61C9F034}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIDocDescExits, "{A27C5E90-3B14-4F6D-9E82-C05B7D1A4E63}", KORBaseUnknown, "KORDocuments")

namespace {
std::map<std::string, KORPointedDocumentLoader>& Loaders() {
  static std::map<std::string, KORPointedDocumentLoader> loaders;
  return loaders;
}

struct Batches {
  unsigned depth = 0;  // batches nested in the outermost one
  unsigned last = 0;   // the number of the last outermost batch
};
Batches& BatchState() {
  static Batches batches;
  return batches;
}
}  // namespace

KORPointedDocumentLoaders::Batch::Batch() {
  if (BatchState().depth++ == 0) ++BatchState().last;
}

KORPointedDocumentLoaders::Batch::~Batch() { --BatchState().depth; }

unsigned KORPointedDocumentLoaders::CurrentBatch() { return BatchState().depth > 0 ? BatchState().last : 0; }

void KORPointedDocumentLoaders::Set(const std::string& name, KORPointedDocumentLoader loader) {
  if (loader)
    Loaders()[name] = std::move(loader);
  else
    Loaders().erase(name);
}

KORDocumentRef KORPointedDocumentLoaders::Load(const std::string& pointedPath, const std::string& pointingPath) {
  // Copied first: a loader may open documents whose own links ask again.
  const auto loaders = Loaders();
  for (const auto& [name, loader] : loaders)
    if (KORDocumentRef document = loader(pointedPath, pointingPath)) return document;
  return nullptr;
}
