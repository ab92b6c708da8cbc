// The delete right of the current user on one file, granted around its disk save and put back after it.
#include "save/KORVtiFileDeletePermissions.h"

#include "KORVtiPerfoManager.h"

#include <cstring>
#include <memory>

namespace {

// Switches the DELETE bit in the current user's entry of a file's access list (DACL), and keeps a
// heap copy of the list to write back later. BackUpUserPermissions has to succeed before
// RestoreUserPermissions can work, and has to run before the grant, or the copy would already hold
// the added right. Grant and revoke share ChangeCurrentUserDelete, which edits the list inside the
// descriptor that GetFileDACL returns and then writes it to the file. The backup and its protected
// flag describe one list and are set together.
constexpr const char* kCategory = "KORVtiFileDeletePermissions";
constexpr DWORD kTokenReadAndSource = 0x20018;  // TOKEN_READ with TOKEN_QUERY_SOURCE
// GetFileDACL needs the adjust right to enable the privilege and the impersonate right to put the
// token on the thread.
constexpr DWORD kThreadTokenAccess = TOKEN_QUERY | TOKEN_ADJUST_PRIVILEGES | TOKEN_IMPERSONATE;

long LastError() { return HRESULT_FROM_WIN32(GetLastError()); }

// Released on every way out, exceptions included.
struct HandleCloser {
  void operator()(void* handle) const { CloseHandle(handle); }
};
using ScopedHandle = std::unique_ptr<void, HandleCloser>;
struct LocalFreer {
  void operator()(void* block) const { LocalFree(block); }
};
using ScopedDescriptor = std::unique_ptr<void, LocalFreer>;
// Carries the heap because a block must be freed on the heap it was allocated from.
struct HeapFreer {
  HANDLE heap;
  void operator()(TOKEN_USER* block) const { HeapFree(heap, 0, block); }
};
using ScopedTokenUser = std::unique_ptr<TOKEN_USER, HeapFreer>;

// Returns null both for no list and for a failed allocation. An object copied in either case has
// no backup, and its RestoreUserPermissions returns E_FAIL.
PACL Duplicate(HANDLE heap, PACL acl) {
  if (!acl) return nullptr;
  auto* copy = static_cast<PACL>(HeapAlloc(heap, HEAP_ZERO_MEMORY, acl->AclSize));
  if (copy) std::memcpy(copy, acl, acl->AclSize);
  return copy;
}

}  // namespace

KORVtiFileDeletePermissions::KORVtiFileDeletePermissions() : _heap(GetProcessHeap()) {}

KORVtiFileDeletePermissions::KORVtiFileDeletePermissions(const KORVtiFileDeletePermissions& other)
    : _heap(other._heap), _backup(Duplicate(other._heap, other._backup)), _backupProtected(other._backupProtected) {}

KORVtiFileDeletePermissions& KORVtiFileDeletePermissions::operator=(const KORVtiFileDeletePermissions& other) {
  // Without this test, FreeBackup would free the very list that is about to be copied.
  if (this == &other) return *this;
  FreeBackup();
  _heap = other._heap;
  _backup = Duplicate(other._heap, other._backup);
  _backupProtected = other._backupProtected;
  return *this;
}

KORVtiFileDeletePermissions::~KORVtiFileDeletePermissions() { FreeBackup(); }

void KORVtiFileDeletePermissions::FreeBackup() {
  if (_backup) HeapFree(_heap, 0, _backup);
  _backup = nullptr;
}

