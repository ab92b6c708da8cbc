// The host-environment check against a fresh PDM installation: which database versions support it, how the
// configuration switches it on, the environment stored for a PDM object and when the user is asked.
#include "CCADDllAppTestSupport.h"
#include "KORDocumentServices.h"
#include "KORPdmObjectStore.h"
#include "KORPdmSetup.h"
#include "KORUIJournal.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "open/KORVtiEnvironmentCheck.h"
#include "KORVtiPdmFixture.h"

namespace {

// Runs the environment check against real PDM objects and reads its questions back from the
// user-interface journal. A test connects, stores parts under a named environment, queues the
// user's answer and then calls the check, whose result 1 lets the operation go on and 0 stops it.
// The journal shows whether the question came up. The configuration is read once and kept for the
// process, so settings are written before the first check and the kept values are dropped around
// every test.
class KORVtiEnvironmentCheckTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORVtiResetEnvironmentCheck();
    KORUIJournal::Instance().Reset();
  }
  // The user-interface mode goes back to 1 because one of the tests switches it to 0 and the mode
  // belongs to the module, not to the fixture.
  void TearDown() override {
    KORVtiResetEnvironmentCheck();
    KORUIJournal::Instance().Reset();
    KORVtiSetUI(1);
    KORVtiPdmTest::TearDown();
  }

  // The database catalogued with that version, and a client started again to read it, connected.
  void ConnectWithDatabaseVersion(const std::string& version) {
    // What an earlier connection left goes first, since the support test calls this in a loop
    // while still connected. The version must be catalogued before Register, so that the new
    // client meets it when it starts.
    KORVtiForgetModuleState();
    KORPdmUnregisterAutomation();
    KORVtiTestCatalogueVersion(Folder(), version);
    Register();
    Connect();
  }
  // A connected PDM whose database supports the check, with the open check configured.
  void ConnectWithOpenCheck() {
    // The third and fourth characters are "19", the lowest number the support test expects to
    // pass; "5.18.9" is expected to fail.
    ConnectWithDatabaseVersion("5.19.2");
    VR_WritePrivateProfileString(KORVtiSettings::CheckEnvironmentOnOpen, "true");
  }
  static KORUnicodeString CurrentEnvironment() {
    KORUnicodeString current;
    EXPECT_EQ(KORVtiGetKORVAEnvironment(current), S_OK);
    return current;
  }
  // An environment object of that name, and a part stored under it (none: a part with no environment).
  static IVtObject PartStoredUnder(const char* environment) {
    // The part is created through the core store and then fetched through the CAD interface's
    // session, because the check takes an IVtObject and not a core reference.
    KORPdmObjectStore store = CoreSession().ObjectStore();
    KORPdmRecord part;
    // The counter is static, so it runs on through the tests of the process and gives each part
    // its own file name: Bracket1.KORPart, then Bracket2.KORPart. RQX_NAME stays the same for all
    // of them.
    static int made = 0;
    EXPECT_TRUE(part.SetValue("RQX_NAME", KORPdmValue("Bracket")).IsOk());
    EXPECT_TRUE(part.SetValue("FILE_NAME", KORPdmValue("Bracket" + std::to_string(++made) + ".KORPart")).IsOk());
    if (environment) KORVtiTestStoreUnderEnvironment(store, part, environment);
    KORPdmObjectRef ref;
    const KORPdmStatus created = store.CreateObject(KORPdmDefaultClass::Part, part, ref);
    EXPECT_TRUE(created.IsOk()) << created.Message();
    return VtCADInterface->GetSession().GetObjectStore().RetrieveObject(ref.classId, ref.objectId);
  }
  static int Questions(const char* window) { return KORVtiTestShown(window); }
};

