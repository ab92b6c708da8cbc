// File > Open with a plug-in document source: the order of calls the chooser sees, and what gets opened.
#include "KORCommandSelector.h"
#include "KORDictionary.h"
#include "KORDocumentServices.h"
#include "KORFmuOpenDriver.h"
#include "KORDlgMainWindow.h"
#include "KORFmuServices.h"
#include "KORFrame.h"
#include "KORSession.h"
#include "KORTestFolder.h"
#include "KORUITestFixture.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

// Named, not anonymous: the host's class macros define members that must stay visible.
namespace kor_ui_fmu_test {

// The driver makes the selector and the chooser itself, so the tests reach them through these
// variables. availability, chosenPaths, chosenReadOnly and failDialog go in; calls and
// activeDuringDialog come out.
std::vector<std::string> calls;
// With 2 the source can be used. The tests expect 0 and 1 to be refused.
int availability = 2;
std::vector<std::string> chosenPaths;
// Parallel to chosenPaths and read with the same index, so it needs an entry for each path.
std::vector<int> chosenReadOnly;
bool failDialog = false;
std::string activeDuringDialog;

// Plays a person at the dialog. DisplayBlocked turns the chosen paths into identifiers and a
// read-only flag, and the getters report them afterwards. Every call is recorded, so the order the
// driver uses can be checked.
class TestChooser : public KOREFmuBlockedDocChooser {
 public:
  HRESULT GetDocIdCount(int& count) override {
    calls.push_back("GetDocIdCount");
    count = static_cast<int>(_ids.size());
    return S_OK;
  }
  HRESULT GetDocIds(std::vector<KORIDocId>& ids) override {
    calls.push_back("GetDocIds");
    // Adds to the caller's vector and does not replace what it holds.
    ids.insert(ids.end(), _ids.begin(), _ids.end());
    return S_OK;
  }
  HRESULT GetOptions(KORFmuDocChooserOptions& options) override {
    calls.push_back("GetOptions");
    // Starts from the options held by the chooser, then overwrites the read-only flag with the
    // outcome of the dialog.
    options = _options;
    options.SetReadOnly(_readOnly);
    return S_OK;
  }
  HRESULT SetOptions(const KORFmuDocChooserOptions& options) override {
    calls.push_back("SetOptions");
    return KOREFmuBlockedDocChooser::SetOptions(options);
  }
  HRESULT SetFilters(const std::vector<std::string>& texts, const std::vector<std::string>& patterns,
                     int count) override {
    // Records the count and the first pattern, with a guard because front() on an empty vector is
    // undefined.
    calls.push_back("SetFilters:" + std::to_string(count) + ":" + (patterns.empty() ? "" : patterns.front()));
    EXPECT_EQ(texts.size(), patterns.size());
    return S_OK;
  }
  HRESULT SetFilterIndex(int index) override {
    calls.push_back("SetFilterIndex:" + std::to_string(index));
    return S_OK;
  }
  HRESULT SetTitle(const std::string& title) override {
    calls.push_back("SetTitle:" + title);
    return S_OK;
  }
  HRESULT DisplayBlocked(int& chosen) override {
    calls.push_back("DisplayBlocked");
    KORCommandSelector* selector = KORCommandSelector::OfCurrentEditor();
    KORCommand* active = selector ? selector->GetActivatedCommand() : nullptr;
    // Three outcomes are kept apart: no current editor, an editor without an active command, and
    // the name of the active one.
    activeDuringDialog = selector ? (active ? active->GetName() : "(none)") : "(no editor)";
    // The previous outcome is cleared before the failure exit, so a failed run leaves no
    // identifiers. On failure chosen is not written.
    _ids.clear();
    _readOnly = false;
    if (failDialog) return E_FAIL;
    // chosen says whether anything was picked, not how many: two paths also give 1. The number
    // comes from GetDocIdCount.
    chosen = chosenPaths.empty() ? 0 : 1;
    for (std::size_t i = 0; i < chosenPaths.size(); ++i) {
      _ids.emplace_back("Holvane", KORFmuServices::GetFileExtension(chosenPaths[i]), chosenPaths[i]);
      // One read-only entry makes the whole choice read-only: {0, 1} gives true.
      _readOnly = _readOnly || chosenReadOnly[i];
    }
    return S_OK;
  }

