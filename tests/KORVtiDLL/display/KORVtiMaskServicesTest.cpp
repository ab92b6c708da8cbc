// The PDM's file types for the state display and the previews, against a fresh PDM: identifiers found by
// name and kept, names that match none or two objects, preview masks and extensions, and a PDM that fails.
#include "display/KORVtiMaskServices.h"

#include "KORPdmDatabase.h"
#include "KORPdmSession.h"
#include "KORPdmSetup.h"
#include "KORVtiPdmFixture.h"

#include <gtest/gtest.h>

namespace {

namespace C = KORPdmDefaultClass;

std::vector<std::string> Texts(const KORListValKORUnicodeString& list) {
  std::vector<std::string> texts;
  for (const KORUnicodeString& text : list) texts.push_back(text.ToUTF8());
  return texts;
}

class KORVtiMaskServicesTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORVtiMaskServices::ForgetFileTypes();
    KORVtiMaskServices::ResetAll();
    Connect();
  }
  void TearDown() override {
    KORVtiMaskServices::ForgetFileTypes();
    KORVtiMaskServices::ResetAll();
    KORVtiPdmTest::TearDown();
  }
  // A "File Type" object made by another user of the PDM; its identifier.
  static int NewFileType(const std::string& name) {
    KORPdmRecord record;
    (void)record.SetValue("RQX_NAME", KORPdmValue(name));
    (void)record.SetValue("RQX_EXTENSION", KORPdmValue(name));
    KORPdmObjectRef ref;
    auto status = CoreSession().ObjectStore().CreateObject(C::FileType, record, ref);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return ref.objectId;
  }
  static void AddPreviewTool(int fileType, const std::string& masks) {
    auto status = CoreSession().Database().AddApplicationTool(fileType, "Preview", "", 5, {{"DDE_COMMAND_RUN", masks}});
    ASSERT_TRUE(status.IsOk()) << status.Message();
  }
  static void Rename(int fileType, const std::string& name) {
    KORPdmRecord record;
    (void)record.SetValue("RQX_NAME", KORPdmValue(name));
    auto status = CoreSession().ObjectStore().SetAttributes({C::FileType, fileType}, record);
    ASSERT_TRUE(status.IsOk()) << status.Message();
  }
};

TEST_F(KORVtiMaskServicesTest, AFileTypeIsFoundByItsExactNameOnceAndKeptForTheProcess) {
  const int part = KORVtiMaskServices::GetFileTypeObjectId("KORPart");
  ASSERT_GT(part, 0);
  EXPECT_NE(KORVtiMaskServices::GetFileTypeObjectId("KORProduct"), part);
  // The identifier stays known after the PDM object is renamed: it is not asked again.
  Rename(part, "Renamed");
  EXPECT_EQ(KORVtiMaskServices::GetFileTypeObjectId("KORPart"), part);
  EXPECT_EQ(KORVtiMaskServices::GetFileTypeObjectId("Renamed"), part);
  // Disconnection does not forget identifiers.
  KORVtiMaskServices::ResetAll();
  EXPECT_EQ(KORVtiMaskServices::GetFileTypeObjectId("KORPart"), part);
}

