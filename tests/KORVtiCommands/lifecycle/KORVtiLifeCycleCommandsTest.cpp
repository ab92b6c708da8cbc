// The five life-cycle commands run by name as a user starts them, against a fresh PDM installation and a
// product with two parts open in an editor: check out and new release take the selection (one node the
// single operation, several the multiple one in one PDM dialog) or else the current document, with and
// without user interface; check in and release take the editor's document even with a part selected and
// exist only while connected; undo check out takes the first current document only; and the refusals
// (disconnected, an older revision) change nothing.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../KORVtiCommandsTestSupport.h"

#include "KORApplication.h"
#include "KORCmdHeader.h"
#include "KORFrame.h"
#include "KORSession.h"
#include "KORTaskController.h"
#include "KORTestLabel.h"
#include "KORTreeView.h"
#include "KORUIJournal.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORIDBItemInPDM.h"
#include "KORVtiPdmDocuments.h"
#include "KORVtiPdmFixture.h"
#include "base/KORVtiStateCommand.h"
#include "connection/KORVtiConnect.h"
#include "engine/CCADDllApp.h"
#include "items/KOREDBItemInPDM.h"
#include "session/KORVtiBehaviorTables.h"

using KORVtiCommandsTest::RunToItsEnd;
using KORVtiCommandsTest::Settle;

namespace {

namespace fs = std::filesystem;

class KORVtiLifeCycleCommandsTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORApplication::Reset();
    KORSession::Create("life-cycle commands test");
    KOREDBItemInPDM::ResetStatics();
    KORVtiConnect::ResetRecordModeCache();
    KORVtiResetLinkBehaviors();
    KORVtiSetUI(1);
    KORApplicationFrame::Create();
    KORVtiCommandsTest::ConnectAsAdministrator();
  }
  void TearDown() override {
    KORTreeView::Select({});
    if (KORVtiIsConnected()) RunToItsEnd(KORCmdCreation::Start("KORVtiDisconnect"));
    KORVtiSetUI(1);
    KORApplication::Reset();
    KORApplicationFrame::Destroy();
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    KOREDBItemInPDM::ResetStatics();
    KORVtiConnect::ResetRecordModeCache();
    KORVtiResetLinkBehaviors();
    KORVtiPdmTest::TearDown();
  }

  fs::path Work() const { return fs::path(Folder()) / "work"; }
  // A product of two parts on disk, each in the PDM in `state`, the product current in an editor.
  void OpenProduct(int state) {
    fs::create_directories(Work());
    KORDocumentRef plate = KORVtiTestSaved("KORPart", (Work() / "plate.KORPart").string());
    KORDocumentRef pin = KORVtiTestSaved("KORPart", (Work() / "pin.KORPart").string());
    _product = KORVtiTestSaved("KORProduct", (Work() / "hinge.KORProduct").string(), {plate, pin});
    _parts = {plate, pin};
    for (const KORDocumentRef& document : {plate, pin, _product}) _refs.push_back(KORVtiTestInPdm(CoreSession(), document, state));
    KORFrmEditorRef editor;
    ASSERT_EQ(KORApplicationFrame::GetFrame()->OpenEditor(_product, editor), S_OK);
  }
  // Selects the nodes of the product's tree that stand for the parts named (none: clears the selection); the
  // product's instances come in the order of its parts, the plate's first.
  void SelectParts(const std::vector<std::string>& names) {
    std::vector<KORBaseUnknown_var> instances, nodes;
    for (const KORTreeNode& node : KORTreeView::Draw(_product))
      if (node.kind == "Instance") instances.push_back(node.object);
    ASSERT_EQ(instances.size(), 2u);
    for (const std::string& name : names) nodes.push_back(instances[name == "plate" ? 0 : 1]);
    KORTreeView::Select(nodes);
  }
  // The PDM states of the plate, the pin and the product.
  std::vector<int> States() const {
    std::vector<int> states;
    for (const KORPdmObjectRef& ref : _refs) {
      KORPdmObjectInfo info;
      EXPECT_TRUE(CoreSession().ObjectStore().RetrieveObject(ref, info).IsOk());
      states.push_back(info.state);
    }
    return states;
  }
  static void Run(const char* command) { RunToItsEnd(KORCmdCreation::Start(command)); }
  // The PDM life-cycle dialogs shown, each with its text.
  static std::vector<std::string> LifeCycleDialogs() {
    std::vector<std::string> texts;
    for (const KORUIEntry& e : KORUIJournal::Instance().EntriesFor("VantorelLifeCycle"))
      if (e.event == "show" || e.event == "modal") texts.push_back(e.text);
    return texts;
  }
  static int Shown(const std::string& window) {
    int shown = 0;
    for (const KORUIEntry& e : KORUIJournal::Instance().EntriesFor(window)) shown += e.event == "show" || e.event == "modal";
    return shown;
  }

  KORDocumentRef _product;
  std::vector<KORDocumentRef> _parts;  // plate, pin
  std::vector<KORPdmObjectRef> _refs;  // plate, pin, product
};

