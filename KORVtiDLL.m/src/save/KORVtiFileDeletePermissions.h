// KORVtiFileDeletePermissions: around the disk save of a file in a PDM shared work space, the file's access
// list backed up, the delete right granted to the current user, and the backed-up list put back, as the file
// had it: inheriting from its folder when it did.
#pragma once

#include "WinHResult.h"
#include "WinSecurity.h"

#include <string>

class KORVtiFileDeletePermissions {
 public:
  KORVtiFileDeletePermissions();
  // A copy holds a backup of its own: each is freed once, by its holder.
  KORVtiFileDeletePermissions(const KORVtiFileDeletePermissions& other);
  KORVtiFileDeletePermissions& operator=(const KORVtiFileDeletePermissions& other);
  virtual ~KORVtiFileDeletePermissions();

  // S_OK when the file's access list is copied into the backup (replacing any earlier one).
  long BackUpUserPermissions(const std::u16string& path);
  // S_OK when the current user holds the delete right afterwards: already held by its first allow entry,
  // or added to that entry when it holds WRITE_DAC or WRITE_OWNER. E_FAIL otherwise, the list unchanged.
  long GrantCurrentUserDeletePermissions(const std::u16string& path);
  // S_OK when no allow entry of the current user holds the delete right afterwards (or none did).
  long RevokeCurrentUserDeletePermissions(const std::u16string& path);
  // S_OK when the backup is written back, protected from inheritance only when the file's list was at the
  // backup. E_FAIL without backup, or when the write fails (the file then keeps what it had).
  long RestoreUserPermissions(const std::u16string& path);

 private:
  long ChangeCurrentUserDelete(const std::u16string& path, bool grant);
  static long CopyACL(PACL destination, PACL source);
  long GetCurrentUserToken(TOKEN_USER** user);
  static long GetFileDACL(const std::u16string& path, PSECURITY_DESCRIPTOR* descriptor, PACL* acl);
  void FreeBackup();

  HANDLE _heap;
  PACL _backup = nullptr;
  bool _backupProtected = false;
};
