// File access lists over POSIX permissions, tokens with impersonation and privileges, and the ACL layout
// that callers walk entry by entry.
#include "WinSecurity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the file-security and token calls against a real file and the current thread. Access lists
// are read from the file's permission bits or from a list written earlier, and writing a list
// changes the bits; Mode shows that side and ReadDacl the other. Tokens are reached through
// handles, which the fixture counts, and an impersonation token belongs to the thread until it is
// reverted. The fixture resets the module before and after each of its tests, because kept lists
// and injected failures are shared state.
std::u16string Wide(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

struct SecurityTest : ::testing::Test {
  // CTest runs each case in its own process at the same time as the others: one file per process.
  std::string file = std::string(::testing::TempDir()) + "kor_security_test_" + std::to_string(::getpid()) + ".txt";
  std::u16string wfile = Wide(file);

  // The reset comes first so that no failure injected earlier can hit the setup. The file then
  // gets a known mode of 0644, whatever the process's umask is.
  void SetUp() override {
    KORResetSecurityForTests();
    std::ofstream(file) << "content";
    ::chmod(file.c_str(), 0644);
  }
  void TearDown() override {
    ::chmod(file.c_str(), 0644);
    std::remove(file.c_str());
    // Counted before the reset below, so the number is what the test itself left open.
    EXPECT_EQ(KOROpenTokenHandleCount(), 0) << "every token handle opened is closed";
    KORResetSecurityForTests();
  }

  mode_t Mode() const {
    struct stat st;
    ::stat(file.c_str(), &st);
    // Keeps the nine permission bits and drops the file type, so the result compares directly with
    // values such as 0644.
    return st.st_mode & 0777;
  }

  // The current user's SID, read as the module reads it: process token, TokenUser, size first.
  std::vector<BYTE> CurrentUserSid() {
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_READ | TOKEN_QUERY_SOURCE, &token));
    DWORD size = 0;
    // The first call has no buffer and must fail; its purpose is to put the needed size into size.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    auto* user = static_cast<TOKEN_USER*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size));
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, user, size, &size));
    const BYTE* sid = static_cast<const BYTE*>(user->User.Sid);
    // The SID lies inside the block that user points to, so its bytes are copied before that block
    // is freed.
    std::vector<BYTE> copy(sid, sid + GetLengthSid(user->User.Sid));
    HeapFree(GetProcessHeap(), 0, user);
    CloseHandle(token);
    return copy;
  }

  // Holds one answer of GetNamedSecurityInfoW. dacl and owner point into descriptor, so that block
  // alone is freed, and neither pointer may be used once the Read is gone.
  struct Read {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    ~Read() { LocalFree(descriptor); }
  };
  // Fills a Read given by the caller instead of returning one, since the ASSERT macros need a
  // function that returns void. A failed ASSERT leaves this function but not the test that called
  // it.
  void ReadDacl(Read& r) {
    ASSERT_EQ(GetNamedSecurityInfoW(wfile.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION,
                                    &r.owner, nullptr, &r.dacl, nullptr, &r.descriptor),
              DWORD(ERROR_SUCCESS));
    ASSERT_NE(r.dacl, nullptr);
  }

  // Writes a list made of the given entries (type, mask) for the current user.
  void WriteDacl(std::initializer_list<std::pair<BYTE, ACCESS_MASK>> entries, SECURITY_INFORMATION extra = 0) {
    auto sid = CurrentUserSid();
    // An access list is read as 32-bit fields, so the byte buffer is aligned to 4.
    alignas(4) BYTE buffer[256];
    auto* acl = reinterpret_cast<PACL>(buffer);
    ASSERT_TRUE(InitializeAcl(acl, sizeof buffer, ACL_REVISION));
    // Entries are appended in the order given. A caller that mixes both kinds has to put the deny
    // entries first itself.
    for (const auto& [type, mask] : entries)
      ASSERT_TRUE(type == ACCESS_ALLOWED_ACE_TYPE ? AddAccessAllowedAce(acl, ACL_REVISION, mask, sid.data())
                                                  : AddAccessDeniedAce(acl, ACL_REVISION, mask, sid.data()));
    ASSERT_EQ(SetNamedSecurityInfoW(wfile.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | extra, nullptr, nullptr,
                                    acl, nullptr),
              DWORD(ERROR_SUCCESS));
  }
};

