// KORVtiLinkServices: the PDM objects an object links to, asked of the PDM's CAD-integration object with the
// link behaviours the behaviour table gives its integration behaviour, and whether a document is one of
// another's DB children.
#pragma once

#include "KORDocument.h"
#include "KORListVal.h"
#include "KORRawColl.h"
#include "WinHResult.h"

#include <cstdint>

class KORVtiLinkServices {
 public:
  virtual ~KORVtiLinkServices() = default;

  // The objects linked to the object, appended to the outputs (the lists are not emptied first), with the
  // "CAD_REF_FILE_NAME" of each. E_FAIL on a PDM failure; what was appended before it stays.
  static HRESULT GetLinkedObjects(int32_t& objectId, int16_t& classId, KORRawCollint& objectIds,
                                  KORRawCollint& classIds, KORListValKORUnicodeString& fileNames);
  // The same through the link behaviours of the table that `leftOut` does not name (all of them when it
  // is empty), identifiers only. When every behaviour of the table is left out, or the table has none,
  // nothing is asked and nothing is linked.
  static HRESULT GetLinkedObjects(int32_t objectId, int16_t classId, KORRawCollint& objectIds,
                                  KORRawCollint& classIds, const KORListValKORUnicodeString& leftOut, int unused);
  // 1 when `second` is the document of one of `first`'s DB children, else 0.
  static int IsVisibleAsExternalLink(const KORDocumentRef& first, const KORDocumentRef& second);
  // The files the document points to that are neither in session nor on disk (a part deleted on disk, or
  // left behind by a folder move), as full paths, appended each once.
  static void MissingPointedFiles(const KORDocumentRef& document, KORListValKORUnicodeString& paths);
};
