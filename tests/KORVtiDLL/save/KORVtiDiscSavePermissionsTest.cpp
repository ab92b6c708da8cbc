// The delete right around the disk save of documents in the PDM's shared work folder, against a fresh PDM
// installation: after a save, and after a failed one, each file has the access list it had before, still
// inheriting from its folder, and the thread runs as itself.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KORVtiSaveFixture.h"
#include "WinSecurity.h"
#include "save/KORVtiSaveInVantorel.h"

namespace {

class KORVtiDiscSavePermissionsTest : public KORVtiSaveTestBase {
 protected:
  void SetUp() override {
    KORVtiSaveTestBase::SetUp();
    KORResetSecurityForTests();
  }
  void TearDown() override {
    KORResetSecurityForTests();
    KORVtiSaveTestBase::TearDown();
  }
  // The file's list as "mask/flags" per entry, and whether it is protected.
  static std::vector<std::string> ListOf(const std::string& path, bool& isProtected) {
    const std::u16string wide = KORUnicodeString::FromUTF8(path).Std();
    PSECURITY_DESCRIPTOR d = nullptr;
    PACL acl = nullptr;
    EXPECT_EQ(GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                    nullptr, &d),
              DWORD(ERROR_SUCCESS));
    std::vector<std::string> shown;
    for (DWORD i = 0; acl && i < acl->AceCount; ++i) {
      LPVOID ace = nullptr;
      GetAce(acl, i, &ace);
      auto* entry = static_cast<ACCESS_ALLOWED_ACE*>(ace);
      shown.push_back(std::to_string(entry->Mask) + "/" + std::to_string(entry->Header.AceFlags));
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    isProtected = GetSecurityDescriptorControl(d, &control, &revision) && (control & SE_DACL_PROTECTED);
    LocalFree(d);
    return shown;
  }
  // The work folder passes a read entry for Everyone to its files.
  void FolderPassesReadToEveryone() {
    const std::u16string folder = KORUnicodeString::FromUTF8(Work("")).Std();
    PSECURITY_DESCRIPTOR d = nullptr;
    PACL acl = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                    nullptr, &d),
              DWORD(ERROR_SUCCESS));
    alignas(4) BYTE buffer[512];
    auto* list = reinterpret_cast<PACL>(buffer);
    ASSERT_TRUE(InitializeAcl(list, sizeof buffer, ACL_REVISION));
    for (DWORD i = 0; i < acl->AceCount; ++i) {
      LPVOID ace = nullptr;
      ASSERT_TRUE(GetAce(acl, i, &ace));
      ASSERT_TRUE(AddAce(list, ACL_REVISION, MAXDWORD, ace, static_cast<ACE_HEADER*>(ace)->AceSize));
    }
    LocalFree(d);
    alignas(4) BYTE everyone[12] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    ASSERT_TRUE(AddAccessAllowedAce(list, ACL_REVISION, FILE_GENERIC_READ, everyone));
    LPVOID added = nullptr;
    ASSERT_TRUE(GetAce(list, list->AceCount - 1, &added));
    static_cast<ACE_HEADER*>(added)->AceFlags = OBJECT_INHERIT_ACE;
    ASSERT_EQ(SetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, list,
                                    nullptr),
              DWORD(ERROR_SUCCESS));
  }
};

TEST_F(KORVtiDiscSavePermissionsTest, SavedFilesKeepTheirAccessListsStillInheritingFromTheFolder) {
  FolderPassesReadToEveryone();
  KORDocumentRef plate = Part("Plate.KORPart"), pin = Part("Pin.KORPart");
  KORDocumentRef product = KORVtiTestSaved("KORProduct", Work("Hinge.KORProduct"), {plate, pin});
  _documents.push_back(product);
  std::vector<std::vector<std::string>> before;
  for (const KORDocumentRef& document : _documents) {
    bool isProtected = true;
    before.push_back(ListOf(document->GetPhysicalPath(), isProtected));
    ASSERT_FALSE(isProtected);
    document->SetDirty(1);
  }
  ASSERT_EQ(VantorelSave(ItemOf(product), nullptr), S_OK);
  for (std::size_t i = 0; i < _documents.size(); ++i) {
    bool isProtected = true;
    EXPECT_EQ(ListOf(_documents[i]->GetPhysicalPath(), isProtected), before[i]) << _documents[i]->GetPhysicalPath();
    EXPECT_FALSE(isProtected) << "the file still inherits from its folder";
  }
  EXPECT_FALSE(KORIsThreadImpersonating());
  EXPECT_EQ(KOROpenTokenHandleCount(), 0);

  // A failed disk save puts the lists back too.
  for (const KORDocumentRef& document : _documents) document->SetDirty(1);
  KORVtjDiscSaveManager::InjectFailure(pin->GetPhysicalPath());
  EXPECT_TRUE(FAILED(VantorelSave(ItemOf(product), nullptr)));
  for (std::size_t i = 0; i < _documents.size(); ++i) {
    bool isProtected = true;
    EXPECT_EQ(ListOf(_documents[i]->GetPhysicalPath(), isProtected), before[i]) << _documents[i]->GetPhysicalPath();
    EXPECT_FALSE(isProtected);
  }
}

}  // namespace
