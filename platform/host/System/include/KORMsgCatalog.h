// The host's message catalogues: user-visible texts by catalogue and key, with an English default in code.
//
// A catalogue "<name>" is the file "<name>.KORNLS" in the first folder of the path list KORMsgCatalogPath
// (':' separated) that has it. The file is UTF-8 text, one message per line:
//     Key = "text with /p1 and /p2";
// Blank lines and lines starting with "//" are ignored; inside the quotes \" \\ \n and \t are escapes.
// A malformed line is traced on the channel "KORMsgCatalog" and skipped; the other lines still count.
#pragma once

#include "KORListVal.h"
#include "KORString.h"
#include "KORUnicodeString.h"

class KORMsgCatalog {
 public:
  // The catalogue's text for the key, or `defaultText` when the catalogue or the key is missing; then
  // "/p1", "/p2"... are replaced by the parameters (a marker without a parameter stays as it is).
  static KORUnicodeString BuildMessage(const KORString& catalog, const KORString& key,
                                       const KORUnicodeString& defaultText,
                                       const KORListValKORUnicodeString& parameters = {});
  static bool HasMessage(const KORString& catalog, const KORString& key);
  static KORUnicodeString ReplaceParameters(const KORUnicodeString& text,
                                            const KORListValKORUnicodeString& parameters);
  // Catalogue files (message and resource ones) are read once per process; tests that change files or
  // KORMsgCatalogPath reset.
  static void ResetCache();
};