 private:
  std::vector<KORIDocId> _ids;
  bool _readOnly = false;
};

class TestSelector : public KOREFmuDocumentSelector {
  KORDeclareClass
 public:
  HRESULT GetTitle(std::string& title) override {
    title = "Vantorel";
    return S_OK;
  }
  HRESULT GetLongHelp(std::string& help) override {
    help = "Open a Document from Vantorel";
    return S_OK;
  }
  HRESULT GetShortHelp(std::string& help) override { return GetLongHelp(help); }
  HRESULT GetIconName(std::string& icon) override {
    icon = "I_WkNvVantorelOpen";
    return S_OK;
  }
  // Reads the variable on each call, so a test can change it between two openings.
  HRESULT GetAvailability(int& value) override {
    value = availability;
    return S_OK;
  }
  HRESULT GetDocumentEnvironment(std::shared_ptr<KORDocEnvironment>& environment) override {
    environment = KORDocEnvManager::GetEnvironment("File");
    return S_OK;
  }
  HRESULT CreateBlockedDocChooser(KORIFmuBlockedDocChooser_var& chooser) override {
    // Each call makes a new chooser, and the caller's handle takes over its reference.
    chooser.Attach(new TestChooser());
    return S_OK;
  }
};

// The second name here is the source name the tests pass to KORFmuOpenDriver::Open.
KORImplementClass(TestSelector, KORDataExtension, KORBaseUnknown, "KORUITestDocSelector", "KORUITests")
KORImplementBOA(KORIFmuDocumentSelector, TestSelector)

class KORFmuOpenDriverTest : public KORUITest {
 protected:
  void SetUp() override {
    KORUITest::SetUp();
    calls.clear();
    availability = 2;
    chosenPaths.clear();
    chosenReadOnly.clear();
    failDialog = false;
    KORDictionaryOwnerScope scope("KORUITests", "KORUITests");
    KORFillDictionary(TestSelector::MetaObject(), KORIFmuDocumentSelector::MetaObject(),
                      &CreateBOAKORIFmuDocumentSelectorTestSelector);
    // The chooser names documents of an environment whose identifiers are their paths.
    KORDocEnvManager::Register(std::make_shared<KORDocEnvironment>("Holvane"));
    KORSession::Create();
  }
  void TearDown() override {
    // The session ends while the environment and the dictionary entries its documents may need are
    // still there. This is the reverse of the order in SetUp.
    KORSession::End();
    KORDocEnvManager::Unregister("Holvane");
    KORRemoveDictionaryEntries("KORUITests");
    KORUITest::TearDown();
  }
  // Parts saved on disk, then a fresh session: files the chooser can name, none of them in session.
  std::vector<std::string> SavedParts(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) {
      paths.push_back((folder / name).string());
      KORDocumentRef part = KORDocument::Create("KORPart");
      // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
      // function that returns one.
      EXPECT_EQ(KORDocumentServices::SaveAs(part, paths.back()), S_OK) << KORDocumentServices::GetLastError();
    }
    KORSession::Create();
    return paths;
  }
  // Must stay before folder: members are initialised in the order they are declared, and folder
  // takes its path from this one.
  KORTestFolder folderOwner{"kor_ui_fmu"};
  std::filesystem::path folder{folderOwner.Path()};
};

TEST_F(KORFmuOpenDriverTest, ConfiguresRunsThenReadsAndOpens) {
  std::vector<std::string> parts = SavedParts({"a.KORPart", "b.KORPart"});
  const std::string& a = parts[0];
  chosenPaths = parts;
  chosenReadOnly = {0, 1};
  KORFmuOpenResult result = KORFmuOpenDriver::Open("KORUITestDocSelector");
  EXPECT_EQ(result.status, S_OK);
  // 1 although two files were chosen, because this is the chooser's flag and not a count.
  EXPECT_EQ(result.chosen, 1);
  EXPECT_TRUE(result.readOnly);
  ASSERT_EQ(result.documents.size(), 2u);
  EXPECT_EQ(result.documents[0]->GetPhysicalPath(), a);
  EXPECT_TRUE(result.documents[1]->IsReadOnly());
  // Checked with ASSERT because the lines below index into calls and step 3 entries past its
  // start.
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls[0], "SetTitle:Vantorel");
  // A search from the end limited to position 0 is a prefix test. The count and the first pattern
  // are left out of the comparison.
  EXPECT_EQ(calls[1].rfind("SetFilters:", 0), 0u);
  EXPECT_EQ(calls[2], "SetFilterIndex:0");
  // Options go in before the dialog runs. Identifiers and options are read after it, since that is
  // when they hold the outcome.
  EXPECT_EQ((std::vector<std::string>(calls.begin() + 3, calls.end())),
            (std::vector<std::string>{"SetOptions", "DisplayBlocked", "GetDocIdCount", "GetDocIds", "GetOptions"}));
  EXPECT_NE(Journal().Print().find("2 of 2 opened"), std::string::npos);
}

