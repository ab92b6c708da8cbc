// Tokens, impersonation and privileges of the POSIX user, access lists in their Win32 byte layout, and file
// access lists kept in step with the files' permission bits.
#include "WinSecurity.h"

#include "WinDetail.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kor::win::detail;

namespace {

// ---- failures ----

BOOL Fail(long code) {
  // The last error is the channel for the reason, so callers of the BOOL functions must read it
  // before making another call that sets it.
  SetLastError(static_cast<DWORD>(code));
  return FALSE;
}

BOOL Succeed() {
  // Success clears the last error too, so a code left by an earlier call is not taken for this
  // one's.
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// ---- SIDs ----

using Bytes = std::vector<BYTE>;

// Lays out revision 1, the count, a six-byte authority with its value in the last byte, and then
// four bytes per sub-authority. UserSid(1000) has two of them and so takes 16 bytes, written
// S-1-22-1-1000.
Bytes MakeSid(BYTE authority, std::initializer_list<DWORD> subAuthorities) {
  Bytes sid(8 + 4 * subAuthorities.size(), 0);
  sid[0] = 1;
  sid[1] = static_cast<BYTE>(subAuthorities.size());
  sid[7] = authority;
  std::size_t offset = 8;
  for (DWORD s : subAuthorities) {
    std::memcpy(sid.data() + offset, &s, 4);
    offset += 4;
  }
  return sid;
}

Bytes UserSid(uid_t uid) { return MakeSid(22, {1, static_cast<DWORD>(uid)}); }
Bytes GroupSid(gid_t gid) { return MakeSid(22, {2, static_cast<DWORD>(gid)}); }
Bytes EveryoneSid() { return MakeSid(1, {0}); }

// Trusts the count byte, so the caller must know that at least two bytes are readable and that the
// full length lies within its buffer.
std::size_t SidLength(const BYTE* sid) { return 8 + 4 * std::size_t(sid[1]); }

bool SameSid(const BYTE* sid, const Bytes& other) {
  // Lengths are compared first, which keeps memcmp within both SIDs.
  return SidLength(sid) == other.size() && std::memcmp(sid, other.data(), other.size()) == 0;
}

// ---- ACL bytes ----

WORD ReadWord(const BYTE* p) {
  WORD w;
  // Copied rather than read through a WORD pointer, because an entry can start at an address not
  // aligned for one.
  std::memcpy(&w, p, 2);
  return w;
}

// Bytes in use by the entries, or nothing when the list is malformed.
std::optional<std::size_t> UsedBytes(const ACL* acl) {
  if (!acl || (acl->AclRevision != 2 && acl->AclRevision != 4) || acl->AclSize < sizeof(ACL)) return std::nullopt;
  const BYTE* base = reinterpret_cast<const BYTE*>(acl);
  std::size_t offset = sizeof(ACL);
  for (WORD i = 0; i < acl->AceCount; ++i) {
    if (offset + sizeof(ACE_HEADER) > acl->AclSize) return std::nullopt;
    const WORD size = ReadWord(base + offset + 2);
    // A size smaller than the entry header would make the next step land inside the same entry, so
    // it counts as malformed just like one that runs past the list.
    if (size < sizeof(ACE_HEADER) || offset + size > acl->AclSize) return std::nullopt;
    offset += size;
  }
  return offset;
}

struct Ace {
  BYTE type;
  ACCESS_MASK mask;
  const BYTE* sid;  // null for entries that carry none
};

// Expects a list that is well formed, as UsedBytes checks or MakeAcl builds, since sizes are
// followed without a bounds test. The SID pointers lead into the list and last as long as it does.
std::vector<Ace> Entries(const ACL* acl) {
  std::vector<Ace> entries;
  const BYTE* base = reinterpret_cast<const BYTE*>(acl);
  std::size_t offset = sizeof(ACL);
  for (WORD i = 0; i < acl->AceCount; ++i) {
    const BYTE* ace = base + offset;
    const WORD size = ReadWord(ace + 2);
    Ace e{ace[0], 0, nullptr};
    // 16 bytes are 8 for header and mask and 8 for the shortest SID. Testing that first makes the
    // SID's count byte readable before SidLength uses it.
    if ((e.type == ACCESS_ALLOWED_ACE_TYPE || e.type == ACCESS_DENIED_ACE_TYPE) && size >= 16 &&
        8 + SidLength(ace + 8) <= size) {
      std::memcpy(&e.mask, ace + 4, 4);
      e.sid = ace + 8;
    }
    entries.push_back(e);
    offset += size;
  }
  return entries;
}

// Writes the type at byte 0, flags of zero at 1, the size at 2, the mask at 4 and the SID from 8
// on. With a 16-byte SID the entry takes 24 bytes.
Bytes MakeAce(BYTE type, ACCESS_MASK mask, const Bytes& sid) {
  Bytes ace(8 + sid.size(), 0);
  ace[0] = type;
  const WORD size = static_cast<WORD>(ace.size());
  std::memcpy(ace.data() + 2, &size, 2);
  std::memcpy(ace.data() + 4, &mask, 4);
  std::memcpy(ace.data() + 8, sid.data(), sid.size());
  return ace;
}

// Joins entries in the order given behind a header whose size is exactly what they need, leaving
// no free room for AddAce.
Bytes MakeAcl(const std::vector<Bytes>& aces) {
  std::size_t size = sizeof(ACL);
  for (const auto& a : aces) size += a.size();
  Bytes acl(size, 0);
  ACL header{static_cast<BYTE>(ACL_REVISION), 0, static_cast<WORD>(size), static_cast<WORD>(aces.size()), 0};
  std::memcpy(acl.data(), &header, sizeof header);
  std::size_t offset = sizeof(ACL);
  for (const auto& a : aces) {
    std::memcpy(acl.data() + offset, a.data(), a.size());
    offset += a.size();
  }
  return acl;
}

// ---- the mapping between permission bits and rights ----

ACCESS_MASK Expanded(ACCESS_MASK mask) {
  if (mask & GENERIC_ALL) mask |= FILE_ALL_ACCESS;
  if (mask & GENERIC_READ) mask |= FILE_GENERIC_READ;
  // DELETE goes with writing here and in RightsOfBits, so generic write and the w bit mean the
  // same rights.
  if (mask & GENERIC_WRITE) mask |= FILE_GENERIC_WRITE | DELETE;
  if (mask & GENERIC_EXECUTE) mask |= FILE_GENERIC_EXECUTE;
  return mask;
}

ACCESS_MASK RightsOfBits(unsigned bits) {  // bits: r=4, w=2, x=1
  ACCESS_MASK mask = 0;
  if (bits & 4) mask |= FILE_GENERIC_READ;
  if (bits & 2) mask |= FILE_GENERIC_WRITE | DELETE;
  if (bits & 1) mask |= FILE_GENERIC_EXECUTE;
  return mask;
}

// Goes from rights back to bits by looking at the data rights. Rights such as READ_CONTROL or
// SYNCHRONIZE set no bit, so an entry that holds nothing else leaves the mode at 0.
unsigned BitsOfRights(ACCESS_MASK mask) {
  unsigned bits = 0;
  if (mask & FILE_READ_DATA) bits |= 4;
  if (mask & (FILE_WRITE_DATA | DELETE)) bits |= 2;
  if (mask & FILE_EXECUTE) bits |= 1;
  return bits;
}

Bytes AclOfMode(const struct stat& st) {
  std::vector<Bytes> aces;
  // The owner keeps these rights even with mode 0, so the owner's entry is written in any case,
  // while group and others get one just when they have bits. Mode 0640 gives two entries: read and
  // write for the owner, read for the group.
  const ACCESS_MASK ownerAlways = READ_CONTROL | WRITE_DAC | WRITE_OWNER | SYNCHRONIZE | FILE_READ_ATTRIBUTES;
  aces.push_back(MakeAce(ACCESS_ALLOWED_ACE_TYPE, ownerAlways | RightsOfBits((st.st_mode >> 6) & 7), UserSid(st.st_uid)));
  if (const unsigned g = (st.st_mode >> 3) & 7) aces.push_back(MakeAce(ACCESS_ALLOWED_ACE_TYPE, RightsOfBits(g), GroupSid(st.st_gid)));
  if (const unsigned o = st.st_mode & 7) aces.push_back(MakeAce(ACCESS_ALLOWED_ACE_TYPE, RightsOfBits(o), EveryoneSid()));
  return MakeAcl(aces);
}

// The permission bits an access list gives: allow entries minus deny entries, Everyone counting for all.
mode_t ModeOfAcl(const ACL* acl, const struct stat& st) {
  const Bytes owner = UserSid(st.st_uid), group = GroupSid(st.st_gid), everyone = EveryoneSid();
  ACCESS_MASK allowed[3] = {}, denied[3] = {};
  for (const Ace& e : Entries(acl)) {
    // Entries of other types, or too short to hold a SID, have no influence on the mode.
    if (!e.sid) continue;
    const bool isEveryone = SameSid(e.sid, everyone);
    const bool applies[3] = {isEveryone || SameSid(e.sid, owner), isEveryone || SameSid(e.sid, group), isEveryone};
    for (int who = 0; who < 3; ++who) {
      if (!applies[who]) continue;
      (e.type == ACCESS_ALLOWED_ACE_TYPE ? allowed : denied)[who] |= Expanded(e.mask);
    }
  }
  mode_t mode = 0;
  // Denials are gathered separately, so they win wherever they stand in the list. Read and write
  // for the owner, read for Everyone and a denial of read for the group give 6, 0 and 4, shifted
  // by 6, 3 and 0 into 0604.
  for (int who = 0; who < 3; ++who) mode |= mode_t(BitsOfRights(allowed[who] & ~denied[who])) << (6 - 3 * who);
  return mode;
}

// ---- state: tokens and the kept access lists ----

struct TokenData {
  uid_t uid;
  gid_t gid;
  bool impersonation;
  std::set<DWORD> enabled;  // privilege LUIDs
};

struct TokenHandle {
  std::shared_ptr<TokenData> token;
  // The rights asked for on opening; GetTokenInformation and AdjustTokenPrivileges test them, so
  // two handles to one token can differ in what they allow.
  DWORD access;
};

struct KeptAcl {
  mode_t mode;  // the permission bits set with it; when they change the list no longer applies
  // Holds the entries set on the file itself. Inherited ones are left out and worked out again by
  // EffectiveList at each reading.
  Bytes acl;
  bool isProtected;
};

struct State {
  std::shared_ptr<TokenData> process = std::make_shared<TokenData>(TokenData{geteuid(), getegid(), false, {}});
  std::shared_ptr<TokenData> thread;  // null: the thread runs as the process
  std::set<TokenHandle*> handles;
  // Keyed by device and inode rather than by path, so a list follows its file through a rename and
  // is shared by hard links.
  std::map<std::pair<dev_t, ino_t>, KeptAcl> kept;
  struct Injected {
    DWORD error;
    int skip;
  };
  // The transparent comparison lets a string_view be looked up without building a string.
  std::map<std::string, Injected, std::less<>> failures;
};

State& TheState() {
  // Created at first use and not destroyed, so handles and guards still work while static objects
  // are being torn down.
  static State* state = new State;
  return *state;
}

// These handles are compared by value and not dereferenced. They are not in the handle set, so
// CloseHandle refuses them.
const HANDLE kProcessHeap = reinterpret_cast<HANDLE>(std::uintptr_t(0x4B4F5248));
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(~std::uintptr_t(0));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(~std::uintptr_t(1));

const struct {
  const char16_t* name;
  DWORD luid;
} kPrivileges[] = {{u"SeChangeNotifyPrivilege", 23}, {u"SeSecurityPrivilege", 8}, {u"SeTakeOwnershipPrivilege", 9},
                   {u"SeBackupPrivilege", 17},       {u"SeRestorePrivilege", 18}};

TokenHandle* HandleOf(HANDLE h) {
  auto* handle = static_cast<TokenHandle*>(h);
  // Looks the pointer up before anything reads through it, so a closed or foreign handle yields
  // null instead of an access to freed memory.
  return TheState().handles.count(handle) ? handle : nullptr;
}

HANDLE NewHandle(std::shared_ptr<TokenData> token, DWORD access) {
  auto* handle = new TokenHandle{std::move(token), access};
  TheState().handles.insert(handle);
  return handle;
}

// The error injected for this call of the function, or none.
std::optional<DWORD> InjectedFailure(std::string_view function) {
  auto& failures = TheState().failures;
  auto it = failures.find(function);
  if (it == failures.end()) return std::nullopt;
  // With skip 2 the first two calls go through and the third fails. The entry stays, so later
  // calls fail too until KORClearSecurityFailures.
  if (it->second.skip > 0) {
    --it->second.skip;
    return std::nullopt;
  }
  return it->second.error;
}

// Returns from the enclosing function, so it fits functions that return BOOL. Those returning a
// pointer or an error code call InjectedFailure themselves.
#define KOR_INJECTED_FAILURE(function) \
  if (const auto injected = InjectedFailure(function)) return Fail(static_cast<long>(*injected))

// The entries of a list, each as its bytes.
std::vector<Bytes> AceBytes(const Bytes& list) {
  std::vector<Bytes> aces;
  if (list.size() < sizeof(ACL)) return aces;
  const ACL* acl = reinterpret_cast<const ACL*>(list.data());
  std::size_t offset = sizeof(ACL);
  for (WORD i = 0; i < acl->AceCount && offset + sizeof(ACE_HEADER) <= list.size(); ++i) {
    const WORD size = ReadWord(list.data() + offset + 2);
    // A malformed entry ends the walk and the entries before it are kept, unlike UsedBytes, which
    // rejects the whole list.
    if (size < sizeof(ACE_HEADER) || offset + size > list.size()) break;
    aces.emplace_back(list.begin() + static_cast<std::ptrdiff_t>(offset),
                      list.begin() + static_cast<std::ptrdiff_t>(offset + size));
    offset += size;
  }
  return aces;
}

// What a file in `folder` inherits: the folder's written entries marked to pass to files.
std::vector<Bytes> InheritedFrom(const std::string& file) {
  const std::size_t slash = file.find_last_of('/');
  // A name without a slash lies in the current folder and /a lies in the root, where cutting at
  // the slash would leave an empty path.
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return {};
  const auto& kept = TheState().kept;
  auto it = kept.find(std::make_pair(st.st_dev, st.st_ino));
  // A folder passes something on just when a list was set on it and its mode is unchanged since;
  // permission bits alone give nothing to inherit.
  if (it == kept.end() || it->second.mode != st.st_mode) return {};
  std::vector<Bytes> inherited;
  // Taken by value because the flags are changed below and the folder's kept list must stay as it
  // was.
  for (Bytes ace : AceBytes(it->second.acl)) {
    if (!(ace[1] & OBJECT_INHERIT_ACE)) continue;
    ace[1] = INHERITED_ACE;  // on a file the inheritance marks end
    inherited.push_back(std::move(ace));
  }
  return inherited;
}

// The file's own entries followed, unless its list is protected, by those its folder passes on.
Bytes EffectiveList(const Bytes& own, bool isProtected, const std::string& file, bool isFolder) {
  if (isProtected || isFolder) return own;
  std::vector<Bytes> aces = AceBytes(own);
  // Own entries come first and inherited ones after them. The folder is consulted at each call, so
  // a change to its list shows the next time the file's list is read.
  for (Bytes& ace : InheritedFrom(file)) aces.push_back(std::move(ace));
  return MakeAcl(aces);
}

// The descriptor GetNamedSecurityInfoW hands out: a header, then owner SID, group SID and access list.
struct DescriptorHeader {
  DWORD magic;
  SECURITY_DESCRIPTOR_CONTROL control;
  WORD reserved;
  // Offsets count from the start of the block. With a 20-byte header and SIDs of 16 bytes, the
  // owner is at 20, the group at 36 and the list at 52.
  DWORD ownerOffset, groupOffset, daclOffset;
};
constexpr DWORD kDescriptorMagic = 0x4B4F5253;

std::string PathOf(LPCWSTR path) { return KORWinUtf16ToUtf8(path); }

}  // namespace

// ---- heaps ----

HANDLE GetProcessHeap() { return kProcessHeap; }

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  if (heap != kProcessHeap || InjectedFailure("HeapAlloc")) return nullptr;
  // A request for 0 bytes is raised to 1, so that null means failure and nothing else.
  return (flags & HEAP_ZERO_MEMORY) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
}

