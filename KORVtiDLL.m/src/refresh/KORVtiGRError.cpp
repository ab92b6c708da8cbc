// The messages of the global refresh rows.
#include "refresh/KORVtiGRError.h"

#include <string>

// Builds the refresh's errors from a key, a type and a file name, and translates between the
// refresh's types and the host's. The constructor goes through HostType, and the item overload
// passes its path to the other one.
KORVtiGRError::KORVtiGRError(const KORString& key, int type) : KORError(KORVtiGRCatalog, key, HostType(type)) {}

KORErrorType KORVtiGRError::HostType(int type) {
  switch (type) {
    case KORVtiGRErrorType::Failed: return KORErrorType::Fatal;
    case KORVtiGRErrorType::Error: return KORErrorType::Error;
    case KORVtiGRErrorType::Warning: return KORErrorType::Warning;
    // Unlisted types land here too: 7 becomes Information, which TypeOf gives back as 4.
    default: return KORErrorType::Information;
  }
}

int KORVtiGRError::TypeOf(const KORException& error) {
  switch (error.GetType()) {
    case KORErrorType::Fatal: return KORVtiGRErrorType::Failed;
    case KORErrorType::Error: return KORVtiGRErrorType::Error;
    case KORErrorType::Warning: return KORVtiGRErrorType::Warning;
    case KORErrorType::Information: return KORVtiGRErrorType::Information;
  }
  return 0;
}

HRESULT KORVtiCreateGRError(const KORString& key, const KORUnicodeString& path, int type, KORError*& error) {
  auto* made = new KORVtiGRError(key, type);
  if (!path.IsEmpty()) {
    // Paths of the session come with either separator.
    const std::string text = path.ToUTF8();
    // The last separator of either kind counts: "D:\work/a.x" gives "a.x", and a text without one
    // is taken whole.
    const std::size_t cut = text.find_last_of("\\/");
    made->AddParameter(KORUnicodeString::FromUTF8(cut == std::string::npos ? text : text.substr(cut + 1)));
  }
  error = made;
  return S_OK;
}

HRESULT KORVtiCreateGRError(const KORString& key, const KORIDBItemInt_var& item, int type, KORError*& error) {
  error = nullptr;
  if (!item) return E_FAIL;
  KORUnicodeString path;
  (void)item->GetFilePath(path);
  // A failed path read is not an error here: with an empty path the message simply gets no
  // parameter.
  return KORVtiCreateGRError(key, path, type, error);
}
