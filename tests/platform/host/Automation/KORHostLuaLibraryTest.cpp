// The `host` library: a user's actions from a script — documents made, saved, reopened; an element picked
// for a waiting command whose question is answered from the queue; the event loop pumped; the journal read.
#include "KORAutomationFixture.h"

#include "KORDictionary.h"
#include "KORDlgMainWindow.h"
#include "KORDlgNotify.h"
#include "KORStateCommand.h"

namespace {

// Waits for a picked element, then asks whether to use it; keeps what was picked and answered.
class PickCommand : public KORStateCommand {
 public:
  // Static because the command is made by the dictionary from its name and the test never holds a
  // pointer to it. The values outlive the command and would carry over between tests, so SetUp
  // resets them.
  static inline std::vector<std::string> picked;
  static inline int answer = 0;

  PickCommand() : KORStateCommand("PickCommand") {}
  void BuildGraph() override {
    auto* agent = new KORPathElementAgent("ElementAgent");
    KORDialogState* begin = GetInitialState();
    begin->AddDialogAgent(agent);
    // The transition fires once the agent has an element. It has no target state, which ends the
    // command after the action; a second pick then finds nobody waiting.
    AddTransition(begin, nullptr, IsOutputSetCondition(agent), Action([agent] {
                    picked = agent->GetValue().names;
                    // The name UseElement is what a script's host.answer has to use to reach this
                    // question.
                    auto* question = new KORDlgNotify(KORDlgMainWindow::Get(), "UseElement", KORDlgNfyYesNo);
                    answer = question->DisplayBlocked("Use " + agent->GetValue().GetLeafName() + "?", "Pick");
                    // The window is not deleted on the spot; its destruction is only requested and
                    // happens later.
                    question->RequestDelayedDestruction();
                    return true;
                  }));
  }
};

class KORHostLuaLibraryTest : public KORAutomationTest {
 protected:
  void SetUp() override {
    KORAutomationTest::SetUp();
    PickCommand::picked.clear();
    PickCommand::answer = 0;
    KORDictionaryOwnerScope owner("TestHost", "TestHost");
    // Both host.command and GetItem look the command up by this name. The function makes a new one
    // each time.
    KORFillDictionary("PickCommand", []() -> KORBaseUnknown* { return new PickCommand(); });
  }
  void TearDown() override {
    KORAutomationTest::TearDown();
    KORRemoveDictionaryEntries("TestHost");
  }
};

TEST_F(KORHostLuaLibraryTest, DocumentsMadeSavedAndReopenedAsAUserWould) {
  // The instance is called Part1.1 although the file is Pin.KORPart: saving under another name
  // does not change what the instance name is built from. Opening the product brings the part
  // along, hence two documents. The mass is set as a number but read back as the text "0.25".
  ASSERT_TRUE(Run(R"(
    local part = host.new("Part")
    host.set_property(part, "Material", "Steel")
    host.set_property(part, "Mass", 0.25)
    host.save_as(part, folder .. "/Pin.KORPart")
    local product = host.new("Product")
    assert(host.add_component(product, part) == "Part1.1")
    host.save_as(product, folder .. "/Frame.KORProduct")
    host.close(product) host.close(part)
    local again = host.open(folder .. "/Frame.KORProduct")
    assert(app.Documents.Count == 2)
    assert(#again.Product.Instances == 1)
    assert(app.Documents:Item("Pin.KORPart"):GetProperty("Material") == "Steel")
    assert(app.Documents:Item("Pin.KORPart"):GetProperty("Mass") == "0.25")
    assert(app.ActiveDocument == again)
  )")) << _last;
}

TEST_F(KORHostLuaLibraryTest, TheTreeOfADocumentListsItsNodesAsDrawn) {
  // The product is the root at depth 0 and the same part placed twice gives two nodes at depth 1,
  // numbered .1 and .2. A value that is no document raises an error, which pcall catches so that
  // its text can be checked.
  ASSERT_TRUE(Run(R"(
    local part = host.new("Part")
    host.save_as(part, folder .. "/Pin.KORPart")
    local product = host.new("Product")
    host.add_component(product, part)
    host.add_component(product, part)
    local tree = host.tree(product)
    assert(#tree == 3, #tree)
    assert(tree[1].depth == 0 and tree[1].kind == "Product")
    assert(tree[2].depth == 1 and tree[2].kind == "Instance" and tree[2].name == "Part1.1", tree[2].name)
    assert(tree[3].name == "Part1.2")
    -- No module puts providers on the documents: no overlay, the host's own text as short help.
    for _, node in ipairs(tree) do
      assert(node.mask == "" and #node.masks == 0)
      assert(node.short_help == node.name)
    end
    local ok, why = pcall(host.tree, 42)
    assert(not ok and tostring(why):find("must be a document"), tostring(why))
  )")) << _last;
}

TEST_F(KORHostLuaLibraryTest, APickReachesTheWaitingCommandAndItsQuestionTakesTheQueuedAnswer) {
  // The answer is queued before the command starts, so it is waiting when the question opens. The
  // searches in the journal are plain ones, because the dot and the question mark have a meaning
  // of their own in Lua patterns.
  ASSERT_TRUE(Run(R"(
    local product = host.new("Product")
    host.answer("UseElement", "Yes")
    assert(host.command("PickCommand") == "PickCommand")
    assert(host.select(product, "Bolt.1") == "ElementAgent")
    host.pump()
    local shown = false
    for _, line in ipairs(host.journal()) do
      if line:find("UseElement", 1, true) and line:find("Use Bolt.1?", 1, true) then shown = true end
    end
    assert(shown, host.journal_text())
  )")) << _last;
  // The pick is a path from the document down to the element. The product has no component of that
  // name, so the names come from the call to select alone.
  EXPECT_EQ(PickCommand::picked, (std::vector<std::string>{"Product1", "Bolt.1"}));
  // The value DisplayBlocked returns for the queued Yes.
  EXPECT_EQ(PickCommand::answer, 3);
  // Nothing waits any more: a second pick is refused with its reason.
  EXPECT_FALSE(Run("host.select('Bolt.2')"));
  EXPECT_NE(_last.find("no command is waiting"), std::string::npos) << _last;
}

// The journal's entries as fields, from a mark on: what the window was, what it said and how it was answered.
TEST_F(KORHostLuaLibraryTest, TheJournalsEntriesFromAMarkOnAreReadAsTheirFields) {
  // The question is looked up twice, once as it was shown and once with its answer filled in. A
  // mark is a number of entries to skip: one less than the total gives just the last entry, and
  // the total itself gives none.
  ASSERT_TRUE(Run(R"(
    local product = host.new("Product")
    host.answer("UseElement", "Yes")
    host.command("PickCommand")
    host.select(product, "Bolt.1")
    host.pump()
    local all = host.journal_entries()
    assert(#all == #host.journal(), #all)
    local asked, answered
    for _, entry in ipairs(all) do
      if entry.name == "UseElement" and entry.event == "modal" then asked = entry end
      if entry.name == "UseElement" and entry.answer ~= "" then answered = entry end
    end
    assert(asked and asked.text == "Use Bolt.1?", host.journal_text())
    assert(asked.kind == "notify" and asked.title == "Pick" and asked.sequence == 1, asked.kind)
    assert(#asked.choices == 2 and asked.choices[1] == "Yes", #asked.choices)
    assert(answered and answered.scripted and answered.answer:find("Yes"), host.journal_text())
    local since = host.journal_entries(#all - 1)
    assert(#since == 1 and since[1].sequence == all[#all].sequence, #since)
    assert(#host.journal_entries(#all) == 0)
  )")) << _last;
}

TEST_F(KORHostLuaLibraryTest, TimeOutsFireOnlyWhenTheScriptPumpsPastThem) {
  int fired = 0;
  // The time that counts is moved by host.advance, so the test does not wait. At 499 of 500
  // milliseconds a pump fires nothing; one more makes it due, and the next pump fires it once.
  KORApplication::MainApplication()->AddTimeOut(500, nullptr, nullptr, [&](KORCommand*, void*) { ++fired; });
  ASSERT_TRUE(Run("host.pump() host.advance(499) host.pump()")) << _last;
  EXPECT_EQ(fired, 0);
  ASSERT_TRUE(Run("host.advance(1) host.pump()")) << _last;
  EXPECT_EQ(fired, 1);
}

TEST_F(KORHostLuaLibraryTest, GetItemOfACommandClassIsRefusedAndLeavesNoCommandBehind) {
  // The dictionary can make this class, so a command might be created before it turns out to be no
  // automation object. Equal counts before and after show that none stays behind.
  const std::size_t before = KORCommand::Roots().size();
  EXPECT_FALSE(Run("local c = app:GetItem('PickCommand')"));
  EXPECT_EQ(Failure().code, E_NOINTERFACE);
  EXPECT_EQ(KORCommand::Roots().size(), before);
}

struct RefusalCase {
  const char* script;
  HRESULT code;
  const char* says;
};

TEST_F(KORHostLuaLibraryTest, RefusedActionsNameTheirLineAndReason) {
  // Each action is refused for its own reason, and the code tells a bad argument from a file that
  // could not be opened.
  const RefusalCase cases[] = {
      {"host.save(42)", E_INVALIDARG, "host.save: argument 1 must be a document"},
      {"host.open(folder .. '/None.KORPart')", E_FAIL, "cannot open"},
      {"host.command('NoSuchCommand')", E_INVALIDARG, "no command is known as NoSuchCommand"},
      {"host.answer('W', 'press harder')", E_INVALIDARG, "no answer \"press harder\""},
      {"host.advance(-5)", E_INVALIDARG, "milliseconds"},
      {"host.temp_folder('../x')", E_INVALIDARG, "a name, not a path"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_FALSE(Run(c.script));
    EXPECT_EQ(Failure().code, c.code);
    // The scripts are one line long; the line that Run puts before them makes it 2.
    EXPECT_EQ(Failure().line, 2);
    EXPECT_NE(_last.find(c.says), std::string::npos) << _last;
  }
  // The refused answer was not queued, so it cannot reach a later window.
  EXPECT_EQ(KORUIJournal::Instance().PendingAnswers(), 0u);
}

// An answer to a login that does not parse is quoted back without the password it holds.
TEST_F(KORHostLuaLibraryTest, AnAnswerThatDoesNotParseIsQuotedBackWithoutItsPassword) {
  // None of these parses, each for a different reason: an unknown last word, values without
  // quotes, a quote never closed, a stray word after a differently named password field, and a
  // quote within the password.
  const char* answers[] = {
      "type Login \"admin\", type Password \"s3cr3t-Pw\", push",
      "type Login admin, type Password s3cr3t-Pw OK",
      "type Password \"s3cr3t-Pw",
      "type DbPwd \"s3cr3t-Pw\" extra",
      // A stray quote inside the password: the piece after it shows neither in the answer nor in the reason.
      "type Login \"admin\", type Password \"s3cr\"3t-Pw\", OK",
  };
  for (const char* answer : answers) {
    SCOPED_TRACE(answer);
    // Lua's long brackets take the answer as it is, so the quotes in it need no escaping.
    EXPECT_FALSE(Run(std::string("host.answer('VantorelLogin', [[") + answer + "]])"));
    EXPECT_NE(_last.find("no answer"), std::string::npos) << _last;
    EXPECT_EQ(_last.find("s3cr3t"), std::string::npos) << _last;
    // The tail is looked for on its own, because a password cut at the stray quote could leave
    // this piece in the message while the whole word is gone.
    EXPECT_EQ(_last.find("3t-Pw"), std::string::npos) << _last;
    EXPECT_EQ(_last.find("s3cr"), std::string::npos) << _last;
    // The mask has to be there, so the answer is still quoted and the checks above do not pass
    // merely because the message left it out.
    EXPECT_NE(_last.find("********"), std::string::npos) << _last;
  }
}

}  // namespace
