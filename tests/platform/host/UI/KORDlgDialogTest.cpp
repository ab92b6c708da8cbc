// Dialogs driven by queued answers as a person would, firing the same callbacks; defaults and refusals.
#include "KORDlgControls.h"
#include "KORDlgDialog.h"
#include "KORDlgFile.h"
#include "KORDlgMainWindow.h"
#include "KORUITestFixture.h"

namespace {

// A dialog shaped like the Save As Type dialog, and a subscriber that writes what it is told.
class TypesDialog : public KORCommand {
 public:
  // The command is the subscriber and also holds the log, so the lambdas reach the controls and
  // the log through this.
  TypesDialog() : KORCommand(nullptr, "TypesDialogOwner") {
    dialog = new KORDlgDialog(KORDlgMainWindow::Get(), "Save As Type", 0x2040201);
    auto* frame = new KORDlgFrame(dialog, "FrameId", 0x40001);
    list = new KORDlgSelectorList(frame, "Types", 0);
    for (const char* type : {"KORPart", "KORProduct", "cgr"}) list->SetLine(type);
    // Lines count from 0 here, so this selects KORPart. The answers count from 1: Select("Types",
    // {2}) is logged as select:1.
    list->SetSelect({0});
    link = new KORDlgCheckButton(frame, "LinktoOriginalDoc", 0);
    link->SetState(KORDlgCheck);
    // The list and the box got their initial values before any callback was added, so those values
    // cannot appear in the log. An empty selection is logged as -1, since front() on an empty
    // vector is undefined.
    AddAnalyseNotificationCB(list, KORDlgSelectorList::GetListSelectNotification(), [this](KORCommand*, const auto&) {
      log += "select:" + std::to_string(list->GetSelect().empty() ? -1 : list->GetSelect().front()) + ";";
    });
    AddAnalyseNotificationCB(link, KORDlgCheckButton::GetChkBModifyNotification(),
                             [this](KORCommand*, const auto&) { log += link->IsChecked() ? "link:on;" : "link:off;"; });
    // The type and the box are read when OK arrives, so the logged text also shows that the steps
    // of the answer were applied before the button. This handler needs a selected line. It is the
    // one that hides the dialog; after cancel or close the dialog stays visible.
    AddAnalyseNotificationCB(dialog, KORDlgDialog::GetDiaOKNotification(), [this](KORCommand*, const auto&) {
      std::string type;
      list->GetLine(list->GetSelect().front(), type);
      log += "ok(" + type + (link->IsChecked() ? ",1)" : ",0)");
      dialog->SetVisibility(KORDlgHide);
    });
    AddAnalyseNotificationCB(dialog, KORDlgDialog::GetDiaCANCELNotification(),
                             [this](KORCommand*, const auto&) { log += "cancel"; });
    AddAnalyseNotificationCB(dialog, KORDlgDialog::GetWindCloseNotification(),
                             [this](KORCommand*, const auto&) { log += "close"; });
  }
  KORDlgDialog* dialog;
  KORDlgSelectorList* list;
  KORDlgCheckButton* link;
  std::string log;
};

struct AnswerCase {
  const char* label;
  // GoogleTest finds this by argument-dependent lookup and prints the label of a failing case
  // instead of the bytes of the struct.
  friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.label; }
  // When false, nothing is queued and the answer field is ignored.
  bool queue;
  KORUIAnswer answer;
  // This flag and the next disable a control before the dialog is shown, to check that an answer
  // cannot use what a person could not.
  bool linkInsensitive;
  bool okInsensitive;
  const char* expectedLog;
  bool stillVisible;
};