// Returns null for an index past the end, and GetLastError then still holds the reason. Deny
// entries are read through the same type, because both kinds have the same layout. The pointer
// leads into the list, so changes made through it change the list.
ACCESS_ALLOWED_ACE* Entry(PACL acl, DWORD i) {
  LPVOID ace = nullptr;
  return GetAce(acl, i, &ace) ? static_cast<ACCESS_ALLOWED_ACE*>(ace) : nullptr;
}

}  // namespace

TEST_F(SecurityTest, PermissionBitsReadAsAnAccessList) {
  Read r;
  ReadDacl(r);
  auto user = CurrentUserSid();
  EXPECT_TRUE(EqualSid(r.owner, user.data())) << "the file's owner is the token's user";
  ACL_SIZE_INFORMATION size{};
  ASSERT_TRUE(GetAclInformation(r.dacl, &size, sizeof size, AclSizeInformation));
  EXPECT_EQ(size.AceCount, 3u) << "owner, group, everyone of 0644";
  ACCESS_ALLOWED_ACE* owner = Entry(r.dacl, 0);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_TRUE(EqualSid(&owner->SidStart, user.data()));
  // The owner's write bit in 0644 appears as FILE_WRITE_DATA and DELETE, and the owner may also
  // change the list.
  EXPECT_EQ(owner->Mask & (DELETE | WRITE_DAC | FILE_WRITE_DATA), DELETE | WRITE_DAC | FILE_WRITE_DATA);
  ACCESS_ALLOWED_ACE* others = Entry(r.dacl, 2);
  // Everyone has just the read bit in 0644, so of the three rights tested only FILE_READ_DATA
  // remains.
  EXPECT_EQ(others->Mask & (FILE_READ_DATA | FILE_WRITE_DATA | DELETE), FILE_READ_DATA);
  // Entries are counted from 0, so index 3 is the first one past a list of three.
  EXPECT_EQ(Entry(r.dacl, 3), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  std::u16string missing = wfile + u".absent";
  PSECURITY_DESCRIPTOR d = nullptr;
  PACL acl = nullptr;
  EXPECT_EQ(GetNamedSecurityInfoW(missing.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                  nullptr, &d),
            DWORD(ERROR_FILE_NOT_FOUND));
  // A failed read leaves the descriptor null, so there is nothing to free.
  EXPECT_EQ(d, nullptr);
}

TEST_F(SecurityTest, WrittenListsAreKeptAndDriveTheBits) {
  // Read and WRITE_DAC, but no delete: the bits lose their write.
  WriteDacl({{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ | WRITE_DAC}});
  // The single entry is for the user and grants reading, so the owner keeps 0400 and the group and
  // everyone lose the read bit they had in 0644.
  EXPECT_EQ(Mode(), 0400);
  {
    Read r;
    ReadDacl(r);
    ASSERT_EQ(r.dacl->AceCount, 1);
    ACCESS_ALLOWED_ACE* e = Entry(r.dacl, 0);
    EXPECT_EQ(e->Mask, FILE_GENERIC_READ | WRITE_DAC) << "answered as written, not rebuilt from the bits";
    // Grant delete in place and write the whole list back, as a caller granting the right does.
    e->Mask |= DELETE;
    // r.dacl lies inside r's descriptor, so it has to be written before the block ends and frees
    // it.
    ASSERT_EQ(SetNamedSecurityInfoW(wfile.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, r.dacl,
                                    nullptr),
              DWORD(ERROR_SUCCESS));
  }
  EXPECT_EQ(Mode(), 0600) << "delete maps onto the write bit";
  Read r;
  ReadDacl(r);
  // Read again from the file: the list now kept is the changed one.
  EXPECT_EQ(Entry(r.dacl, 0)->Mask, FILE_GENERIC_READ | WRITE_DAC | DELETE);
}

TEST_F(SecurityTest, BackUpGrantRestoreEndsProtectedWithTheOldList) {
  WriteDacl({{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ | WRITE_DAC}});
  // Back up: copy the list entry by entry into a heap block of its size.
  std::vector<BYTE> backup;
  {
    Read r;
    ReadDacl(r);
    ACL_SIZE_INFORMATION size{};
    ASSERT_TRUE(GetAclInformation(r.dacl, &size, sizeof size, AclSizeInformation));
    // AclBytesInUse is the header plus all entries, so the backup has exactly the room that the
    // copies need.
    backup.assign(size.AclBytesInUse, 0);
    auto* copy = reinterpret_cast<PACL>(backup.data());
    // The zeroed bytes become a valid empty list here; AddAce relies on the header to find the end
    // and the remaining room.
    ASSERT_TRUE(InitializeAcl(copy, size.AclBytesInUse, ACL_REVISION));
    for (DWORD i = 0; i < size.AceCount; ++i) {
      ACCESS_ALLOWED_ACE* e = Entry(r.dacl, i);
      // MAXDWORD as the position appends, which keeps the order of the original. The size comes
      // from the entry's own header, because entries differ in length with their SIDs.
      ASSERT_TRUE(AddAce(copy, ACL_REVISION, MAXDWORD, e, e->Header.AceSize));
    }
  }
  WriteDacl({{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ | WRITE_DAC | DELETE}});
  EXPECT_EQ(Mode(), 0600);
  // Restores the old list and marks it protected in the same call, so it takes no entries from the
  // folder.
  ASSERT_EQ(SetNamedSecurityInfoW(wfile.c_str(), SE_FILE_OBJECT,
                                  PROTECTED_DACL_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  reinterpret_cast<PACL>(backup.data()), nullptr),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(Mode(), 0400);
  Read r;
  ReadDacl(r);
  EXPECT_EQ(Entry(r.dacl, 0)->Mask, FILE_GENERIC_READ | WRITE_DAC);
  // The protected mark is a control flag of the descriptor and not part of the list, so it is read
  // separately.
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(r.descriptor, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED);
}

TEST_F(SecurityTest, DenyEntriesAndOutsideChanges) {
  // The deny entry stands first, the order in which Windows checks entries. The allow entry grants
  // no write either, so reading is the one bit left.
  WriteDacl({{ACCESS_DENIED_ACE_TYPE, DELETE | FILE_WRITE_DATA}, {ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ}});
  EXPECT_EQ(Mode(), 0400) << "deny wins over allow";
  {
    Read r;
    ReadDacl(r);
    EXPECT_EQ(Entry(r.dacl, 0)->Header.AceType, ACCESS_DENIED_ACE_TYPE);
  }
  // Someone changes the bits: the kept list no longer describes the file, the bits do.
  ::chmod(file.c_str(), 0640);
  Read r;
  ReadDacl(r);
  // Everyone has no bits in 0640, so that class gets no entry and the list has two instead of
  // three.
  EXPECT_EQ(r.dacl->AceCount, 2) << "owner and group of 0640";
  EXPECT_EQ(Entry(r.dacl, 0)->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);

  alignas(4) BYTE bad[16] = {9, 0, 16, 0, 1, 0, 0, 0};  // unknown revision
  EXPECT_EQ(SetNamedSecurityInfoW(wfile.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  reinterpret_cast<PACL>(bad), nullptr),
            DWORD(ERROR_INVALID_ACL));
  // The mode is still the one set from outside: the list was checked before anything was applied.
  EXPECT_EQ(Mode(), 0640) << "a refused list changes nothing";
}

TEST_F(SecurityTest, ImpersonationAndPrivileges) {
  HANDLE token = nullptr;
  // The thread has no token of its own yet. The call fails with ERROR_NO_TOKEN and does not fall
  // back to the process token.
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token));
  EXPECT_EQ(GetLastError(), ERROR_NO_TOKEN);
  // Gives the thread a copy of the process token, so privileges changed below belong to the thread
  // alone.
  ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
  EXPECT_TRUE(KORIsThreadImpersonating());
  // Each right asked for serves a later step: the privilege change needs TOKEN_ADJUST_PRIVILEGES
  // and SetThreadToken needs TOKEN_IMPERSONATE.
  ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY | TOKEN_ADJUST_PRIVILEGES | TOKEN_IMPERSONATE, FALSE,
                              &token));
  LUID luid{};
  // Privileges are named by a LUID that has to be looked up from the text first;
  // AdjustTokenPrivileges does not take names.
  ASSERT_TRUE(LookupPrivilegeValueW(nullptr, u"SeSecurityPrivilege", &luid));
  LUID unknown{};
  EXPECT_FALSE(LookupPrivilegeValueW(nullptr, u"SeNoSuchPrivilege", &unknown));
  EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_PRIVILEGE);
  TOKEN_PRIVILEGES privileges{1, {{luid, SE_PRIVILEGE_ENABLED}}};
  ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr));
  // A null thread means the current one.
  ASSERT_TRUE(SetThreadToken(nullptr, token));
  EXPECT_TRUE(KORIsThreadPrivilegeEnabled(u"SeSecurityPrivilege"));
  // Enabling one privilege leaves the others as they were, so this one is still off.
  EXPECT_FALSE(KORIsThreadPrivilegeEnabled(u"SeBackupPrivilege"));
  ASSERT_TRUE(CloseHandle(token));
  EXPECT_FALSE(CloseHandle(token)) << "a handle closes once";

  HANDLE process = nullptr;
  // Opened with TOKEN_QUERY alone, so the two calls below are refused, the second for want of the
  // right to change privileges.
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &process));
  EXPECT_FALSE(SetThreadToken(nullptr, process)) << "a process token is no impersonation token";
  EXPECT_FALSE(AdjustTokenPrivileges(process, FALSE, &privileges, sizeof privileges, nullptr, nullptr))
      << "needs TOKEN_ADJUST_PRIVILEGES";
  // Closed before the end of the test, because TearDown expects a count of 0.
  CloseHandle(process);
  ASSERT_TRUE(RevertToSelf());
  EXPECT_FALSE(KORIsThreadImpersonating());
}

