// The host's record and replay engine: a capture keeps the journal's lines, a replay is checked against it.
#include "KORRecord.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "KORTestFolder.h"
#include "KORUITestFixture.h"

namespace {

// Fixture that gives the tests a folder for capture files and leaves no recorder running behind
// them. The tests feed the recorder through Answer, whose windows pass through the journal, and
// then check what a replay loaded from the file or what Stop reported.
class KORRecordTest : public KORUITest {
 protected:
  void SetUp() override {
    KORUITest::SetUp();
  }
  void TearDown() override {
    // The recorder is global, so one left running by a failed ASSERT or an open replay would make
    // the next test's Start be refused. The verdict is dropped, since such a replay may have
    // answered nothing.
    std::string ignored;
    if (KORRecord::GetMain()) (void)KORRecord::Stop(ignored);
    KORUITest::TearDown();
  }
  std::string File(const char* name) const { return (_folder / name).string(); }

  // A window answered as the PDM's dialogs are: the scripted answer when one is queued, else the default.
  static void Answer(const std::string& window, KORUIButton button) {
    // The default below is Cancel, so an OK can only come from this queue entry. Each call leaves
    // two journal lines, the window shown and its answer.
    Journal().QueueAnswer(window, KORUIAnswer::Button(button));
    (void)Journal().Ask(KORUIKind::Dialog, window, "Title", "Text", {"OK", "Cancel"},
                        KORUIAnswer::Button(KORUIButtonCancel));
  }

  // Must stay declared before _folder, which is initialised from it.
  KORTestFolder _folderOwner{"kor_record"};
  std::filesystem::path _folder{_folderOwner.Path()};
};

TEST_F(KORRecordTest, NoRecorderRunsUntilOneIsStartedAndEachModeAnswersForItself) {
  EXPECT_EQ(KORRecord::GetMain(), nullptr);
  std::string error;
  ASSERT_TRUE(KORRecord::Start(KORRecord::Mode::Capture, File("a.xml"), error)) << error;
  ASSERT_NE(KORRecord::GetMain(), nullptr);
  EXPECT_EQ(KORRecord::GetMain()->IsCapture(), 1);
  EXPECT_EQ(KORRecord::GetMain()->IsReplay(), 0);
  // One recorder per session: a second start is refused and the first keeps running.
  EXPECT_FALSE(KORRecord::Start(KORRecord::Mode::Replay, File("b.xml"), error));
  // The refusal names the capture already running, not the file just asked for.
  EXPECT_NE(error.find("a.xml"), std::string::npos) << error;
  EXPECT_EQ(KORRecord::GetMain()->GetPath(), File("a.xml"));
  ASSERT_TRUE(KORRecord::Stop(error)) << error;
  EXPECT_EQ(KORRecord::GetMain(), nullptr);
  // With nothing left to stop, Stop reports failure.
  EXPECT_FALSE(KORRecord::Stop(error));
}

TEST_F(KORRecordTest, AReplayAnsweredAsCapturedPassesAndTheFirstDifferenceIsNamed) {
  Answer("Before", KORUIButtonOK);  // before the capture: not part of it
  std::string error;
  ASSERT_TRUE(KORRecord::Start(KORRecord::Mode::Capture, File("session.xml"), error)) << error;
  // Markup characters and quotes in the name check that the file escapes them and reads them back
  // unchanged.
  Answer("Login <main> & \"more\"", KORUIButtonOK);
  Answer("Save", KORUIButtonCancel);
  ASSERT_TRUE(KORRecord::Stop(error)) << error;

  struct Case {
    const char* name;
    std::vector<std::pair<std::string, KORUIButton>> replayed;
    const char* difference;  // null when the replay must pass
  } cases[] = {
      {"as captured", {{"Login <main> & \"more\"", KORUIButtonOK}, {"Save", KORUIButtonCancel}}, nullptr},
      {"another answer", {{"Login <main> & \"more\"", KORUIButtonOK}, {"Save", KORUIButtonOK}}, "line 4: captured"},
      {"one window less", {{"Login <main> & \"more\"", KORUIButtonOK}}, "line 3: the replay ended before"},
      {"one window more",
       {{"Login <main> & \"more\"", KORUIButtonOK}, {"Save", KORUIButtonCancel}, {"Extra", KORUIButtonOK}},
       "line 5: the capture ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(KORRecord::Start(KORRecord::Mode::Replay, File("session.xml"), error)) << error;
    ASSERT_EQ(KORRecord::GetMain()->Captured().size(), 4u);
    EXPECT_NE(KORRecord::GetMain()->Captured()[0].find("\"Login <main> & \\\"more\\\"\""), std::string::npos)
        << KORRecord::GetMain()->Captured()[0];
    for (const auto& [window, button] : c.replayed) Answer(window, button);
    error.clear();
    // The differences come out here: the replayed windows above are answered normally even when
    // they do not match.
    const bool passed = KORRecord::Stop(error);
    if (!c.difference) {
      EXPECT_TRUE(passed) << error;
    } else {
      EXPECT_FALSE(passed);
      EXPECT_EQ(error.rfind(c.difference, 0), 0u) << error;
    }
  }
}

TEST_F(KORRecordTest, AReplayOfAFileThatIsNoCaptureStartsNothing) {
  // The temporary stream closes at the end of the statement, so the text is written before Start
  // reads it. This one is cut off before its closing tags, and the next has another root element.
  std::ofstream(File("broken.xml")) << "<KORRecord><Answer window=\"a\">";
  std::ofstream(File("other.xml")) << "<Something/>";
  // The last name is not written above, so it stands for a file that does not exist.
  for (const char* name : {"broken.xml", "other.xml", "missing.xml"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(KORRecord::Start(KORRecord::Mode::Replay, File(name), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(KORRecord::GetMain(), nullptr);
  }
}

TEST_F(KORRecordTest, ARecordSessionLeftWithoutStopStillWritesItsCapture) {
  {
    // Leaving the block without Stop makes the destructor end the recorder and write the file.
    KORRecordSession session;
    std::string error;
    ASSERT_TRUE(session.Start(KORRecord::Mode::Capture, File("left.xml"), error)) << error;
    Answer("Login", KORUIButtonOK);
  }
  EXPECT_EQ(KORRecord::GetMain(), nullptr);
  std::string error;
  ASSERT_TRUE(KORRecord::Start(KORRecord::Mode::Replay, File("left.xml"), error)) << error;
  ASSERT_EQ(KORRecord::GetMain()->Captured().size(), 2u);
  EXPECT_NE(KORRecord::GetMain()->Captured()[1].find("-> OK"), std::string::npos);
}

TEST_F(KORRecordTest, TheRecorderKeepsTheLinesOfAJournalResetAtTheEndOfTheSession) {
  std::string error;
  ASSERT_TRUE(KORRecord::Start(KORRecord::Mode::Capture, File("reset.xml"), error)) << error;
  Answer("Login", KORUIButtonOK);
  Journal().Reset();  // the session ends before the recorder does
  // The two lines of the login window survive the reset because the recorder keeps its own copy.
  EXPECT_EQ(KORRecord::GetMain()->Followed().size(), 2u);
  ASSERT_TRUE(KORRecord::Stop(error)) << error;
  // Stopped, it follows the journal no more.
  Answer("After", KORUIButtonOK);
  ASSERT_TRUE(KORRecord::Start(KORRecord::Mode::Replay, File("reset.xml"), error)) << error;
  // Still two lines: the window answered after Stop would have made it four.
  EXPECT_EQ(KORRecord::GetMain()->Captured().size(), 2u);
}

}  // namespace