TEST_F(KORVtiEnvironmentCheckTest, TheThirdAndFourthCharactersOfTheDatabaseVersionDecideTheSupport) {
  EXPECT_FALSE(KORVtiIsEnvironmentCheckSupported());  // no database to ask
  struct Case {
    const char* version;
    bool supported;
  };
  // The two characters must be digits and reach 19. "5.20.1" gives 20 and "xx99" gives 99, so what
  // stands before them does not count. "5.1" is one character short, and "5.2x" and "5.ab" hold
  // letters where digits are needed.
  const Case cases[] = {{"5.19", true}, {"5.20.1", true}, {"xx99", true}, {"5.18.9", false}, {"5.1", false},
                        {"5.2x", false}, {"5.ab", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ConnectWithDatabaseVersion(c.version);
    EXPECT_EQ(KORVtiIsEnvironmentCheckSupported(), c.supported);
  }
}

TEST_F(KORVtiEnvironmentCheckTest, OnlyTrueInAnyCaseSwitchesACheckOnAndTheValueReadIsKept) {
  Connect();
  struct Case {
    const char* value;
    bool on;
  };
  const Case cases[] = {{"true", true}, {"TRUE", true}, {"yes", false}, {"1", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    // Without the reset a case would still see the value kept from the one before: "yes" comes
    // after "TRUE" and would be answered as on.
    KORVtiResetEnvironmentCheck();
    VR_WritePrivateProfileString(KORVtiSettings::CheckEnvironmentOnOpen, c.value ? c.value : "");
    VR_WritePrivateProfileString(KORVtiSettings::CheckEnvironmentOnSave, c.value ? c.value : "");
    EXPECT_EQ(KORVtiIsEnvironmentCheckOnOpenConfigured(), c.on);
    EXPECT_EQ(KORVtiIsEnvironmentCheckOnSaveConfigured(), c.on);
    // Kept for the process: a later change of the configuration is not seen.
    VR_WritePrivateProfileString(KORVtiSettings::CheckEnvironmentOnOpen, c.on ? "false" : "true");
    // The setting now says the opposite of the case's value, so an answer equal to c.on can come
    // only from the value kept at the first read.
    EXPECT_EQ(KORVtiIsEnvironmentCheckOnOpenConfigured(), c.on);
  }
}

TEST_F(KORVtiEnvironmentCheckTest, TheStoredEnvironmentIsTheNameOfTheEnvironmentObjectReferenced) {
  Connect();
  KORUnicodeString stored;
  KORVtiGetStoredKORVAEnvironment(PartStoredUnder("Styling"), stored);
  EXPECT_EQ(stored, KORUnicodeString("Styling"));
  // The string still holds "Styling" here, so the empty result shows that the call clears its
  // output for a part with no environment.
  KORVtiGetStoredKORVAEnvironment(PartStoredUnder(nullptr), stored);
  EXPECT_TRUE(stored.IsEmpty());
  KORVtiGetStoredKORVAEnvironment(IVtObject(), stored);
  EXPECT_TRUE(stored.IsEmpty());
}

TEST_F(KORVtiEnvironmentCheckTest, OpeningAnObjectOfAnotherEnvironmentAsksAndNoStops) {
  ConnectWithOpenCheck();
  const IVtObject other = PartStoredUnder("Styling");
  struct Case {
    const char* what;
    KORUIButton answer;
    int go;
  };
  for (const Case& c : {Case{"yes", KORUIButtonYes, 1}, Case{"no", KORUIButtonNo, 0}}) {
    SCOPED_TRACE(c.what);
    // A reset for every answer keeps the entry read by front() below from being the question of
    // the case before.
    KORUIJournal::Instance().Reset();
    KORUIJournal::Instance().QueueAnswer("KORVA Environment1", KORUIAnswer::Button(c.answer));
    EXPECT_EQ(KORVtiCheckKORVAEnvironmentOnOpenOfObject(other), c.go);
    const auto asked = KORUIJournal::Instance().EntriesFor("KORVA Environment1");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().title, "KORVA Environment");
    EXPECT_EQ(asked.front().style, 0x8800200u);
    EXPECT_NE(asked.front().text.find("registered with different KORVA Environment.\n"), std::string::npos);
  }
}

TEST_F(KORVtiEnvironmentCheckTest, NoQuestionWhenNothingDiffersOrTheCheckDoesNotApply) {
  ConnectWithOpenCheck();
  const IVtObject other = PartStoredUnder("Styling");
  // The name is taken from the running environment instead of being written out, so the part
  // matches whatever environment the tests run in.
  const IVtObject same = PartStoredUnder(CurrentEnvironment().ToUTF8().c_str());
  const IVtObject none = PartStoredUnder(nullptr);
  // Each answered No if it were asked.
  KORUIJournal::Instance().SetStandingAnswer("KORVA Environment1", KORUIAnswer::Button(KORUIButtonNo));
  EXPECT_EQ(KORVtiCheckKORVAEnvironmentOnOpenOfObject(same), 1);
  EXPECT_EQ(KORVtiCheckKORVAEnvironmentOnOpenOfObject(none), 1);
  EXPECT_EQ(KORVtiCheckKORVAEnvironmentOnOpenOfObject(IVtObject()), 1);
  {
    // The suppression lasts as long as this object. The block ends it, and the query after the
    // block answers 0 again.
    KORVtiEnvironmentCheckSuppression suppressed(KORVtiEnvironmentCheckSuppression::Open);
    EXPECT_EQ(KORVtiIsEnvironmentCheckOnOpenSuppressed(), 1);
    EXPECT_EQ(KORVtiCheckKORVAEnvironmentOnOpenOfObject(other), 1);
  }
  EXPECT_EQ(KORVtiIsEnvironmentCheckOnOpenSuppressed(), 0);
  EXPECT_EQ(Questions("KORVA Environment1"), 0);

  // The module's user-interface mode does not silence it.
  KORVtiSetUI(0);
  // The same part and the same standing No now stop the opening. This proves that the answer was
  // in force all along, and that the results of 1 above came from no question being asked.
  EXPECT_EQ(KORVtiCheckKORVAEnvironmentOnOpenOfObject(other), 0);
  EXPECT_EQ(Questions("KORVA Environment1"), 1);
  KORUIJournal::Instance().ClearStandingAnswer("KORVA Environment1");
}

TEST_F(KORVtiEnvironmentCheckTest, ADocumentItemNotInThePdmIsNeverQuestioned) {
  ConnectWithOpenCheck();
  // Both checks are switched on, so the answers of 1 below come from the item not being in the PDM
  // and not from a check that is off.
  VR_WritePrivateProfileString(KORVtiSettings::CheckEnvironmentOnSave, "true");
  KORSession::Create("environment check");
  KORDocumentRef part;
  ASSERT_EQ(KORFileMenuMethods::New("KORPart", part), S_OK);
  KORIDBItemInt_var item(part->GetObject());
  ASSERT_TRUE(item);
  EXPECT_EQ(KORVtiCheckKORVAEnvironmentOnOpen(item), 1);
  EXPECT_EQ(KORVtiCheckKORVAEnvironmentOnSave(item), 1);
  EXPECT_EQ(KORVtiCheckKORVAEnvironmentOnOpen(nullptr), 1);
  EXPECT_TRUE(KORUIJournal::Instance().EntriesFor("KORVA Environment").empty());
  KORSession::End();
}

}  // namespace