// On success the caller owns the block and must free it with HeapFree on _heap. The SID that
// User.Sid points to lies in the same block, so it is valid only as long as the block is.
long KORVtiFileDeletePermissions::GetCurrentUserToken(TOKEN_USER** user) {
  if (!user) return E_FAIL;
  *user = nullptr;
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), kTokenReadAndSource, &raw)) return E_FAIL;
  ScopedHandle token(raw);
  DWORD size = 0;
  // This call only asks for the size, so the expected outcome is a failure with
  // ERROR_INSUFFICIENT_BUFFER. Success or another error means the size cannot be used.
  if (GetTokenInformation(raw, TokenUser, nullptr, 0, &size) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return E_FAIL;
  ScopedTokenUser block(static_cast<TOKEN_USER*>(HeapAlloc(_heap, HEAP_ZERO_MEMORY, size)), HeapFreer{_heap});
  if (!block) return E_FAIL;
  if (!GetTokenInformation(raw, TokenUser, block.get(), size, &size)) return E_FAIL;
  *user = block.release();
  return S_OK;
}

// On success the caller frees the descriptor with LocalFree. The list points into the descriptor
// and must not be freed by itself or used after it.
long KORVtiFileDeletePermissions::GetFileDACL(const std::u16string& path, PSECURITY_DESCRIPTOR* descriptor,
                                              PACL* acl) {
  *descriptor = nullptr;
  *acl = nullptr;
  // The thread reads the list with the security privilege, then runs as it did before.
  KORThreadTokenGuard restoreThread;
  // Gives the thread its own copy of the process token, so the privilege enabled below does not
  // change the rest of the process.
  if (!ImpersonateSelf(SecurityImpersonation)) return E_FAIL;
  HANDLE raw = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), kThreadTokenAccess, FALSE, &raw)) return E_FAIL;
  ScopedHandle token(raw);
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!LookupPrivilegeValueW(nullptr, u"SeSecurityPrivilege", &privileges.Privileges[0].Luid) ||
      !AdjustTokenPrivileges(raw, FALSE, &privileges, sizeof privileges, nullptr, nullptr) ||
      !SetThreadToken(nullptr, raw))
    return E_FAIL;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl, nullptr,
                            descriptor) != ERROR_SUCCESS) {
    if (*descriptor) LocalFree(*descriptor);
    *descriptor = nullptr;
    *acl = nullptr;
    return E_FAIL;
  }
  return S_OK;
}

// The destination must already be initialized and have room for the entries. MAXDWORD appends each
// one at the end, which keeps their order; Windows evaluates entries in order, so a changed order
// could change who has access.
long KORVtiFileDeletePermissions::CopyACL(PACL destination, PACL source) {
  if (!source) return S_OK;
  ACL_SIZE_INFORMATION size{};
  if (!GetAclInformation(source, &size, sizeof size, AclSizeInformation)) return LastError();
  for (DWORD i = 0; i < size.AceCount; ++i) {
    LPVOID ace = nullptr;
    if (!GetAce(source, i, &ace)) return LastError();
    if (!AddAce(destination, ACL_REVISION, MAXDWORD, ace, static_cast<ACE_HEADER*>(ace)->AceSize)) return LastError();
  }
  return S_OK;
}

long KORVtiFileDeletePermissions::BackUpUserPermissions(const std::u16string& path) {
  PSECURITY_DESCRIPTOR rawDescriptor = nullptr;
  PACL acl = nullptr;
  if (const long read = GetFileDACL(path, &rawDescriptor, &acl); FAILED(read)) return read;
  ScopedDescriptor descriptor(rawDescriptor);
  ACL_SIZE_INFORMATION size{};
  if (!GetAclInformation(acl, &size, sizeof size, AclSizeInformation)) return LastError();
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  const bool isProtected =
      GetSecurityDescriptorControl(rawDescriptor, &control, &revision) && (control & SE_DACL_PROTECTED) != 0;
  // A failure before this point keeps the earlier backup; a failure after it leaves the object
  // with none.
  FreeBackup();
  // The bytes in use cover the header and the entries without spare room: an 8-byte header with
  // two 36-byte entries needs 80 bytes, just enough for CopyACL.
  auto* backup = static_cast<PACL>(HeapAlloc(_heap, HEAP_ZERO_MEMORY, size.AclBytesInUse));
  if (!backup) return E_OUTOFMEMORY;
  if (!InitializeAcl(backup, size.AclBytesInUse, ACL_REVISION)) {
    // The error is read before HeapFree, which could overwrite it.
    const long failed = LastError();
    HeapFree(_heap, 0, backup);
    return failed;
  }
  const long copied = CopyACL(backup, acl);
  // A half-copied list must never be written back.
  if (FAILED(copied)) {
    HeapFree(_heap, 0, backup);
    return copied;
  }
  _backup = backup;
  _backupProtected = isProtected;
  return S_OK;
}