TEST_F(KORFmuOpenDriverTest, NothingChosenOpensNothingAndAskesNoIdentifiers) {
  KORFmuOpenResult result = KORFmuOpenDriver::Open("KORUITestDocSelector");
  // Choosing nothing is a success with chosen 0, not a failure. DisplayBlocked being the last call
  // shows that no identifiers were asked for.
  EXPECT_EQ(result.status, S_OK);
  EXPECT_EQ(result.chosen, 0);
  EXPECT_TRUE(result.documents.empty());
  EXPECT_EQ(calls.back(), "DisplayBlocked");
}

TEST_F(KORFmuOpenDriverTest, RefusalsAskTheChooserNothing) {
  struct Case {
    const char* source;
    int availability;
  };
  // The first two rows refuse a known source by its availability. The third has availability 2 but
  // a name that is not found.
  for (Case c : {Case{"KORUITestDocSelector", 1}, Case{"KORUITestDocSelector", 0}, Case{"NoSuchSource", 2}}) {
    calls.clear();
    availability = c.availability;
    KORFmuOpenResult result = KORFmuOpenDriver::Open(c.source);
    EXPECT_EQ(result.status, E_FAIL) << c.source << " " << c.availability;
    EXPECT_TRUE(calls.empty());
  }
  // The journal is not cleared between the rows, so it holds one refusal for each of the three.
  EXPECT_EQ(Lines("refused").size(), 3u);
}

TEST_F(KORFmuOpenDriverTest, FailedDialogAndMissingFileLoseNothingOpened) {
  failDialog = true;
  EXPECT_EQ(KORFmuOpenDriver::Open("KORUITestDocSelector").status, E_FAIL);
  failDialog = false;
  std::string a = SavedParts({"a.KORPart"})[0];
  // The missing file comes first, which shows that the driver goes on after an error. The status
  // is then E_FAIL although one document was opened, so a caller has to look at documents as well
  // as the status.
  chosenPaths = {(folder / "gone.KORPart").string(), a};
  chosenReadOnly = {0, 0};
  KORFmuOpenResult result = KORFmuOpenDriver::Open("KORUITestDocSelector");
  EXPECT_EQ(result.status, E_FAIL);
  ASSERT_EQ(result.documents.size(), 1u) << "the file that exists is still opened";
  EXPECT_EQ(result.documents[0]->GetPhysicalPath(), a);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors[0].find("gone.KORPart"), std::string::npos);
}

TEST_F(KORFmuOpenDriverTest, OpenerSeamReplacesTheDocumentServices) {
  chosenPaths = {"/nowhere/x.KORPart"};
  chosenReadOnly = {0};
  std::vector<std::string> asked;
  // With an opener in place the path need not exist. The opener notes the identifier it is given
  // and returns a new part.
  KORFmuOpenDriver::SetOpener([&](const KORIDocId& id, bool, KORDocumentRef& out, std::string&) {
    asked.push_back(id.GetEnvironment() + ":" + id.GetType() + ":" + id.GetIdentifier());
    out = KORDocument::Create("KORPart");
    return S_OK;
  });
  KORFmuOpenResult result = KORFmuOpenDriver::Open("KORUITestDocSelector");
  // Taken out before the checks, because the lambda refers to the local vector asked and must not
  // be called once this test has ended.
  KORFmuOpenDriver::SetOpener(nullptr);
  EXPECT_EQ(result.status, S_OK);
  EXPECT_EQ(asked, (std::vector<std::string>{"Holvane:KORPart:/nowhere/x.KORPart"}));
}

TEST_F(KORFmuOpenDriverTest, OpenBoxIsTheEditorsActiveCommandWhileTheChooserRuns) {
  KORFmuOpenDriver::Open("KORUITestDocSelector");
  EXPECT_EQ(activeDuringDialog, "(no editor)");

  KORApplicationFrame& frame = KORApplicationFrame::Create(KORDlgMainWindow::Get()->GetWindowHandle());
  // SavedParts starts a new session, so it has to run before the document is opened and given to
  // the editor.
  std::string path = SavedParts({"edited.KORPart"})[0];
  KORDocumentRef document;
  ASSERT_EQ(KORDocumentServices::Open(path, document), S_OK);
  KORFrmEditorRef editor;
  ASSERT_EQ(frame.OpenEditor(document, editor), S_OK);
  ASSERT_EQ(frame.SetCurrentEditor(editor), S_OK);
  auto* running = new KORCommand(nullptr, "Measure");
  // Stands for a command in progress. While the chooser runs, OpenBox takes its place, and
  // afterwards the same pointer must be back.
  KORCommandSelector::OfEditor(editor)->SetActivatedCommand(running);

  KORFmuOpenDriver::Open("KORUITestDocSelector");
  EXPECT_EQ(activeDuringDialog, "OpenBox");
  EXPECT_EQ(KORCommandSelector::OfEditor(editor)->GetActivatedCommand(), running) << "given back after File > Open";
  KORApplicationFrame::Destroy();
}

