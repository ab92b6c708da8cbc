// The host's resource catalogues: resource names (icons and the like) by catalogue and key.
//
// A catalogue "<name>" is the file "<name>.KORRsc" found as message catalogues are (KORMsgCatalogPath), in the
// same `Key = "text";` format.
#pragma once

#include "KORString.h"
#include "KORUnicodeString.h"

class KORRscCatalog {
 public:
  // The catalogue's text for the key, or `defaultText` when the catalogue or the key is missing.
  static KORUnicodeString BuildResource(const KORString& catalog, const KORString& key,
                                        const KORUnicodeString& defaultText);
};
