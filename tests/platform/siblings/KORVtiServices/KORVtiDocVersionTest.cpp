// The host version a document needs, read from its save stamp, and the host environment name; and the type
// names under which the items of files not loaded are known to extensions.
#include "KORDocumentsFixture.h"

#include "KORVtiDocServices.h"
#include "KOREDBItemIntAdapter.h"
#include "KORVtiItemManager.h"

namespace {

using KORVtiDocVersionTest = KORDocumentsFixture;

std::string VersionOf(const KORDocument* document, HRESULT expected = S_OK) {
  KORUnicodeString version;
  EXPECT_EQ(KORVtjGetMinimalVersionToRead(document, version), expected);
  return version.ToUTF8();
}

TEST_F(KORVtiDocVersionTest, TheVersionToReadIsTheOneThatLastSavedTheDocument) {
  EXPECT_EQ(VersionOf(New("KORPart").get()), "V5R13") << "never saved: the running host";
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  EXPECT_EQ(VersionOf(part.get()), "V5R13");

  const std::pair<const char*, const char*> stamps[] = {
      {"<Version>5</Version><Release>8</Release>", "V5R8"},
      {"<Version>6</Version><Release>21</Release>", "V6R21"},
  };
  for (const auto& [stamp, version] : stamps) {
    part->SetProperty("KORSummaryInformation", "LastSaveVersion", stamp);
    EXPECT_EQ(VersionOf(part.get()), version) << stamp;
  }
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
  KORIDBItemInt_var descriptor = KORVtiItemManager::MakeFileDescriptor(Path("A.KORPart"));
  EXPECT_EQ(descriptor->GetLateType(), "KORxPDMInternalDescriptor");
  KORIDBItemInt_var proxy;
  proxy.Attach(new KOREDBItemInt_Proxy(Path("A.cgr")));
  EXPECT_EQ(proxy->GetLateType(), "KOREDBItemInt_Proxy");
  KORUnicodeString path;
  EXPECT_EQ(proxy->GetFilePath(path), S_OK);
  EXPECT_EQ(path.ToUTF8(), Path("A.cgr"));
  KORDocumentRef document;
  EXPECT_EQ(proxy->GetDocument(document), S_FALSE);
  KORIDBChildrenInt_var children;
  EXPECT_EQ(proxy->GetChildren(children), S_FALSE);
  EXPECT_FALSE(children);
  KORVtiItemManager::DeleteAll();
}

}  // namespace
