// The Tools/Options dialog: pages built by editor factories found in the dictionary, driven by answers.
#include "KORDictionary.h"
#include "KOREditor.h"
#include "KORUITestFixture.h"

// Named, not anonymous: the host's class macros define members that must stay visible.
namespace kor_ui_editor_test {

// The dialog gets its pages from the factory and the tests never hold one, so pages report through
// these namespace variables. The recorded order of calls is what the tests compare.
std::vector<std::string> calls;
int stored = 0;  // the setting as saved
int pending = 0; // the setting as edited, before commit

// A page with one check box. An edit goes to pending and reaches stored on commit only. The
// methods without override are reached through the KORIUserSettings tie set up below, so their
// signatures must fit that interface.
class TestSettings : public KOREditor {
  KORDeclareClass
 public:
  HRESULT BuildEditor(KORDlgFrame* parent) {
    calls.push_back("Build");
    _button = new KORDlgCheckButton(parent, "UIShow", 0);
    AddAnalyseNotificationCB(_button.Get(), KORDlgCheckButton::GetChkBModifyNotification(),
                             [this](KORCommand*, KORNotification*) { pending = _button->IsChecked() ? 1 : 0; });
    return S_OK;
  }
  HRESULT SetUserSettingsValue() {
    calls.push_back("Set");
    // Reloads the edited value from the saved one. The dialog calls this after building the page
    // and again after a reset, so unsaved edits are dropped here. The button is tested because it
    // does not exist before BuildEditor.
    pending = stored;
    if (_button) _button->SetState(stored ? KORDlgCheck : KORDlgUncheck);
    return S_OK;
  }
  HRESULT CommitModification() {
    calls.push_back("Commit");
    stored = pending;
    return S_OK;
  }
  // Leaves stored alone, which is all a cancel needs: the edited value was never written to it.
  HRESULT CancelModification() {
    calls.push_back("Cancel");
    return S_OK;
  }
  HRESULT CloseWindowFromEditor() override {
    calls.push_back("Close");
    return S_OK;
  }
  // Changes the saved value but neither pending nor the box. Both follow in the
  // SetUserSettingsValue call that the dialog makes next.
  HRESULT ResetUserSettingsValue() {
    calls.push_back("Reset");
    stored = 0;
    return S_OK;
  }

 private:
  // Callbacks need a command on the subscriber's side: the page's own, destroyed with the editor.
  struct Subscriber : KORCommand {};
  // Gives the page the same call that commands have, and makes the subscriber on first use.
  KORCommandCallbackId AddAnalyseNotificationCB(KORCommand* sender, const char* n, KORCommandCallback cb) {
    if (!_subscriber) _subscriber = new Subscriber();
    return _subscriber->AddAnalyseNotificationCB(sender, n, std::move(cb));
  }

 public:
  // The callback captures this. Destroying the subscriber with the page ends the subscription, so
  // no notification can reach a page that is gone.
  ~TestSettings() override { KORCommandDeletion(_subscriber.Get()); }

