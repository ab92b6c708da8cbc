// Capture and replay of the PDM choices: the record file as written and read, its faults, the blocks in use,
// PDM objects found again by file name and revision, and the connect's login in both modes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/CCADDllApp.h"
#include "KORPdmObjectStore.h"
#include "KORRecord.h"
#include "KORSession.h"
#include "KORTestFiles.h"
#include "KORTestFolder.h"
#include "KORTraceChannel.h"
#include "KORUIJournal.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "engine/KORVtiEventsSink.h"
#include "KORVtiPdmFixture.h"
#include "session/KORVtiRecord.h"

namespace {

namespace fs = std::filesystem;

// The harness of a recorded session: the record folder and separator, the mode variable, the host's
// recorder, and the module's counters reset as a new process has them.
class RecordHarness {
 public:
  // The variables and the folder are in place before the reset in the body runs. The module reads
  // the mode variable and the file name once and keeps them, so a reset done earlier could let it
  // hold on to values from a previous test. The null value leaves VTQTR_RECORD_FILE_NAME unset,
  // which gives the default file name that File() expects.
  RecordHarness()
      : _folder(_folderOwner.Path()),
        _rec("PLW_QTR_REC", _folderOwner.Path().c_str()),
        _slash("PLW_QTR_SLASH", "/"),
        _mode("ZEL_RECORD_MODE", "1"),
        _name("VTQTR_RECORD_FILE_NAME", nullptr) {
    KORVtiResetRecordState();
  }
  // The body runs before the members are destroyed, so the recorder is stopped while the record
  // folder and the variables are still there. The reset then keeps this test's counters and cached
  // names out of the next one.
  ~RecordHarness() {
    StopRecorder();
    KORVtiResetRecordState();
  }
  // A running recorder is stopped first, so one test can go from capture to replay by calling this
  // again. It does not reset the module's own state: a caller that wants block positions counted
  // from one calls KORVtiResetRecordState() itself.
  void StartRecorder(KORRecord::Mode mode) {
    StopRecorder();
    std::string error;
    // The host's own capture goes beside the module's record file; a replay needs one to start from.
    if (mode == KORRecord::Mode::Replay) std::ofstream(HostFile()) << "<KORRecord/>";
    // The assertion returns from this function only. The calling test is marked as failed but goes
    // on with its next line.
    ASSERT_TRUE(KORRecord::Start(mode, HostFile(), error)) << error;
  }
  static void StopRecorder() {
    std::string ignored;
    // GetMain() is asked first, so the call does nothing when no recorder runs; the destructor and
    // StartRecorder() rely on that.
    if (KORRecord::GetMain()) (void)KORRecord::Stop(ignored);
  }
  // The path holds only for the default file name. A test that sets VTQTR_RECORD_FILE_NAME and
  // resets the state must not look for its output here.
  std::string File() const { return (_folder / "vantorel_rec.xml").string(); }
  bool FileExists() const { return fs::exists(File()); }
  std::string Content() const { return KORTestReadFile(File()); }
  // Opening the stream empties the file, so the content replaces what was there. The stream is a
  // temporary and closes at the end of the statement, so the text is complete on disk before the
  // next call reads it.
  void Write(const std::string& content) const { std::ofstream(File()) << content; }

 private:
  std::string HostFile() const { return (_folder / "host_session.xml").string(); }

