// What the host records of a document at each save, and reading a document's properties by identifier,
// from the session when the document is loaded, else from its file.
#pragma once

#include "KORDocId.h"
#include "KORDocument.h"

#include <WinHResult.h>

#include <ctime>
#include <string>

// The host's own version, written at every save as "<Version>5</Version><Release>13</Release>" in the
// property set "KORSummaryInformation" under "LastSaveVersion".
constexpr int KORHostVersion = 5;
constexpr int KORHostRelease = 13;

class KORDocumentIntrospectionServices {
 public:
  // The property-set values a save records: the host version always; the save time (seconds) under
  // "Document" / "LastSaveTimeDueToAnApplicationModification" when the document was modified.
  static KORDocument::PropertySetMap SaveStamps(const KORDocument& document, std::time_t now);
  // A property "Set.Key" of the document named by the identifier, as text. E_FAIL when the document
  // cannot be read or has no such property.
  static HRESULT GetPropertyByKey(const KORIDocId& id, const std::string& key, std::string& value);
  // The document of a file read outside the session: nothing enters the session and nothing it points to
  // is read. E_FAIL when the file cannot be read as a document.
  static HRESULT ReadOutsideSession(const std::string& path, KORDocumentRef& document);
  // The same read as a time; E_FAIL also when the text is no whole number of seconds.
  static HRESULT GetPropertyByKeyAstime_t(const KORIDocId& id, const std::string& key, std::time_t& value);
};