TEST_F(SecurityTest, ThreadTokenGuardPutsTheTokenBack) {
  {
    // Notes the thread's token when it is made and puts it back when the scope ends. Here there
    // was none, so the end of the scope must stop the impersonation.
    KORThreadTokenGuard guard;
    ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
    EXPECT_TRUE(KORIsThreadImpersonating());
  }
  EXPECT_FALSE(KORIsThreadImpersonating()) << "not impersonating before, not after";

  ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
  HANDLE token = nullptr;
  // A handle to the impersonation token that the thread now holds, opened with just the right
  // needed to enable a privilege on it.
  ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_ADJUST_PRIVILEGES, TRUE, &token));
  LUID luid{};
  ASSERT_TRUE(LookupPrivilegeValueW(nullptr, u"SeBackupPrivilege", &luid));
  TOKEN_PRIVILEGES enable{1, {{luid, SE_PRIVILEGE_ENABLED}}};
  // The length describes the buffer for the previous state. That buffer is null here, so 0 is
  // accepted.
  ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &enable, 0, nullptr, nullptr));
  // Closing the handle does not take the token from the thread, which still has the privilege when
  // the guard is made.
  CloseHandle(token);
  {
    KORThreadTokenGuard guard;
    // Reverting first drops the token with the privilege, and ImpersonateSelf then makes a fresh
    // one from the process token.
    ASSERT_TRUE(RevertToSelf());
    ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));  // another token, without the privilege
    EXPECT_FALSE(KORIsThreadPrivilegeEnabled(u"SeBackupPrivilege"));
  }
  // The privilege tells the two tokens apart. Checking for impersonation alone would also pass
  // with the fresh token.
  EXPECT_TRUE(KORIsThreadPrivilegeEnabled(u"SeBackupPrivilege")) << "the token held before is back";
  // Ends the impersonation that was started outside the guard, which the guard has just put back.
  RevertToSelf();
}