TEST_F(KORVtiMaskServicesTest, ANameMatchingNoneOrTwoObjectsGivesMinusOneAndIsAskedAgain) {
  EXPECT_EQ(KORVtiMaskServices::GetFileTypeObjectId("Lathe"), -1);
  const int lathe = NewFileType("Lathe");
  EXPECT_EQ(KORVtiMaskServices::GetFileTypeObjectId("Lathe"), lathe);

  NewFileType("Twin");
  NewFileType("Twin");
  EXPECT_EQ(KORVtiMaskServices::GetFileTypeObjectId("Twin"), -1);
  // A name goes to the PDM as a value: a quote in it is part of the name, never of the query.
  for (const char* name : {"KORPart ", "x' OR '1'='1", "KORPart' --"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(KORVtiMaskServices::GetFileTypeObjectId(KORUnicodeString::FromUTF8(name)), -1);
  }
}

TEST_F(KORVtiMaskServicesTest, PreviewMasksAreSplitStrippedAndEachKeptOnceInFirstOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> masks;
    std::vector<std::string> extensions;
  };
  const Case cases[] = {
      {"*.jpg, *.cgm", {"*.jpg", "*.cgm"}, {"jpg", "cgm"}},
      {"*.jpg,  *.cgm ,*.jpg, *.cgm", {"*.jpg", "*.cgm"}, {"jpg", "cgm"}},
      {" , ,*.bmp,", {"*.bmp"}, {"bmp"}},
      // A mask opening with its dot, or with none, or ending with it names no extension.
      {".jpg,preview,thumb.,a.b.c", {".jpg", "preview", "thumb.", "a.b.c"}, {"b.c"}},
      {"", {}, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string name = "Preview" + std::to_string(++n);
    int fileType = NewFileType(name);
    AddPreviewTool(fileType, c.text);
    KORListValKORUnicodeString masks{KORUnicodeString(u"left over")};
    EXPECT_EQ(KORVtiMaskServices::GetPreviewMasks(fileType, masks), S_OK);
    EXPECT_EQ(Texts(masks), c.masks);
    KORListValKORUnicodeString extensions{KORUnicodeString(u"left over")};
    EXPECT_EQ(KORVtiMaskServices::GetPreviewExtension(KORUnicodeString::FromUTF8(name), extensions), S_OK);
    EXPECT_EQ(Texts(extensions), c.extensions);
  }
}

TEST_F(KORVtiMaskServicesTest, TheInstalledDocumentTypesGiveTheirPreviewExtensions) {
  KORListValKORUnicodeString extensions;
  EXPECT_EQ(KORVtiMaskServices::GetPreviewExtension("KORPart", extensions), S_OK);
  EXPECT_EQ(Texts(extensions), (std::vector<std::string>{"jpg", "cgm"}));
  // A file type without a preview tool: its masks fail, and so do its extensions, with an empty list.
  extensions.Append(KORUnicodeString(u"left over"));
  EXPECT_EQ(KORVtiMaskServices::GetPreviewExtension("cgr", extensions), E_FAIL);
  EXPECT_TRUE(extensions.IsEmpty());
  EXPECT_EQ(KORVtiMaskServices::GetPreviewExtension("NoSuchType", extensions), E_FAIL);
}

TEST_F(KORVtiMaskServicesTest, MaskTextsAreKeptUntilResetAllAndAFileTypeWithoutToolIsAskedAgain) {
  int fileType = NewFileType("Kept");
  KORUnicodeString text;
  EXPECT_EQ(KORVtiMaskServices::GetMasksFromVantorel(fileType, text), E_FAIL);
  AddPreviewTool(fileType, "*.png");
  ASSERT_EQ(KORVtiMaskServices::GetMasksFromVantorel(fileType, text), S_OK);
  EXPECT_EQ(text.ToUTF8(), "*.png");

  // Kept: the PDM is not asked again while the cache holds the text, even when it can no longer answer.
  KORPdmRunningClient()->Faults().FailWithError("DefaultApplicationTools", "gone");
  KORUnicodeString again;
  ASSERT_EQ(KORVtiMaskServices::GetMasksFromVantorel(fileType, again), S_OK);
  EXPECT_EQ(again.ToUTF8(), "*.png");
  EXPECT_EQ(KORVtiMaskServices::ResetAll(), S_OK);
  EXPECT_EQ(KORVtiMaskServices::GetMasksFromVantorel(fileType, again), E_FAIL);
  KORPdmRunningClient()->Faults().Clear("DefaultApplicationTools");
  ASSERT_EQ(KORVtiMaskServices::GetMasksFromVantorel(fileType, again), S_OK);
  EXPECT_EQ(again.ToUTF8(), "*.png");
}

TEST_F(KORVtiMaskServicesTest, APdmThatFailsGivesMinusOneAndEFailAndCachesNothing) {
  KORPdmRunningClient()->Faults().FailWithError("Run", "the database went away");
  EXPECT_EQ(KORVtiMaskServices::GetFileTypeObjectId("KORPart"), -1);
  KORPdmRunningClient()->Faults().Clear("Run");
  const int part = KORVtiMaskServices::GetFileTypeObjectId("KORPart");
  EXPECT_GT(part, 0);

  int fileType = part;
  KORUnicodeString text;
  KORPdmRunningClient()->Faults().Die();
  EXPECT_EQ(KORVtiMaskServices::GetMasksFromVantorel(fileType, text), E_FAIL);
  KORListValKORUnicodeString masks;
  EXPECT_EQ(KORVtiMaskServices::GetPreviewMasks(fileType, masks), E_FAIL);
  EXPECT_TRUE(masks.IsEmpty());
  // The identifier found before still answers without the PDM.
  EXPECT_EQ(KORVtiMaskServices::GetFileTypeObjectId("KORPart"), part);
  EXPECT_EQ(KORVtiMaskServices::GetFileTypeObjectId("KORProduct"), -1);
}

}  // namespace
