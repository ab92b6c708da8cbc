// The delete right granted to the current user around a disk save, over the Windows stand-in's access lists
// on real files: what grant and revoke write and refuse, a back up and restore that ends with the list the
// file had (still inheriting from its folder when it did), every security call failing in turn without a
// handle, impersonation or changed list left behind, and copies that each hold their own backup.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "KORTestLabel.h"
#include "save/KORVtiFileDeletePermissions.h"

namespace {

// Each char becomes one char16_t, which is right for ASCII only: a two-byte UTF-8 character would
// turn into two wrong units.
std::u16string Wide(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// Deny entries are read through the allow type too, since both have a header, then the mask, then
// the SID. Callers use the result without a null check, so the index has to be below AceCount.
ACCESS_ALLOWED_ACE* Entry(PACL acl, DWORD i) {
  LPVOID ace = nullptr;
  return GetAce(acl, i, &ace) ? static_cast<ACCESS_ALLOWED_ACE*>(ace) : nullptr;
}

// A test sets the starting list with Write, runs the permissions object on the same path, then
// compares what Read and Mode give with what they gave before. TearDown adds the checks on handles
// and impersonation to each test built on this fixture.
class KORVtiFileDeletePermissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KORResetSecurityForTests();
    ::mkdir(_folder.c_str(), 0755);
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the mode is set.
    std::ofstream(_file) << "content";
    ::chmod(_file.c_str(), 0644);
  }
  void TearDown() override {
    // A failure a test injected and did not clear, for instance after an ASSERT left it early,
    // ends here. The checks below come before the reset so that they see the state the test left.
    KORClearSecurityFailures();
    std::remove(_file.c_str());
    ::rmdir(_folder.c_str());
    EXPECT_EQ(KOROpenTokenHandleCount(), 0) << "every token handle opened is closed";
    EXPECT_FALSE(KORIsThreadImpersonating()) << "the thread runs as itself again";
    KORResetSecurityForTests();
  }

  // Builds the binary SID by hand: revision, count of sub-authorities, six authority bytes, then
  // two 32-bit sub-authorities, 8 + 2 * 4 = 16 bytes in all. For user id 1000 that is
  // S-1-22-1-1000.
  std::vector<BYTE> UserSid() const {
    std::vector<BYTE> sid(16, 0);
    sid[0] = 1;
    sid[1] = 2;
    sid[7] = 22;
    const DWORD one = 1, uid = static_cast<DWORD>(::geteuid());
    std::memcpy(sid.data() + 8, &one, 4);
    std::memcpy(sid.data() + 12, &uid, 4);
    return sid;
  }
  // The list of the path made of these entries (type, mask, flags) for the current user, or Everyone.
  struct Written {
    BYTE type;
    ACCESS_MASK mask;
    // The defaults let a case give type and mask alone, which means the current user and no
    // inheritance flags. The initializers are positional, so the order of the fields matters.
    bool everyone = false;
    BYTE flags = 0;
  };
  // Replaces the whole list with the entries in the given order; extra adds bits such as the
  // protected one. A failed ASSERT leaves only this helper, and the calling test runs on.
  void Write(const std::string& path, const std::vector<Written>& entries, SECURITY_INFORMATION extra = 0) {
    std::vector<BYTE> user = UserSid();
    alignas(4) BYTE everyone[12] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    // The ACL is read through a cast pointer and holds 32-bit fields, hence the alignment. After
    // the 8-byte header an entry for the user takes 8 + 16 = 24 bytes, so ten fit; one more fails
    // the ASSERT on the add call.
    alignas(4) BYTE buffer[256];
    auto* acl = reinterpret_cast<PACL>(buffer);
    ASSERT_TRUE(InitializeAcl(acl, sizeof buffer, ACL_REVISION));
    for (const Written& e : entries) {
      PSID sid = e.everyone ? static_cast<PSID>(everyone) : static_cast<PSID>(user.data());
      ASSERT_TRUE(e.type == ACCESS_ALLOWED_ACE_TYPE ? AddAccessAllowedAce(acl, ACL_REVISION, e.mask, sid)
                                                    : AddAccessDeniedAce(acl, ACL_REVISION, e.mask, sid));
      // The add calls take no flags, so they are set afterwards on the entry just appended, the
      // last one.
      Entry(acl, acl->AceCount - 1)->Header.AceFlags = e.flags;
    }
    const std::u16string wide = Wide(path);
    ASSERT_EQ(SetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | extra, nullptr, nullptr,
                                    acl, nullptr),
              DWORD(ERROR_SUCCESS));
  }
  // The file's list as "mask/flags" per entry, and whether it is protected.
  std::vector<std::string> Read(bool* isProtected = nullptr) const {
    PSECURITY_DESCRIPTOR d = nullptr;
    PACL acl = nullptr;
    const std::u16string wide = Wide(_file);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                    nullptr, &d),
              DWORD(ERROR_SUCCESS));
    std::vector<std::string> shown;
    // A null list shows as no entries. Mask and flags are decimal: FILE_GENERIC_READ | WRITE_DAC
    // without flags shows as "1441929/0". Type and SID are not part of the text.
    for (DWORD i = 0; acl && i < acl->AceCount; ++i)
      shown.push_back(std::to_string(Entry(acl, i)->Mask) + "/" + std::to_string(Entry(acl, i)->Header.AceFlags));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (isProtected) *isProtected = GetSecurityDescriptorControl(d, &control, &revision) && (control & SE_DACL_PROTECTED);
    // The list lies inside the descriptor, so this frees both; the entries have to be turned into
    // text before it.
    LocalFree(d);
    return shown;
  }
  mode_t Mode() const {
    struct stat st;
    ::stat(_file.c_str(), &st);
    return st.st_mode & 0777;
  }

  // The three members are initialized in the order of declaration, each from the one before, so
  // they cannot be reordered. The name varies only with the process id: tests run in one process
  // use the same path in turn, which is why TearDown removes file and folder.
  const std::string _folder =
      std::string(::testing::TempDir()) + "kor_delete_permissions_" + std::to_string(::getpid());
  const std::string _file = _folder + "/Plate.KORPart";
  const std::u16string _path = Wide(_file);
};

