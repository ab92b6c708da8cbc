// KORIHolvaneDocEnv: the tables of the "Holvane" document environment, which knows where the file of each
// PDM object's storage name lies and which object each file holds.
#pragma once

#include <KORUnicodeString.h>

#include <WinHResult.h>

#include <cstdint>
#include <string>

class KORIHolvaneDocEnv {
 public:
  virtual ~KORIHolvaneDocEnv() = default;
  virtual const char* GetEnvironmentName() const = 0;
  // Records that the object of that storage name lies in that file (replacing what was known of both).
  virtual HRESULT RegisterStorageName(const KORUnicodeString& storageName, const KORUnicodeString& path) = 0;
  virtual HRESULT GetPathOfStorageName(const KORUnicodeString& storageName, KORUnicodeString& path) const = 0;
  virtual HRESULT GetStorageNameOfPath(const KORUnicodeString& path, KORUnicodeString& storageName) const = 0;
  virtual HRESULT SetObjectIds(const KORUnicodeString& path, int16_t classId, int32_t objectId) = 0;
  virtual HRESULT GetObjectIds(const KORUnicodeString& path, int16_t& classId, int32_t& objectId) const = 0;
  virtual HRESULT RemovePath(const KORUnicodeString& path) = 0;
  // Forgets every file of that name (no folder; letter case apart) wherever it lies, as when the document it
  // holds is closed (flags: none yet, pass 0). S_OK when one was known, else E_FAIL.
  virtual HRESULT CleanFile(const KORUnicodeString& fileName, int flags) = 0;
  virtual int GetCount() const = 0;
  // Forgets everything the tables hold.
  virtual HRESULT ClearTables() = 0;
};

// The registered "Holvane" environment's tables; null when the environment is not registered.
KORIHolvaneDocEnv* KORGetHolvaneDocEnv();

// The name of the environment's document locator among the host's resolution locators: the text of key
// "LocatorName" in catalogue "KORHolvaneDocLoc", "Vantorel" by default.
std::string KORHolvaneDocLocatorName();
