// The event loop: delayed destruction, time-outs and idle subscriptions run only when it is pumped.
#include "KORBusyCursor.h"
#include "KORDlgDialog.h"
#include "KORDlgMainWindow.h"
#include "KORUITestFixture.h"

#include <algorithm>

namespace {

// A command that notes its destruction.
class Watched : public KORCommand {
 public:
  Watched(KORCommand* parent, std::string name, std::vector<std::string>& log)
      : KORCommand(parent, std::move(name)), _log(log) {}
  // The base part is still alive while this body runs, so the name can be read here.
  ~Watched() override { _log.push_back("~" + GetName()); }

 private:
  // Refers to the test's own log, which has to outlive the command because the destructor still
  // writes to it.
  std::vector<std::string>& _log;
};

// Commands left alive are deleted by the fixture's reset, while the log is still there.
class KORLoopTest : public KORUITest {
 protected:
  std::vector<std::string> log;
};

TEST_F(KORLoopTest, DelayedDestructionWaitsForThePump) {
  KORCommandRef<Watched> command = new Watched(nullptr, "cmd", log);
  command->RequestDelayedDestruction();
  // A second request raises the count but adds no second entry to the queue, so the pump deletes
  // the command once.
  command->RequestDelayedDestruction();
  EXPECT_EQ(command->DelayedDestructionRequests(), 2);
  EXPECT_TRUE(command);
  EXPECT_EQ(App().PendingDestructions(), 1u);
  App().Pump();
  EXPECT_FALSE(command);
  EXPECT_EQ(log, (std::vector<std::string>{"~cmd"}));
}

TEST_F(KORLoopTest, ParentTakesItsChildrenAndAChildAskedAlsoIsNotDeletedTwice) {
  auto* parent = new Watched(nullptr, "parent", log);
  auto* child = new Watched(parent, "child", log);
  child->RequestDelayedDestruction();
  parent->RequestDelayedDestruction();
  KORCommandRef<Watched> childRef = child;
  App().Pump();
  EXPECT_FALSE(childRef);
  // The child is noted before its parent and each of them once, although both had asked.
  EXPECT_EQ(log, (std::vector<std::string>{"~child", "~parent"}));

  log.clear();
  auto* p2 = new Watched(nullptr, "p2", log);
  new Watched(p2, "c2", log);
  // Now the parent asks first. If it is handled first it takes c2 with it, and c2's own request
  // must then do nothing.
  p2->RequestDelayedDestruction();
  p2->GetChildren().front()->RequestDelayedDestruction();
  App().Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"~c2", "~p2"}));
}

TEST_F(KORLoopTest, HandleKeepsADestroyedCommandAsAnObjectOnly) {
  auto* parent = new Watched(nullptr, "parent", log);
  new Watched(parent, "child", log);
  // This handle keeps the object in memory, so the deletion below takes the parent out of the tree
  // and deletes its child, but the parent's destructor waits until the handle is cleared.
  KORCommand_var held(parent);
  KORCommandRef<Watched> ref = parent;
  KORCommandDeletion(parent);
  EXPECT_EQ(log, (std::vector<std::string>{"~child"})) << "the tree let go of the parent and its children";
  // The reference already reads as empty although the object still exists: it follows whether the
  // command is live in the tree, not whether its memory is.
  EXPECT_FALSE(ref);
  EXPECT_TRUE(held->IsRetired());
  EXPECT_TRUE(held->GetChildren().empty());
  held->RequestDelayedDestruction();  // nothing left to destroy
  EXPECT_EQ(App().PendingDestructions(), 0u);
  std::vector<KORCommand*> roots = KORCommand::Roots();
  EXPECT_EQ(std::count(roots.begin(), roots.end(), held.get()), 0);
  held = nullptr;
  EXPECT_EQ(log, (std::vector<std::string>{"~child", "~parent"}));
}