BOOL HeapFree(HANDLE heap, DWORD, LPVOID block) {
  if (heap != kProcessHeap) return Fail(ERROR_INVALID_HANDLE);
  std::free(block);
  return TRUE;
}

HLOCAL LocalFree(HLOCAL block) {
  // Releases the descriptor from GetNamedSecurityInfoW, which is allocated with calloc for this
  // reason.
  std::free(block);
  return nullptr;
}

// ---- tokens ----

HANDLE GetCurrentProcess() { return kCurrentProcess; }
HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL CloseHandle(HANDLE handle) {
  TokenHandle* h = HandleOf(handle);
  if (!h) return Fail(ERROR_INVALID_HANDLE);
  // Closing drops this handle's share of the token. A thread that runs under the token holds its
  // own share and goes on impersonating.
  TheState().handles.erase(h);
  delete h;
  return Succeed();
}

BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token) {
  KOR_INJECTED_FAILURE("OpenProcessToken");
  if (!token) return Fail(ERROR_INVALID_PARAMETER);
  *token = nullptr;
  if (process != kCurrentProcess) return Fail(ERROR_INVALID_HANDLE);
  *token = NewHandle(TheState().process, access);
  return Succeed();
}

// Works while the thread has a token of its own. Without one it fails with ERROR_NO_TOKEN, which a
// caller can take as the cue to open the process token instead.
BOOL OpenThreadToken(HANDLE thread, DWORD access, BOOL, HANDLE* token) {
  KOR_INJECTED_FAILURE("OpenThreadToken");
  if (!token) return Fail(ERROR_INVALID_PARAMETER);
  *token = nullptr;
  if (thread != kCurrentThread) return Fail(ERROR_INVALID_HANDLE);
  if (!TheState().thread) return Fail(ERROR_NO_TOKEN);
  *token = NewHandle(TheState().thread, access);
  return Succeed();
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID info, DWORD length, DWORD* needed) {
  KOR_INJECTED_FAILURE("GetTokenInformation");
  TokenHandle* h = HandleOf(token);
  if (!h) return Fail(ERROR_INVALID_HANDLE);
  if (!(h->access & TOKEN_QUERY)) return Fail(ERROR_ACCESS_DENIED);
  if (kind != TokenUser || !needed) return Fail(ERROR_INVALID_PARAMETER);
  const Bytes sid = UserSid(h->token->uid);
  const DWORD size = static_cast<DWORD>(sizeof(TOKEN_USER) + sid.size());
  *needed = size;
  if (!info || length < size) return Fail(ERROR_INSUFFICIENT_BUFFER);
  auto* user = static_cast<TOKEN_USER*>(info);
  BYTE* sidPlace = static_cast<BYTE*>(info) + sizeof(TOKEN_USER);
  std::memcpy(sidPlace, sid.data(), sid.size());
  // The SID lies in the caller's buffer behind the structure, so the pointer is valid as long as
  // that buffer stays where it is.
  user->User.Sid = sidPlace;
  user->User.Attributes = 0;
  return Succeed();
}

