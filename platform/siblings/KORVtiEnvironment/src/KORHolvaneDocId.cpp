// Storage names of PDM objects and identifiers of the Holvane environment.
#include "KORHolvaneDocId.h"

#include "KORIHolvaneDocEnv.h"

#include <KORDocEnvironment.h>

#include <charconv>
#include <string>
#include <string_view>

namespace {
// Writes and reads the storage names that carry a class id and an object id, and builds
// identifiers from paths or such names. ComputeStorageName and ParseStorageName share these text
// pieces, so a name written by one is read back by the other. ComputeIdentifier only makes an
// identifier; PutHolvaneEnv applies one to a document, after registering its file when the
// identifier is a storage name.
constexpr std::string_view Prefix = "Holvane://DBExtractor?CLASSID.EQ.";
constexpr std::string_view ObjectPart = ".AND.OBJECTID.EQ.";
constexpr std::string_view VersionPart = ".AND.Vers.EQ.1";

// A positive decimal without sign or leading zero that fits the type.
template <class T>
bool ParseId(std::string_view text, T& value) {
  // Refusing a leading zero gives each id a single spelling, so equal objects have equal names as
  // table keys: "12" passes, "012" and "0" do not.
  if (text.empty() || text[0] == '0') return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow is reported as an error, so "40000" fails for a 16-bit class id; the end test refuses
  // trailing characters, and the last test refuses "-5".
  return error == std::errc() && end == text.data() + text.size() && value > 0;
}
}  // namespace

HRESULT KORHolvaneDocId::ComputeStorageName(int16_t classId, int32_t objectId, KORUnicodeString& storageName) {
  storageName = KORUnicodeString();
  if (classId <= 0 || objectId <= 0) return E_INVALIDARG;
  storageName = KORUnicodeString::FromUTF8(std::string(Prefix) + std::to_string(classId) + std::string(ObjectPart) +
                                           std::to_string(objectId) + std::string(VersionPart));
  return S_OK;
}

bool KORHolvaneDocId::ParseStorageName(const KORUnicodeString& storageName, int16_t& classId, int32_t& objectId) {
  const std::string text = storageName.ToUTF8();
  std::string_view rest(text);
  if (rest.substr(0, Prefix.size()) != Prefix) return false;
  rest.remove_prefix(Prefix.size());
  const std::size_t object = rest.find(ObjectPart);
  if (object == std::string_view::npos) return false;
  std::string_view tail = rest.substr(object + ObjectPart.size());
  if (tail.size() < VersionPart.size() || tail.substr(tail.size() - VersionPart.size()) != VersionPart) return false;
  // Parsed into locals first, so the caller's ids stay untouched when either part is refused.
  int16_t c = 0;
  int32_t o = 0;
  if (!ParseId(rest.substr(0, object), c) || !ParseId(tail.substr(0, tail.size() - VersionPart.size()), o)) return false;
  classId = c;
  objectId = o;
  return true;
}

bool IsAHolvaneIdentifier(const KORUnicodeString& text) {
  int16_t classId = 0;
  int32_t objectId = 0;
  return KORHolvaneDocId::ParseStorageName(text, classId, objectId);
}

HRESULT KORHolvaneDocId::ComputeIdentifier(const KORUnicodeString& pathOrStorageName, KORIDocId& id) {
  id = KORIDocId();
  if (pathOrStorageName.IsEmpty()) return E_FAIL;
  auto environment = KORDocEnvManager::GetEnvironment(KORHolvaneEnvironmentName);
  if (!environment) return E_FAIL;
  const std::string text = pathOrStorageName.ToUTF8();
  if (IsAHolvaneIdentifier(pathOrStorageName)) {
    // A storage name has no file extension to tell the type, so the type is borrowed from the
    // registered file. For an unregistered name it stays empty and the call still succeeds.
    std::string type;
    KORUnicodeString path;
    if (KORIHolvaneDocEnv* tables = KORGetHolvaneDocEnv(); tables && SUCCEEDED(tables->GetPathOfStorageName(pathOrStorageName, path)))
      type = environment->CreateIdentifier(path.ToUTF8()).GetType();
    id = KORIDocId(KORHolvaneEnvironmentName, type, text);
    return S_OK;
  }
  // A path with a registered storage name comes back as an identifier holding that name, not the
  // path.
  id = environment->CreateIdentifier(text);
  return id.IsEmpty() ? E_FAIL : S_OK;
}

HRESULT PutHolvaneEnv(const KORDocumentRef& document, const KORIDocId& id) {
  if (!document || id.IsEmpty() || id.GetEnvironment() != KORHolvaneEnvironmentName) return E_FAIL;
  KORIHolvaneDocEnv* tables = KORGetHolvaneDocEnv();
  if (!tables) return E_FAIL;
  const KORUnicodeString name = KORUnicodeString::FromUTF8(id.GetIdentifier());
  if (IsAHolvaneIdentifier(name)) {
    if (document->GetPhysicalPath().empty()) return E_FAIL;  // the environment could not find its file again
    // Registration precedes the changes to the document, so a failure leaves its environment and
    // storage name as they were.
    const HRESULT hr = tables->RegisterStorageName(name, KORUnicodeString::FromUTF8(document->GetPhysicalPath()));
    if (FAILED(hr)) return hr;
  }
  document->SetDocEnvironment(KORHolvaneEnvironmentName);
  document->SetStorageName(id.GetIdentifier());
  return S_OK;
}