TEST_F(KORLoopTest, TimeOutFiresOnlyWhenDueAndPumped) {
  auto* owner = new Watched(nullptr, "placeholder", log);
  int data = 7;
  int fired = 0;
  // The data pointer is handed back as it was given, so what it points to has to live until the
  // time-out has fired.
  App().AddTimeOut(2, owner, &data, [&](KORCommand* o, void* d) {
    EXPECT_EQ(o, owner);
    EXPECT_EQ(*static_cast<int*>(d), 7);
    ++fired;
  });
  App().Pump();
  EXPECT_EQ(fired, 0) << "not due yet";
  // Moves the application's own clock, so nothing waits in real time.
  App().AdvanceClock(2);
  EXPECT_EQ(fired, 0) << "due, but the loop was not pumped";
  App().Pump();
  EXPECT_EQ(fired, 1);
  App().AdvanceClock(10);
  App().Pump();
  EXPECT_EQ(fired, 1) << "a time-out fires once";
}

TEST_F(KORLoopTest, RemovedTimeOutAndDestroyedOwnerDoNotFire) {
  auto* a = new Watched(nullptr, "a", log);
  auto* b = new Watched(nullptr, "b", log);
  int fired = 0;
  auto count = [&](KORCommand*, void*) { ++fired; };
  App().AddTimeOut(2, a, nullptr, count);
  App().AddTimeOut(2, b, nullptr, count);
  // A time-out is found by its delay and its owner together, so the 2 has to be the delay it was
  // added with.
  App().RemoveTimeOut(2, a);
  // Deleting the owner has to drop its time-out as well, or the callback would be handed a command
  // that no longer exists.
  KORCommandDeletion(b);
  App().AdvanceClock(5);
  App().Pump();
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(App().PendingTimeOuts(), 0u);
}

TEST_F(KORLoopTest, TwoOwnersGetTheirOwnTimeOutsInDueOrder) {
  auto* first = new Watched(nullptr, "first", log);
  auto* second = new Watched(nullptr, "second", log);
  std::vector<std::string> order;
  App().AddTimeOut(5, first, nullptr, [&](KORCommand* o, void*) { order.push_back(o->GetName()); });
  App().AddTimeOut(2, second, nullptr, [&](KORCommand* o, void*) { order.push_back(o->GetName()); });
  App().RemoveTimeOut(2, first);  // not first's delay: nothing removed
  // Settle runs the clock on until the pending time-outs have fired: second at 2, then first at 5,
  // although first was added earlier. The clock stops at 5.
  EXPECT_EQ(App().Settle(), 2);
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(App().Now(), 5);
}

TEST_F(KORLoopTest, IdleSubscriptionRunsEachPumpUntilRemoved) {
  auto* empty = new Watched(nullptr, "KORVtiCOOTFlyManagerEmptyCmd", log);
  int calls = 0;
  App().Subscribe(KORApplication::Idle, empty, nullptr, [&](KORCommand*, void*) { ++calls; });
  EXPECT_EQ(calls, 0);
  App().Pump();
  App().Pump();
  EXPECT_EQ(calls, 2);
  // The usual one-shot: the callback removes its subscription and deletes its command.
  App().Subscribe(KORApplication::Idle, empty, nullptr, [&](KORCommand* owner, void*) {
    // The subscription is removed while the owner is still a valid pointer, and only then is the
    // command deleted. This happens inside the pump, which has to cope with its list changing
    // under it.
    App().RemoveSubscribe(KORApplication::Idle, owner);
    KORCommandDeletion(owner);
  });
  App().Pump();
  EXPECT_EQ(App().SubscriptionCount(KORApplication::Idle), 0u);
  EXPECT_EQ(log, (std::vector<std::string>{"~KORVtiCOOTFlyManagerEmptyCmd"}));
  App().Pump();
  EXPECT_EQ(calls, 3) << "the first callback ran in that pump too, before its owner was deleted";
}