constexpr int In = KORPdmState::CheckedIn;
constexpr int Out = KORPdmState::CheckedOut;
constexpr int Rel = KORPdmState::Released;

struct ItemsCase {
  const char* label;
  const char* command;
  int from;                         // every document's state before
  std::vector<std::string> select;  // the parts selected
  int ui;
  std::vector<int> after;           // plate, pin, product; a new release leaves the released revisions as they were
  std::vector<std::string> dialogs; // the PDM dialogs' texts, with the user interface
};

class KORVtiLifeCycleCommandItemsTest : public KORVtiLifeCycleCommandsTest,
                                        public ::testing::WithParamInterface<ItemsCase> {};

// Check out and new release: no selection takes the current document, one node the single operation, two
// nodes the multiple one, which shows one dialog for both.
TEST_P(KORVtiLifeCycleCommandItemsTest, CheckOutAndNewReleaseTakeTheSelectionElseTheCurrentDocument) {
  const ItemsCase& c = GetParam();
  OpenProduct(c.from);
  SelectParts(c.select);
  KORVtiSetUI(c.ui);
  KORUIJournal::Instance().ClearEntries();
  Run(c.command);
  if (std::string(c.command) == "KORVtiLifeCycleCheckOut") {
    EXPECT_EQ(States(), c.after) << KORUIJournal::Instance().Print();
  } else {
    // The released revisions stay; what was given a new release has a later revision checked out.
    EXPECT_EQ(States(), (std::vector<int>{Rel, Rel, Rel}));
    std::vector<int> latest;
    for (const KORPdmObjectRef& ref : _refs) {
      KORPdmObjectInfo info;
      EXPECT_TRUE(CoreSession().ObjectStore().RetrieveObject(ref, info).IsOk());
      latest.push_back(info.IsLatest() ? Rel : Out);
    }
    EXPECT_EQ(latest, c.after) << KORUIJournal::Instance().Print();
  }
  EXPECT_EQ(LifeCycleDialogs(), c.ui ? c.dialogs : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KORVtiLifeCycleCommandItemsTest,
    ::testing::Values(
        ItemsCase{"CheckOutOfTheCurrentDocument", "KORVtiLifeCycleCheckOut", In, {}, 1, {In, In, Out}, {"1 object(s)"}},
        ItemsCase{"CheckOutOfOneSelectedPart", "KORVtiLifeCycleCheckOut", In, {"pin"}, 1, {In, Out, In}, {"1 object(s)"}},
        ItemsCase{"CheckOutOfTwoSelectedPartsInOneDialog", "KORVtiLifeCycleCheckOut", In, {"plate", "pin"}, 1, {Out, Out, In},
                  {"2 object(s)"}},
        ItemsCase{"CheckOutOfTwoSelectedPartsWithoutUserInterface", "KORVtiLifeCycleCheckOut", In, {"plate", "pin"}, 0,
                  {Out, Out, In}, {}},
        ItemsCase{"CheckOutOfTheCurrentDocumentWithoutUserInterface", "KORVtiLifeCycleCheckOut", In, {}, 0, {In, In, Out}, {}},
        ItemsCase{"NewReleaseOfOneSelectedPart", "KORVtiLifeCycleNewRelease", Rel, {"plate"}, 1, {Out, Rel, Rel},
                  {"1 object(s)"}},
        ItemsCase{"NewReleaseOfTwoSelectedPartsInOneDialog", "KORVtiLifeCycleNewRelease", Rel, {"plate", "pin"}, 1,
                  {Out, Out, Rel}, {"2 object(s)"}},
        ItemsCase{"NewReleaseOfTwoSelectedPartsWithoutUserInterface", "KORVtiLifeCycleNewRelease", Rel, {"plate", "pin"}, 0,
                  {Out, Out, Rel}, {}}),
    [](const ::testing::TestParamInfo<ItemsCase>& info) { return std::string(info.param.label); });

// Check in and release work on the editor's document, not on the part selected in its tree.
struct EditorCase {
  const char* label;
  const char* command;
  int from;
  int to;
};
class KORVtiLifeCycleEditorDocumentTest : public KORVtiLifeCycleCommandsTest,
                                          public ::testing::WithParamInterface<EditorCase> {};

TEST_P(KORVtiLifeCycleEditorDocumentTest, CheckInAndReleaseTakeTheEditorsDocumentEvenWithAPartSelected) {
  const EditorCase& c = GetParam();
  OpenProduct(c.from);
  SelectParts({"pin"});
  Run(c.command);
  EXPECT_EQ(States(), (std::vector<int>{c.from, c.from, c.to})) << KORUIJournal::Instance().Print();
}

INSTANTIATE_TEST_SUITE_P(Cases, KORVtiLifeCycleEditorDocumentTest,
                         ::testing::Values(EditorCase{"CheckIn", "KORVtiLifeCycleRegister", Out, In},
                                           EditorCase{"Release", "KORVtiLifeCycleApprove", In, Rel}),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return std::string(info.param.label); });

