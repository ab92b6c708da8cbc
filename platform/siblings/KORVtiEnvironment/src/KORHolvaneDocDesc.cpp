// The descriptor base: the path comes from the loaded document, else from the environment.
#include "KORHolvaneDocDesc.h"

#include <KORDocEnvironment.h>

KORImplementClass(KORHolvaneDocDesc, KORImplementation, KORBaseUnknown, KORNullLateType, "KORVtiEnvironment")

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
  return file.empty() ? E_FAIL : S_OK;
}
