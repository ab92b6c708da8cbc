// The host's cache of visualisation files (the CGR it makes for parts and loads instead of them): where the
// cache lies on this machine, kept in the setting repository "Cache".
#pragma once

#include <KORUnicodeString.h>

#include <memory>

class KORCacheSetting {
 public:
  // The setting as it stands now; the caller owns it.
  static std::unique_ptr<KORCacheSetting> CreateCacheSetting();
  // The local cache folder: the key "LocalPath", else "<temporary folder>/KORCache".
  const KORUnicodeString& GetLocalPath() const { return _localPath; }
  // Keeps another folder (empty: back to the default); 0, or -1 when the repository refused it.
  static int SetLocalPath(const KORUnicodeString& path);

 private:
  explicit KORCacheSetting(KORUnicodeString localPath) : _localPath(std::move(localPath)) {}
  KORUnicodeString _localPath;
};