TEST_F(KORUITest, BusyCursorEndsWithTheEventOrTheGuard) {
  {
    KORBusyCursorGuard busy;
    EXPECT_TRUE(KORBusyCursor::IsBusy());
  }
  EXPECT_FALSE(KORBusyCursor::IsBusy());
  try {
    KORBusyCursorGuard busy;
    // Leaves the block by an exception, so the guard's destructor has to restore the cursor while
    // the stack unwinds.
    throw 1;
  } catch (int) {
  }
  EXPECT_FALSE(KORBusyCursor::IsBusy());

  auto* dialog = new KORDlgDialog(KORDlgMainWindow::Get(), "Save As Type", KORDlgWndBtnOKCancel);
  auto* owner = new KORCommand(nullptr, "owner");
  bool busyInCallback = false;
  owner->AddAnalyseNotificationCB(dialog, KORDlgDialog::GetDiaOKNotification(), [&](KORCommand*, const auto&) {
    // Shown without a guard: here it is the end of the event that has to set the cursor back.
    KORBusyCursor::Show();
    busyInCallback = KORBusyCursor::IsBusy();
  });
  // The answer is queued before the dialog is shown, so the pump finds it and presses OK with no
  // person present.
  Journal().QueueAnswer("Save As Type", KORUIAnswer::Button(KORUIButtonOK));
  dialog->SetVisibility(KORDlgShow);
  App().Pump();
  EXPECT_TRUE(busyInCallback);
  EXPECT_FALSE(KORBusyCursor::IsBusy());
  // Two guards and one callback make three, and each is matched by a return to normal.
  EXPECT_EQ(Lines("busy").size(), 3u);
  EXPECT_EQ(Lines("normal").size(), 3u);
}

TEST_F(KORLoopTest, ResetDeletesLeftoverWindowsAndCommands) {
  new Watched(nullptr, "left", log);
  KORCommandRef<KORDlgDialog> dialog = new KORDlgDialog(KORDlgMainWindow::Get(), "Left", KORDlgWndBtnOK);
  // This time-out has no owner, so deleting the commands would not remove it; the reset has to
  // clear it separately.
  App().AddTimeOut(1, nullptr, nullptr, [](KORCommand*, void*) {});
  KORApplication::Reset();
  EXPECT_EQ(log, (std::vector<std::string>{"~left"}));
  EXPECT_FALSE(dialog);
  EXPECT_EQ(App().PendingTimeOuts(), 0u);
  EXPECT_TRUE(KORDlgMainWindow::Get()->GetChildren().empty());
}

}  // namespace

namespace {

TEST_F(KORUITest, ADialogThatReopensOnEveryCloseCannotHangThePump) {
  auto* dialog = new KORDlgDialog(KORDlgMainWindow::Get(), "Stubborn", KORDlgWndBtnOKCancel);
  auto* owner = new KORCommand(nullptr, "owner");
  int closes = 0;
  owner->AddAnalyseNotificationCB(dialog, KORDlgDialog::GetWindCloseNotification(), [&](KORCommand*, KORNotification*) {
    ++closes;
    dialog->SetVisibility(KORDlgHide);
    // Showing the dialog again inside its own close callback gives the pump new work each time, so
    // without a limit it would never run dry.
    dialog->SetVisibility(KORDlgShow);
  });
  dialog->SetVisibility(KORDlgShow);
  App().Pump();
  // More than 100 closes show that the pump does keep serving a dialog that reopens; the single
  // stopped line shows that it then gave up, once.
  EXPECT_GT(closes, 100);
  EXPECT_EQ(Lines("stopped").size(), 1u);
}

TEST_F(KORUITest, TimeOutAddedByATimeOutWaitsForTheNextPump) {
  auto* owner = new KORCommand(nullptr, "owner");
  int fired = 0;
  // A named std::function is needed so that the callback can pass itself on. The lambda refers to
  // it by reference, so it has to outlive each time-out that uses it.
  std::function<void(KORCommand*, void*)> again = [&](KORCommand* o, void*) {
    ++fired;
    // With a delay of 0 the new time-out is due at once; taken up in the same pump, it would keep
    // that pump going without end.
    App().AddTimeOut(0, o, nullptr, again);
  };
  App().AddTimeOut(0, owner, nullptr, again);
  App().Pump();
  EXPECT_EQ(fired, 1);
  App().Pump();
  EXPECT_EQ(fired, 2);
  // The second pump left one more time-out pending, and its callback refers to locals of this
  // test, so it is taken away before they go.
  App().RemoveTimeOut(0, owner);
}

}  // namespace