TEST_F(KORFmuOpenDriverTest, TheMenuOffersTheSourcesAndOpensWithThePickedOne) {
  std::vector<KORFmuOpenDriver::Source> sources = KORFmuOpenDriver::ListSources();
  // The list may hold other sources too, so this one is looked up by type and not by position.
  auto test = std::find_if(sources.begin(), sources.end(), [](const auto& s) { return s.type == "KORUITestDocSelector"; });
  ASSERT_NE(test, sources.end());
  EXPECT_EQ(test->title, "Vantorel");
  const int line = static_cast<int>(test - sources.begin()) + 1;

  std::vector<std::string> parts = SavedParts({"menu.KORPart"});
  chosenPaths = parts;
  chosenReadOnly = {0};
  Journal().QueueAnswer("File Open", KORUIAnswer::Button(KORUIButtonOK).Select("Sources", {line}));
  KORFmuOpenResult result = KORFmuOpenDriver::OpenFromMenu();
  EXPECT_EQ(result.status, S_OK);
  ASSERT_EQ(result.documents.size(), 1u);
  EXPECT_EQ(result.documents[0]->GetPhysicalPath(), parts[0]);
  EXPECT_FALSE(Journal().EntriesFor("File Open").empty());
}

TEST_F(KORFmuOpenDriverTest, TheMenuOpensNothingWhenCancelledOrTheSourceIsNotUsable) {
  chosenPaths = SavedParts({"never.KORPart"});
  chosenReadOnly = {0};
  struct Case {
    const char* label;
    int availability;
    bool answer;
    HRESULT status;
  };
  // Without a queued answer the menu counts as cancelled and gives S_FALSE. In the second row the
  // source is picked but has availability 1, so the result is E_FAIL.
  for (Case c : {Case{"cancelled by default", 2, false, S_FALSE}, Case{"source not usable", 1, true, E_FAIL}}) {
    calls.clear();
    availability = c.availability;
    if (c.answer) {
      std::vector<KORFmuOpenDriver::Source> sources = KORFmuOpenDriver::ListSources();
      auto test = std::find_if(sources.begin(), sources.end(), [](const auto& s) { return s.type == "KORUITestDocSelector"; });
      // A source with availability 1 is still listed. It is refused when it is picked, not hidden
      // from the menu.
      ASSERT_NE(test, sources.end()) << c.label;
      Journal().QueueAnswer("File Open", KORUIAnswer::Button(KORUIButtonOK).Select("Sources", {int(test - sources.begin()) + 1}));
    }
    KORFmuOpenResult result = KORFmuOpenDriver::OpenFromMenu();
    EXPECT_EQ(result.status, c.status) << c.label;
    EXPECT_TRUE(result.documents.empty()) << c.label;
    EXPECT_TRUE(calls.empty()) << c.label << ": the chooser is not made";
  }
}

TEST(KORFmuServicesTest, ExtensionsFiltersAndTypesOfPaths) {
  std::vector<std::string> extensions;
  KORFmuServices::ListAvailableExtensions(extensions, 1);
  ASSERT_FALSE(extensions.empty());
  EXPECT_NE(std::find(extensions.begin(), extensions.end(), "KORPart"), extensions.end());
  std::vector<std::string> texts, patterns;
  KORFmuServices::ComputeDefaultFilters({"KORPart", "KORProduct"}, texts, patterns, 1);
  // The first filter joins all the patterns and one filter for each extension follows, so two
  // extensions give three entries.
  EXPECT_EQ(patterns, (std::vector<std::string>{"*.KORPart;*.KORProduct", "*.KORPart", "*.KORProduct"}));
  EXPECT_EQ(texts.size(), 3u);
  struct Case {
    const char* path;
    const char* type;
    const char* name;
  };
  // GetFileExtension returns the known type in its own spelling, or nothing: b.korpart gives
  // KORPart and b.xyz gives an empty string. GetFileExtensionName returns the text as written,
  // korpart and xyz. A dot in a folder name does not count, and a final dot gives an empty string
  // from both.
  for (Case c : {Case{"/a/b.KORPart", "KORPart", "KORPart"}, Case{"C:\\a\\b.korpart", "KORPart", "korpart"},
                 Case{"/a/b.xyz", "", "xyz"}, Case{"/a.dir/b", "", ""}, Case{"/a/b.", "", ""}}) {
    EXPECT_EQ(KORFmuServices::GetFileExtension(c.path), c.type) << c.path;
    EXPECT_EQ(KORFmuServices::GetFileExtensionName(c.path), c.name) << c.path;
  }
}

}  // namespace