 private:
  KORCommandRef<KORDlgCheckButton> _button;
  KORCommandRef<KORCommand> _subscriber;
};

class TestFactory : public KOREditorFactory {
  KORDeclareClass
 public:
  // The dialog asks for a page by interface name. Other names are refused before anything is made.
  HRESULT CreateEditor(const std::string& interfaceName, KORBaseUnknown_var& editor) override {
    if (interfaceName != "KORIUserSettings") return E_NOINTERFACE;
    KORBaseUnknown_var made;
    // Attach takes over the reference that comes with new. The page is then asked for its settings
    // interface; if it has none, editor stays null and the result is E_FAIL. Otherwise editor
    // keeps the page alive after made releases it.
    made.Attach(new TestSettings());
    KORIUserSettings_var settings(made.get());
    editor = settings;
    return editor ? S_OK : E_FAIL;
  }
  bool IsEditorName(const std::string& name) override { return name == "TestSettings"; }
};

// The factory is declared as an extension of KORUserSettingsManager, and that is how the dialog
// finds it from a settings manager.
KORImplementClass(TestSettings, KORImplementation, KOREditor, "KORNull", "KORUITests")
KORImplementClass(TestFactory, KORCodeExtension, KOREditorFactory, "KORUserSettingsManager", "KORUITests")
KORImplementTIE(KORIUserSettings, TestSettings)
KORImplementBOA(KORBaseUnknown, TestFactory)

class KOREditorTest : public KORUITest {
 protected:
  void SetUp() override {
    KORUITest::SetUp();
    calls.clear();
    stored = 0;
    pending = 0;
    KORDictionaryOwnerScope scope("KORUITests", "KORUITests");
    // The creation functions come from the macros above. They are entered here, under the test's
    // owner name, so that TearDown can take them out again.
    KORFillDictionary(TestSettings::MetaObject(), KORIUserSettings::MetaObject(), &CreateTIEKORIUserSettingsTestSettings);
    KORFillDictionary(TestFactory::MetaObject(), KORBaseUnknown::MetaObject(), &CreateBOAKORBaseUnknownTestFactory);
  }
  void TearDown() override {
    KORApplication::Reset();  // dialogs and pages go before their classes leave the dictionary
    KORRemoveDictionaryEntries("KORUITests");
    KORUITest::TearDown();
  }
};

struct OptionsCase {
  const char* label;
  bool queue;
  KORUIAnswer answer;
  // The value of stored after the dialog has closed, starting from 0.
  int expectedStored;
  std::vector<std::string> expectedCalls;
  friend void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.label; }
};

class OptionsAnswers : public KOREditorTest, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(OptionsAnswers, ReachThePages) {
  const OptionsCase& c = GetParam();
  if (c.queue) Journal().QueueAnswer(KORDlgToolsOptions::WindowName(), c.answer);
  // No factory accepts the second name, so that page is left out and the dialog opens with the
  // first alone.
  KORCommandRef<KORDlgToolsOptions> dialog = KORDlgToolsOptions::Open({"TestSettings", "NoFactoryForThis"});
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->PageNames(), (std::vector<std::string>{"TestSettings"}));
  App().Pump();
  EXPECT_EQ(stored, c.expectedStored);
  EXPECT_EQ(calls, c.expectedCalls);
  EXPECT_FALSE(dialog) << "the dialog destroys itself when it closes";
}

// Ticking sets pending to 1, so OK stores 1 and Cancel leaves 0. Closing without an answer is
// handled as a cancel. In the reset case the tick gives pending 1, Reset sets stored to 0, and the
// Set that follows copies 0 back to pending, so OK commits 0. Close comes last in each case.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsAnswers,
    ::testing::Values(
        OptionsCase{"TickAndOK", true, KORUIAnswer::Button(KORUIButtonOK).Check("UIShow"), 1,
                    {"Build", "Set", "Commit", "Close"}},
        OptionsCase{"TickAndCancel", true, KORUIAnswer::Button(KORUIButtonCancel).Check("UIShow"), 0,
                    {"Build", "Set", "Cancel", "Close"}},
        OptionsCase{"NothingQueuedCloses", false, KORUIAnswer(), 0, {"Build", "Set", "Cancel", "Close"}},
        OptionsCase{"ResetThenOK", true, KORUIAnswer::Button(KORUIButtonOK).Check("UIShow").PushButton("Reset"), 0,
                    {"Build", "Set", "Reset", "Set", "Commit", "Close"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(KOREditorTest, FactoriesComeFromTheSettingsManagersCodeExtensions) {
  KORBaseUnknown_var manager = KORDlgToolsOptions::NewSettingsManager();
  std::vector<KOREditorFactory*> factories = KORDlgToolsOptions::FindEditorFactories(manager.get());
  ASSERT_EQ(factories.size(), 1u);
  EXPECT_TRUE(factories[0]->IsEditorName("TestSettings"));
  // The pointers themselves are compared: a second lookup must return the same factory objects and
  // not make new ones.
  EXPECT_EQ(factories, KORDlgToolsOptions::FindEditorFactories(manager.get())) << "one extension per manager";
}

}  // namespace kor_ui_editor_test
