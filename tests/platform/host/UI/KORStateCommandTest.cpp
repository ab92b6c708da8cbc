// State commands: transitions fired by agents, dialog-driven graphs answered through the loop, progress tasks.
#include "KORDlgControls.h"
#include "KORDlgDialog.h"
#include "KORDlgFile.h"
#include "KORDlgMainWindow.h"
#include "KORStateCommand.h"
#include "KORTaskController.h"
#include "KORUITestFixture.h"

namespace {

// A task whose body is a function, scheduled as the module's progress task schedules itself.
class FunctionTask final : public KORIProgressTask {
 public:
  explicit FunctionTask(std::function<HRESULT(KORIProgressTaskUI*, KORCommand*)> body) : _body(std::move(body)) {}
  // The result of the body becomes the result of the task, which Schedule hands back to the caller
  // of RunTask.
  HRESULT PerformTask(KORIProgressTaskUI* ui, KORCommand* argument) override { return _body(ui, argument); }
  // The journal shows this name as the title of the progress window, and the icon below as its
  // content.
  HRESULT GetCatalogName(std::string& name) override {
    name = "KORVantorelIntegration";
    return S_OK;
  }
  HRESULT GetIcon(std::string& icon) override {
    icon = "I_HolvaneSave";
    return S_OK;
  }

 private:
  std::function<HRESULT(KORIProgressTaskUI*, KORCommand*)> _body;
};

// Runs the body to its end before returning, so a lambda may capture the caller's locals by
// reference. The parent reaches the body as its argument.
HRESULT RunTask(KORCommand* parent, std::function<HRESULT(KORIProgressTaskUI*, KORCommand*)> body) {
  KORIProgressTask_var task;
  // Attach takes over the reference that new created, so the task is released when this variable
  // goes out of scope.
  task.Attach(new FunctionTask(std::move(body)));
  KORTaskController controller;
  return controller.Schedule(task.get(), 0, parent, 1, 0, 0.0, 0);
}

// The Save As Type graph: Begin -> Select (dialog shown) -> OK Panel -> final with a progress task.
class SaveAsTypeCommand : public KORStateCommand {
 public:
  // Keeps a reference to the caller's vector, which must outlive the command. The dialog is made
  // here because BuildGraph ties its agents to it.
  explicit SaveAsTypeCommand(std::vector<std::string>& saved) : KORStateCommand("KORVtiSaveAsType"), _saved(saved) {
    _dialog = new KORDlgDialog(KORDlgMainWindow::Get(), "Save As Type", 0x2040201);
    _list = new KORDlgSelectorList(_dialog.Get(), "Types", 0);
    for (const char* t : {"KORPart", "cgr"}) _list->SetLine(t);
    _list->SetSelect({0});
  }
  ~SaveAsTypeCommand() override {
    // The reference empties itself when the dialog is deleted elsewhere, hence the test before
    // use.
    if (_dialog) _dialog->RequestDelayedDestruction();
  }

