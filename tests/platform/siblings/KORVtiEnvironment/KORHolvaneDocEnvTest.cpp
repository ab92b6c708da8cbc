// The Holvane environment over documents on disk: storage names, identifiers of paths and storage names,
// a document attached under its storage name found and reopened by it, the tables cleared, descriptors.
#include "KORDocumentsFixture.h"

#include <KORDocEnvironment.h>

#include "KORHolvaneDocDesc.h"
#include "KORHolvaneDocId.h"
#include "KORIHolvaneDocEnv.h"
#include "KORTestLabel.h"

namespace {

// Checks how a class number and an object number become a storage name and are read back, and how
// the environment's tables tie such a name to a file on disk. The parameterised cases feed texts
// to the parser; the later tests attach or register files and then reach them through identifiers,
// the locator manager and descriptors. The tables outlive a single test and a fresh session, so
// the fixture clears them before and after each test.
struct StorageNameCase {
  const char* text;
  bool valid;
  // The expected ids are compared only when valid is true; the refused cases just fill them with
  // 0.
  int classId;
  int objectId;
};

class StorageNames : public ::testing::TestWithParam<StorageNameCase> {};

TEST_P(StorageNames, ParsedExactly) {
  const StorageNameCase& c = GetParam();
  int16_t classId = 0;
  int32_t objectId = 0;
  EXPECT_EQ(KORHolvaneDocId::ParseStorageName(c.text, classId, objectId), c.valid) << c.text;
  // The yes-or-no check must agree with the parser on each text, or a caller could take a name for
  // valid and then get no ids from it.
  EXPECT_EQ(IsAHolvaneIdentifier(c.text), c.valid);
  if (c.valid) {
    EXPECT_EQ(classId, c.classId);
    EXPECT_EQ(objectId, c.objectId);
  }
}

// The upper limits are those of the output types: 32767 is the largest int16_t and 2147483647 the
// largest int32_t. Class 32768 must be refused, not wrapped to -32768. Class 0, a minus sign, a
// missing object number and a Vers other than 1 are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, StorageNames,
    ::testing::Values(StorageNameCase{"Holvane://DBExtractor?CLASSID.EQ.12.AND.OBJECTID.EQ.345.AND.Vers.EQ.1", true, 12, 345},
                      StorageNameCase{"Holvane://DBExtractor?CLASSID.EQ.32767.AND.OBJECTID.EQ.2147483647.AND.Vers.EQ.1",
                                      true, 32767, 2147483647},
                      StorageNameCase{"Holvane://DBExtractor?CLASSID.EQ.0.AND.OBJECTID.EQ.345.AND.Vers.EQ.1", false, 0, 0},
                      StorageNameCase{"Holvane://DBExtractor?CLASSID.EQ.32768.AND.OBJECTID.EQ.1.AND.Vers.EQ.1", false, 0, 0},
                      StorageNameCase{"Holvane://DBExtractor?CLASSID.EQ.12.AND.OBJECTID.EQ.345.AND.Vers.EQ.2", false, 0, 0},
                      StorageNameCase{"Holvane://DBExtractor?CLASSID.EQ.-12.AND.OBJECTID.EQ.345.AND.Vers.EQ.1", false, 0, 0},
                      StorageNameCase{"Holvane://DBExtractor?CLASSID.EQ.12.AND.OBJECTID.EQ.AND.Vers.EQ.1", false, 0, 0},
                      StorageNameCase{"/work/A.KORPart", false, 0, 0}, StorageNameCase{"", false, 0, 0}),
                         [](const auto& info) {
                           // The long common prefix is cut so that a label starts with what tells
                           // the cases apart, here "CLASSID.EQ.12..." for the first one. The empty
                           // text passes through unharmed, because substr from position 0 of an
                           // empty view gives an empty view.
                           std::string_view text(info.param.text);
                           constexpr std::string_view prefix = "Holvane://DBExtractor?";
                           if (text.substr(0, prefix.size()) == prefix) text.remove_prefix(prefix.size());
                           return KORTestLabel(text);
                         });

