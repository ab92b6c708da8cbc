// The New From configuration check against a fresh PDM installation: a main class prepared for template
// projects, one that is not (silent, accepted and declined), and no PDM session to ask.
#include "CCADDllAppTestSupport.h"
#include "KORPdmSetup.h"
#include "KORUIJournal.h"
#include "KORVtiDlgService.h"
#include "open/KORVtiNewFromServices.h"
#include "KORVtiPdmFixture.h"

namespace {

// Drives the New From configuration check through its outcomes and counts the warnings it shows.
// The installation's own main class passes without a warning; a test that needs one first makes
// the part class the main class. The journal answers the warning and keeps its text, so the answer
// is queued before the check is called.
class KORVtiNewFromServicesTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORVtiSetUI(1);
    KORUIJournal::Instance().Reset();
  }
  void TearDown() override {
    KORUIJournal::Instance().Reset();
    KORVtiPdmTest::TearDown();
  }
  static int Warnings() { return KORVtiTestShown("NewFromWarning"); }
};

TEST_F(KORVtiNewFromServicesTest, AMainClassWithTheTemplateAttributeNeedsNoWarning) {
  Connect();
  EXPECT_EQ(KORVtiCheckNewFromConfiguration(0), S_OK);
  EXPECT_EQ(KORVtiCheckNewFromConfiguration(1), S_OK);
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(KORVtiNewFromServicesTest, AMainClassWithoutTheTemplateAttributeWarnsUnlessSilent) {
  Connect();
  // Parts lack the template attribute, so from here on the check has something to warn about.
  ASSERT_TRUE(CoreSession().Database().SetMainClass(KORPdmDefaultClass::Part).IsOk());
  struct Case {
    const char* what;
    unsigned char silent;
    KORUIButton button;  // queued for the warning; none: KORUIButtonNone
    HRESULT result;
    int warnings;
  };
  const Case cases[] = {
      {"silent", 1, KORUIButtonNone, S_OK, 0},
      {"accepted", 0, KORUIButtonOK, S_OK, 1},
      {"closed", 0, KORUIButtonClose, E_FAIL, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KORUIJournal::Instance().Reset();
    // The silent case queues nothing, because no window is expected to take an answer.
    if (c.button) KORUIJournal::Instance().QueueAnswer("NewFromWarning", KORUIAnswer::Button(c.button));
    // Silent and accepted both give S_OK and differ only in the warning count; closing the warning
    // makes the check fail.
    EXPECT_EQ(KORVtiCheckNewFromConfiguration(c.silent), c.result);
    EXPECT_EQ(Warnings(), c.warnings);
    const auto warnings = KORUIJournal::Instance().EntriesFor("NewFromWarning");
    if (!warnings.empty()) {
      EXPECT_EQ(warnings.front().title, "Warning on New From");
      EXPECT_EQ(warnings.front().text, "Warning on New From");
    }
  }
}

TEST_F(KORVtiNewFromServicesTest, WithoutAPdmSessionOrWithAClientThatDiedTheCheckFails) {
  EXPECT_EQ(KORVtiCheckNewFromConfiguration(1), E_FAIL);
  Connect();
  // The client dies after a good connect, and the check then fails without a warning although
  // silent is 0.
  KORPdmRunningClient()->Faults().Die();
  EXPECT_EQ(KORVtiCheckNewFromConfiguration(0), E_FAIL);
  EXPECT_EQ(Warnings(), 0);
}

}  // namespace
