// The descriptor base: the path comes from the loaded document, else from the environment.
#include "KORHolvaneDocDesc.h"

#include "KORIHolvaneDocDesc.h"

#include <KORDocEnvironment.h>
#include <KORFile.h>

#include <filesystem>
#include <system_error>

// Answers for one document identifier with its file, time stamp or document. GetFilePath and
// CopyToFile go through GetPathName, while GetTimeStamp and LoadDoc need a document from
// GetDocument and never ask the environment.
KORImplementClass(KORHolvaneDocDesc, KORImplementation, KORBaseUnknown, KORNullLateType, "KORVtiEnvironment")
KORImplementInterface(KORIHolvaneDocDesc, "{4F81A6D2-7B3C-4E95-A0D8-19C5E27B6F43}", KORBaseUnknown, "KORVtiEnvironment")

HRESULT KORHolvaneDocDesc::GetPathName(KORUnicodeString& path) const {
  path = KORUnicodeString();
  if (KORDocumentRef document = GetDocument(); document && !document->GetPhysicalPath().empty()) {
    path = KORUnicodeString::FromUTF8(document->GetPhysicalPath());
    return S_OK;
  }
  auto environment = KORDocEnvManager::GetEnvironment(_id.GetEnvironment());
  if (!environment) return E_FAIL;
  const std::string file = environment->GetPathOf(_id);
  path = KORUnicodeString::FromUTF8(file);
  // The environment answers an empty string for a name it has no file for, so emptiness is the
  // failure and the output stays empty.
  return file.empty() ? E_FAIL : S_OK;
}

HRESULT KORHolvaneDocDesc::LoadDoc(KORDocumentRef& document) {
  document = GetDocument();
  return document ? S_OK : E_FAIL;
}

HRESULT KORHolvaneDocDesc::GetTimeStamp(KORTime*& time) {
  time = nullptr;
  KORDocumentRef document = GetDocument();
  if (!document || document->GetPhysicalPath().empty()) return E_FAIL;
  KORFileStatus status;
  if (KORFileStat(KORUnicodeString::FromUTF8(document->GetPhysicalPath()), status) != 0) return E_FAIL;
  // Allocated with new and not kept here, so the caller owns it; on each failure the pointer stays
  // null.
  time = new KORTime(status.modificationTime);
  return S_OK;
}

HRESULT KORHolvaneDocDesc::GetFilePath(KORUnicodeString& path) { return GetPathName(path); }

HRESULT KORHolvaneDocDesc::CopyToFile(const KORUnicodeString& target) {
  namespace fs = std::filesystem;
  KORUnicodeString source;
  if (target.IsEmpty() || FAILED(GetPathName(source))) return E_FAIL;
  const fs::path from(source.ToUTF8()), to(target.ToUTF8());
  std::error_code error;
  if (!fs::is_regular_file(from, error)) return E_FAIL;
  // Copying a file onto itself is already done. A target that does not exist yet yields false and
  // goes on to the copy.
  if (fs::equivalent(from, to, error)) return S_OK;
  // Staged beside the target, so a failed copy leaves the target as it was.
  const fs::path staged = to.string() + ".descopy";
  // A staged file left by an interrupted copy would make copy_file fail, since it does not
  // overwrite by default.
  fs::remove(staged, error);
  if (!fs::copy_file(from, staged, error)) return E_FAIL;
  fs::rename(staged, to, error);
  if (error) {
    fs::remove(staged, error);
    return E_FAIL;
  }
  return S_OK;
}

void KORHolvaneDocDesc::remove(int) { _document.reset(); }