  // Wires three ways out of Select: OK goes through OK Panel to the save, while Cancel and Close
  // share one action that saves nothing. Each transition waits for the output of one agent, and
  // its action decides whether the move takes place.
  void BuildGraph() override {
    _launch = new KORDialogAgent("LaunchSaveAsType");
    auto* ok = new KORDialogAgent("TypesDialogOKAgent");
    auto* cancel = new KORDialogAgent("TypesDialogCANCELAgent");
    auto* close = new KORDialogAgent("TypesDialogCLOSEAgent");
    _selection = new KORDialogAgent("SelectionAgent");
    // From here on a button of the dialog sets the output of its agent, which is what the
    // conditions below test.
    ok->AcceptOnNotify(_dialog.Get(), KORDlgDialog::GetDiaOKNotification());
    cancel->AcceptOnNotify(_dialog.Get(), KORDlgDialog::GetDiaCANCELNotification());
    close->AcceptOnNotify(_dialog.Get(), KORDlgDialog::GetWindCloseNotification());

    KORDialogState* begin = GetInitialState();
    begin->AddDialogAgent(_launch);
    KORDialogState* select = AddDialogState("Select");
    select->AddDialogAgent(ok);
    select->AddDialogAgent(cancel);
    select->AddDialogAgent(close);
    KORDialogState* okPanel = AddDialogState("OK Panel");
    // No window notification feeds this agent; the action of the OK transition accepts it.
    okPanel->AddDialogAgent(_selection);
    KORDialogState* cancelPanel = AddDialogState("CANCEL Panel");

    AddTransition(begin, select, IsOutputSetCondition(_launch), Action([this] {
                    _dialog->SetVisibility(KORDlgShow);
                    return true;
                  }));
    AddTransition(select, okPanel, IsOutputSetCondition(ok), Action([this] {
                    // Cleared first, so a refused OK leaves no name from an earlier try.
                    _chosen.clear();
                    // Returning false refuses the move: the command stays in Select with the
                    // dialog still shown.
                    if (_list->GetSelectCount() == 0) return false;
                    _list->GetLine(_list->GetSelect().front(), _chosen);
                    // OK Panel waits for this agent alone, so without this call the graph would
                    // stop there and nothing would be saved.
                    _selection->Accept();
                    return true;
                  }));
    auto end = Action([this] {
      _dialog->SetVisibility(KORDlgHide);
      // Delayed, because the command is still running this action and must outlive it.
      RequestDelayedDestruction();
      return true;
    });
    AddTransition(select, cancelPanel, IsOutputSetCondition(cancel), end);
    AddTransition(select, cancelPanel, IsOutputSetCondition(close), end);
    // A null target is the final state. The dialog is hidden before the task runs, and the task
    // ends before destruction is requested, so the lambda's use of this stays valid.
    AddTransition(okPanel, nullptr, IsOutputSetCondition(_selection), Action([this] {
                    _dialog->SetVisibility(KORDlgHide);
                    RunTask(this, [this](KORIProgressTaskUI* ui, KORCommand* argument) {
                      EXPECT_EQ(argument, this);
                      ui->SetRange(0, 1);
                      ui->SetObject(_chosen);
                      ui->SetProgress(1);
                      _saved.push_back(_chosen);
                      return S_OK;
                    });
                    RequestDelayedDestruction();
                    return true;
                  }));
  }
  int Activate() override {
    // Fires the only agent of Begin, so Start alone brings the command to Select and shows the
    // dialog.
    if (_launch) _launch->Accept();
    return 0;
  }

