// Resource catalogues over the shared catalogue files.
#include "KORRscCatalog.h"

#include "KORCatalogFiles.h"

// Finds a key in a catalogue's ".KORRsc" texts and returns the default when it is missing; unlike
// messages, the text gets no parameter replacement.
KORUnicodeString KORRscCatalog::BuildResource(const KORString& catalog, const KORString& key,
                                              const KORUnicodeString& defaultText) {
  const auto& texts = kor::detail::CatalogFile(catalog, ".KORRsc");
  const auto found = texts.find(key.Std());
  return found == texts.end() ? defaultText : found->second;
}