// A folder's written list passes its entries marked for files to the lists of the files in it that are not
// protected; a write of such a list leaves the inherited entries to the folder, a protected one owns them.
TEST_F(SecurityTest, FilesInheritTheirFoldersEntriesUnlessProtected) {
  // The process number keeps test processes that run at the same time out of each other's folder.
  const std::string folder = std::string(::testing::TempDir()) + "kor_security_folder_" + std::to_string(::getpid());
  ::mkdir(folder.c_str(), 0755);
  const std::string inside = folder + "/file.txt";
  std::ofstream(inside) << "content";
  ::chmod(inside.c_str(), 0600);
  const std::u16string wfolder = Wide(folder), winside = Wide(inside);
  auto sid = CurrentUserSid();
  alignas(4) BYTE everyone[12] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};  // S-1-1-0
  {
    alignas(4) BYTE buffer[256];
    auto* acl = reinterpret_cast<PACL>(buffer);
    ASSERT_TRUE(InitializeAcl(acl, sizeof buffer, ACL_REVISION));
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid.data()));
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ, everyone));
    // The flag is set in place after the entry was added, because AddAccessAllowedAce takes no
    // flags. It marks the entry for files in the folder; the first entry stays unmarked and is not
    // passed on.
    Entry(acl, 1)->Header.AceFlags = OBJECT_INHERIT_ACE;
    ASSERT_EQ(SetNamedSecurityInfoW(wfolder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
                                    nullptr),
              DWORD(ERROR_SUCCESS));
  }
  // Reads the file's list and refills flags with one value for each entry. It returns the
  // descriptor in a holder that calls LocalFree, so the block behind acl is freed when the
  // caller's variable goes.
  auto entries = [&](std::vector<BYTE>* flags) {
    PSECURITY_DESCRIPTOR d = nullptr;
    PACL acl = nullptr;
    EXPECT_EQ(GetNamedSecurityInfoW(winside.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                    nullptr, &d),
              DWORD(ERROR_SUCCESS));
    flags->clear();
    for (DWORD i = 0; i < acl->AceCount; ++i) flags->push_back(Entry(acl, i)->Header.AceFlags);
    return std::unique_ptr<void, HLOCAL (*)(HLOCAL)>(d, &LocalFree);
  };
  std::vector<BYTE> flags;
  {
    auto held = entries(&flags);
    EXPECT_EQ(flags.back(), INHERITED_ACE) << "the folder's entry for files comes last, marked inherited";
  }
  // The number of entries with the inherited one included. Both kinds of write below have to keep
  // it: one more would mean a doubled entry, one fewer a lost one.
  const std::size_t count = flags.size();
  // Written back as read: the inherited entry is not doubled, it still comes from the folder.
  for (SECURITY_INFORMATION extra : {SECURITY_INFORMATION(0), UNPROTECTED_DACL_SECURITY_INFORMATION}) {
    PSECURITY_DESCRIPTOR d = nullptr;
    PACL acl = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(winside.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                    nullptr, &d),
              DWORD(ERROR_SUCCESS));
    // The list read from the file goes back unchanged, once with no further flag and once stated
    // to be unprotected. Both leave the inherited entry to the folder.
    ASSERT_EQ(SetNamedSecurityInfoW(winside.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | extra, nullptr,
                                    nullptr, acl, nullptr),
              DWORD(ERROR_SUCCESS));
    // Must follow the write, since acl points into d.
    LocalFree(d);
    auto held = entries(&flags);
    EXPECT_EQ(flags.size(), count);
    EXPECT_EQ(flags.back(), INHERITED_ACE);
  }
  // Protected: the entry becomes the file's own and nothing is inherited any more.
  {
    PSECURITY_DESCRIPTOR d = nullptr;
    PACL acl = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(winside.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                    nullptr, &d),
              DWORD(ERROR_SUCCESS));
    // The protected flag cuts the file off from its folder, so the entry passed in acl is stored
    // as the file's own and loses its inherited mark.
    ASSERT_EQ(SetNamedSecurityInfoW(winside.c_str(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    acl, nullptr),
              DWORD(ERROR_SUCCESS));
    LocalFree(d);
    auto held = entries(&flags);
    EXPECT_EQ(flags.size(), count);
    EXPECT_EQ(flags.back(), 0) << "kept as the file's own entry";
  }
  // The file goes first, because rmdir removes only an empty folder.
  std::remove(inside.c_str());
  ::rmdir(folder.c_str());
}