// Disconnected, check in and release have nothing to launch, and check out, new release and undo check out
// change nothing: the operations refuse.
TEST_F(KORVtiLifeCycleCommandsTest, DisconnectedTheCommandsChangeNothing) {
  OpenProduct(In);
  Run("KORVtiDisconnect");
  ASSERT_EQ(KORVtiIsConnected(), 0);
  KORUIJournal::Instance().ClearEntries();
  for (const char* name : {"KORVtiLifeCycleRegister", "KORVtiLifeCycleApprove"}) {
    SCOPED_TRACE(name);
    auto* command = dynamic_cast<KORVtiStateCommand*>(KORCmdCreation::Start(name));
    ASSERT_NE(command, nullptr);
    KORCommandRef<KORCommand> alive(command);
    EXPECT_EQ(command->GetLaunchAgent(), nullptr) << "no launch without a connection";
    command->RequestDelayedDestruction();
    Settle();
  }
  for (const char* name : {"KORVtiLifeCycleCheckOut", "KORVtiLifeCycleNewRelease", "KORVtiLifeCycleUndoCheckOut"}) {
    SCOPED_TRACE(name);
    Run(name);
  }
  EXPECT_TRUE(LifeCycleDialogs().empty());
  KORVtiCommandsTest::ConnectAsAdministrator();
  EXPECT_EQ(States(), (std::vector<int>{In, In, In}));
}