class DialogAnswers : public KORUITest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DialogAnswers, DriveTheCallbacks) {
  const AnswerCase& c = GetParam();
  // Made with new because a command is destroyed through RequestDelayedDestruction, as at the end
  // of this test.
  TypesDialog* owner = new TypesDialog();
  if (c.linkInsensitive) owner->link->SetSensitivity(KORDlgDisable);
  if (c.okInsensitive) owner->dialog->SetOKSensitivity(KORDlgDisable);
  if (c.queue) Journal().QueueAnswer("Save As Type", c.answer);
  // Showing the dialog only schedules the answer. The log must still be empty here and fills
  // during the pump.
  owner->dialog->SetVisibility(KORDlgShow);
  EXPECT_EQ(owner->log, "") << "answers arrive through the event loop";
  App().Pump();
  EXPECT_EQ(owner->log, c.expectedLog);
  EXPECT_EQ(owner->dialog->IsVisible(), c.stillVisible);
  owner->RequestDelayedDestruction();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogAnswers,
    ::testing::Values(
        AnswerCase{"SelectSecondAndOK", true, KORUIAnswer::Button(KORUIButtonOK).Select("Types", {2}), false, false,
                   "select:1;ok(KORProduct,1)", false},
        AnswerCase{"UntickSelectThirdOK", true,
                   KORUIAnswer::Button(KORUIButtonOK).Check("LinktoOriginalDoc", false).Select("Types", {3}), false,
                   false, "link:off;select:2;ok(cgr,0)", false},
        // Ticking a box that is already ticked changes nothing and notifies nothing.
        AnswerCase{"TickTickedOK", true, KORUIAnswer::Button(KORUIButtonOK).Check("LinktoOriginalDoc", true), false,
                   false, "ok(KORPart,1)", false},
        AnswerCase{"NothingQueuedCloses", false, KORUIAnswer(), false, false, "close", true},
        AnswerCase{"Cancel", true, KORUIAnswer::Button(KORUIButtonCancel), false, false, "cancel", true},
        AnswerCase{"NoSuchLineFallsBackToClose", true, KORUIAnswer::Button(KORUIButtonOK).Select("Types", {4}), false,
                   false, "close", true},
        AnswerCase{"NoSuchControl", true, KORUIAnswer::Button(KORUIButtonOK).Check("Missing"), false, false, "close",
                   true},
        AnswerCase{"InsensitiveBoxRefused", true, KORUIAnswer::Button(KORUIButtonOK).Check("LinktoOriginalDoc", false),
                   true, false, "close", true},
        AnswerCase{"InsensitiveOKRefused", true, KORUIAnswer::Button(KORUIButtonOK).Select("Types", {2}), false, true,
                   "select:1;close", true},
        AnswerCase{"TwoLinesInASingleList", true, KORUIAnswer::Button(KORUIButtonOK).Select("Types", {1, 2}), false,
                   false, "close", true},
        AnswerCase{"LeftOpen", true, KORUIAnswer::LeaveOpen().Select("Types", {3}), false, false, "select:2;", true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(KORUITest, AnswerAppliedAfterTheShowerSubscribed) {
  // A dialog shown before its owner subscribes still delivers its answer to that owner.
  auto* dialog = new KORDlgDialog(KORDlgMainWindow::Get(), "Report", KORDlgWndBtnOK);
  Journal().QueueAnswer("Report", KORUIAnswer::Button(KORUIButtonOK));
  dialog->SetVisibility(KORDlgShow);
  int ok = 0;
  auto* owner = new KORCommand(nullptr, "owner");
  // The subscription comes after the show but before the pump, and the pump is where the answer is
  // applied.
  owner->AddAnalyseNotificationCB(dialog, KORDlgDialog::GetDiaOKNotification(),
                                  [&](KORCommand*, const auto&) { ++ok; });
  App().Pump();
  EXPECT_EQ(ok, 1);
}

TEST_F(KORUITest, HiddenBeforeThePumpGetsNoAnswer) {
  auto* dialog = new KORDlgDialog(KORDlgMainWindow::Get(), "Gone", KORDlgWndBtnOKCancel);
  Journal().QueueAnswer("Gone", KORUIAnswer::Button(KORUIButtonOK));
  dialog->SetVisibility(KORDlgShow);
  // Hiding before the pump withdraws the dialog from answering. The answer is not used up: it
  // stays queued under the dialog's name, and the journal gets no answer line.
  dialog->SetVisibility(KORDlgHide);
  App().Pump();
  EXPECT_EQ(Journal().PendingAnswers("Gone"), 1u);
  EXPECT_TRUE(Lines("answer").empty());
}

TEST_F(KORUITest, DestroyedSubscriberIsNotCalled) {
  auto* dialog = new KORDlgDialog(KORDlgMainWindow::Get(), "D", KORDlgWndBtnOKCancel);
  int calls = 0;
  auto* gone = new KORCommand(nullptr, "gone");
  gone->AddAnalyseNotificationCB(dialog, KORDlgDialog::GetDiaOKNotification(), [&](KORCommand*, const auto&) { ++calls; });
  // This destroys the command at once, without a pump, and takes its subscription with it. The
  // test checks both the subscriber count and an actual send, because a stale callback would use a
  // destroyed command.
  KORCommandDeletion(gone);
  EXPECT_EQ(dialog->SubscriberCount(KORDlgDialog::GetDiaOKNotification()), 0u);
  dialog->SendNotification<KORDiaOKNotification>();
  EXPECT_EQ(calls, 0);
}

TEST_F(KORUITest, ComboTypedAndSelected) {
  auto* frame = new KORDlgDialog(KORDlgMainWindow::Get(), "Scripts", KORDlgWndBtnOKCancel);
  auto* combo = new KORDlgCombo(frame, "CScript01", KORDlgCmbEntry);
  combo->SetLine("");
  combo->SetLine("Run (a.vbs)");
  combo->SetLine("Check (b.vbs)");
  std::vector<std::string> seen;
  auto* owner = new KORCommand(nullptr, "owner");
  // The same callback serves both notifications and reads the field while it is being notified, so
  // the combo must update its field before it sends.
  for (const char* n : {KORDlgCombo::GetComboSelectNotification(), KORDlgCombo::GetComboEditModifyNotification()}) {
    owner->AddAnalyseNotificationCB(combo, n, [&](KORCommand*, KORNotification* notification) {
      seen.push_back(std::string(notification->GetNotificationName()) + "=" + combo->GetField());
    });
  }
  // Answer applies the steps at once, with no show and no pump, and returns the button that ended
  // it. LeaveOpen ends with none.
  EXPECT_EQ(frame->Answer(KORUIAnswer::LeaveOpen().Select("CScript01", {3}).Type("CScript01", "Run (a.vbs)")),
            KORUIButtonNone);
  EXPECT_EQ(seen, (std::vector<std::string>{"KORComboSelectNotification=Check (b.vbs)",
                                            "KORComboEditModifyNotification=Run (a.vbs)"}));
  EXPECT_EQ(combo->GetSelect(), 1);  // the typed text matches line 2
}

TEST_F(KORUITest, LockedControlRefusesSteps) {
  auto* dialog = new KORDlgDialog(KORDlgMainWindow::Get(), "Options", KORDlgWndBtnOKCancel);
  // The lock starts locked, and associating the button in the statement after next makes it
  // insensitive immediately.
  auto* lock = new KORDlgLock(dialog, "UIShowLock", "UIShow", true, 0);
  auto* button = new KORDlgCheckButton(dialog, "UIShow", 0);
  lock->AddAssociatedDialog(button);
  EXPECT_FALSE(button->IsSensitive());
  // The tick is refused, so the answer ends with close instead of the requested OK and the box
  // stays unticked. The same answer succeeds once the lock is released.
  EXPECT_EQ(dialog->Answer(KORUIAnswer::Button(KORUIButtonOK).Check("UIShow")), KORUIButtonClose);
  EXPECT_FALSE(button->IsChecked());
  lock->SetLockState(false);
  EXPECT_EQ(dialog->Answer(KORUIAnswer::Button(KORUIButtonOK).Check("UIShow")), KORUIButtonOK);
  EXPECT_TRUE(button->IsChecked());
}

TEST_F(KORUITest, RadioButtonsOfOneParentExcludeEachOther) {
  auto* dialog = new KORDlgDialog(KORDlgMainWindow::Get(), "Synchronize", KORDlgWndBtnOKCancel);
  auto* latest = new KORDlgRadioButton(dialog, "RadioButton001", 0);
  auto* under = new KORDlgRadioButton(dialog, "RadioButton002", 0);
  latest->SetState(KORDlgCheck);
  // The answer names just the second button. The first is unchecked because both have the same
  // parent.
  dialog->Answer(KORUIAnswer::Button(KORUIButtonOK).Choose("RadioButton002"));
  EXPECT_FALSE(latest->IsChecked());
  EXPECT_TRUE(under->IsChecked());
}

TEST_F(KORUITest, MultiListRowsKeepNumberOrderWithoutGaps) {
  auto* dialog = new KORDlgDialog(KORDlgMainWindow::Get(), "Global Refresh", KORDlgWndBtnOKCancel);
  // The arguments of SetColumnItem are the column, the text and the row number, and rows count
  // from 1. GetColumnItem takes a column and a line, and lines count from 0.
  auto* list = new KORDlgMultiList(dialog, "MultilistReport", 0xc0000);
  list->SetColumnTitles({"#", "Name"});
  // Rows 1 and 3 only (row 2 hidden): two lines, in number order, whatever order they were set in.
  list->SetColumnItem(0, "03", 3, KORDlgDataAdd);
  list->SetColumnItem(1, "B", 3, KORDlgDataAdd);
  list->SetColumnItem(0, "01", 1, KORDlgDataAdd);
  // This overload takes an icon name between the text and the row number.
  list->SetColumnItem(1, "A", "I_Refresh", 1, KORDlgDataAdd);
  ASSERT_EQ(list->GetLineCount(), 2);
  std::string text;
  ASSERT_TRUE(list->GetColumnItem(1, 0, text));
  EXPECT_EQ(text, "A");
  EXPECT_EQ(list->GetColumnIcon(1, 0), "I_Refresh");
  ASSERT_TRUE(list->GetColumnItem(0, 1, text));
  EXPECT_EQ(text, "03");
  EXPECT_FALSE(list->GetColumnItem(0, 2, text));
  EXPECT_EQ(list->Describe(), "MultilistReport: [01|A,03|B]");
}

struct FileCase {
  const char* label;
  friend void PrintTo(const FileCase& c, std::ostream* os) { *os << c.label; }
  // Either the multiple selection flag or 0, which allows a single file.
  unsigned long style;
  bool queue;
  KORUIAnswer answer;
  const char* expectedLog;
  // The number of files the dialog must report afterwards, whichever way it ended.
  int selected;
};

class FileAnswers : public KORUITest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileAnswers, ChooseFiles) {
  const FileCase& c = GetParam();
  auto* file = new KORDlgFile(KORDlgMainWindow::Get(), "Holvane: Bulk Loading", c.style);
  file->SetFilterStrings({"Parts", "Products"}, {"*.KORPart", "*.KORProduct"});
  file->SetDirectory("/work/start");
  std::string log;
  auto* owner = new KORCommand(nullptr, "owner");
  owner->AddAnalyseNotificationCB(file, KORDlgFile::GetDiaOKNotification(), [&](KORCommand*, const auto&) {
    // The count is logged with the OK, so an OK without files (ok:0) can be told from one with two
    // files (ok:2).
    log += "ok:" + std::to_string(file->GetSelectionCount());
  });
  owner->AddAnalyseNotificationCB(file, KORDlgFile::GetDiaCANCELNotification(), [&](KORCommand*, const auto&) {
    log += "cancel";
  });
  if (c.queue) Journal().QueueAnswer("Holvane: Bulk Loading", c.answer);
  file->SetVisibility(KORDlgShow);
  App().Pump();
  EXPECT_EQ(log, c.expectedLog);
  EXPECT_EQ(file->GetSelectionCount(), c.selected);
}

// A file dialog falls back to cancel where a plain dialog falls back to close. Two files for a
// single selection are refused as a whole: the first is not kept and the count is 0. OK without
// files is still an OK, so a handler has to expect an empty selection.
INSTANTIATE_TEST_SUITE_P(
    Table, FileAnswers,
    ::testing::Values(
        FileCase{"MultiTwo", KORDlgFileMultiSel, true,
                 KORUIAnswer::Button(KORUIButtonOK).Files({"/data/a.KORPart", "/data/b.KORProduct"}), "ok:2", 2},
        FileCase{"SingleTwoRefused", 0, true,
                 KORUIAnswer::Button(KORUIButtonOK).Files({"/data/a.KORPart", "/data/b.KORProduct"}), "cancel", 0},
        FileCase{"NothingQueuedCancels", KORDlgFileMultiSel, false, KORUIAnswer(), "cancel", 0},
        FileCase{"OKWithoutFiles", KORDlgFileMultiSel, true, KORUIAnswer::Button(KORUIButtonOK), "ok:0", 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(KORUITest, FileDialogFolderFollowsTheChosenFiles) {
  auto* file = new KORDlgFile(KORDlgMainWindow::Get(), "Open", KORDlgFileMultiSel);
  file->SetDirectory("/start");
  Journal().QueueAnswer("Open", KORUIAnswer::Button(KORUIButtonOK).Files({"/data/parts/a.KORPart"}));
  // The folder starts as /start. Accepting /data/parts/a.KORPart moves it to the folder of that
  // file, /data/parts.
  file->SetVisibility(KORDlgShow);
  App().Pump();
  EXPECT_EQ(file->GetDirectory(), "/data/parts");
  EXPECT_EQ(file->GetSelection(), (std::vector<std::string>{"/data/parts/a.KORPart"}));
}

}  // namespace

namespace {

TEST_F(KORUITest, NativeWindowsAreMadeWhenTheirDialogIsFirstShown) {
  auto* dialog = new KORDlgDialog(KORDlgMainWindow::Get(), "KORVtiDepViewDlg", 0x1000600);
  auto* frame = new KORDlgFrame(dialog, "ReferenceView", 0x40000);
  auto* windows = new KORDlgWindows(frame, "ReferenceViewWindows", 0);
  dialog->SetHorizontalAttachment(0, 1, {frame});
  std::vector<std::string> seen;
  auto* owner = new KORCommand(nullptr, "owner");
  // Both subscriptions are made before the first show, because that is when the notifications are
  // sent.
  for (const char* n : {KORDlgWindows::GetCreateNotification(), KORDlgWindows::GetResizeNotification()}) {
    owner->AddAnalyseNotificationCB(windows, n, [&](KORCommand*, KORNotification* notification) {
      seen.push_back(notification->GetNotificationName());
    });
  }
  EXPECT_FALSE(windows->IsCreated());
  dialog->SetVisibility(KORDlgShow);
  // Hiding and showing again must add nothing: creation and the resize after it are each seen once
  // over the two shows.
  dialog->SetVisibility(KORDlgHide);
  dialog->SetVisibility(KORDlgShow);
  EXPECT_EQ(seen, (std::vector<std::string>{"KORWindowsCreateNotification", "KORWindowsResizeNotification"}));
  ASSERT_EQ(dialog->Attachments().size(), 1u);
  EXPECT_EQ(dialog->Attachments()[0].children[0].Get(), frame);
}

}  // namespace