TEST_F(SecurityTest, InjectedFailuresFailTheCallsAfterTheSkippedOnesUntilCleared) {
  // The 1 is the number of calls to let through. WriteDacl makes the one call that passes, and the
  // next write fails with the given error.
  KORInjectSecurityFailure("SetNamedSecurityInfoW", ERROR_ACCESS_DENIED, 1);
  WriteDacl({{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ | WRITE_DAC}});  // the skipped call
  EXPECT_EQ(Mode(), 0400);
  {
    Read r;
    ReadDacl(r);
    // Changes the copy in r and not the file, so the mode checked after the failed write must
    // still be 0400.
    Entry(r.dacl, 0)->Mask |= DELETE;
    EXPECT_EQ(SetNamedSecurityInfoW(wfile.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, r.dacl,
                                    nullptr),
              DWORD(ERROR_ACCESS_DENIED));
  }
  EXPECT_EQ(Mode(), 0400) << "a failed write changes nothing";
  // With no number given, the very next call already fails.
  KORInjectSecurityFailure("OpenProcessToken", ERROR_ACCESS_DENIED);
  HANDLE token = nullptr;
  EXPECT_FALSE(OpenProcessToken(GetCurrentProcess(), TOKEN_READ, &token));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  KORInjectSecurityFailure("HeapAlloc", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, 16), nullptr);
  // Injected failures stay in force until this call. Without it the WriteDacl below would fail in
  // both OpenProcessToken and SetNamedSecurityInfoW.
  KORClearSecurityFailures();
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_READ, &token));
  CloseHandle(token);
  WriteDacl({{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ | WRITE_DAC | DELETE}});
  EXPECT_EQ(Mode(), 0600);
}

