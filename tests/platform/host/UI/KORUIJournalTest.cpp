// Notify windows and message boxes answered from the queue or by their default, and the journal's lines.
#include "KORDlgMainWindow.h"
#include "KORDlgNotify.h"
#include "KORUIMessageBox.h"
#include "KORUITestFixture.h"

namespace {

// One run of a modal notify window: its style, the button queued for it, and what the call and the
// journal must then report.
struct NotifyCase {
  const char* label;
  // Makes the test framework print the label in its messages instead of the raw bytes of the
  // struct.
  friend void PrintTo(const NotifyCase& c, std::ostream* os) { *os << c.label; }
  unsigned long style;
  KORUIButton queued;  // None: nothing queued
  // Expected from DisplayBlocked, from GetAnswer and in the journal entry alike.
  int expected;
  // True only when the queued button was really used. A button that the window does not offer is
  // refused, and the entry then counts as unscripted.
  bool scripted;
};

class NotifyAnswers : public KORUITest, public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(NotifyAnswers, ModalDisplayReturnsTheButton) {
  const NotifyCase& c = GetParam();
  // The queue is keyed by window name, so this must match the name given to the notify below.
  if (c.queued != KORUIButtonNone) Journal().QueueAnswer("GlobalCheckOut", KORUIAnswer::Button(c.queued));
  auto* notify = new KORDlgNotify(KORDlgMainWindow::Get(), "GlobalCheckOut", c.style);
  int answer = notify->DisplayBlocked("Check out A.KORPart?", "Check Out on the Fly ");
  EXPECT_EQ(answer, c.expected);
  EXPECT_EQ(notify->GetAnswer(), c.expected);
  // Stops the test here if nothing was written, since back() on an empty list is undefined.
  ASSERT_FALSE(Journal().Entries().empty());
  const KORUIEntry& last = Journal().Entries().back();
  EXPECT_EQ(last.event, "answer");
  EXPECT_EQ(last.result, c.expected);
  EXPECT_EQ(last.scripted, c.scripted);
  notify->RequestDelayedDestruction();
}

// Three question cases queue Yes, No and Close to show that each comes back as queued, Close
// included. The labels become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Styles, NotifyAnswers,
    ::testing::Values(
        NotifyCase{"QuestionYes", 0x8800200, KORUIButtonYes, KORUIButtonYes, true},
        NotifyCase{"QuestionNo", 0x8800200, KORUIButtonNo, KORUIButtonNo, true},
        // Nothing queued: a question answers the choice that changes nothing.
        NotifyCase{"QuestionDefault", 0x8800200, KORUIButtonNone, KORUIButtonNo, false},
        NotifyCase{"WarningDefault", 0x12000200, KORUIButtonNone, KORUIButtonOK, false},
        NotifyCase{"InformationDefault", 0x4100200, KORUIButtonNone, KORUIButtonOK, false},
        // A button the window does not offer is refused and the default holds.
        NotifyCase{"WarningAnsweredYes", 0x12000200, KORUIButtonYes, KORUIButtonOK, false},
        NotifyCase{"QuestionClosed", 0x8800200, KORUIButtonClose, KORUIButtonClose, true},
        NotifyCase{"OKCancelDefault", KORDlgNfyOKCancel, KORUIButtonNone, KORUIButtonCancel, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(KORUITest, QueuedAnswersAreTakenInOrderPerWindowName) {
  Journal().QueueAnswer("Q", KORUIAnswer::Button(KORUIButtonYes));
  Journal().QueueAnswer("Q", KORUIAnswer::Button(KORUIButtonNo));
  Journal().QueueAnswer("Other", KORUIAnswer::Button(KORUIButtonYes));
  auto* q = new KORDlgNotify(KORDlgMainWindow::Get(), "Q", KORDlgNfyYesNo);
  EXPECT_EQ(q->DisplayBlocked("first", "t"), KORUIButtonYes);
  EXPECT_EQ(q->DisplayBlocked("second", "t"), KORUIButtonNo);
  EXPECT_EQ(q->DisplayBlocked("third", "t"), KORUIButtonNo);  // queue empty: default
  EXPECT_EQ(Journal().PendingAnswers("Q"), 0u);
  // The three windows named Q leave the answer of the other name in place.
  EXPECT_EQ(Journal().PendingAnswers("Other"), 1u);
}

TEST_F(KORUITest, AnswerQueuedAsTextDrivesTheWindow) {
  std::string error;
  EXPECT_FALSE(Journal().QueueAnswerText("Q", "maybe", error));
  // A text that cannot be parsed leaves nothing in the queue, so the window below can only get the
  // later Yes.
  EXPECT_EQ(Journal().PendingAnswers("Q"), 0u);
  ASSERT_TRUE(Journal().QueueAnswerText("Q", "Yes", error)) << error;
  auto* q = new KORDlgNotify(KORDlgMainWindow::Get(), "Q", KORDlgNfyYesNo);
  EXPECT_EQ(q->DisplayBlocked("a", "t"), KORUIButtonYes);
}

TEST_F(KORUITest, WindowsOfOtherLayersAskThroughTheJournal) {
  // Starts as true so that the false checked below must have been written by Ask.
  bool scripted = true;
  KORUIAnswer fallback = KORUIAnswer::Button(KORUIButtonCancel);
  KORUIAnswer answer = Journal().Ask(KORUIKind::Dialog, "Vantorel Open", "Open", "", {"OK", "Cancel"}, fallback, &scripted);
  EXPECT_EQ(answer.FinalButton(), KORUIButtonCancel);
  EXPECT_FALSE(scripted);
  // The button differs from the Cancel fallback, so the second answer is seen to come from the
  // queue.
  Journal().QueueAnswer("Vantorel Open", KORUIAnswer::Button(KORUIButtonOK).Select("Results", {1, 2}));
  answer = Journal().Ask(KORUIKind::Dialog, "Vantorel Open", "Open", "", {"OK", "Cancel"}, fallback, &scripted);
  EXPECT_TRUE(scripted);
  ASSERT_EQ(answer.Steps().size(), 1u);
  EXPECT_EQ(answer.Steps()[0].lines, (std::vector<int>{1, 2}));
  // Each Ask writes two entries, one for the window and one for its answer, so the second answer
  // is number 4. Selected lines are printed as queued, counting from 1.
  EXPECT_EQ(Journal().Entries().back().ToLine(),
            "#4 dialog answer \"Vantorel Open\" -> select Results [1,2], OK (scripted) result=1");
}

TEST_F(KORUITest, StandingAnswerHoldsAfterTheQueueIsEmpty) {
  // The order is queue, then standing answer, then default. It gives No from the queue, Yes twice
  // from the standing answer, and No again once that is cleared.
  Journal().SetStandingAnswer("Q", KORUIAnswer::Button(KORUIButtonYes));
  Journal().QueueAnswer("Q", KORUIAnswer::Button(KORUIButtonNo));
  auto* q = new KORDlgNotify(KORDlgMainWindow::Get(), "Q", KORDlgNfyYesNo);
  EXPECT_EQ(q->DisplayBlocked("a", "t"), KORUIButtonNo);
  EXPECT_EQ(q->DisplayBlocked("b", "t"), KORUIButtonYes);
  EXPECT_EQ(q->DisplayBlocked("c", "t"), KORUIButtonYes);
  Journal().ClearStandingAnswer("Q");
  EXPECT_EQ(q->DisplayBlocked("d", "t"), KORUIButtonNo);
}

TEST_F(KORUITest, ModelessNotifyIsAnsweredOnlyWhenPumped) {
  auto* notify = new KORDlgNotify(KORDlgMainWindow::Get(), "Info", KORDlgNfyYesNo);
  int yes = 0;
  KORCommand subscriber;
  // The callback shows when the answer is delivered: the count must stay at 0 until the loop runs.
  subscriber.AddAnalyseNotificationCB(notify, KORDlgNotify::GetNfyYESNotification(),
                                      [&](KORCommand*, KORNotification*) { ++yes; });
  Journal().QueueAnswer("Info", KORUIAnswer::Button(KORUIButtonYes));
  notify->SetVisibility(KORDlgShow);
  EXPECT_EQ(yes, 0);
  // Reads 0 as long as the window has no answer.
  EXPECT_EQ(notify->GetAnswer(), 0);
  App().Pump();
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(notify->GetAnswer(), KORUIButtonYes);
}

TEST_F(KORUITest, JournalLineEscapesAndShowsTheAnswer) {
  Journal().QueueAnswer("Warning", KORUIAnswer::Button(KORUIButtonOK));
  // The line break and the quotes in the text must be escaped, as must the quotes in the title.
  auto* notify = new KORDlgNotify(KORDlgMainWindow::Get(), "Warning", 0x10100200);
  notify->DisplayBlocked("line one\nsays \"hi\"", "\"Connect\" command aborted");
  std::string printed = Journal().Print();
  EXPECT_EQ(printed,
            "#1 notify modal \"Warning\" style=0x10100200 title=\"\\\"Connect\\\" command aborted\" "
            "text=\"line one\\nsays \\\"hi\\\"\" choices=[\"OK\"]\n"
            "#2 notify answer \"Warning\" style=0x10100200 title=\"\\\"Connect\\\" command aborted\" -> OK "
            "(scripted) result=1\n");
  // The first line break found is the one just before entry 2, so the break inside the text was
  // not printed as such.
  EXPECT_EQ(printed.find('\n'), printed.find("\n#2"));  // one line per entry
}

// One message box: its type flags, the queued button by name, and the Windows code the call must
// return.
struct BoxCase {
  const char* label;
  friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.label; }
  UINT type;
  const char* queued;  // button name, or "" for nothing queued
  int expected;
};

class MessageBoxAnswers : public KORUITest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxAnswers, AnswersTheWindowsButtonCode) {
  const BoxCase& c = GetParam();
  if (*c.queued) Journal().QueueAnswer("Vantorel", KORUIAnswer::Button(KORUIButtonFromName(c.queued)));
  // The caption serves as the window name, so it must match the name used for the queue above.
  EXPECT_EQ(MessageBoxA(nullptr, "Save the file?", "Vantorel", c.type), c.expected);
  EXPECT_EQ(Journal().Entries().back().result, c.expected);
}

// The default comes from the flags: MB_DEFBUTTON2 on Yes and No gives IDNO, while MB_DEFBUTTON3 on
// a box with two buttons falls back to the first. Close on a box with Cancel returns IDCANCEL. The
// Retry case makes Cancel the default, so IDRETRY can only come from the queue.
INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxAnswers,
    ::testing::Values(BoxCase{"OkDefault", MB_OK, "", IDOK}, BoxCase{"YesNoDefaultFirst", MB_YESNO, "", IDYES},
                      BoxCase{"YesNoDefaultSecond", MB_YESNO | MB_DEFBUTTON2, "", IDNO},
                      BoxCase{"YesNoQueuedNo", MB_YESNO, "No", IDNO},
                      BoxCase{"YesNoCancelClosed", MB_YESNOCANCEL, "Close", IDCANCEL},
                      BoxCase{"RetryCancelRetry", MB_RETRYCANCEL | MB_DEFBUTTON2, "Retry", IDRETRY},
                      // Not offered: refused, the default button holds.
                      BoxCase{"OkAnsweredYes", MB_OK, "Yes", IDOK},
                      BoxCase{"DefaultBeyondButtons", MB_OKCANCEL | MB_DEFBUTTON3, "", IDOK}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(KORUITest, WideMessageBoxCarriesNonAsciiText) {
  // The last character lies outside the basic plane and takes two UTF-16 units, which must become
  // a single four-byte UTF-8 sequence.
  const char16_t text[] = u"Pi\u00e8ce \u6587 \U0001F600";
  const char16_t caption[] = u"Caf\u00e9";
  // The name is queued in UTF-8. OK is the default of this box, so getting IDCANCEL proves that
  // the converted caption matched.
  Journal().QueueAnswer("Caf\xc3\xa9", KORUIAnswer::Button(KORUIButtonCancel));
  EXPECT_EQ(MessageBoxW(nullptr, text, caption, MB_OKCANCEL), IDCANCEL);
  // The literal is split after \xa8 because the hex escape would otherwise take in the letters c
  // and e that follow.
  EXPECT_EQ(Journal().Entries().front().text, "Pi\xc3\xa8" "ce \xe6\x96\x87 \xf0\x9f\x98\x80");
}

TEST_F(KORUITest, MessageBoxWithoutCaptionIsNamedError) {
  // A null text and a null caption are both accepted, and the only button is the default.
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
  EXPECT_EQ(Journal().Entries().front().name, "Error");
}

}  // namespace

namespace {

// Scripts queue answers as text: what Describe writes, Parse reads back to the same answer.
TEST(KORUIAnswerText, RoundTripsThroughDescribe) {
  // Between them the samples cover the kinds of step, an answer that leaves the window open, and
  // text with commas, brackets, quotes, a line break and a control character, all of which must
  // survive the quoting.
  const KORUIAnswer answers[] = {
      KORUIAnswer::Button(KORUIButtonOK).Select("Types", {2}).Check("LinktoOriginalDoc", false),
      KORUIAnswer::Button(KORUIButtonYes),
      KORUIAnswer::LeaveOpen().Type("CScript01", "Run (a.vbs), \"quoted\"\n\x01").Choose("Radio Button 2"),
      KORUIAnswer::Button(KORUIButtonCancel).Files({"/data/a b.KORPart", "C:\\x.KORProduct"}).PushButton("Reset"),
      KORUIAnswer::Button(KORUIButtonOK).Select("MultilistReport", {1, 3, 12}),
  };
  for (const KORUIAnswer& answer : answers) {
    KORUIAnswer parsed;
    std::string error;
    ASSERT_TRUE(KORUIAnswer::Parse(answer.Describe(), parsed, error)) << answer.Describe() << ": " << error;
    EXPECT_EQ(parsed.Describe(), answer.Describe());
    // Must hold before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(parsed.Steps().size(), answer.Steps().size());
    for (std::size_t i = 0; i < parsed.Steps().size(); ++i) {
      // Compares the fields as well, because two different answers could be described by the same
      // text.
      EXPECT_EQ(parsed.Steps()[i].control, answer.Steps()[i].control);
      EXPECT_EQ(parsed.Steps()[i].text, answer.Steps()[i].text);
      EXPECT_EQ(parsed.Steps()[i].files, answer.Steps()[i].files);
      EXPECT_EQ(parsed.Steps()[i].lines, answer.Steps()[i].lines);
    }
  }
}

TEST(KORUIAnswerText, BadTextIsRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Each text breaks one rule. Lines count from 1, so [0] is refused, and an answer must end with
  // a button or with leave open, with no step after it.
  for (Case c : {Case{"", "expected a step or a button"}, Case{"select Types [0], OK", "no line number"},
                 Case{"check X", "ends without a button"}, Case{"OK, check X", "nothing may follow"},
                 Case{"press OK", "unknown step 'press'"}, Case{"type C \"open", "unterminated"},
                 Case{"select Types [2 OK", "',' or ']'"}, Case{"leave it", "expected 'open'"}}) {
    KORUIAnswer parsed;
    std::string error;
    EXPECT_FALSE(KORUIAnswer::Parse(c.text, parsed, error)) << c.text;
    // Looks for a part of the message only, so the wording around the reason may change.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
}

struct MaskCase {
  const char* label;
  const char* answer;
  const char* masked;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.label; }

// Needs no journal or application fixture, since masking works on the text alone.
class KORUIMaskSecretsTest : public testing::TestWithParam<MaskCase> {};

// Only what is typed into a password control goes; the rest of the answer reads as it was written.
TEST_P(KORUIMaskSecretsTest, MasksOnlyThePasswordValues) {
  EXPECT_EQ(KORUIMaskSecrets(GetParam().answer), GetParam().masked);
}

// A well-formed password text is masked up to its closing quote and the rest is kept. Where the
// quoting or the verb is broken, the end of the password cannot be told, so the mask runs to the
// end of the text and even the final OK goes. The control name decides: the word password typed as
// a login value stays, while Pwd is masked even after a misspelt verb.
INSTANTIATE_TEST_SUITE_P(
    Answers, KORUIMaskSecretsTest,
    testing::Values(MaskCase{"Quoted", "type Login \"admin\", type Password \"pw\", OK",
                             "type Login \"admin\", type Password \"********\", OK"},
                    MaskCase{"EscapedQuote", "type Password \"a\\\"b\", OK", "type Password \"********\", OK"},
                    MaskCase{"Unquoted", "type Password pw OK", "type Password ********"},
                    MaskCase{"Unterminated", "type Password \"pw, OK", "type Password \"********\""},
                    MaskCase{"QuotedControlName", "type \"DB password\" \"pw\", OK", "type \"DB password\" \"********\", OK"},
                    MaskCase{"NoPassword", "type Login \"password\", OK", "type Login \"password\", OK"},
                    MaskCase{"NotAStep", "prototype Password \"pw\"", "prototype Password \"********\""},
                    MaskCase{"StrayQuote", "type Login \"admin\", type Password \"se\"cret\", OK",
                             "type Login \"admin\", type Password \"********\""},
                    MaskCase{"StrayQuoteBeforeComma", "type Password \"se\", cret\", OK", "type Password \"********\""},
                    MaskCase{"StrayQuoteInTheLogin", "type Login \"ad\"min\", type Password \"secret\", OK",
                             "type Login \"ad\"min\", type Password \"********\""},
                    MaskCase{"MisspeltVerb", "typ Pwd \"secret\", OK", "typ Pwd \"********\""}),
    [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.label); });

// A password with a stray quote: neither the answer quoted back nor the reason it was refused shows any of
// it, the piece after the quote included.
TEST(KORUIMaskSecretsMessageTest, NoPieceOfAPasswordWithAStrayQuoteIsShown) {
  // The fragments s3 and cr3t stand before and after the stray quote, so finding either one in a
  // message shows which side leaked. One sample puts the value in a selection instead of a typed
  // text.
  const char* answers[] = {
      "type Login \"admin\", type Password \"s3\"cr3t-Pw\", OK",
      "type Password \"s3\", cr3t-Pw\", OK",
      "type Password \"s3\" [cr3t-Pw], OK",
      "select Password [cr3t-Pw], OK",
      "type Password \"s3\", cr3t-Pw OK",
  };
  for (const char* text : answers) {
    SCOPED_TRACE(text);
    KORUIAnswer parsed;
    std::string error;
    // Each text must be refused, because the reason for the refusal is what is checked next.
    ASSERT_FALSE(KORUIAnswer::Parse(text, parsed, error));
    EXPECT_EQ(error.find("cr3t"), std::string::npos) << error;
    // Joins the answer and its reason as a message to the user would. The second form masks in the
    // reason the values it finds in the answer.
    const std::string shown = KORUIMaskSecrets(text) + ": " + KORUIMaskSecrets(text, error);
    EXPECT_EQ(shown.find("cr3t"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("s3"), std::string::npos) << shown;
    // A reason quoting the piece after the quote, as any caller's might, loses it too.
    EXPECT_EQ(KORUIMaskSecrets(text, "expected ',' before 'cr3t-Pw'"), "expected ',' before '********'");
  }
}

// The journal and a dialog's refusals describe a step typed into a password control without its text.
TEST(KORUIMaskSecretsMessageTest, AStepIntoAPasswordControlIsDescribedMasked) {
  // Login stays readable while DbPwd is masked, because its name contains Pwd.
  const KORUIAnswer answer = KORUIAnswer::Button(KORUIButtonOK).Type("Login", "admin").Type("DbPwd", "s3cr3t");
  EXPECT_EQ(answer.Describe(), "type Login \"admin\", type DbPwd \"********\", OK");
  // Nothing is queued, so Ask returns this default. The step still holds the real text, because
  // only descriptions are masked and the dialog needs the value.
  EXPECT_EQ(KORUIJournal::Instance().Ask(KORUIKind::Dialog, "Login", "t", "x", {"OK"}, answer).Steps().back().text,
            "s3cr3t");
  // Neither the entry for the window nor the one for its answer may print the typed value.
  EXPECT_EQ(KORUIJournal::Instance().Print().find("s3cr3t"), std::string::npos) << KORUIJournal::Instance().Print();
  // These tests run without the fixture, so the shared journal is emptied by hand to leave no
  // entries for the next test.
  KORUIJournal::Instance().Reset();
}

TEST(KORUIMaskSecretsMessageTest, TheReasonIsMaskedOfTheSameValues) {
  // The password is unquoted here, yet it is still found and replaced inside the reason, whose own
  // quotes and wording stay as they were.
  EXPECT_EQ(KORUIMaskSecrets("type Password pw9 OK", "expected a quoted text before 'pw9'"),
            "expected a quoted text before '********'");
}

}  // namespace