// The entries all belong to the current user and go into the list in this order. At least one is
// needed, as the test looks at the first.
struct GrantCase {
  const char* name;
  std::vector<std::pair<BYTE, ACCESS_MASK>> entries;
  long grant;
  bool deleteAfter;  // whether the user's first allow entry holds DELETE afterwards
};

class KORVtiGrantTest : public KORVtiFileDeletePermissionsTest, public ::testing::WithParamInterface<GrantCase> {};

TEST_P(KORVtiGrantTest, GrantAddsTheRightOnlyWhereTheUserMayChangeTheList) {
  std::vector<Written> entries;
  for (const auto& [type, mask] : GetParam().entries) entries.push_back({type, mask});
  Write(_file, entries);
  const std::vector<std::string> before = Read();
  KORVtiFileDeletePermissions permissions;
  // A grant that has nothing to write must not write: the write would fail.
  const bool alreadyHeld = GetParam().grant == S_OK && (GetParam().entries.front().second & DELETE);
  // With the write set to fail, S_OK proves that none was tried. The deny case also has DELETE in
  // its mask, but it expects E_FAIL and so runs without the injected failure.
  if (alreadyHeld) KORInjectSecurityFailure("SetNamedSecurityInfoW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(permissions.GrantCurrentUserDeletePermissions(_path), GetParam().grant);
  KORClearSecurityFailures();
  if (GetParam().grant != S_OK) {
    EXPECT_EQ(Read(), before) << "a refused grant changes nothing";
  }
  // The right is checked through the file mode, not the list. Cases with false here are covered by
  // the comparison of the lists above.
  if (GetParam().deleteAfter) {
    EXPECT_TRUE(Mode() & 0200) << "delete gives the write bit";
  }
}

// Either WRITE_DAC or WRITE_OWNER is enough for the grant, read access alone is not. In the last
// case DELETE stands in a deny entry, which must not count as the right being held.
INSTANTIATE_TEST_SUITE_P(
    Lists, KORVtiGrantTest,
    ::testing::Values(
        GrantCase{"AlreadyHeldIsNotWritten", {{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ | DELETE}}, S_OK, true},
        GrantCase{"AddedWithWriteDac", {{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ | WRITE_DAC}}, S_OK, true},
        GrantCase{"AddedWithWriteOwner", {{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ | WRITE_OWNER}}, S_OK, true},
        GrantCase{"RefusedWithoutTheRightToChangeTheList", {{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ}}, E_FAIL, false},
        GrantCase{"RefusedWithOnlyADenyEntry", {{ACCESS_DENIED_ACE_TYPE, DELETE}}, E_FAIL, false}),
    KORTestCaseName());

TEST_F(KORVtiFileDeletePermissionsTest, RevokeWithoutTheRightWritesNothingAndWithItTakesItAway) {
  Write(_file, {{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ | WRITE_DAC}});
  KORVtiFileDeletePermissions permissions;
  // Any attempt to write would now fail, so S_OK below shows that the list was left alone.
  KORInjectSecurityFailure("SetNamedSecurityInfoW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(permissions.RevokeCurrentUserDeletePermissions(_path), S_OK) << "nothing to take away: nothing written";
  // Write itself calls SetNamedSecurityInfoW, so the injected failure has to go before the next
  // list is set up.
  KORClearSecurityFailures();
  Write(_file, {{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ | WRITE_DAC | DELETE}});
  EXPECT_EQ(permissions.RevokeCurrentUserDeletePermissions(_path), S_OK);
  EXPECT_EQ(Mode() & 0200, 0u);
}

TEST_F(KORVtiFileDeletePermissionsTest, RestoreWithoutBackupFailsAndChangesNothing) {
  const std::vector<std::string> before = Read();
  KORVtiFileDeletePermissions permissions;
  EXPECT_EQ(permissions.RestoreUserPermissions(_path), E_FAIL);
  EXPECT_EQ(Read(), before);
}

TEST_F(KORVtiFileDeletePermissionsTest, BackUpGrantRestoreEndsWithTheOldListStillInheritingFromTheFolder) {
  // Both entries carry OBJECT_INHERIT_ACE, which passes them on to files. The user's
  // FILE_ALL_ACCESS includes DELETE, yet the grant below is still expected to change the file's
  // list, whose own entry lacks it.
  Write(_folder, {{ACCESS_ALLOWED_ACE_TYPE, FILE_ALL_ACCESS, false, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE},
                  {ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ, true, OBJECT_INHERIT_ACE}});
  Write(_file, {{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ | WRITE_DAC}});
  bool wasProtected = true;
  const std::vector<std::string> before = Read(&wasProtected);
  ASSERT_FALSE(wasProtected);
  ASSERT_EQ(before.size(), 3u) << "its own entry and the two its folder passes on";
  {
    // The inner block destroys the object before the list is read again, so the comparison also
    // covers what its destructor does.
    KORVtiFileDeletePermissions permissions;
    ASSERT_EQ(permissions.BackUpUserPermissions(_path), S_OK);
    EXPECT_FALSE(KORIsThreadImpersonating()) << "reading the list leaves the thread as it was";
    ASSERT_EQ(permissions.GrantCurrentUserDeletePermissions(_path), S_OK);
    EXPECT_NE(Read(), before);
    ASSERT_EQ(permissions.RestoreUserPermissions(_path), S_OK);
  }
  bool isProtected = true;
  // Writing all three entries back as the file's own, with the folder adding its two again, would
  // give five instead of three.
  EXPECT_EQ(Read(&isProtected), before) << "the inherited entries are not doubled: the folder gives them again";
  EXPECT_FALSE(isProtected) << "the file still inherits from its folder";

  // A list that was protected is restored protected.
  Write(_file, {{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ | WRITE_DAC}}, PROTECTED_DACL_SECURITY_INFORMATION);
  // A protected list takes nothing from the folder, so a restore that dropped the protection would
  // bring the folder's entries in and fail both checks below.
  const std::vector<std::string> owned = Read();
  KORVtiFileDeletePermissions permissions;
  ASSERT_EQ(permissions.BackUpUserPermissions(_path), S_OK);
  ASSERT_EQ(permissions.GrantCurrentUserDeletePermissions(_path), S_OK);
  ASSERT_EQ(permissions.RestoreUserPermissions(_path), S_OK);
  EXPECT_EQ(Read(&isProtected), owned);
  EXPECT_TRUE(isProtected);
}

TEST_F(KORVtiFileDeletePermissionsTest, ACopyHoldsABackupOfItsOwn) {
  Write(_file, {{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ | WRITE_DAC}});
  const std::vector<std::string> before = Read();
  // On the heap so that it can be destroyed in mid-test, while the copies are still to be used.
  auto* original = new KORVtiFileDeletePermissions;
  ASSERT_EQ(original->BackUpUserPermissions(_path), S_OK);
  KORVtiFileDeletePermissions copy(*original);
  KORVtiFileDeletePermissions assigned;
  // Assignment is tried beside the copy constructor, since each has to duplicate the backup in its
  // own right.
  assigned = *original;
  delete original;  // its backup goes; the copies keep theirs
  ASSERT_EQ(copy.GrantCurrentUserDeletePermissions(_path), S_OK);
  ASSERT_EQ(copy.RestoreUserPermissions(_path), S_OK);
  EXPECT_EQ(Read(), before);
  // The copy has already put the list back, so this result shows that the assigned object still
  // has a backup after the original was deleted and the copy restored.
  EXPECT_EQ(assigned.RestoreUserPermissions(_path), S_OK);
}

struct FailedCall {
  const char* name;
};

class KORVtiSecurityFaultTest : public KORVtiFileDeletePermissionsTest, public ::testing::WithParamInterface<FailedCall> {};

TEST_P(KORVtiSecurityFaultTest, EachSecurityCallFailingEndsTheStepWithNothingLeftBehind) {
  Write(_file, {{ACCESS_ALLOWED_ACE_TYPE, FILE_GENERIC_READ | WRITE_DAC}});
  const std::vector<std::string> before = Read();
  const mode_t mode = Mode();
  KORVtiFileDeletePermissions permissions;
  // The failure stays injected over both back up and grant, because some of the calls may be
  // reached only in the second step.
  KORInjectSecurityFailure(GetParam().name, ERROR_ACCESS_DENIED);
  // As the save uses it: no grant without a backup to put back.
  const long backedUp = permissions.BackUpUserPermissions(_path);
  // After a failed back up the grant is not tried and counts as failed.
  const long granted = SUCCEEDED(backedUp) ? permissions.GrantCurrentUserDeletePermissions(_path) : E_FAIL;
  EXPECT_TRUE(FAILED(backedUp) || FAILED(granted)) << GetParam().name;
  // Checked right after the failing step, before the restore makes security calls of its own.
  EXPECT_EQ(KOROpenTokenHandleCount(), 0);
  EXPECT_FALSE(KORIsThreadImpersonating());
  // The restore and Read need the same calls to work again.
  KORClearSecurityFailures();
  if (SUCCEEDED(backedUp)) {
    ASSERT_EQ(permissions.RestoreUserPermissions(_path), S_OK);
  } else {
    EXPECT_EQ(permissions.RestoreUserPermissions(_path), E_FAIL) << "no half-made backup is written back";
  }
  EXPECT_EQ(Read(), before);
  // The mode is compared as well because a granted delete right shows in the write bit.
  EXPECT_EQ(Mode(), mode);
}

// Each name is a test with a fresh file. A call that neither back up nor grant makes would fail
// its test, since one of the two steps has to fail, so the list has to follow the calls those
// steps make.
INSTANTIATE_TEST_SUITE_P(Calls, KORVtiSecurityFaultTest,
                         ::testing::Values(FailedCall{"OpenProcessToken"}, FailedCall{"GetTokenInformation"},
                                           FailedCall{"ImpersonateSelf"}, FailedCall{"OpenThreadToken"},
                                           FailedCall{"LookupPrivilegeValueW"}, FailedCall{"AdjustTokenPrivileges"},
                                           FailedCall{"SetThreadToken"}, FailedCall{"GetNamedSecurityInfoW"},
                                           FailedCall{"SetNamedSecurityInfoW"}, FailedCall{"GetAclInformation"},
                                           FailedCall{"GetAce"}, FailedCall{"AddAce"}, FailedCall{"InitializeAcl"},
                                           FailedCall{"HeapAlloc"}),
                         KORTestCaseName());

}  // namespace