// Looks for an allow entry that names the user's own SID. Rights that come through a group are not
// considered, and no entry is added.
long KORVtiFileDeletePermissions::ChangeCurrentUserDelete(const std::u16string& path, bool grant) {
  TOKEN_USER* rawUser = nullptr;
  if (FAILED(GetCurrentUserToken(&rawUser))) return E_FAIL;
  ScopedTokenUser user(rawUser, HeapFreer{_heap});
  PSECURITY_DESCRIPTOR rawDescriptor = nullptr;
  PACL acl = nullptr;
  if (FAILED(GetFileDACL(path, &rawDescriptor, &acl))) return E_FAIL;
  ScopedDescriptor descriptor(rawDescriptor);
  ACL_SIZE_INFORMATION size{};
  if (!GetAclInformation(acl, &size, sizeof size, AclSizeInformation)) return E_FAIL;
  for (DWORD i = 0; i < size.AceCount; ++i) {
    LPVOID entry = nullptr;
    if (!GetAce(acl, i, &entry)) return E_FAIL;
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    // The type is tested first because only the header is common to all kinds of entry; the place
    // of the SID is known only for this one.
    if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || !EqualSid(&ace->SidStart, user->User.Sid)) continue;
    const bool holds = (ace->Mask & DELETE) != 0;
    if (!grant && !holds) continue;  // revoking looks for the entry that gives the right
    // The right is already there, so the file's list is not written at all.
    if (grant && holds) return S_OK;
    // The same entry must also allow changing the list or the owner, otherwise nothing is changed
    // and the call fails.
    if (!(ace->Mask & (WRITE_DAC | WRITE_OWNER))) return E_FAIL;
    // This changes only the copy in memory. DELETE is 0x00010000, so a grant turns the mask
    // 0x001601BF into 0x001701BF, and a revoke turns it back.
    ace->Mask = grant ? (ace->Mask | DELETE) : (ace->Mask & ~DELETE);
    return SetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
                                 nullptr) == ERROR_SUCCESS
               ? S_OK
               : E_FAIL;
  }
  // Without a matching entry a grant has nothing to extend and fails, while a revoke has nothing
  // to take away and succeeds.
  return grant ? E_FAIL : S_OK;
}

long KORVtiFileDeletePermissions::GrantCurrentUserDeletePermissions(const std::u16string& path) {
  KORVtiPerfoInstance probe(kCategory, "GrantCurrentUserDeletePermissions");
  return ChangeCurrentUserDelete(path, true);
}

long KORVtiFileDeletePermissions::RevokeCurrentUserDeletePermissions(const std::u16string& path) {
  KORVtiPerfoInstance probe(kCategory, "RevokeCurrentUserDeletePermissions");
  return ChangeCurrentUserDelete(path, false);
}

// The object does not remember which file the backup came from, so the caller must pass the same
// path. The backup is kept afterwards, so a failed restore can be tried again.
long KORVtiFileDeletePermissions::RestoreUserPermissions(const std::u16string& path) {
  if (!_backup) return E_FAIL;
  // A list that inherited from its folder goes on doing so: its inherited entries come from the folder again.
  const SECURITY_INFORMATION what =
      DACL_SECURITY_INFORMATION |
      (_backupProtected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
  return SetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, what, nullptr, nullptr, _backup, nullptr) == ERROR_SUCCESS
             ? S_OK
             : E_FAIL;
}