TEST(WinSecurityAcl, BuildingInsertingAndRoom) {
  // 8 bytes of list header plus 2 * 24 for the entries make 56. An entry here is a 4-byte header,
  // a 4-byte mask and a 16-byte SID.
  alignas(4) BYTE buffer[8 + 2 * 24];  // room for two entries with a two-part SID (24 bytes each)
  auto* acl = reinterpret_cast<PACL>(buffer);
  ASSERT_TRUE(InitializeAcl(acl, sizeof buffer, ACL_REVISION));
  const BYTE sidA[] = {1, 2, 0, 0, 0, 0, 0, 22, 1, 0, 0, 0, 10, 0, 0, 0};
  const BYTE sidB[] = {1, 2, 0, 0, 0, 0, 0, 22, 1, 0, 0, 0, 11, 0, 0, 0};
  EXPECT_FALSE(EqualSid(const_cast<BYTE*>(sidA), const_cast<BYTE*>(sidB)));
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ, const_cast<BYTE*>(sidA)));
  // Insert before the first entry: the new one comes first.
  alignas(4) BYTE ace[24] = {ACCESS_DENIED_ACE_TYPE, 0, 24, 0};
  const ACCESS_MASK mask = DELETE;
  // The mask follows the 4-byte header, and the SID follows the mask at offset 8.
  std::memcpy(ace + 4, &mask, 4);
  std::memcpy(ace + 8, sidB, sizeof sidB);
  // The entry's header says 24 bytes, but the length passed is 16. Believing the header would read
  // past the data given.
  EXPECT_FALSE(AddAce(acl, ACL_REVISION, 0, ace, 16)) << "an entry that overruns the given length";
  // Position 0 moves the existing allow entry up by 24 bytes, so it is found at index 1 below.
  ASSERT_TRUE(AddAce(acl, ACL_REVISION, 0, ace, sizeof ace));
  EXPECT_EQ(Entry(acl, 0)->Header.AceType, ACCESS_DENIED_ACE_TYPE);
  EXPECT_EQ(Entry(acl, 1)->Mask, FILE_GENERIC_READ);
  ACL_SIZE_INFORMATION size{};
  ASSERT_TRUE(GetAclInformation(acl, &size, sizeof size, AclSizeInformation));
  EXPECT_EQ(size.AceCount, 2u);
  // 8 + 24 + 24 = 56 uses up the buffer, which leaves 0 bytes free and no room for the next entry.
  EXPECT_EQ(size.AclBytesInUse, sizeof buffer);
  EXPECT_EQ(size.AclBytesFree, 0u);
  EXPECT_FALSE(AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ, const_cast<BYTE*>(sidA)));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // The count in the header has to stay at 2, or a later walk through the list would run past its
  // last entry.
  EXPECT_EQ(acl->AceCount, 2) << "a refused entry changes nothing";
}
