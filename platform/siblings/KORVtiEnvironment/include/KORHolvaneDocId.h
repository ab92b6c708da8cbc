// KORHolvaneDocId: identifiers of the "Holvane" document environment. A PDM object is named by the storage
// name "Holvane://DBExtractor?CLASSID.EQ.<class id>.AND.OBJECTID.EQ.<object id>.AND.Vers.EQ.1" (decimal
// ids); a file the environment does not know by such a name is named by its path.
#pragma once

#include <KORDocId.h>
#include <KORDocument.h>
#include <KORUnicodeString.h>

#include <WinHResult.h>

#include <cstdint>

inline constexpr const char* KORHolvaneEnvironmentName = "Holvane";

class KORHolvaneDocId {
 public:
  // The identifier of a path or a storage name: a storage name as it is, a path by the storage name the
  // environment knows for it, else by the path. E_FAIL (empty) for an empty text.
  static HRESULT ComputeIdentifier(const KORUnicodeString& pathOrStorageName, KORIDocId& id);
  // The storage name of an object; E_INVALIDARG for ids that are not positive.
  static HRESULT ComputeStorageName(int16_t classId, int32_t objectId, KORUnicodeString& storageName);
  // The ids of a storage name; false for anything that is not one exactly.
  static bool ParseStorageName(const KORUnicodeString& storageName, int16_t& classId, int32_t& objectId);
};

bool IsAHolvaneIdentifier(const KORUnicodeString& text);
// Attaches the document to the Holvane environment under the identifier: it is then known by that name in
// session, and the environment records its file. E_FAIL for no document or an identifier of another
// environment.
HRESULT PutHolvaneEnv(const KORDocumentRef& document, const KORIDocId& id);
