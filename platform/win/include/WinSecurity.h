// File security: access lists (ACL, ACE, SID) of files mapped onto POSIX permissions, the process and
// thread tokens with impersonation and privileges, and the heaps the security calls allocate from.
#pragma once

#include "WinError.h"

#include <string_view>

using HANDLE = void*;
using HLOCAL = void*;
using LPVOID = void*;
using PSID = void*;
using PSECURITY_DESCRIPTOR = void*;
using ACCESS_MASK = DWORD;
using SECURITY_INFORMATION = DWORD;
using SECURITY_DESCRIPTOR_CONTROL = WORD;
using SIZE_T = std::size_t;

constexpr DWORD MAXDWORD = 0xFFFFFFFFu;

// Access rights.
constexpr ACCESS_MASK DELETE = 0x00010000;
constexpr ACCESS_MASK READ_CONTROL = 0x00020000;
constexpr ACCESS_MASK WRITE_DAC = 0x00040000;
constexpr ACCESS_MASK WRITE_OWNER = 0x00080000;
constexpr ACCESS_MASK SYNCHRONIZE = 0x00100000;
constexpr ACCESS_MASK FILE_READ_DATA = 0x0001;
constexpr ACCESS_MASK FILE_WRITE_DATA = 0x0002;
constexpr ACCESS_MASK FILE_APPEND_DATA = 0x0004;
constexpr ACCESS_MASK FILE_EXECUTE = 0x0020;
constexpr ACCESS_MASK FILE_READ_ATTRIBUTES = 0x0080;
constexpr ACCESS_MASK FILE_GENERIC_READ = 0x00120089;
constexpr ACCESS_MASK FILE_GENERIC_WRITE = 0x00120116;
constexpr ACCESS_MASK FILE_GENERIC_EXECUTE = 0x001200A0;
constexpr ACCESS_MASK FILE_ALL_ACCESS = 0x001F01FF;
constexpr ACCESS_MASK GENERIC_ALL = 0x10000000;
constexpr ACCESS_MASK GENERIC_EXECUTE = 0x20000000;
constexpr ACCESS_MASK GENERIC_WRITE = 0x40000000;
constexpr ACCESS_MASK GENERIC_READ = 0x80000000;

constexpr BYTE ACCESS_ALLOWED_ACE_TYPE = 0;
constexpr BYTE ACCESS_DENIED_ACE_TYPE = 1;
constexpr BYTE OBJECT_INHERIT_ACE = 0x1;
constexpr BYTE CONTAINER_INHERIT_ACE = 0x2;
constexpr BYTE INHERIT_ONLY_ACE = 0x8;
constexpr BYTE INHERITED_ACE = 0x10;
constexpr DWORD ACL_REVISION = 2;

constexpr SECURITY_INFORMATION OWNER_SECURITY_INFORMATION = 0x1;
constexpr SECURITY_INFORMATION GROUP_SECURITY_INFORMATION = 0x2;
constexpr SECURITY_INFORMATION DACL_SECURITY_INFORMATION = 0x4;
constexpr SECURITY_INFORMATION UNPROTECTED_DACL_SECURITY_INFORMATION = 0x20000000;
constexpr SECURITY_INFORMATION PROTECTED_DACL_SECURITY_INFORMATION = 0x80000000;

constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_PRESENT = 0x0004;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_PROTECTED = 0x1000;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_SELF_RELATIVE = 0x8000;

constexpr DWORD TOKEN_DUPLICATE = 0x0002;
constexpr DWORD TOKEN_IMPERSONATE = 0x0004;
constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD TOKEN_QUERY_SOURCE = 0x0010;
constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
constexpr DWORD TOKEN_READ = 0x00020008;
constexpr DWORD SE_PRIVILEGE_ENABLED = 0x00000002;
constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

struct ACL {
  BYTE AclRevision;
  BYTE Sbz1;
  WORD AclSize;  // bytes of the whole list, header included
  WORD AceCount;
  WORD Sbz2;
};
using PACL = ACL*;

struct ACE_HEADER {
  BYTE AceType;
  BYTE AceFlags;
  WORD AceSize;
};

// The SID starts at SidStart and runs to the end of the entry.
struct ACCESS_ALLOWED_ACE {
  ACE_HEADER Header;
  ACCESS_MASK Mask;
  DWORD SidStart;
};
using ACCESS_DENIED_ACE = ACCESS_ALLOWED_ACE;

struct SID_IDENTIFIER_AUTHORITY {
  BYTE Value[6];
};

// Variable length: SubAuthorityCount entries follow in place.
struct SID {
  BYTE Revision;
  BYTE SubAuthorityCount;
  SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
  DWORD SubAuthority[1];
};

struct SID_AND_ATTRIBUTES {
  PSID Sid;
  DWORD Attributes;
};

struct TOKEN_USER {
  SID_AND_ATTRIBUTES User;
};

struct LUID {
  DWORD LowPart;
  LONG HighPart;
};

struct LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes;
};

struct TOKEN_PRIVILEGES {
  DWORD PrivilegeCount;
  LUID_AND_ATTRIBUTES Privileges[1];
};

struct ACL_SIZE_INFORMATION {
  DWORD AceCount;
  DWORD AclBytesInUse;
  DWORD AclBytesFree;
};

struct ACL_REVISION_INFORMATION {
  DWORD AclRevision;
};