BOOL ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL) {
  KOR_INJECTED_FAILURE("ImpersonateSelf");
  // A copy rather than the shared token, so privileges enabled while impersonating do not change
  // the process token and vanish with RevertToSelf.
  auto copy = std::make_shared<TokenData>(*TheState().process);
  copy->impersonation = true;
  TheState().thread = std::move(copy);
  return Succeed();
}

BOOL RevertToSelf() {
  TheState().thread.reset();
  return Succeed();
}

// A null token ends impersonation. The thread shares the token behind the handle, so the handle
// may be closed right after.
BOOL SetThreadToken(HANDLE* thread, HANDLE token) {
  KOR_INJECTED_FAILURE("SetThreadToken");
  if (thread && *thread != kCurrentThread) return Fail(ERROR_INVALID_HANDLE);
  if (!token) return RevertToSelf();
  TokenHandle* h = HandleOf(token);
  if (!h) return Fail(ERROR_INVALID_HANDLE);
  // The process token is not marked for impersonation and is refused; a token that ImpersonateSelf
  // made passes.
  if (!h->token->impersonation) return Fail(ERROR_BAD_TOKEN_TYPE);
  TheState().thread = h->token;
  return Succeed();
}

BOOL LookupPrivilegeValueW(LPCWSTR system, LPCWSTR name, LUID* luid) {
  KOR_INJECTED_FAILURE("LookupPrivilegeValueW");
  if (system && *system) return Fail(ERROR_CALL_NOT_IMPLEMENTED);  // only this machine
  if (!name || !luid) return Fail(ERROR_INVALID_PARAMETER);
  for (const auto& p : kPrivileges)
    if (EqualsIgnoreCase(p.name, name)) {
      *luid = LUID{p.luid, 0};
      return Succeed();
    }
  return Fail(ERROR_NO_SUCH_PRIVILEGE);
}

