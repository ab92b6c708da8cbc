// The host version a document needs, read from its save stamp, and the host environment name; the type
// names under which the items of files not loaded are known to extensions; previews of files not loaded.
#include "KORDocumentsFixture.h"

#include "KORVtiDocServices.h"
#include "KOREDBItemIntAdapter.h"
#include "KORVtiItemManager.h"
#include "KORVtiPreviewServices.h"

namespace {

using KORVtiDocVersionTest = KORDocumentsFixture;

// Checks the result code and hands back the text in one step. The string starts empty, so a
// failing call passes only if it also leaves the version empty.
std::string VersionOf(const KORDocument* document, HRESULT expected = S_OK) {
  KORUnicodeString version;
  EXPECT_EQ(KORVtjGetMinimalVersionToRead(document, version), expected);
  return version.ToUTF8();
}

// Covers three sources of the answer: a document never saved falls back to the running host, a
// saved one carries a stamp, and a stamp that cannot be read is an error rather than a fallback.
TEST_F(KORVtiDocVersionTest, TheVersionToReadIsTheOneThatLastSavedTheDocument) {
  EXPECT_EQ(VersionOf(New("KORPart").get()), "V5R13") << "never saved: the running host";
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  EXPECT_EQ(VersionOf(part.get()), "V5R13");

  // The result is built from both numbers of the stamp: version 5 with release 8 gives "V5R8", and
  // 6 with 21 gives "V6R21".
  const std::pair<const char*, const char*> stamps[] = {
      {"<Version>5</Version><Release>8</Release>", "V5R8"},
      {"<Version>6</Version><Release>21</Release>", "V6R21"},
  };
  for (const auto& [stamp, version] : stamps) {
    // Replacing the property on the open document is enough, as the stamp is read again at each
    // query and no save is needed.
    part->SetProperty("KORSummaryInformation", "LastSaveVersion", stamp);
    EXPECT_EQ(VersionOf(part.get()), version) << stamp;
  }
  // Each text lacks one usable number or the tags themselves. Even "V5R13" fails, since that is
  // the form of the result and not of a stamp.
  for (const char* foreign : {"", "<Version>5</Version>", "<Version>x</Version><Release>1</Release>",
                              "<Version></Version><Release>1</Release>", "V5R13"}) {
    part->SetProperty("KORSummaryInformation", "LastSaveVersion", foreign);
    EXPECT_EQ(VersionOf(part.get(), E_FAIL), "") << foreign;
  }
  EXPECT_EQ(VersionOf(nullptr, E_FAIL), "");
}

TEST_F(KORVtiDocVersionTest, TheEnvironmentIsTheHostAndItsVersion) {
  KORUnicodeString environment;
  EXPECT_EQ(KORVtiGetKORVAEnvironment(environment), S_OK);
  EXPECT_EQ(environment.ToUTF8(), "KORVA V5R13");
}

TEST_F(KORVtiDocVersionTest, ItemsOfFilesAreKnownByTheirHostTypeNames) {
  // The file is never written here; a descriptor is made from the path alone.
  KORIDBItemInt_var descriptor = KORVtiItemManager::MakeFileDescriptor(Path("A.KORPart"));
  EXPECT_EQ(descriptor->GetLateType(), "KORxPDMInternalDescriptor");
  KORIDBItemInt_var proxy;
  proxy.Attach(new KOREDBItemInt_Proxy(Path("A.cgr")));
  EXPECT_EQ(proxy->GetLateType(), "KOREDBItemInt_Proxy");
  KORUnicodeString path;
  EXPECT_EQ(proxy->GetFilePath(path), S_OK);
  EXPECT_EQ(path.ToUTF8(), Path("A.cgr"));
  KORDocumentRef document;
  // S_FALSE is a success code, so SUCCEEDED alone does not tell a caller that it got a document or
  // children. The proxy knows its path and nothing more.
  EXPECT_EQ(proxy->GetDocument(document), S_FALSE);
  KORIDBChildrenInt_var children;
  EXPECT_EQ(proxy->GetChildren(children), S_FALSE);
  EXPECT_FALSE(children);
  // The manager is reached through static calls and holds the descriptor made above, so it is
  // emptied before the next test.
  KORVtiItemManager::DeleteAll();
}

}  // namespace

namespace {

using KORVtiFilePreviewTest = KORDocumentsFixture;

// The same path is previewed twice, first with the document open and then in a session without it,
// so the preview text shows which source was used.
TEST_F(KORVtiFilePreviewTest, AFilesPreviewIsOfItsDocumentInSessionElseOfItsContent) {
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  // This edit is not saved: the session now says "A-edited" while the file still says "A".
  ASSERT_EQ(part->GetRootProduct()->SetPartNumber("A-edited"), S_OK);
  const KORUnicodeString path = KORUnicodeString::FromUTF8(Path("A.KORPart"));
  EXPECT_EQ(KORVtiPreviewServices::CreateFilePreview(path, "cgm"), S_OK);
  EXPECT_NE(ReadFile(Path("A.KORPart.cgm")).find("part number A-edited"), std::string::npos) << "the session's";

  FreshSession();
  EXPECT_EQ(KORVtiPreviewServices::CreateFilePreview(path, "jpg"), S_OK);
  // The newline in the searched text matters, because "part number A" alone would also match "part
  // number A-edited".
  EXPECT_NE(ReadFile(Path("A.KORPart.jpg")).find("part number A\n"), std::string::npos) << "the file's";
  // Reading the file's content must not leave a document open in the session.
  EXPECT_TRUE(Session().GetDocuments().empty());

  // Two ways to fail: a file that exists but cannot be read as a document, and a path with no
  // file. Neither may leave a preview behind.
  WriteFile("Broken.KORPart", "<not a document");
  EXPECT_EQ(KORVtiPreviewServices::CreateFilePreview(KORUnicodeString::FromUTF8(Path("Broken.KORPart")), "cgm"), E_FAIL);
  EXPECT_EQ(KORVtiPreviewServices::CreateFilePreview(KORUnicodeString::FromUTF8(Path("Missing.KORPart")), "cgm"), E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(Path("Broken.KORPart.cgm")));
}

}  // namespace