 private:
  std::vector<std::string>& _saved;
  KORCommandRef<KORDlgDialog> _dialog;
  // Created with the dialog as its parent and used only while the dialog lives.
  KORDlgSelectorList* _list = nullptr;
  KORDialogAgent* _launch = nullptr;
  KORDialogAgent* _selection = nullptr;
  // Carries the chosen type from the OK transition to the progress task of the next one.
  std::string _chosen;
};

TEST_F(KORUITest, SaveAsTypeGraphRunsToItsFinalStateOnOK) {
  std::vector<std::string> saved;
  Journal().QueueAnswer("Save As Type", KORUIAnswer::Button(KORUIButtonOK).Select("Types", {2}));
  KORCommandRef<SaveAsTypeCommand> command = new SaveAsTypeCommand(saved);
  command->Start();
  // Start only shows the dialog. The queued answer waits for the loop, so nothing is saved until
  // Pump.
  EXPECT_EQ(command->History(), (std::vector<std::string>{"Begin", "Select"}));
  EXPECT_TRUE(saved.empty());
  App().Pump();
  EXPECT_EQ(saved, (std::vector<std::string>{"cgr"}));
  EXPECT_FALSE(command) << "the command asked for its own destruction";
  EXPECT_TRUE(KORDlgMainWindow::Get()->GetChildren().empty()) << "and its dialog went with it";
}

TEST_F(KORUITest, SaveAsTypeCancelAndCloseEndWithoutSaving) {
  for (KORUIButton button : {KORUIButtonCancel, KORUIButtonClose}) {
    std::vector<std::string> saved;
    Journal().QueueAnswer("Save As Type", KORUIAnswer::Button(button));
    KORCommandRef<SaveAsTypeCommand> command = new SaveAsTypeCommand(saved);
    command->Start();
    // The command must still be alive before the loop runs, or the check after Pump would prove
    // nothing.
    ASSERT_TRUE(command);
    App().Pump();
    EXPECT_TRUE(saved.empty()) << KORUIButtonName(button);
    EXPECT_FALSE(command);
  }
}

// Journal of a whole scripted interaction: the dialog, the step, the answer, the progress task.
TEST_F(KORUITest, JournalOfAScriptedSaveAsType) {
  std::vector<std::string> saved;
  Journal().QueueAnswer("Save As Type", KORUIAnswer::Button(KORUIButtonOK).Select("Types", {2}));
  (new SaveAsTypeCommand(saved))->Start();
  App().Pump();
  // Entry 1 still stars KORPart because it is written before the scripted step of entry 2. Entries
  // 5 to 7 follow the task's calls in order, and entry 8 reads succeeded because the body returned
  // S_OK.
  EXPECT_EQ(Journal().Print(),
            "#1 dialog show \"Save As Type\" style=0x2040201 choices=[\"OK\",\"Cancel\"] "
            "content=\"Types: [*KORPart,cgr]\"\n"
            "#2 dialog step \"Save As Type\" style=0x2040201 -> select Types [2] (scripted)\n"
            "#3 dialog answer \"Save As Type\" style=0x2040201 -> OK (scripted) result=1\n"
            "#4 progress show \"ProgressTask\" title=\"KORVantorelIntegration\" content=\"icon=I_HolvaneSave\"\n"
            "#5 progress range \"ProgressTask\" text=\"0..1\"\n"
            "#6 progress object \"ProgressTask\" text=\"cgr\"\n"
            "#7 progress position \"ProgressTask\" text=\"1\"\n"
            "#8 progress end \"ProgressTask\" text=\"succeeded\"\n");
}

// A small graph: a refused action keeps the state and re-arms its agent.
class TwoStep : public KORStateCommand {
 public:
  TwoStep() : KORStateCommand("TwoStep") {}
  void BuildGraph() override {
    go = new KORDialogAgent("Go");
    next = new KORDialogAgent("Next");
    KORDialogState* begin = GetInitialState();
    begin->AddDialogAgent(go);
    KORDialogState* middle = AddDialogState("Middle");
    middle->AddDialogAgent(next);
    // Without an action the move depends on the condition alone.
    AddTransition(begin, middle, IsOutputSetCondition(go));
    // The action reads allow when it runs, so a test can refuse the move first and permit it
    // later.
    AddTransition(middle, nullptr, IsOutputSetCondition(next), Action([this] { return allow; }));
  }
  KORDialogAgent* go = nullptr;
  KORDialogAgent* next = nullptr;
  bool allow = false;
};

TEST_F(KORUITest, RefusedActionKeepsTheStateAndAgentOutputsFollowTheirState) {
  KORCommandRef<TwoStep> command = new TwoStep();
  command->Start();
  EXPECT_EQ(command->GetCurrentState()->GetName(), "Begin");
  // This early output must not be remembered, or entering Middle would complete the command at
  // once.
  command->next->Accept();  // not an agent of Begin: no transition
  EXPECT_EQ(command->GetCurrentState()->GetName(), "Begin");
  command->go->Accept();
  EXPECT_EQ(command->GetCurrentState()->GetName(), "Middle");
  EXPECT_FALSE(command->next->IsOutputSet()) << "entering a state re-arms its agents";
  command->next->Accept();
  EXPECT_EQ(command->GetCurrentState()->GetName(), "Middle");
  // The refused move has cleared the output, so the same agent can be accepted again below.
  EXPECT_FALSE(command->next->IsOutputSet());
  command->allow = true;
  command->next->Accept();
  EXPECT_TRUE(command->IsCompleted());
  // Middle appears once, since the refused attempt adds nothing to the history.
  EXPECT_EQ(command->History(), (std::vector<std::string>{"Begin", "Middle", "(final)"}));
  // A reference that empties on deletion, so the check below never touches a deleted agent.
  KORCommandRef<KORDialogAgent> agent = command->go;
  KORCommandDeletion(command.Get());
  EXPECT_FALSE(agent) << "agents made without a parent go with their command";
}

TEST_F(KORUITest, PathElementAgentCarriesThePick) {
  auto* agent = new KORPathElementAgent("SelectText");
  EXPECT_EQ(agent->GetElement(), nullptr);
  KORBaseUnknown_var drawing, text;
  drawing.Attach(new KORBaseUnknown());
  text.Attach(new KORBaseUnknown());
  // Objects and names run in parallel from the root to the leaf. The last pair is what was picked,
  // so GetElement answers text and GetLeafName answers Text.3.
  agent->SetValue({{drawing, text}, {"Drawing1", "Text.3"}});
  EXPECT_TRUE(agent->IsOutputSet());
  EXPECT_EQ(agent->GetElement(), text.get());
  EXPECT_EQ(agent->GetValue().GetLeafName(), "Text.3");
  // One reference is the local variable's and the other the agent's; deleting the agent brings the
  // count back to 1.
  EXPECT_EQ(text->GetRefCount(), 2u) << "the agent holds the pick";
  KORCommandDeletion(agent);
  EXPECT_EQ(text->GetRefCount(), 1u);
}

TEST_F(KORUITest, ScheduleWithoutTaskRunsNothing) {
  KORTaskController controller;
  EXPECT_EQ(controller.Schedule(nullptr, 0, nullptr, 1, 0, 0.0, 0), E_POINTER);
  // The null task is refused before a progress window is journalled.
  EXPECT_TRUE(Journal().Entries().empty());
}

TEST_F(KORUITest, ScheduleAnswersTheTaskStatus) {
  auto* parent = new KORCommand(nullptr, "parent");
  KORCommand* seen = nullptr;
  EXPECT_EQ(RunTask(parent, [&](KORIProgressTaskUI*, KORCommand* argument) {
              seen = argument;
              return E_FAIL;
            }),
            E_FAIL);
  // The parent given to Schedule arrives as the argument of the task.
  EXPECT_EQ(seen, parent);
  // The last entry puts the failure into words, where a task that returns S_OK ends with
  // succeeded.
  EXPECT_EQ(Journal().Entries().back().text, "failed: unspecified failure");
}

}  // namespace

namespace {

// A command that deletes itself at once when it completes.
class SelfEnding : public KORStateCommand {
 public:
  SelfEnding() : KORStateCommand("SelfEnding") {}
  void BuildGraph() override {
    go = new KORDialogAgent("Go");
    GetInitialState()->AddDialogAgent(go);
    AddTransition(GetInitialState(), nullptr, IsOutputSetCondition(go));
  }
  int Activate() override {
    // Accepting completes the graph, and OnCompleted deletes the command within this call. No
    // member may be touched afterwards; returning a constant is all that is left to do.
    go->Accept();
    return 0;
  }
  KORDialogAgent* go = nullptr;

 protected:
  // Deletes at once rather than by a delayed request, so Start and the agent must cope with the
  // command vanishing beneath them.
  void OnCompleted() override { KORCommandDeletion(this); }
};

TEST_F(KORUITest, CommandDeletedByItsOwnCompletionIsLeftAlone) {
  KORCommandRef<SelfEnding> command = new SelfEnding();
  command->Start();
  // The reference has emptied itself, which shows that the deletion took place during Start, with
  // no Pump.
  EXPECT_FALSE(command);
}

}  // namespace