enum SE_OBJECT_TYPE { SE_UNKNOWN_OBJECT_TYPE = 0, SE_FILE_OBJECT = 1 };
enum TOKEN_INFORMATION_CLASS { TokenUser = 1 };
enum ACL_INFORMATION_CLASS { AclRevisionInformation = 1, AclSizeInformation = 2 };
enum SECURITY_IMPERSONATION_LEVEL { SecurityAnonymous, SecurityIdentification, SecurityImpersonation, SecurityDelegation };

// Heaps and local memory: what the security calls hand out is freed with these.
HANDLE GetProcessHeap();
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
HLOCAL LocalFree(HLOCAL block);

// Pseudo handles of the caller; they need no closing.
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
BOOL CloseHandle(HANDLE handle);

// Tokens. The process token is the POSIX user running the program; its SID is S-1-22-1-<uid>.
BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
// ERROR_NO_TOKEN when the thread does not impersonate.
BOOL OpenThreadToken(HANDLE thread, DWORD access, BOOL openAsSelf, HANDLE* token);
// TokenUser: a TOKEN_USER with its SID after it in the same block; ERROR_INSUFFICIENT_BUFFER gives the size.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID info, DWORD length, DWORD* needed);
// The thread takes a copy of the process token (an impersonation token) until RevertToSelf.
BOOL ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL level);
BOOL RevertToSelf();
// A null token ends the thread's impersonation; a process token is refused (ERROR_BAD_TOKEN_TYPE).
BOOL SetThreadToken(HANDLE* thread, HANDLE token);
// Privilege names of the stand-in: "SeSecurityPrivilege", "SeBackupPrivilege", "SeRestorePrivilege",
// "SeTakeOwnershipPrivilege", "SeChangeNotifyPrivilege"; the user holds each of them.
BOOL LookupPrivilegeValueW(LPCWSTR system, LPCWSTR name, LUID* luid);
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, const TOKEN_PRIVILEGES* newState, DWORD bufferLength,
                           TOKEN_PRIVILEGES* previous, DWORD* returnLength);

// SIDs and access lists, laid out in memory as Win32 lays them out.
BOOL IsValidSid(PSID sid);
DWORD GetLengthSid(PSID sid);
BOOL EqualSid(PSID a, PSID b);
BOOL InitializeAcl(PACL acl, DWORD length, DWORD revision);
BOOL GetAclInformation(PACL acl, LPVOID info, DWORD length, ACL_INFORMATION_CLASS kind);
BOOL GetAce(PACL acl, DWORD index, LPVOID* ace);
// Inserts the entries of `aceList` before entry `startIndex` (MAXDWORD appends); ERROR_INSUFFICIENT_BUFFER
// when the list's size has no room for them.
BOOL AddAce(PACL acl, DWORD revision, DWORD startIndex, LPVOID aceList, DWORD listLength);
BOOL AddAccessAllowedAce(PACL acl, DWORD revision, ACCESS_MASK mask, PSID sid);
BOOL AddAccessDeniedAce(PACL acl, DWORD revision, ACCESS_MASK mask, PSID sid);
BOOL GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR descriptor, SECURITY_DESCRIPTOR_CONTROL* control,
                                  DWORD* revision);

// A file's owner, group and discretionary access list, in a descriptor the caller frees with LocalFree (the
// pointers point into it). A file's list is read from its POSIX permissions (owner S-1-22-1-<uid>, group
// S-1-22-2-<gid>, others Everyone S-1-1-0; read, write and delete, execute; the owner also holds READ_CONTROL,
// WRITE_DAC and WRITE_OWNER) unless a list written by SetNamedSecurityInfoW still applies, which is answered as
// written. Answers a Win32 error code.
DWORD GetNamedSecurityInfoW(LPCWSTR path, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID* owner, PSID* group,
                            PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor);
// Writes a file's access list: its allow and deny entries for the owner, the group and Everyone become the
// read, write and execute bits (FILE_WRITE_DATA or DELETE give write), and the list is kept as written.
// PROTECTED_DACL_SECURITY_INFORMATION marks it protected, UNPROTECTED_DACL_SECURITY_INFORMATION not;
// neither keeps what it was. Owner, group and system lists are not written (ERROR_CALL_NOT_IMPLEMENTED).
// Inheritance: entries of a folder's written list marked OBJECT_INHERIT_ACE follow, marked INHERITED_ACE,
// the entries of the lists of the files in it that are not protected; writing such a list drops the
// entries marked INHERITED_ACE (the folder gives them), while a protected list keeps them as its own.
DWORD SetNamedSecurityInfoW(LPCWSTR path, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID owner, PSID group,
                            PACL dacl, PACL sacl);

// Puts the thread's token back at the end of a scope as it was at its start: impersonating with the same
// token, or not impersonating at all. Holds one token handle while the thread impersonated at the start.
class KORThreadTokenGuard {
 public:
  KORThreadTokenGuard();
  KORThreadTokenGuard(const KORThreadTokenGuard&) = delete;
  KORThreadTokenGuard& operator=(const KORThreadTokenGuard&) = delete;
  ~KORThreadTokenGuard();

 private:
  HANDLE _saved = nullptr;
};

// For tests: every call of the named function after the first `skip` ones fails with that Win32 error
// (answered as the code by the functions that answer one; HeapAlloc answers null), until cleared.
void KORInjectSecurityFailure(std::string_view function, DWORD error, int skip = 0);
void KORClearSecurityFailures();

// For tests: whether the thread impersonates and with which privilege enabled, how many token handles are
// open (every one opened must be closed), and a reset of the thread token and the kept access lists.
bool KORIsThreadImpersonating();
bool KORIsThreadPrivilegeEnabled(std::u16string_view name);
int KOROpenTokenHandleCount();
void KORResetSecurityForTests();