// A check in or release the PDM refuses tells the user why and ends the progress window on the failure, not on
// "succeeded": the product's check out undone in the PDM behind the session, or the product released already.
struct RefusedCase {
  const char* label;
  const char* command;
  int from;
  bool undoBehind;  // the check out undone behind the session
};
class KORVtiLifeCycleRefusedTest : public KORVtiLifeCycleCommandsTest,
                                   public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(KORVtiLifeCycleRefusedTest, ARefusedOperationEndsItsProgressWindowOnTheFailure) {
  const RefusedCase& c = GetParam();
  OpenProduct(c.from);
  const KORPdmObjectRef product = _refs[2];
  if (c.undoBehind) {
    ASSERT_TRUE(CoreSession().LifeCycle().UndoCheckOut(product).IsOk());
  }
  KORUIJournal::Instance().ClearEntries();
  Run(c.command);
  std::vector<std::string> ends;
  for (const KORUIEntry& e : KORUIJournal::Instance().EntriesFor(KORTaskController::WindowName()))
    if (e.event == "end") ends.push_back(e.text);
  ASSERT_EQ(ends.size(), 1u) << KORUIJournal::Instance().Print();
  EXPECT_EQ(ends[0].rfind("failed", 0), 0u) << ends[0];
  // The user is told why, naming the product: by the PDM's message or the operation's report.
  int told = 0;
  for (const char* window : {"VantorelMessage", "VantorelReport"})
    for (const KORUIEntry& e : KORUIJournal::Instance().EntriesFor(window))
      told += e.text.find("hinge.KORProduct") != std::string::npos;
  EXPECT_GE(told, 1) << KORUIJournal::Instance().Print();
  KORPdmObjectInfo info;
  ASSERT_TRUE(CoreSession().ObjectStore().RetrieveObject(product, info).IsOk());
  EXPECT_EQ(info.state, c.undoBehind ? In : Rel) << "the refusal changed nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, KORVtiLifeCycleRefusedTest,
                         ::testing::Values(RefusedCase{"CheckInOfAnObjectNoLongerCheckedOut", "KORVtiLifeCycleRegister", Out, true},
                                           RefusedCase{"ReleaseOfAReleasedObject", "KORVtiLifeCycleApprove", Rel, false}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.label); });

// A part of which a later revision exists is not checked out: the user is told to replace it first.
TEST_F(KORVtiLifeCycleCommandsTest, AnOlderRevisionIsNotCheckedOut) {
  OpenProduct(Rel);
  KORPdmObjectRef next;
  ASSERT_TRUE(CoreSession().LifeCycle().NewRelease(_refs[1], next).IsOk());
  ASSERT_TRUE(CoreSession().LifeCycle().CheckIn(next).IsOk());
  ASSERT_TRUE(CoreSession().LifeCycle().Approve(next).IsOk());
  // The session still holds the first revision.
  ASSERT_EQ(KORIDBItemInPDM_var(_parts[1]->GetObject())->SetClassIDObjectID(_refs[1].objectId, _refs[1].classId), S_OK);
  SelectParts({"pin"});
  KORUIJournal::Instance().ClearEntries();
  Run("KORVtiLifeCycleNewRelease");
  EXPECT_EQ(Shown("CheckOut impossible"), 1);
  EXPECT_TRUE(LifeCycleDialogs().empty());
  KORPdmObjectInfo info;
  ASSERT_TRUE(CoreSession().ObjectStore().RetrieveObject(next, info).IsOk());
  EXPECT_EQ(info.state, Rel) << "nothing was given a new release";
}

// With the product current, the undo check out works on it alone, not on the other checked-out documents.
TEST_F(KORVtiLifeCycleCommandsTest, UndoCheckOutWorksOnTheCurrentDocumentOnly) {
  OpenProduct(Out);
  KORUIJournal::Instance().QueueAnswer("Undo CheckOut", KORUIAnswer::Button(KORUIButtonOK));
  Run("KORVtiLifeCycleUndoCheckOut");
  EXPECT_EQ(States(), (std::vector<int>{Out, Out, In})) << KORUIJournal::Instance().Print();
}

}  // namespace