  // Members are initialised in the order of their declaration. The folder owner must stay first,
  // because _folder and _rec take their path from it; it is also destroyed last, after the
  // variables that name it.
  KORTestFolder _folderOwner{"kor_vti_record"};
  fs::path _folder;
  KORTestEnv _rec, _slash, _mode, _name;
};

// Expected contents are compared byte for byte, so this must match the written first line exactly,
// with its single quotes, the space before the question mark and the line break.
constexpr const char* kDeclaration = "<?xml version='1.0' ?>\n";

// Builds a block exactly as capture lays it out, so it serves both as replay input and as expected
// output. Nothing is escaped here: a test passes "&amp;" for the escaped format and a bare "&" for
// the original one. Block("Save", {}) gives two lines, the start and the end; with withEnd false
// the end line is left out, to imitate a file that was cut.
std::string Block(const std::string& type, const std::vector<std::pair<std::string, std::string>>& values,
                  bool withEnd = true) {
  std::string text = "<KORVtiRecordBloc type = \"" + type + "\">\n";
  for (const auto& [name, value] : values)
    text += "  <KORVtiRecordData name=\"" + name + "\">" + value + "</KORVtiRecordData>\n";
  if (withEnd) text += "</KORVtiRecordBloc>\n";
  return text;
}

class KORVtiRecordTest : public ::testing::Test {
 protected:
  // The tests below also call the restore functions while this capture runs. They can, because the
  // start, read and end functions work on the file whatever the recorder's mode is; only the
  // connect follows the mode.
  void SetUp() override { _harness.StartRecorder(KORRecord::Mode::Capture); }
  RecordHarness _harness;
};

// ---- Mode and file.

TEST_F(KORVtiRecordTest, TheModeComesFromTheHostsRecorderOnlyWhenTheVariableIsSet) {
  // The recorder's mode counts only together with the variable: the third case has the variable
  // and no recorder, the fourth a recorder and no variable, and both must give off.
  struct Case {
    const char* name;
    std::optional<KORRecord::Mode> recorder;
    bool variable;
    KORVtiRecordMode mode;
  } cases[] = {
      {"capture", KORRecord::Mode::Capture, true, KORVtiRecordCapture},
      {"replay", KORRecord::Mode::Replay, true, KORVtiRecordReplay},
      {"no recorder", std::nullopt, true, KORVtiRecordOff},
      {"variable unset", KORRecord::Mode::Capture, false, KORVtiRecordOff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset the first case would fix the variable as set for the whole loop, and the
    // last case would report capture instead of off.
    KORVtiResetRecordState();
    RecordHarness::StopRecorder();
    if (c.recorder) _harness.StartRecorder(*c.recorder);
    // Covers the harness's own setting of "1" for this iteration only. It has to come before the
    // first KORVtiGetRecordMode() after the reset, since that call is the one that reads the
    // variable.
    KORTestEnv variable("ZEL_RECORD_MODE", c.variable ? "1" : nullptr);
    EXPECT_EQ(KORVtiGetRecordMode(), c.mode);
  }
  // The variable is read once per process; the recorder is asked every time.
  KORVtiResetRecordState();
  _harness.StartRecorder(KORRecord::Mode::Capture);
  EXPECT_EQ(KORVtiGetRecordMode(), KORVtiRecordCapture);
  {
    KORTestEnv unset("ZEL_RECORD_MODE", nullptr);
    EXPECT_EQ(KORVtiGetRecordMode(), KORVtiRecordCapture);
  }
  // The variable still counts as set here, so the change to off comes from the recorder alone.
  RecordHarness::StopRecorder();
  EXPECT_EQ(KORVtiGetRecordMode(), KORVtiRecordOff);
}

TEST_F(KORVtiRecordTest, WithoutTheFolderVariablesNoBlockStartsAndNoFileIsMade) {
  for (const char* missing : {"PLW_QTR_REC", "PLW_QTR_SLASH"}) {
    SCOPED_TRACE(missing);
    KORTestEnv unset(missing, nullptr);
    // A value other than 0 shows that a refused start writes 0 to the handle and does not simply
    // leave it as it was.
    unsigned int handle = 99;
    EXPECT_EQ(StartSaveVtiState("Save", handle), E_FAIL);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(StartRestoreVtiState("Save", handle), E_FAIL);
  }
  // Both variables are back at this point, so it is the empty block type that is refused. The
  // missing file afterwards covers all the refused starts above too.
  unsigned int handle = 0;
  EXPECT_EQ(StartSaveVtiState("", handle), E_FAIL);
  EXPECT_FALSE(_harness.FileExists());
}

TEST_F(KORVtiRecordTest, TheFileNameIsReadOnceAndDefaultsToVantorelRec) {
  EXPECT_EQ(KORVtiGetRecordFilePath().ToUTF8(), "vantorel_rec.xml");
  // Set after the first read, so it has no effect until the reset. The function gives the bare
  // file name, without the folder of PLW_QTR_REC.
  KORTestEnv named("VTQTR_RECORD_FILE_NAME", "other.xml");
  EXPECT_EQ(KORVtiGetRecordFilePath().ToUTF8(), "vantorel_rec.xml");
  KORVtiResetRecordState();
  EXPECT_EQ(KORVtiGetRecordFilePath().ToUTF8(), "other.xml");
}

// ---- Capture.

TEST_F(KORVtiRecordTest, TwoBlocksOfOneProcessShareOneDeclarationAndANewProcessEmptiesTheFile) {
  short classId = 101;
  long objectId = 70000;
  // This one call writes a whole block: start, class id, object id and end. That is why the "Save"
  // block after it is the second of the process and gets no declaration of its own.
  BuildRecordDataFromCIDOID("New From - Open Dialog", classId, objectId);
  unsigned int handle = 0;
  ASSERT_EQ(StartSaveVtiState("Save", handle), S_OK);
  EXPECT_EQ(EndSaveVtiState(handle), S_OK);
  EXPECT_EQ(_harness.Content(), std::string(kDeclaration) +
                                    Block("New From - Open Dialog", {{"Class ID", "101"}, {"Object ID", "70000"}}) +
                                    Block("Save", {}));

  KORVtiResetRecordState();  // a second capturing process
  // The first start after the reset begins the file anew, so the two blocks written above are gone
  // from the expected content. Later starts of the same process append.
  ASSERT_EQ(StartSaveVtiState("Save", handle), S_OK);
  EXPECT_EQ(EndSaveVtiState(handle), S_OK);
  EXPECT_EQ(_harness.Content(), std::string(kDeclaration) + Block("Save", {}));
}

TEST_F(KORVtiRecordTest, ValuesWithMarkupCharactersAndLineBreaksRoundTrip) {
  // Each value tests one risk of a line format: markup, quotes, line breaks with and without a
  // carriage return, a non-ASCII letter, nothing at all, and a text that already looks like an
  // entity. The last must come back as the four characters "&lt;" and not as "<".
  const KORUnicodeString values[] = {"a<b>c", "x > y & \"z\"", "two\nlines\r\n", "Bohrung \xC3\xB8 12", "", "&lt;"};
  unsigned int handle = 0;
  ASSERT_EQ(StartSaveVtiState("Values", handle), S_OK);
  for (const KORUnicodeString& value : values) EXPECT_EQ(AddDataToVtiState(handle, "Text", value), S_OK);
  EXPECT_EQ(AddDataToVtiState(handle, "Int", -42), S_OK);
  EXPECT_EQ(AddDataToVtiState(handle, "Long", 2147483647L), S_OK);
  ASSERT_EQ(EndSaveVtiState(handle), S_OK);
  // One line per value still: the format stays line by line.
  const std::string content = _harness.Content();
  // Three lines are the declaration, the block's start and its end; eight are the six texts and
  // two numbers, eleven in all. The two line breaks inside the third value would make it thirteen
  // if they were written as they are.
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 3 + 8);

  KORVtiResetRecordState();
  ASSERT_EQ(StartRestoreVtiState("Values", handle), S_OK);
  for (const KORUnicodeString& value : values) {
    // The starting text makes the empty value count: a read that reports success without setting
    // the output would leave "unread" here.
    KORUnicodeString read("unread");
    EXPECT_EQ(GetDataFromVtiState(handle, "Text", read), S_OK);
    EXPECT_EQ(read.ToUTF8(), value.ToUTF8());
  }
  int number = 0;
  long big = 0;
  EXPECT_EQ(GetDataFromVtiState(handle, "Int", number), S_OK);
  EXPECT_EQ(GetDataFromVtiState(handle, "Long", big), S_OK);
  EXPECT_EQ(number, -42);
  EXPECT_EQ(big, 2147483647L);
  EXPECT_EQ(EndRestoreVtiState(handle), S_OK);
}

TEST_F(KORVtiRecordTest, AValueTheFileCannotHoldOrAnEmptyNameIsRefusedAndTheBlockStaysSound) {
  unsigned int handle = 0;
  ASSERT_EQ(StartSaveVtiState("Connect", handle), S_OK);
  // The bell character and U+FFFE, whose UTF-8 bytes are EF BF BE, are characters XML 1.0 does not
  // allow even when escaped. The value is refused as a whole and the block stays open, so the
  // valid name added later is the only line in it.
  EXPECT_EQ(AddDataToVtiState(handle, "Username", KORUnicodeString("bell\x07")), E_FAIL);
  EXPECT_EQ(AddDataToVtiState(handle, "Username", KORUnicodeString("non-character \xEF\xBF\xBE")), E_FAIL);
  EXPECT_EQ(AddDataToVtiState(handle, "", KORUnicodeString("x")), E_FAIL);
  EXPECT_EQ(AddDataToVtiState(handle, "Username", KORUnicodeString("admin")), S_OK);
  EXPECT_EQ(EndSaveVtiState(handle), S_OK);
  EXPECT_EQ(_harness.Content(), std::string(kDeclaration) + Block("Connect", {{"Username", "admin"}}));
  // The handle is gone once the block ended.
  EXPECT_EQ(AddDataToVtiState(handle, "Username", KORUnicodeString("late")), E_FAIL);
  EXPECT_EQ(EndSaveVtiState(handle), E_FAIL);
}

// ---- Replay.

TEST_F(KORVtiRecordTest, TheNthBlockStartOfTheProcessReadsTheNthBlockWhateverTheOthersRead) {
  // The values are the block numbers, so the value read tells which block was really opened.
  _harness.Write(std::string(kDeclaration) + Block("First", {{"V", "1"}}) + Block("Second", {{"V", "2"}}) +
                 Block("Third", {{"V", "3"}}));
  unsigned int handle = 0;
  ASSERT_EQ(StartRestoreVtiState("First", handle), S_OK);
  EXPECT_EQ(EndRestoreVtiState(handle), E_FAIL);  // its value was not read: the end is not next
  EXPECT_EQ(StartRestoreVtiState("Third", handle), E_FAIL);  // the second start meets "Second"
  EXPECT_EQ(handle, 0u);
  // This is the third start and so reads block three. The refused start before it used up position
  // two; if only successful starts counted, this one would meet "Second" again and fail.
  ASSERT_EQ(StartRestoreVtiState("Third", handle), S_OK);
  KORUnicodeString value;
  EXPECT_EQ(GetDataFromVtiState(handle, "V", value), S_OK);
  EXPECT_EQ(value.ToUTF8(), "3");
  EXPECT_EQ(EndRestoreVtiState(handle), S_OK);
  // A fourth start finds no fourth block.
  EXPECT_EQ(StartRestoreVtiState("Third", handle), E_FAIL);
}

TEST_F(KORVtiRecordTest, EachFaultOfTheFileIsTracedAndLoggedAndFails) {
  const std::string username = Block("Connect", {{"Username", "admin"}});
  // Each case breaks the file at one stage. failsAt tells how far a replay gets: with 1 the start
  // succeeds and the value fails, with 2 both succeed and only the end fails.
  struct Case {
    const char* name;
    std::optional<std::string> file;  // none: no file at all
    int failsAt;                       // 0 the start, 1 the value, 2 the end
    const char* message;
  } cases[] = {
      {"no file", std::nullopt, 0, "File not found!"},
      {"no block", std::string(kDeclaration), 0, "Missing State to recover!"},
      {"another type", std::string(kDeclaration) + Block("Save", {}), 0,
       "Invalid State found! \n  Expecting a state of type Connect at position 1!"},
      {"block without type", std::string(kDeclaration) + "<KORVtiRecordBloc>\n</KORVtiRecordBloc>\n", 0,
       "Invalid Data!"},
      {"another value", std::string(kDeclaration) + Block("Connect", {{"User", "admin"}}), 1,
       "Invalid Data found! \n  Expecting a data named 'Username' at position 1 in the state number 1!"},
      {"value without name",
       std::string(kDeclaration) + "<KORVtiRecordBloc type = \"Connect\">\n  <KORVtiRecordData>x</KORVtiRecordData>\n"
                                   "</KORVtiRecordBloc>\n",
       1, "Invalid data recoved!"},
      {"no value", std::string(kDeclaration) + Block("Connect", {}), 1, "Missing data to recover!"},
      {"a value too many", std::string(kDeclaration) + Block("Connect", {{"Username", "a"}, {"Other", "b"}}), 2,
       "Missing End State at recover!"},
      {"end missing before the next block",
       std::string(kDeclaration) + Block("Connect", {{"Username", "a"}}, false) + Block("Save", {}), 2,
       "Missing End State at recover!"},
      {"file cut inside the block", std::string(kDeclaration) + Block("Connect", {{"Username", "a"}}, false), 2,
       "EoF - Missing data to recover!"},
      {"file cut inside the value",
       std::string(kDeclaration) + "<KORVtiRecordBloc type = \"Connect\">\n  <KORVtiRecordData name=\"Username\">ad",
       1, "EoF - Missing data to recover!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The messages name positions, such as "position 1", so each case has to begin with fresh
    // counters. The file is removed as well, because the first case needs none to exist.
    KORVtiResetRecordState();
    fs::remove(_harness.File());
    if (c.file) _harness.Write(*c.file);
    KORTraceCapture trace("KORVti_Record");
    KORTraceCapture abend("KORAbend");
    unsigned int handle = 0;
    const HRESULT started = StartRestoreVtiState("Connect", handle);
    // Success at the start is expected for 1 and 2, and success of the read below only for 2. A
    // case that fails too early or too late is caught either way.
    EXPECT_EQ(SUCCEEDED(started), c.failsAt > 0);
    if (SUCCEEDED(started)) {
      KORUnicodeString user("kept");
      const HRESULT read = GetDataFromVtiState(handle, "Username", user);
      EXPECT_EQ(SUCCEEDED(read), c.failsAt > 1);
      if (FAILED(read)) {
        EXPECT_EQ(user.ToUTF8(), "kept");
      }
      // The end is called after a failed read as well, so that the block is closed before the next
      // case. Its result is checked only where the end is the step that should fail.
      const HRESULT ended = EndRestoreVtiState(handle);
      if (c.failsAt == 2) {
        EXPECT_EQ(ended, E_FAIL);
      }
    }
    EXPECT_TRUE(trace.Contains(c.message));
    // The first fault met is the one logged first.
    ASSERT_FALSE(abend.Lines().empty());
    // The whole line is compared, not a part of it. Only the first line counts, since ending a
    // block after a failed read may log a further fault.
    EXPECT_EQ(abend.Lines().front().text.Std(), c.message);
  }
}

// Another installation may have written its file in the original line format: values as they are, 8-bit
// text, Windows line ends. Such a file replays; capture still writes the escaped format.
TEST_F(KORVtiRecordTest, AFileInTheOriginalLineFormatReplaysAndCaptureStaysEscaped) {
  // The ampersands and quotes stand as they are, the byte F8 is not valid UTF-8 by itself, and the
  // last block ends its lines with a carriage return and line feed. One file thus shows all the
  // marks of the original format.
  const std::string file = std::string(kDeclaration) +
                           Block("Connect", {{"Username", "R&D \"lead\""}, {"Password", "pw&1"}}) +
                           Block("Pick", {{"File Name", "Bolt & Nut 'M8'.KORPart"}, {"Note", "Bohrung \xF8 12"},
                                          {"Class ID", "101"}}) +
                           "<KORVtiRecordBloc type = \"A&B\">\r\n</KORVtiRecordBloc>\r\n";
  _harness.Write(file);
  KORTraceCapture trace("KORVti_Record");
  KORUnicodeString user("caller"), password("given");
  // Reads the first block from start to end, so "Pick" below is the second start, "A&B" the third,
  // and the "Save" that follows asks for a fourth block that is not there.
  BuildConnectionDataFromRecordData(user, password);
  EXPECT_EQ(user.ToUTF8(), "R&D \"lead\"");
  EXPECT_EQ(password.ToUTF8(), "pw&1");
  EXPECT_FALSE(trace.Contains("pw&1"));

  unsigned int handle = 0;
  ASSERT_EQ(StartRestoreVtiState("Pick", handle), S_OK);
  KORUnicodeString name, note;
  int classId = 0;
  EXPECT_EQ(GetDataFromVtiState(handle, "File Name", name), S_OK);
  EXPECT_EQ(GetDataFromVtiState(handle, "Note", note), S_OK);
  EXPECT_EQ(GetDataFromVtiState(handle, "Class ID", classId), S_OK);
  EXPECT_EQ(EndRestoreVtiState(handle), S_OK);
  EXPECT_EQ(name.ToUTF8(), "Bolt & Nut 'M8'.KORPart");
  EXPECT_EQ(note.ToUTF8(), "Bohrung \xC3\xB8 12");  // the 8-bit byte is the character of that code
  EXPECT_EQ(classId, 101);
  ASSERT_EQ(StartRestoreVtiState("A&B", handle), S_OK);
  EXPECT_EQ(EndRestoreVtiState(handle), S_OK);
  EXPECT_EQ(StartRestoreVtiState("Save", handle), E_FAIL);  // no fourth block

  // After the reset the next start replaces the original file. What is compared is therefore
  // purely what capture writes: "&" becomes "&amp;" in the type as well as in the value, while the
  // apostrophes stay.
  KORVtiResetRecordState();
  ASSERT_EQ(StartSaveVtiState("A&B", handle), S_OK);
  EXPECT_EQ(AddDataToVtiState(handle, "File Name", name), S_OK);
  ASSERT_EQ(EndSaveVtiState(handle), S_OK);
  EXPECT_EQ(_harness.Content(),
            std::string(kDeclaration) + Block("A&amp;B", {{"File Name", "Bolt &amp; Nut 'M8'.KORPart"}}));
}

TEST_F(KORVtiRecordTest, AReadWithoutAnOpenBlockOrANameReadsNothing) {
  _harness.Write(std::string(kDeclaration) + Block("Connect", {{"Username", "admin"}}));
  KORUnicodeString value("kept");
  // 0 is what a refused start gives back, so no open block answers to it.
  unsigned int none = 0;
  EXPECT_EQ(GetDataFromVtiState(none, "Username", value), E_FAIL);
  unsigned int handle = 0;
  ASSERT_EQ(StartRestoreVtiState("Connect", handle), S_OK);
  EXPECT_EQ(GetDataFromVtiState(handle, "", value), E_FAIL);
  // The refused reads took nothing: the value is still next.
  EXPECT_EQ(GetDataFromVtiState(handle, "Username", value), S_OK);
  EXPECT_EQ(value.ToUTF8(), "admin");
  EXPECT_EQ(EndRestoreVtiState(handle), S_OK);
  EXPECT_EQ(EndRestoreVtiState(handle), E_FAIL);
}

TEST_F(KORVtiRecordTest, ANumberThatIsNoNumberFailsAndKeepsTheOutput) {
  // "12x" must not be taken as 12: the whole text has to be a number. The object id after it is
  // valid, yet stays 8, because reading stops at the first value that fails.
  _harness.Write(std::string(kDeclaration) + Block("Pick", {{"Class ID", "12x"}, {"Object ID", "5"}}));
  short classId = 7;
  long objectId = 8;
  BuildCIDOIDFromRecordData("Pick", classId, objectId);
  EXPECT_EQ(classId, 7);
  EXPECT_EQ(objectId, 8);
}

// ---- The blocks in use.

TEST_F(KORVtiRecordTest, ClassAndObjectIdsRoundTripAndAFailedReadKeepsWhatWasNotRead) {
  // A negative id near the lower end of a 16-bit short shows that sign and range survive the way
  // through text.
  short classId = -32000;
  long objectId = 123456789;
  BuildRecordDataFromCIDOID("Template", classId, objectId);
  KORVtiResetRecordState();
  short readClass = 0;
  long readObject = 0;
  BuildCIDOIDFromRecordData("Template", readClass, readObject);
  EXPECT_EQ(readClass, -32000);
  EXPECT_EQ(readObject, 123456789);

  // Only the class id in the block: the object id keeps its value.
  KORVtiResetRecordState();
  // The two ids are handed over one by one, so the class id read before the fault is kept. A
  // connect block works differently: there nothing is handed over unless the whole block was read.
  _harness.Write(std::string(kDeclaration) + Block("Template", {{"Class ID", "101"}}));
  readClass = 0;
  readObject = 55;
  BuildCIDOIDFromRecordData("Template", readClass, readObject);
  EXPECT_EQ(readClass, 101);
  EXPECT_EQ(readObject, 55);
}

TEST_F(KORVtiRecordTest, AConnectBlockGivesTheUserAndThePasswordOnlyWhenItHoldsOne) {
  // The password is optional, so a block that ends after the user is sound and leaves the caller's
  // password in place. In the broken block the value after the user is neither a password nor the
  // end; "carl" was readable, but both outputs stay as given.
  struct Case {
    const char* name;
    std::string file;
    const char* user;
    const char* password;
  } cases[] = {
      {"user only", std::string(kDeclaration) + Block("Connect", {{"Username", "alice"}}), "alice", "given"},
      {"user and password", std::string(kDeclaration) + Block("Connect", {{"Username", "bob"}, {"Password", "pw&lt;1&gt;"}}),
       "bob", "pw<1>"},
      {"broken block: both kept", std::string(kDeclaration) + Block("Connect", {{"Username", "carl"}, {"X", "y"}}),
       "caller", "given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KORVtiResetRecordState();
    _harness.Write(c.file);
    KORTraceCapture trace("KORVti_Record");
    KORUnicodeString user("caller"), password("given");
    BuildConnectionDataFromRecordData(user, password);
    EXPECT_EQ(user.ToUTF8(), c.user);
    EXPECT_EQ(password.ToUTF8(), c.password);
    // Both forms are looked for: the decoded password and the text as it stands in the file, which
    // a trace of the raw line would show.
    EXPECT_FALSE(trace.Contains("pw<1>"));
    EXPECT_FALSE(trace.Contains("pw&lt;1&gt;"));
  }
}

TEST_F(KORVtiRecordTest, APasswordIsNeverWrittenNorTraced) {
  KORTraceCapture trace("KORVti_Record");
  unsigned int handle = 0;
  ASSERT_EQ(StartSaveVtiState("Connect", handle), S_OK);
  EXPECT_EQ(AddDataToVtiState(handle, "Username", KORUnicodeString("alice")), S_OK);
  // The name is matched in any letter case. The refusal is an error to the caller, but the block
  // stays open and can still be ended.
  for (const char* name : {"Password", "PASSWORD", "password"})
    EXPECT_EQ(AddDataToVtiState(handle, name, KORUnicodeString("s3cret")), E_FAIL) << name;
  EXPECT_EQ(EndSaveVtiState(handle), S_OK);
  EXPECT_EQ(_harness.Content(), std::string(kDeclaration) + Block("Connect", {{"Username", "alice"}}));
  // Shows that the trace was really being captured; without it the check for the password below
  // would also pass on an empty trace.
  EXPECT_TRUE(trace.Contains("alice"));
  EXPECT_FALSE(trace.Contains("s3cret"));
}

// A record file of old holding a password that its reader cannot take (an entity of the password's own, a
// cut line), or a password read as a number: no trace and no log line shows any piece of it.
TEST_F(KORVtiRecordTest, AFileWhoseReadingFailsOnAPasswordValueShowsNoneOfIt) {
  KORTraceCapture trace("KORVti_Record");
  struct Case {
    const char* label;
    std::string content;
  };
  // In the first case the secret part sits where an entity name is expected, in the second where a
  // tag name is. Those are the pieces an error message about bad markup would be likely to quote.
  const Case cases[] = {
      {"an entity of the password, then a cut line",
       std::string(kDeclaration) + Block("Connect", {{"Username", "bob"}, {"Password", "pw&s3cr3tx;9"}}) +
           "  <KORVtiRecordData name=\"Username\">cu"},
      {"a markup of the password", std::string(kDeclaration) + Block("Connect", {{"Username", "bob"}, {"Password", "<s3cr3tx"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    KORVtiResetRecordState();
    _harness.Write(c.content);
    // The results of the calls below are dropped on purpose: whether the reader accepts or refuses
    // a step does not matter here, only what it traces. The second start makes it look beyond the
    // first block.
    unsigned int handle = 0;
    (void)StartRestoreVtiState("Connect", handle);
    KORUnicodeString user, password;
    (void)GetDataFromVtiState(handle, "Username", user);
    (void)GetDataFromVtiState(handle, "Password", password);
    (void)EndRestoreVtiState(handle);
    (void)StartRestoreVtiState("Connect", handle);
    EXPECT_FALSE(trace.Contains("s3cr3tx")) << c.label;
  }
  KORVtiResetRecordState();
  _harness.Write(std::string(kDeclaration) + Block("Connect", {{"Password", "s3cr3tx"}}));
  unsigned int handle = 0;
  ASSERT_EQ(StartRestoreVtiState("Connect", handle), S_OK);
  // The text cannot become a number, so the read takes the conversion's failure path, which must
  // not quote the text either.
  long number = 0;
  EXPECT_EQ(GetDataFromVtiState(handle, "Password", number), E_FAIL);
  (void)EndRestoreVtiState(handle);
  EXPECT_FALSE(trace.Contains("s3cr3tx"));
}

// ---- Against a PDM.

class KORVtiRecordPdmTest : public KORVtiPdmTest {
 protected:
  // The PDM installation of the base class comes first and the harness last, so its reset of the
  // module's state comes after all the other set-up. No recorder is started here, unlike in
  // KORVtiRecordTest; a test that needs one starts it itself.
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("record test");
    UseHolvaneDocEnvMode(0);
    KORVtiSetUI(1);
    _harness = std::make_unique<RecordHarness>();
  }
  void TearDown() override {
    // The connection is closed before the session and the installation under it go away. Not every
    // test connects, so the result is tested for null and for being connected.
    if (KORIDBConnection_var connection = KORVtiGetDBConnection(0); connection && connection->IsConnected())
      (void)connection->Disconnect();
    // Destroying the harness stops the recorder, which therefore happens while the host session
    // still exists.
    _harness.reset();
    KORSession::End();
    KORVtiResetVtEventsSink();
    KORVtiSetUI(1);
    KORVtiPdmTest::TearDown();
  }
  // Takes the path that involves recording: in capture the user is written, in replay user and
  // password may be replaced by those of the file. Tests check KORVtiIsConnected() as well as this
  // result.
  static HRESULT ConnectAs(const char* user, const char* password) {
    return KORVtiGetDBConnection(1)->ConnectWithUI(user, password, "");
  }
  // Asks the PDM session who is logged in, so a replay that swaps the caller's user is seen by its
  // effect and not by the arguments.
  static std::string LoggedInUser() {
    IVtSession session = VtCADInterface->GetSession();
    return session.GetUserMetaInfo().GetUserLogin().ToUTF8();
  }
  // Each matching entry adds 1 and each other one 0. The journal keeps its entries, so reset it
  // before the step whose dialogs are to be counted.
  static int LoginShown() {
    int shown = 0;
    for (const KORUIEntry& entry : KORUIJournal::Instance().EntriesFor("VantorelLogin")) shown += entry.event == "show";
    return shown;
  }
  // A document of the PDM, made as another user would; its CAD file name may differ from its file's.
  KORPdmObjectRef NewDocument(const std::string& file, const std::string& cadName = {}) {
    // The file is written before the object is created, with its own name as content. The record
    // gets the full path, whereas a captured block holds the file name alone.
    const std::string path = (fs::path(Folder()) / "work" / file).string();
    std::ofstream(path) << file;
    KORPdmRecord record;
    (void)record.SetValue("FILE_NAME", KORPdmValue(path));
    if (!cadName.empty()) (void)record.SetValue("CAD_REF_FILE_NAME", KORPdmValue(cadName));
    KORPdmObjectRef ref;
    auto status = CoreSession().ObjectStore().CreateObject(KORPdmDefaultClass::Part, record, ref);
    // An ASSERT cannot be used in a function that returns a value. After a failure the test goes
    // on with whatever the reference then holds.
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return ref;
  }
  // Fetches through the CAD interface's session, so it needs a connection; NewDocument() goes
  // through the store of CoreSession() instead.
  static IVtObject Object(KORPdmObjectRef ref) {
    IVtObjectStore store = VtCADInterface->GetSession().GetObjectStore();
    return store.RetrieveObject(ref.classId, ref.objectId);
  }
  void Connected() {
    // With the variable unset the login neither reads nor writes a "Connect" block, so the blocks
    // of the test itself start at position one. The setting ends with this function.
    KORTestEnv off("ZEL_RECORD_MODE", nullptr);
    ASSERT_EQ(ConnectAs("admin", KORTestPdmInstallation::kAdminPassword), S_OK);
    ASSERT_EQ(KORVtiIsConnected(), 1);
  }
  std::unique_ptr<RecordHarness> _harness;
};

TEST_F(KORVtiRecordPdmTest, ADocumentIsFoundAgainByFileNameAndRevision) {
  Connected();
  const KORPdmObjectRef plate = NewDocument("Plate.KORPart");
  (void)NewDocument("Pin.KORPart");
  _harness->StartRecorder(KORRecord::Mode::Capture);
  IVtObject chosen = Object(plate);
  BuildRecordDataFromVtObject("Replace Revision", chosen);
  const std::string content = _harness->Content();
  // The document was made with a full path, yet the block holds only the last part of it. The
  // revision is checked for presence alone, as its value is given by the PDM.
  EXPECT_NE(content.find("<KORVtiRecordData name=\"File Name\">Plate.KORPart</KORVtiRecordData>"), std::string::npos)
      << content;
  EXPECT_NE(content.find("<KORVtiRecordData name=\"Revision\">"), std::string::npos) << content;

  KORVtiResetRecordState();
  // Starts empty, so a set object afterwards can only come from the replay. The second document
  // makes sure that the name decides.
  IVtObject found;
  BuildVtObjectFromRecordData("Replace Revision", found);
  ASSERT_TRUE(found);
  EXPECT_EQ(found.GetClassId(), plate.classId);
  EXPECT_EQ(found.GetObjectId(), plate.objectId);

}

TEST_F(KORVtiRecordPdmTest, ADocumentCapturedInTheOriginalLineFormatIsFoundAgain) {
  Connected();
  const KORPdmObjectRef bolts = NewDocument("Bolts&Nuts.KORPart");
  (void)NewDocument("Bolts.KORPart");
  _harness->StartRecorder(KORRecord::Mode::Capture);
  IVtObject chosen = Object(bolts);
  BuildRecordDataFromVtObject("Replace Revision", chosen);
  // The same block as the original writer puts it: the value as it is.
  std::string legacy = _harness->Content();
  const std::string escaped = "Bolts&amp;Nuts.KORPart";
  // The guard has to stop the test here: replace() with a position that was not found would throw.
  // It also proves that capture did write the escaped form.
  ASSERT_NE(legacy.find(escaped), std::string::npos) << legacy;
  legacy.replace(legacy.find(escaped), escaped.size(), "Bolts&Nuts.KORPart");
  _harness->Write(legacy);

  KORVtiResetRecordState();
  IVtObject found;
  BuildVtObjectFromRecordData("Replace Revision", found);
  ASSERT_TRUE(found);
  EXPECT_EQ(found.GetObjectId(), bolts.objectId);
}

// Replay goes by position, so a choice of nothing must still take up a block. Here blocks one and
// two are empty choices and block three holds the plate; if the first two were skipped, the
// plate's block would be read by the wrong call.
TEST_F(KORVtiRecordPdmTest, NothingChosenIsCapturedAsAnEmptyBlockSoTheBlocksAfterItStayInStep) {
  Connected();
  const KORPdmObjectRef plate = NewDocument("Plate.KORPart");
  _harness->StartRecorder(KORRecord::Mode::Capture);
  IVtObject none;
  BuildRecordDataFromVtObject("Replace Revision", none);
  IVtObjects empty = VtCADInterface->GetSession().GetObjectStore().NewObjects();
  BuildRecordDataFromVtObjects("open", empty);
  IVtObject chosen = Object(plate);
  BuildRecordDataFromVtObject("Replace Revision", chosen);
  // A search limited to position 0 tests how the content begins. The third block is left out
  // because it holds a revision set by the PDM.
  EXPECT_EQ(_harness->Content().rfind(std::string(kDeclaration) + Block("Replace Revision", {}) +
                                          Block("open", {{"NbFile", "0"}}),
                                      0),
            0u)
      << _harness->Content();

  KORVtiResetRecordState();
  KORTraceCapture abend("KORAbend");
  IVtObject kept = Object(plate);
  BuildVtObjectFromRecordData("Replace Revision", kept);
  EXPECT_EQ(kept.GetObjectId(), plate.objectId);  // nothing chosen: the caller's object is left alone
  IVtObjects found;
  BuildVtObjectsFromRecordData("open", found);
  ASSERT_TRUE(found);
  // An empty choice gives a collection of no objects, while a failed block leaves the caller's
  // collection unset; callers can tell the two apart.
  EXPECT_EQ(found.GetCount(), 0);
  IVtObject third;
  BuildVtObjectFromRecordData("Replace Revision", third);
  ASSERT_TRUE(third);
  EXPECT_EQ(third.GetObjectId(), plate.objectId);
  // An empty block is a regular answer, so no fault may be logged for it.
  EXPECT_TRUE(abend.Lines().empty());
}

TEST_F(KORVtiRecordPdmTest, AChosenObjectWithoutAFileIsLeftOutAndCountedOut) {
  Connected();
  const KORPdmObjectRef first = NewDocument("First.KORPart");
  const KORPdmObjectRef second = NewDocument("Second.KORPart");
  KORPdmRecord values;
  (void)values.SetValue("RQX_NAME", KORPdmValue("Project without file"));
  KORPdmObjectRef project;
  ASSERT_TRUE(CoreSession().ObjectStore().CreateObject(KORPdmDefaultClass::Project, values, project).IsOk());
  IVtObjects chosen = VtCADInterface->GetSession().GetObjectStore().NewObjects();
  // The project stands in the middle, so leaving it out must not end the loop or shift the order.
  // The count written is 2, the objects really recorded, and not 3: replay uses it to know how
  // many names and revisions follow.
  for (const KORPdmObjectRef& ref : {first, project, second}) chosen.Add(Object(ref));
  BuildRecordDataFromVtObjects("open", chosen);
  EXPECT_NE(_harness->Content().find("<KORVtiRecordData name=\"NbFile\">2</KORVtiRecordData>"), std::string::npos)
      << _harness->Content();

  KORVtiResetRecordState();
  IVtObjects found;
  BuildVtObjectsFromRecordData("open", found);
  ASSERT_TRUE(found);
  ASSERT_EQ(found.GetCount(), 2);
  EXPECT_EQ(found.GetItem(0).GetObjectId(), first.objectId);
  EXPECT_EQ(found.GetItem(1).GetObjectId(), second.objectId);
}

TEST_F(KORVtiRecordPdmTest, SeveralChosenDocumentsComeBackInTheirOrder) {
  Connected();
  // The names are deliberately not in alphabetical order, so a result sorted by name would fail
  // the comparison below.
  const KORPdmObjectRef refs[] = {NewDocument("B.KORPart"), NewDocument("A.KORPart"), NewDocument("C.KORPart")};
  IVtObjects chosen = VtCADInterface->GetSession().GetObjectStore().NewObjects();
  for (const KORPdmObjectRef& ref : refs) chosen.Add(Object(ref));
  BuildRecordDataFromVtObjects("open", chosen);
  EXPECT_NE(_harness->Content().find("<KORVtiRecordData name=\"NbFile\">3</KORVtiRecordData>"), std::string::npos);

  KORVtiResetRecordState();
  IVtObjects found;
  BuildVtObjectsFromRecordData("open", found);
  ASSERT_TRUE(found);
  ASSERT_EQ(found.GetCount(), 3);
  for (long i = 0; i < 3; ++i) EXPECT_EQ(found.GetItem(i).GetObjectId(), refs[i].objectId) << i;
}

TEST_F(KORVtiRecordPdmTest, AmongDocumentsSharingAFileNameAndRevisionTheOneNoOtherPointsToIsChosen) {
  Connected();
  // Both documents carry the CAD file name "Hinge.KORProduct"; the first points to the second.
  const KORPdmObjectRef top = NewDocument("Hinge.KORProduct", "Hinge.KORProduct");
  const KORPdmObjectRef inner = NewDocument("HingeInner.KORProduct", "Hinge.KORProduct");
  int32_t linkId = 0;
  KORPdmLinkSpec link;
  link.child = inner;
  link.behavior = "RQX_KORVA_COMPOSEDOF";
  // The link makes the second document a child of the first. Name and revision fit both, but only
  // the first has nothing pointing to it, and that settles the choice.
  ASSERT_TRUE(CoreSession().ObjectStore().CreateLink(top, link, linkId).IsOk());
  const std::string revision = Object(top).GetData().GetValueAsString("REVISION").ToUTF8();
  // The block is written by hand, with the revision read from the PDM, so the search is tested
  // apart from capture.
  _harness->Write(std::string(kDeclaration) +
                  Block("Replace Revision", {{"File Name", "Hinge.KORProduct"}, {"Revision", revision}}));
  IVtObject found;
  BuildVtObjectFromRecordData("Replace Revision", found);
  ASSERT_TRUE(found);
  EXPECT_EQ(found.GetObjectId(), top.objectId);

  // A third one that nothing points to: no longer one answer, and the caller's object is left alone.
  (void)NewDocument("HingeOther.KORProduct", "Hinge.KORProduct");
  KORVtiResetRecordState();
  // Now two of the three documents have nothing pointing to them. The caller's object is the
  // linked one, which is no candidate, so a pick of either of the other two would show.
  IVtObject kept = Object(inner);
  BuildVtObjectFromRecordData("Replace Revision", kept);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept.GetObjectId(), inner.objectId);

  // Nothing of that name: the several-objects block fails as a whole.
  KORVtiResetRecordState();
  _harness->Write(std::string(kDeclaration) + Block("open", {{"NbFile", "2"},
                                                             {"File Name", "Missing.KORPart"},
                                                             {"Revision", revision},
                                                             {"File Name", "Hinge.KORProduct"},
                                                             {"Revision", revision}}));
  IVtObjects none;
  BuildVtObjectsFromRecordData("open", none);
  // One name that cannot be found is enough: no partial collection is handed over, and the
  // variable stays unset.
  EXPECT_FALSE(none);
}

TEST_F(KORVtiRecordPdmTest, WithoutAConnectionNothingIsWrittenOrFound) {
  IVtCADInterface cad;
  IVtObjectStore store;
  IVtSession session;
  // Connected() is left out here, so there is no session to take the components from, and the
  // query below gets a store that was not set. It has to fail before it adds any id.
  EXPECT_EQ(GetVtComponents(cad, store, session), E_FAIL);
  KORListValKORUnicodeString names, revisions;
  names.Append("Plate.KORPart");
  revisions.Append("A");
  KORRawCollint classIds, objectIds;
  EXPECT_EQ(RunQuery(names, revisions, classIds, objectIds, store), E_FAIL);
  EXPECT_EQ(classIds.Size(), 0);
}

// ---- The connect's login.

TEST_F(KORVtiRecordPdmTest, ACapturedConnectRecordsTheUserAndNeverThePassword) {
  _harness->StartRecorder(KORRecord::Mode::Capture);
  KORTraceCapture trace("KORVti_Record");
  // The password is passed in and the login succeeds, yet the block compared next holds the user
  // alone.
  ASSERT_EQ(ConnectAs("admin", KORTestPdmInstallation::kAdminPassword), S_OK);
  EXPECT_EQ(KORVtiIsConnected(), 1);
  EXPECT_EQ(_harness->Content(), std::string(kDeclaration) + Block("Connect", {{"Username", "admin"}}));
  EXPECT_FALSE(trace.Contains(KORTestPdmInstallation::kAdminPassword));
}

TEST_F(KORVtiRecordPdmTest, ACancelledOrRefusedLoginInCaptureRecordsNoUser) {
  _harness->StartRecorder(KORRecord::Mode::Capture);
  // No answer queued: the PDM's login dialog is cancelled; then a wrong password is refused.
  for (const auto& [user, password] : {std::pair{"", ""}, std::pair{"admin", "wrong"}}) {
    SCOPED_TRACE(user);
    (void)ConnectAs(user, password);
    EXPECT_EQ(KORVtiIsConnected(), 0);
  }
  // Not even an empty block is there, so the user is recorded only for a login that succeeded.
  // Neither attempt uses up a position in the file.
  EXPECT_FALSE(_harness->FileExists());
}

TEST_F(KORVtiRecordPdmTest, ConnectingWithTheModeOffTouchesNoRecordFile) {
  _harness->StartRecorder(KORRecord::Mode::Capture);
  // The recorder is running, so only the missing variable turns the mode off. It is unset before
  // the connect reads it for the first time since the harness reset the state.
  KORTestEnv off("ZEL_RECORD_MODE", nullptr);
  ASSERT_EQ(ConnectAs("admin", KORTestPdmInstallation::kAdminPassword), S_OK);
  EXPECT_EQ(KORVtiIsConnected(), 1);
  EXPECT_FALSE(_harness->FileExists());
}

TEST_F(KORVtiRecordPdmTest, AReplayedConnectLogsInTheUserOfTheFile) {
  // In the first case "nobody" could not log in, so success shows that the user came from the
  // file. In the second the caller gives nothing and the file supplies both.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> values;
    const char* user;  // what the caller passes
    const char* password;
  } cases[] = {
      // The file's user replaces the caller's; the caller's password stays.
      {"user only", {{"Username", "admin"}}, "nobody", KORTestPdmInstallation::kAdminPassword},
      // A file that holds the password logs in with no login dialog at all.
      {"user and password", {{"Username", "admin"}, {"Password", KORTestPdmInstallation::kAdminPassword}}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KORVtiResetRecordState();
    _harness->StartRecorder(KORRecord::Mode::Replay);
    _harness->Write(std::string(kDeclaration) + Block("Connect", c.values));
    // Clears the entries of the previous case, so that LoginShown() counts the dialogs of this
    // connect alone.
    KORUIJournal::Instance().Reset();
    KORTraceCapture trace("KORVti_Record");
    ASSERT_EQ(ConnectAs(c.user, c.password), S_OK);
    ASSERT_EQ(KORVtiIsConnected(), 1);
    EXPECT_EQ(LoggedInUser(), "admin");
    EXPECT_EQ(LoginShown(), 0);
    EXPECT_FALSE(trace.Contains(KORTestPdmInstallation::kAdminPassword));
    // Both cases share one connection. If it stayed open, the next case would not show that a
    // fresh login takes its values from the file.
    ASSERT_EQ(KORVtiGetDBConnection(0)->Disconnect(), S_OK);
  }
}

TEST_F(KORVtiRecordPdmTest, AReplayWhoseFileDoesNotFitLogsInAsTheCallerSaid) {
  _harness->StartRecorder(KORRecord::Mode::Replay);
  // The first block is of another type than the connect asks for. The block is refused and logged,
  // the caller's user and password stay as they were, and the login goes on with them.
  _harness->Write(std::string(kDeclaration) + Block("Save", {}));
  KORTraceCapture abend("KORAbend");
  ASSERT_EQ(ConnectAs("admin", KORTestPdmInstallation::kAdminPassword), S_OK);
  EXPECT_EQ(KORVtiIsConnected(), 1);
  EXPECT_TRUE(abend.Contains("Invalid State found!"));
}

}  // namespace
