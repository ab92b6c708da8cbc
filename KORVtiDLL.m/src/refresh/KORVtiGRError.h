// KORVtiGRError: the message of one row of a global refresh, from the catalogue "KORVtiGlobalRefreshInfoNew",
// with the document's file name as its parameter and one of the refresh's four error types.
#pragma once

#include "KORError.h"
#include "KORIDBItemInt.h"
#include "KORString.h"
#include "KORUnicodeString.h"

// The types the global refresh gives its messages, from the most to the least grave.
namespace KORVtiGRErrorType {
inline constexpr int Failed = 1;       // the refresh of the document failed
inline constexpr int Error = 2;        // the document cannot be refreshed as proposed
inline constexpr int Warning = 3;
inline constexpr int Information = 4;
}  // namespace KORVtiGRErrorType

class KORVtiGRError : public KORError {
  KOR_DECLARE_ERROR_CLASS(KORVtiGRError, KORError)
 public:
  KORVtiGRError(const KORString& key, int type);
  // The host error type standing for the refresh's type, and back (0 for a type the refresh does not use).
  static KORErrorType HostType(int type);
  static int TypeOf(const KORException& error);
};

// The catalogue of the rows' messages, texts and icons.
inline constexpr const char* KORVtiGRCatalog = "KORVtiGlobalRefreshInfoNew";

// A new error of that key and type whose parameter is the file name of `path` (after its last "\" or "/");
// the caller owns it. 0.
HRESULT KORVtiCreateGRError(const KORString& key, const KORUnicodeString& path, int type, KORError*& error);
// The same on the item's path; E_FAIL, no error, for a null item.
HRESULT KORVtiCreateGRError(const KORString& key, const KORIDBItemInt_var& item, int type, KORError*& error);
