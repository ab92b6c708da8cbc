// The exchange table among the host's reference files (its format, look-ups and the target types and
// extensions the PDM confirms), the file version of a document in the PDM and the database versions, against
// a fresh PDM installation and host documents on disk.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "KORTestEnv.h"
#include "engine/CCADDllApp.h"
#include "KORIDBItemInPDM.h"
#include "KORSession.h"
#include "KORVtiPdmDocuments.h"
#include "KORVtiPdmFixture.h"
#include "session/KORVtiBehaviorTables.h"

namespace {

// The set-up leaves the table unwritten and the module unconnected; each test writes its own lines
// and connects only if it needs the PDM.
class KORVtiBehaviorTablesTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("behaviour tables test");
    KORVtiResetClassBehaviorsForExchange();
    _reffiles = std::filesystem::path(Folder()).parent_path() / "reffiles";
    std::filesystem::create_directories(_reffiles / "vantorel");
    _path.emplace("KORReffilesPath", _reffiles.string().c_str());
  }
  void TearDown() override {
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    // The variable is dropped before the table is cleared, so no later load reads this test's
    // folder.
    _path.reset();
    KORVtiResetClassBehaviorsForExchange();
    KORVtiPdmTest::TearDown();
  }
  void Write(const std::string& text) {
    // Replaces the whole table. The temporary stream closes at the end of the statement, so the
    // text is on disk before the next look-up.
    std::ofstream(_reffiles / "vantorel" / "ClassBehaviorsForExchange.txt", std::ios::trunc) << text;
  }
  static std::string FileTypeOfTarget(const char* target, HRESULT expected = S_OK) {
    // The old text shows whether a failed look-up clears its output: the tests expect an empty
    // string with E_FAIL, not "left over".
    KORUnicodeString type(u"left over");
    EXPECT_EQ(KORVtiGetFileTypeOfExchangeTarget(target, type), expected) << target;
    return type.ToUTF8();
  }
  // The part is only saved on disk; a test that needs it in the PDM must put it there itself.
  KORIDBItemInt_var Part(const char* name) {
    _documents.push_back(KORVtiTestSaved("KORPart", (std::filesystem::path(Folder()) / "work" / name).string()));
    return KORIDBItemInt_var(_documents.back()->GetObject());
  }

  std::filesystem::path _reffiles;
  std::optional<KORTestEnv> _path;
  std::vector<KORDocumentRef> _documents;
};

TEST_F(KORVtiBehaviorTablesTest, FieldsAreStrippedTheLastKeepsItsSeparatorsAndTheFirstLineAnswers) {
  Write(" KORPart ; Light ;cgr; cgr ;RQX_KORVA_REPRESENT\n"
        "KORPart;Two Words;my file type;ext;BEHAVIOUR;WITH;SEPARATORS\n\n"
        "KORProduct;Light;model;model;RQX_KORVA_MODEL\n");
  // Two lines name the target Light, with cgr for KORPart and model for KORProduct; the earlier
  // one gives the answer.
  EXPECT_EQ(FileTypeOfTarget("Light"), "cgr") << "the first line of the target";
  EXPECT_EQ(FileTypeOfTarget("Two Words"), "my file type") << "blanks inside a field stay";
  EXPECT_EQ(FileTypeOfTarget("light", E_FAIL), "") << "comparisons are exact";
  KORUnicodeString text;
  ASSERT_EQ(KORVtiGetIntegrationBehaviorOfFileType("my file type", text), S_OK);
  // Only the first four semicolons separate fields, so the fifth field takes the rest of the line
  // with its own semicolons.
  EXPECT_EQ(text.ToUTF8(), "BEHAVIOUR;WITH;SEPARATORS");
  ASSERT_EQ(KORVtiGetFileTypeOfExtension("model", text), S_OK);
  EXPECT_EQ(text.ToUTF8(), "model") << "read past the blank line";
  // The table holds extensions without the dot, and the look-up does not strip one.
  EXPECT_EQ(KORVtiGetFileTypeOfExtension(".model", text), E_FAIL);
  EXPECT_TRUE(text.IsEmpty());
}