TEST(KORHolvaneStorageNameTest, ComputedFromIdsInDecimal) {
  KORUnicodeString name;
  ASSERT_EQ(KORHolvaneDocId::ComputeStorageName(12, 345, name), S_OK);
  EXPECT_EQ(name.ToUTF8(), "Holvane://DBExtractor?CLASSID.EQ.12.AND.OBJECTID.EQ.345.AND.Vers.EQ.1");
  // The name still holds the result for 12 and 345 here. A refusal must empty it, so that a caller
  // who overlooks the result code does not go on with the earlier object's name.
  EXPECT_EQ(KORHolvaneDocId::ComputeStorageName(0, 345, name), E_INVALIDARG);
  EXPECT_TRUE(name.IsEmpty());
}

class KORHolvaneDocEnvTest : public KORDocumentsFixture {
 protected:
  void SetUp() override {
    KORDocumentsFixture::SetUp();
    ASSERT_NE(KORGetHolvaneDocEnv(), nullptr) << "registered when the library loads";
    KORGetHolvaneDocEnv()->ClearTables();
  }
  void TearDown() override {
    KORGetHolvaneDocEnv()->ClearTables();
    KORDocumentsFixture::TearDown();
  }
  // Pass ids that are valid: the result code is dropped, so class 0 would give an empty name here
  // without failing the test.
  static KORUnicodeString Name(int16_t classId, int32_t objectId) {
    KORUnicodeString name;
    KORHolvaneDocId::ComputeStorageName(classId, objectId, name);
    return name;
  }
};

TEST_F(KORHolvaneDocEnvTest, DocumentAttachedUnderItsStorageNameIsFoundAndReopenedByIt) {
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  KORIDocId id;
  ASSERT_EQ(KORHolvaneDocId::ComputeIdentifier(Name(12, 345), id), S_OK);
  EXPECT_EQ(id.GetEnvironment(), "Holvane");
  // Attaching enters the pair of name and path in the tables; the lookups by path below and the
  // reopening after the fresh session both rest on it.
  ASSERT_EQ(PutHolvaneEnv(part, id), S_OK);
  EXPECT_EQ(part->GetStorageName(), Name(12, 345).ToUTF8());

  KORDocumentRef found;
  ASSERT_EQ(KORDocumentServices::GetDocumentInSession(id, found), S_OK);
  EXPECT_EQ(found, part);
  // ComputeIdentifier takes a path as well as a storage name. The path alone says nothing of 12
  // and 345, so the answer has to come from the tables.
  KORIDocId byPath;
  ASSERT_EQ(KORHolvaneDocId::ComputeIdentifier(KORUnicodeString::FromUTF8(Path("A.KORPart")), byPath), S_OK);
  EXPECT_EQ(byPath.GetIdentifier(), Name(12, 345).ToUTF8()) << "a known path is named by its storage name";
  EXPECT_EQ(byPath.GetType(), "KORPart");
  int16_t classId = 0;
  int32_t objectId = 0;
  ASSERT_EQ(KORGetHolvaneDocEnv()->GetObjectIds(KORUnicodeString::FromUTF8(Path("A.KORPart")), classId, objectId), S_OK);
  EXPECT_EQ(classId, 12);
  EXPECT_EQ(objectId, 345);

  // The session's documents are let go but the tables are kept, so the id now leads to the file
  // only through the stored pair.
  FreshSession();
  KORDocumentRef reopened;
  ASSERT_EQ(KORDocumentServices::Open(id, reopened), S_OK) << KORDocumentServices::GetLastError();
  EXPECT_EQ(reopened->GetPhysicalPath(), Path("A.KORPart"));
  EXPECT_EQ(reopened->GetDocEnvironment(), "Holvane");

  // Both ways to the file are removed, the stored pair and then the open document. The same id
  // that opened the part above must now fail.
  KORGetHolvaneDocEnv()->ClearTables();
  EXPECT_EQ(KORGetHolvaneDocEnv()->GetCount(), 0);
  FreshSession();
  EXPECT_EQ(KORDocumentServices::Open(id, reopened), E_FAIL) << "an unknown storage name has no file";
}

TEST_F(KORHolvaneDocEnvTest, AttachingRefusesWhatCouldNotBeFoundAgain) {
  KORDocumentRef unsaved = New("KORPart");
  KORIDocId id;
  KORHolvaneDocId::ComputeIdentifier(Name(12, 345), id);
  EXPECT_EQ(PutHolvaneEnv(unsaved, id), E_FAIL) << "a document without a file";
  EXPECT_EQ(unsaved->GetDocEnvironment(), "File") << "left as it was";
  EXPECT_EQ(PutHolvaneEnv(nullptr, id), E_FAIL);
  // This document has a file, so the refusal comes from the id, which belongs to the File
  // environment.
  EXPECT_EQ(PutHolvaneEnv(SavedPart("B.KORPart", "B"), KORIDocId("File", "KORPart", Path("B.KORPart"))), E_FAIL);
  KORIDocId none;
  EXPECT_EQ(KORHolvaneDocId::ComputeIdentifier("", none), E_FAIL);
}

