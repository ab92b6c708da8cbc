// Command headers, creation by name and menu accesses.
#include "KORCmdHeader.h"
#include "KORDictionary.h"
#include "KORTie.h"
#include "KORUITestFixture.h"

namespace {

// Every Recorder appends its name here on activation, so a test can read which commands ran and in
// what order. SetUp empties it, because it outlives the fixture objects.
std::vector<std::string> started;

// Commands made by name note their activation and end themselves, as the module's plain commands do.
class Recorder : public KORCommand {
 public:
  // The request does not destroy the command at once. It is still alive when Activate returns and
  // goes when the test pumps the event loop.
  int Activate() override {
    started.push_back(GetName());
    RequestDelayedDestruction();
    return 0;
  }
};

// The dictionary stores a plain function without parameters, so the command name has to be part of
// the function itself. Each name gets its own instantiation. A failed allocation gives null, which
// is handed on instead of being named.
template <const char* Name>
KORBaseUnknown* MakeRecorder() {
  auto* recorder = KORObjectAllocator::New<Recorder>();
  if (recorder) recorder->SetName(Name);
  return recorder;
}

// These are arrays with static storage because a string literal cannot be a template argument.
constexpr char kConnect[] = "KORVtiConnect";
constexpr char kCheck[] = "KORVtiBatchModeCheck";
constexpr char kUncheck[] = "KORVtiBatchModeUncheck";
constexpr char kSave[] = "KORVtiSave";
constexpr char kSaveAs[] = "KORVtiSaveAs";
constexpr char kLocate[] = "KORVtiLocate";

// Not a command: creation by name must refuse it (and release it).
KORBaseUnknown* MakeNotification() { return KORObjectAllocator::New<KORNotification>(); }

class KORCmdHeaderTest : public KORUITest {
 protected:
  void SetUp() override {
    KORUITest::SetUp();
    started.clear();
    // Entries are filled under this owner name, and TearDown removes them by the same name.
    KORDictionaryOwnerScope scope("KORUITests", "KORUITests");
    KORFillDictionary(kConnect, &MakeRecorder<kConnect>);
    KORFillDictionary(kCheck, &MakeRecorder<kCheck>);
    KORFillDictionary(kUncheck, &MakeRecorder<kUncheck>);
    KORFillDictionary(kSave, &MakeRecorder<kSave>);
    KORFillDictionary(kSaveAs, &MakeRecorder<kSaveAs>);
    KORFillDictionary(kLocate, &MakeRecorder<kLocate>);
    KORFillDictionary("KORUITestNotACommand", &MakeNotification);
  }
  void TearDown() override {
    KORRemoveDictionaryEntries("KORUITests");
    // Headers are added through static calls and not to the fixture, so they are cleared here for
    // the next test.
    KORCmdHeaderList::Clear();
    KORUITest::TearDown();
  }
};

TEST_F(KORCmdHeaderTest, CreationByNameGoesThroughTheDictionary) {
  KORCommandRef<KORCommand> connect = KORCmdCreation::Start("KORVtiConnect");
  ASSERT_TRUE(connect);
  EXPECT_EQ(connect->GetRefCount(), 1u) << "only the command tree holds it";
  EXPECT_EQ(KORCmdCreation::Start("Unknown"), nullptr);
  // Both refusals give null: a name without an entry and an entry whose object is not a command.
  // Neither adds to started.
  EXPECT_EQ(KORCmdCreation::Start("KORUITestNotACommand"), nullptr);
  EXPECT_EQ(started, (std::vector<std::string>{"KORVtiConnect"}));
  // The reference observes the command without owning it, so it tests false once the pump has
  // destroyed the command.
  App().Pump();
  EXPECT_FALSE(connect) << "it asked for its own destruction";
  {
    // Inside this scope MakeRecorder gets null from the allocator, and creation has to pass that
    // null on.
    KORAllocationFailureScope failing;
    EXPECT_EQ(KORCmdCreation::Create("KORVtiConnect"), nullptr);
  }
}

TEST_F(KORCmdHeaderTest, CheckHeaderFlipsAndTheCommandMaySetItBack) {
  KORCmdHeader* header = KORCmdHeaderList::Add(
      std::make_unique<KORCheckHeader>("KORVtiBatchModeGlobal", "KORVtiBatchModeCheck", "KORVtiBatchModeUncheck"));
  ASSERT_EQ(KORCmdHeaderList::Find("KORVtiBatchModeGlobal"), header);
  header->Start();
  EXPECT_EQ(header->GetState(), 1);
  // SetState changes the state without running a command. The state goes 0 to 1 (Check), back to 0
  // by hand, then 1 (Check again) and 0 (Uncheck), which is the recorded order.
  header->SetState(0);  // the PDM kept batch mode off
  header->Start();
  header->Start();
  EXPECT_EQ(started,
            (std::vector<std::string>{"KORVtiBatchModeCheck", "KORVtiBatchModeCheck", "KORVtiBatchModeUncheck"}));
  header->BecomeUnavailable();
  EXPECT_EQ(header->Start(), nullptr);
  EXPECT_EQ(started.size(), 3u);
}

TEST_F(KORCmdHeaderTest, HeaderWithTheSameIdentifierReplacesTheOld) {
  KORCmdHeaderList::Add(std::make_unique<KORCmdHeader>("Save", "KORVtiSave"));
  KORCmdHeaderList::Add(std::make_unique<KORCmdHeader>("Save", "KORVtiSaveAs"));
  EXPECT_EQ(KORCmdHeaderList::All().size(), 1u);
  KORCmdHeaderList::Find("Save")->Start();
  EXPECT_EQ(started, (std::vector<std::string>{"KORVtiSaveAs"}));
  // Remove tells whether a header was there, so the second call returns false.
  EXPECT_TRUE(KORCmdHeaderList::Remove("Save"));
  EXPECT_FALSE(KORCmdHeaderList::Remove("Save"));
}

TEST_F(KORCmdHeaderTest, AccessesChainAfterTheCallersLastWithoutLosingWhatFollowed) {
  KORCmdStarter first("Open");
  first.SetNext(new KORCmdStarter("Close"));
  KORCmdAccess* last = &first;  // the caller's last access
  auto* separator = new KORCmdSeparator("KORVtiContextualItemMngrVantorelSeparator1", 2);
  separator->SetNext(new KORCmdStarter("KORVtiLocate", 2));
  auto* lifeCycle = new KORCmdContainer("LifeCycle", 2);
  lifeCycle->AddChild(new KORCmdStarter("KORVtiLifeCycleCheckOut", 2));
  lifeCycle->AddChild(new KORCmdStarter("KORVtiLifeCycleNewRelease", 2));
  lifeCycle->AddChild(new KORCmdStarter("KORVtiLifeCycleUndoCheckOut", 2));
  // SetNext inserts and keeps what followed: separator, Locate becomes separator, LifeCycle,
  // Locate. The next call puts this whole run between Open and Close, so Close ends up last.
  separator->SetNext(lifeCycle);  // inserted right after the separator
  last->SetNext(separator);
  EXPECT_EQ(first.Describe(),
            "starter Open, separator KORVtiContextualItemMngrVantorelSeparator1, container LifeCycle{starter "
            "KORVtiLifeCycleCheckOut, starter KORVtiLifeCycleNewRelease, starter KORVtiLifeCycleUndoCheckOut}, "
            "starter KORVtiLocate, starter Close");

  // The header is added after its starter was made, so the starter finds it by name on activation.
  // Three steps from Open pass the separator and the container and reach the Locate starter.
  KORCmdHeaderList::Add(std::make_unique<KORCmdHeader>("KORVtiLocate", "KORVtiLocate"));
  EXPECT_NE(first.GetNext()->GetNext()->GetNext()->Activate(), nullptr);
  EXPECT_EQ(lifeCycle->GetFirstChild()->Activate(), nullptr) << "no header of that name";
  EXPECT_EQ(started, (std::vector<std::string>{"KORVtiLocate"}));
  // Lets the started command carry out its own destruction before the fixture is torn down.
  App().Pump();
}

}  // namespace