TEST_F(KORVtiBehaviorTablesTest, ABadLineFailsTheLoadAndTheLinesBeforeItStillAnswer) {
  // The three bad lines have four fields instead of five, a blank field in the middle, and a blank
  // last field.
  for (const char* bad : {"KORPart;Few;cgr;RQX_KORVA_REPRESENT\n", "KORPart;Empty; ;cgr;RQX\n", "KORPart;Last;cgr;cgr; \n"}) {
    SCOPED_TRACE(bad);
    KORVtiResetClassBehaviorsForExchange();
    Write(std::string("KORPart;Before;cgr;cgr;RQX_KORVA_REPRESENT\n") + bad + "KORPart;After;cgr;cgr;RQX_KORVA_REPRESENT\n");
    EXPECT_EQ(KORVtiLoadClassBehaviorsForExchange(), E_FAIL);
    EXPECT_EQ(FileTypeOfTarget("Before"), "cgr");
    // Loading stops at the bad line, so the good line after it is not known.
    EXPECT_EQ(FileTypeOfTarget("After", E_FAIL), "");
    // Each look-up reads the table again from the start: a mended file is seen, no line twice.
    Write("KORPart;Before;cgr;cgr;RQX_KORVA_REPRESENT\nKORPart;After;model;model;RQX_KORVA_MODEL\n");
    // There is no reset between the rewrite and this look-up, so the answer must come from a fresh
    // read.
    EXPECT_EQ(FileTypeOfTarget("After"), "model");
  }
  std::filesystem::remove(_reffiles / "vantorel" / "ClassBehaviorsForExchange.txt");
  KORVtiResetClassBehaviorsForExchange();
  EXPECT_EQ(KORVtiLoadClassBehaviorsForExchange(), E_FAIL);
}

TEST_F(KORVtiBehaviorTablesTest, TargetTypesAreTheExchangeTypesOfTheItemsTypeOnceEach) {
  ConnectModule();
  Write("KORPart;Light;cgr;cgr;RQX_KORVA_REPRESENT\n"
        "KORPart;Model;model;model;RQX_KORVA_MODEL\n"
        "KORPart;Light;model;model;RQX_KORVA_MODEL\n"
        "KORPart;Sheet;KORDrawing;KORDrawing;RQX_KORVA_DRAWING\n"
        "KORProduct;Assembly Light;cgr;cgr;RQX_KORVA_REPRESENT\n");
  // The list starts with an entry, to show that results are added to it and compared with what it
  // already holds.
  KORListValKORUnicodeString targets{KORUnicodeString(u"Model")};
  ASSERT_EQ(KORVtiGetExchangeTargetTypes(Part("exchange.KORPart"), targets), S_OK);
  std::vector<std::string> texts;
  for (const KORUnicodeString& target : targets) texts.push_back(target.ToUTF8());
  // Model is already there, Light is added once although two lines name it, Sheet leads to a
  // drawing, and Assembly Light belongs to KORProduct, which leaves two entries.
  EXPECT_EQ(texts, (std::vector<std::string>{"Model", "Light"}))
      << "an entry already there counts; a drawing is no exchange type";
  EXPECT_EQ(KORVtiGetExchangeTargetTypes(nullptr, targets), E_FAIL);
}

TEST_F(KORVtiBehaviorTablesTest, TheExtensionOfATargetIsTheOneThePdmListsForItsFileType) {
  ConnectModule();
  Write("KORPart;Light;cgr;cgr;RQX_KORVA_REPRESENT\nKORPart;Odd;cgr;odd;RQX_KORVA_REPRESENT\n");
  // The table says cgr, but the answer carries the dot.
  EXPECT_EQ(KORVtiGetExtensionsOfExchangeTarget("Light").ToUTF8(), ".cgr");
  EXPECT_EQ(KORVtiGetExtensionsOfExchangeTarget("Odd").ToUTF8(), "") << "the PDM does not list .odd";
  EXPECT_EQ(KORVtiGetExtensionsOfExchangeTarget("None").ToUTF8(), "");
}

TEST_F(KORVtiBehaviorTablesTest, TheFileVersionOfACheckedInDocumentAndTheDatabaseVersions) {
  ConnectModule();
  KORIDBItemInt_var part = Part("versioned.KORPart");
  // Starting at -1 shows that both values are really written, as neither expected version is
  // negative.
  int32_t local = -1, stored = -1;
  EXPECT_EQ(KORVtiGetFileVersion(part, local, stored), E_FAIL) << "not in the PDM";
  ToState(KORVtiTestInPdm(CoreSession(), _documents.back()), 1);
  // The item was already asked before the PDM held its document, so it is reset to keep the next
  // answer from resting on that first one.
  KORIDBItemInPDM_var(part.get())->ResetAll();
  ASSERT_EQ(KORVtiGetFileVersion(part, local, stored), S_OK);
  EXPECT_EQ(local, 1);
  EXPECT_EQ(stored, 1);
  double version = -1, original = -1;
  ASSERT_EQ(KORVtiGetVantorelDBVersion(version, original), S_OK);
  // The two versions differ, so outputs handed back in the wrong order would fail here.
  EXPECT_DOUBLE_EQ(version, 5.20);
  EXPECT_DOUBLE_EQ(original, 5.18);
}

}  // namespace