TEST_F(KORHolvaneDocEnvTest, ItsLocatorIsSecondAndFindsTheFilesOfKnownObjects) {
  KORDocLocatorManager& locators = KORDocLocatorManager::Get();
  locators.ResetDefault();  // the library's locator keeps its place through a reset
  std::vector<std::string> names;
  std::vector<int> active;
  locators.GetResolutionLocators(names, active);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[1], "Vantorel");
  EXPECT_EQ(active[1], 1);

  SavedPart("A.KORPart", "A");
  // No file is put at this path. It shares the file name with the saved part but not the folder.
  const std::string elsewhere = Path("moved/A.KORPart");
  EXPECT_EQ(locators.Locate(elsewhere, ""), "") << "an object the environment does not know";
  ASSERT_EQ(KORGetHolvaneDocEnv()->RegisterStorageName(Name(12, 7), KORUnicodeString::FromUTF8(Path("A.KORPart"))), S_OK);
  EXPECT_EQ(locators.Locate(elsewhere, ""), Path("A.KORPart"));
  ASSERT_EQ(locators.SetLocatorActive("Vantorel", 0), S_OK);
  EXPECT_EQ(locators.Locate(elsewhere, ""), "");
  // The manager is shared, so the locator switched off above is put back for the tests that
  // follow.
  locators.ResetDefault();
}

TEST_F(KORHolvaneDocEnvTest, OneFilePerObjectAndOneObjectPerFile) {
  KORIHolvaneDocEnv* tables = KORGetHolvaneDocEnv();
  // The test writes no files under /w: registering a name must work without the file being there.
  ASSERT_EQ(tables->RegisterStorageName(Name(12, 1), "/w/A.KORPart"), S_OK);
  ASSERT_EQ(tables->RegisterStorageName(Name(12, 1), "/w/A2.KORPart"), S_OK);  // the PDM moved the file
  KORUnicodeString name;
  EXPECT_EQ(tables->GetStorageNameOfPath("/w/A.KORPart", name), E_FAIL);
  ASSERT_EQ(tables->RegisterStorageName(Name(12, 2), "/w/A2.KORPart"), S_OK);  // another object in that file
  KORUnicodeString path;
  // Object 1 went from A to A2, then object 2 took A2 over. Object 1 is thereby left without a
  // path and its entry is gone, so one pair remains: object 2 with A2.
  EXPECT_EQ(tables->GetPathOfStorageName(Name(12, 1), path), E_FAIL);
  EXPECT_EQ(tables->GetCount(), 1);
  EXPECT_EQ(tables->RegisterStorageName("/w/not-a-name", "/w/A.KORPart"), E_INVALIDARG);
}

TEST_F(KORHolvaneDocEnvTest, DescriptorPathFromTheDocumentElseTheEnvironment) {
  SavedPart("A.KORPart", "A");
  KORGetHolvaneDocEnv()->RegisterStorageName(Name(3, 4), KORUnicodeString::FromUTF8(Path("A.KORPart")));
  KORIDocId id;
  ASSERT_EQ(KORHolvaneDocId::ComputeIdentifier(Name(3, 4), id), S_OK);
  KORHolvaneDocDesc descriptor(id);
  KORUnicodeString path;
  ASSERT_EQ(descriptor.GetPathName(path), S_OK);
  EXPECT_EQ(path.ToUTF8(), Path("A.KORPart"));
  // Object 9, 9 was never registered, so this descriptor has no path until a document is set on
  // it. The path variable may still hold A's path, which is why the last check compares it with
  // B's.
  KORHolvaneDocDesc unknown(KORIDocId("Holvane", "KORPart", Name(9, 9).ToUTF8()));
  EXPECT_EQ(unknown.GetPathName(path), E_FAIL);
  KORDocumentRef other = SavedPart("B.KORPart", "B");
  unknown.SetDocument(other);
  ASSERT_EQ(unknown.GetPathName(path), S_OK);
  EXPECT_EQ(path.ToUTF8(), Path("B.KORPart"));
}

}  // namespace