// Switches privileges on or off in the token behind the handle, which other handles to that token
// see as well. An entry without the enabled attribute switches its privilege off.
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, const TOKEN_PRIVILEGES* newState, DWORD bufferLength,
                           TOKEN_PRIVILEGES* previous, DWORD* returnLength) {
  KOR_INJECTED_FAILURE("AdjustTokenPrivileges");
  TokenHandle* h = HandleOf(token);
  if (!h) return Fail(ERROR_INVALID_HANDLE);
  if (!(h->access & TOKEN_ADJUST_PRIVILEGES)) return Fail(ERROR_ACCESS_DENIED);
  if (previous && bufferLength < sizeof(TOKEN_PRIVILEGES)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  if (previous) previous->PrivilegeCount = 0;  // earlier states are not reported
  if (returnLength) *returnLength = previous ? sizeof(TOKEN_PRIVILEGES) : 0;
  if (disableAll) {
    h->token->enabled.clear();
    return Succeed();
  }
  if (!newState) return Fail(ERROR_INVALID_PARAMETER);
  // The count says how many entries follow; they lie in place after the first, as Win32 lays them out.
  const BYTE* entries = reinterpret_cast<const BYTE*>(newState) + offsetof(TOKEN_PRIVILEGES, Privileges);
  for (DWORD i = 0; i < newState->PrivilegeCount; ++i) {
    LUID_AND_ATTRIBUTES p;
    // The structure declares its entries as a trailing array, so further ones are reached by byte
    // offset and copied out rather than indexed past the declared size.
    std::memcpy(&p, entries + i * sizeof p, sizeof p);
    bool known = false;
    for (const auto& k : kPrivileges) known = known || (k.luid == p.Luid.LowPart && p.Luid.HighPart == 0);
    if (!known) return Fail(ERROR_NO_SUCH_PRIVILEGE);
    if (p.Attributes & SE_PRIVILEGE_ENABLED)
      h->token->enabled.insert(p.Luid.LowPart);
    else
      h->token->enabled.erase(p.Luid.LowPart);
  }
  return Succeed();
}

// ---- SIDs and ACLs ----

BOOL IsValidSid(PSID sid) {
  const BYTE* s = static_cast<const BYTE*>(sid);
  // The limit of 15 sub-authorities also bounds the length to 68 bytes. A length of the
  // surrounding buffer is not known here.
  return s && s[0] == 1 && s[1] <= 15;
}

DWORD GetLengthSid(PSID sid) {
  return IsValidSid(sid) ? static_cast<DWORD>(SidLength(static_cast<const BYTE*>(sid))) : 0;
}

BOOL EqualSid(PSID a, PSID b) {
  if (!IsValidSid(a) || !IsValidSid(b)) return Fail(ERROR_INVALID_SID);
  const std::size_t length = SidLength(static_cast<const BYTE*>(a));
  // FALSE can mean different or invalid, and the last error tells them apart: ERROR_SUCCESS for
  // two valid SIDs that differ, ERROR_INVALID_SID otherwise.
  SetLastError(ERROR_SUCCESS);
  return length == SidLength(static_cast<const BYTE*>(b)) && std::memcmp(a, b, length) == 0;
}

BOOL InitializeAcl(PACL acl, DWORD length, DWORD revision) {
  KOR_INJECTED_FAILURE("InitializeAcl");
  if (!acl) return Fail(ERROR_INVALID_PARAMETER);
  // The size field of the header is a WORD, hence the upper limit. Below, the length is rounded
  // down to a multiple of four, so 30 becomes 28.
  if (length < sizeof(ACL) || length > 0xFFFF) return Fail(ERROR_INSUFFICIENT_BUFFER);
  if (revision != 2 && revision != 4) return Fail(ERROR_INVALID_PARAMETER);
  *acl = ACL{static_cast<BYTE>(revision), 0, static_cast<WORD>(length & ~3u), 0, 0};
  return Succeed();
}

BOOL GetAclInformation(PACL acl, LPVOID info, DWORD length, ACL_INFORMATION_CLASS kind) {
  KOR_INJECTED_FAILURE("GetAclInformation");
  // Checking the whole list first also yields the bytes in use, and it guarantees that the
  // subtraction for the free bytes cannot go below zero.
  const auto used = UsedBytes(acl);
  if (!used) return Fail(ERROR_INVALID_ACL);
  if (!info) return Fail(ERROR_INVALID_PARAMETER);
  if (kind == AclSizeInformation) {
    if (length < sizeof(ACL_SIZE_INFORMATION)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    const ACL_SIZE_INFORMATION size{acl->AceCount, static_cast<DWORD>(*used), static_cast<DWORD>(acl->AclSize - *used)};
    std::memcpy(info, &size, sizeof size);
    return Succeed();
  }
  if (kind == AclRevisionInformation) {
    if (length < sizeof(ACL_REVISION_INFORMATION)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    const ACL_REVISION_INFORMATION revision{acl->AclRevision};
    std::memcpy(info, &revision, sizeof revision);
    return Succeed();
  }
  return Fail(ERROR_INVALID_PARAMETER);
}

// Returns a pointer into the list itself, which must not be freed and can point at another entry
// after AddAce has inserted one.
BOOL GetAce(PACL acl, DWORD index, LPVOID* ace) {
  KOR_INJECTED_FAILURE("GetAce");
  if (!ace || !UsedBytes(acl)) return Fail(ERROR_INVALID_PARAMETER);
  if (index >= acl->AceCount) return Fail(ERROR_INVALID_PARAMETER);
  BYTE* base = reinterpret_cast<BYTE*>(acl);
  std::size_t offset = sizeof(ACL);
  // There is no index table, so earlier entries are stepped over by their sizes. UsedBytes has
  // already shown that these stay within the list.
  for (DWORD i = 0; i < index; ++i) offset += ReadWord(base + offset + 2);
  *ace = base + offset;
  return Succeed();
}

BOOL AddAce(PACL acl, DWORD revision, DWORD startIndex, LPVOID aceList, DWORD listLength) {
  KOR_INJECTED_FAILURE("AddAce");
  const auto used = UsedBytes(acl);
  if (!used) return Fail(ERROR_INVALID_ACL);
  if (revision != 2 && revision != 4) return Fail(ERROR_INVALID_PARAMETER);
  if (!aceList && listLength) return Fail(ERROR_INVALID_PARAMETER);
  // Count the entries of the list and check that they fill it exactly.
  const BYTE* list = static_cast<const BYTE*>(aceList);
  WORD count = 0;
  for (std::size_t offset = 0; offset < listLength; ++count) {
    if (offset + sizeof(ACE_HEADER) > listLength) return Fail(ERROR_INVALID_PARAMETER);
    const WORD size = ReadWord(list + offset + 2);
    if (size < sizeof(ACE_HEADER) || offset + size > listLength) return Fail(ERROR_INVALID_PARAMETER);
    offset += size;
  }
  // The last check before the list is written to, so a failed call leaves it as it was. AclSize is
  // the room given at InitializeAcl and does not grow.
  if (*used + listLength > acl->AclSize) return Fail(ERROR_INSUFFICIENT_BUFFER);
  BYTE* base = reinterpret_cast<BYTE*>(acl);
  std::size_t at = *used;
  if (startIndex < acl->AceCount) {
    at = sizeof(ACL);
    for (DWORD i = 0; i < startIndex; ++i) at += ReadWord(base + at + 2);
    // Opens a gap in front of the entry at startIndex. With two 24-byte entries, 56 bytes are in
    // use; inserting 24 bytes at index 1 moves the bytes from 32 on to 56. The ranges can overlap,
    // hence memmove.
    std::memmove(base + at + listLength, base + at, *used - at);
  }
  std::memcpy(base + at, list, listLength);
  acl->AceCount = static_cast<WORD>(acl->AceCount + count);
  return Succeed();
}

namespace {
BOOL AddTypedAce(PACL acl, DWORD revision, BYTE type, ACCESS_MASK mask, PSID sid) {
  if (!IsValidSid(sid)) return Fail(ERROR_INVALID_SID);
  const BYTE* s = static_cast<const BYTE*>(sid);
  Bytes ace = MakeAce(type, mask, Bytes(s, s + SidLength(s)));
  // MAXDWORD lies beyond the possible entry count, so the entry is appended. AddAce checks the
  // list, the revision and the room.
  return AddAce(acl, revision, MAXDWORD, ace.data(), static_cast<DWORD>(ace.size()));
}
}  // namespace

BOOL AddAccessAllowedAce(PACL acl, DWORD revision, ACCESS_MASK mask, PSID sid) {
  return AddTypedAce(acl, revision, ACCESS_ALLOWED_ACE_TYPE, mask, sid);
}

BOOL AddAccessDeniedAce(PACL acl, DWORD revision, ACCESS_MASK mask, PSID sid) {
  return AddTypedAce(acl, revision, ACCESS_DENIED_ACE_TYPE, mask, sid);
}

BOOL GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR descriptor, SECURITY_DESCRIPTOR_CONTROL* control,
                                  DWORD* revision) {
  const auto* header = static_cast<const DescriptorHeader*>(descriptor);
  // The magic number recognises descriptors laid out by GetNamedSecurityInfoW; others are refused.
  if (!header || header->magic != kDescriptorMagic || !control || !revision) return Fail(ERROR_INVALID_PARAMETER);
  *control = header->control;
  *revision = 1;
  return Succeed();
}

// ---- files ----

DWORD GetNamedSecurityInfoW(LPCWSTR path, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID* owner, PSID* group,
                            PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
  // Outputs are cleared before the first check, so after a failure the caller finds nulls and has
  // nothing to free.
  if (owner) *owner = nullptr;
  if (group) *group = nullptr;
  if (dacl) *dacl = nullptr;
  if (sacl) *sacl = nullptr;
  if (descriptor) *descriptor = nullptr;
  if (!path || type != SE_FILE_OBJECT || !descriptor) return ERROR_INVALID_PARAMETER;
  if (const auto injected = InjectedFailure("GetNamedSecurityInfoW")) return *injected;
  struct stat st;
  if (::stat(PathOf(path).c_str(), &st) != 0) return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;

  auto& kept = TheState().kept;
  const auto key = std::make_pair(st.st_dev, st.st_ino);
  Bytes list;
  bool isProtected = false;
  auto it = kept.find(key);
  // The kept list counts as long as the mode is the one stored with it. A chmod from elsewhere
  // makes them differ, and the list is then built from the bits.
  if (it != kept.end() && it->second.mode == st.st_mode) {
    list = it->second.acl;
    isProtected = it->second.isProtected;
  } else {
    if (it != kept.end()) kept.erase(it);  // the bits were changed behind its back: the bits speak now
    list = AclOfMode(st);
  }
  list = EffectiveList(list, isProtected, PathOf(path), S_ISDIR(st.st_mode));
  const Bytes ownerSid = UserSid(st.st_uid), groupSid = GroupSid(st.st_gid);
  DescriptorHeader header{kDescriptorMagic, static_cast<WORD>(SE_SELF_RELATIVE | SE_DACL_PRESENT |
                                                              (isProtected ? SE_DACL_PROTECTED : 0)),
                          0, 0, 0, 0};
  header.ownerOffset = sizeof header;
  header.groupOffset = static_cast<DWORD>(header.ownerOffset + ownerSid.size());
  header.daclOffset = static_cast<DWORD>(header.groupOffset + groupSid.size());
  // One block holds everything, so the owner, group and list pointers handed out below lead into
  // it and end when the descriptor is passed to LocalFree.
  BYTE* block = static_cast<BYTE*>(std::calloc(header.daclOffset + list.size(), 1));
  if (!block) return ERROR_NOT_ENOUGH_MEMORY;
  std::memcpy(block, &header, sizeof header);
  std::memcpy(block + header.ownerOffset, ownerSid.data(), ownerSid.size());
  std::memcpy(block + header.groupOffset, groupSid.data(), groupSid.size());
  std::memcpy(block + header.daclOffset, list.data(), list.size());
  *descriptor = block;
  if (owner && (what & OWNER_SECURITY_INFORMATION)) *owner = block + header.ownerOffset;
  if (group && (what & GROUP_SECURITY_INFORMATION)) *group = block + header.groupOffset;
  if (dacl && (what & DACL_SECURITY_INFORMATION)) *dacl = reinterpret_cast<PACL>(block + header.daclOffset);
  return ERROR_SUCCESS;
}

// Stores the list and sets the file's permission bits to match. The kept entry is written last,
// after chmod has succeeded, so a refused change leaves the earlier list in force.
DWORD SetNamedSecurityInfoW(LPCWSTR path, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID owner, PSID group,
                            PACL dacl, PACL sacl) {
  if (!path || type != SE_FILE_OBJECT) return ERROR_INVALID_PARAMETER;
  if (owner || group || sacl || (what & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION)))
    return ERROR_CALL_NOT_IMPLEMENTED;
  if (!(what & DACL_SECURITY_INFORMATION)) return ERROR_SUCCESS;
  if (const auto injected = InjectedFailure("SetNamedSecurityInfoW")) return *injected;
  const std::string file = PathOf(path);
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
  // A null list grants everyone everything, as Win32 reads it.
  Bytes list = dacl ? Bytes() : MakeAcl({MakeAce(ACCESS_ALLOWED_ACE_TYPE, GENERIC_ALL, EveryoneSid())});
  if (dacl) {
    const auto used = UsedBytes(dacl);
    if (!used) return ERROR_INVALID_ACL;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(dacl);
    list.assign(bytes, bytes + *used);
    // Kept trimmed to what is in use.
    const WORD size = static_cast<WORD>(*used);
    // Bytes 2 and 3 are the list's size field, which must shrink along with the copy, or it would
    // claim free room that was not copied.
    std::memcpy(list.data() + 2, &size, 2);
  }
  auto& kept = TheState().kept;
  const auto before = std::make_pair(st.st_dev, st.st_ino);
  // Without either protection flag the earlier state is kept. If both are given, the later test
  // wins and the list ends up unprotected.
  bool isProtected = kept.count(before) ? kept[before].isProtected : false;
  if (what & PROTECTED_DACL_SECURITY_INFORMATION) isProtected = true;
  if (what & UNPROTECTED_DACL_SECURITY_INFORMATION) isProtected = false;
  // A protected list owns what it was given; another one takes the inherited entries from its folder again.
  std::vector<Bytes> own;
  for (Bytes& ace : AceBytes(list)) {
    if (ace[1] & INHERITED_ACE) {
      // A list that was read and is written back contains the inherited entries too. Dropping them
      // here keeps them from being stored as own entries and then added a second time.
      if (!isProtected) continue;
      ace[1] = static_cast<BYTE>(ace[1] & ~INHERITED_ACE);
    }
    own.push_back(std::move(ace));
  }
  list = MakeAcl(own);
  const Bytes effective = EffectiveList(list, isProtected, file, S_ISDIR(st.st_mode));
  // The mode comes from the list with inheritance applied, while the one kept holds the file's own
  // entries.
  const mode_t bits = ModeOfAcl(reinterpret_cast<const ACL*>(effective.data()), st);
  // Replaces the nine permission bits and keeps the other mode bits, such as setuid and the sticky
  // bit.
  if (::chmod(file.c_str(), (st.st_mode & ~mode_t(0777)) | bits) != 0)
    return errno == EPERM || errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
  // Read again because the stored mode must equal what later stat calls report, and chmod may
  // leave other bits than were asked for, such as a cleared setgid.
  if (::stat(file.c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
  kept[std::make_pair(st.st_dev, st.st_ino)] = KeptAcl{st.st_mode, std::move(list), isProtected};
  return ERROR_SUCCESS;
}

// ---- guard ----

KORThreadTokenGuard::KORThreadTokenGuard() {
  // Fails with ERROR_NO_TOKEN when the thread runs as the process: then there is nothing to keep.
  OpenThreadToken(GetCurrentThread(), TOKEN_IMPERSONATE | TOKEN_QUERY, TRUE, &_saved);
}

KORThreadTokenGuard::~KORThreadTokenGuard() {
  if (_saved) {
    // The token is put back before the handle is closed, since SetThreadToken looks the handle up
    // in the set of open ones.
    SetThreadToken(nullptr, _saved);
    CloseHandle(_saved);
  } else {
    RevertToSelf();  // cannot fail: the thread runs as the process again whatever happened in the scope
  }
}

// ---- test hooks ----

bool KORIsThreadImpersonating() { return static_cast<bool>(TheState().thread); }

bool KORIsThreadPrivilegeEnabled(std::u16string_view name) {
  const auto& thread = TheState().thread;
  // Reports on the thread's own token; without impersonation the answer is false, whatever the
  // process token has enabled.
  if (!thread) return false;
  for (const auto& p : kPrivileges)
    if (EqualsIgnoreCase(p.name, name)) return thread->enabled.count(p.luid) > 0;
  return false;
}

int KOROpenTokenHandleCount() { return static_cast<int>(TheState().handles.size()); }

void KORInjectSecurityFailure(std::string_view function, DWORD error, int skip) {
  // A second setting for the same function replaces the first, including its skip count.
  TheState().failures[std::string(function)] = State::Injected{error, skip};
}

void KORClearSecurityFailures() { TheState().failures.clear(); }

void KORResetSecurityForTests() {
  auto& state = TheState();
  state.failures.clear();
  state.thread.reset();
  state.kept.clear();
  // The process token object stays and just loses its privileges.
  state.process->enabled.clear();
  // Handles still open are destroyed here, so using or closing one afterwards fails with
  // ERROR_INVALID_HANDLE. The set is emptied right after, as its pointers no longer lead anywhere.
  for (TokenHandle* h : state.handles) delete h;
  state.handles.clear();
}
