// The headless host's one record of every window it shows, and the queue of scripted answers to them.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// What kind of window an entry is about.
enum class KORUIKind { Notify, MessageBox, Dialog, FileDialog, Progress, Cursor, StatusBar };
const char* KORUIKindName(KORUIKind kind);

// Buttons a person can press. Modal displays answer these codes: 1 OK, 3 Yes, 4 No, as the module reads them.
enum KORUIButton : int {
  KORUIButtonNone = 0,
  KORUIButtonOK = 1,
  KORUIButtonCancel = 2,
  KORUIButtonYes = 3,
  KORUIButtonNo = 4,
  KORUIButtonClose = 5,  // the window frame's close box
  KORUIButtonAbort = 6,
  KORUIButtonRetry = 7,
  KORUIButtonIgnore = 8,
  KORUIButtonApply = 9,
  KORUIButtonCloseButton = 10,  // a dialog's own Close push button, not the frame's close box
};
const char* KORUIButtonName(KORUIButton button);
// "OK", "ok", "Yes"... to the button; None when the text names no button.
KORUIButton KORUIButtonFromName(std::string_view name);

// One thing a person does in a window before pressing its button.
struct KORUIStep {
  enum class Kind { Select, Check, Type, Choose, Files, Press };
  Kind kind = Kind::Press;
  std::string control;       // control name inside the window; empty for the window itself
  std::vector<int> lines;    // Select: 1-based line numbers, as a person counts them
  bool on = true;            // Check: ticked or not
  std::string text;          // Type: the text typed into a field
  std::vector<std::string> files;  // Files: the paths chosen in a file dialog
  // What is typed into a password control (a name holding "password" or "pwd") reads "********".
  std::string Describe() const;
};

// A scripted answer to one window: steps in order, then a button (or the window is left open).
class KORUIAnswer {
 public:
  static KORUIAnswer Button(KORUIButton button);
  static KORUIAnswer LeaveOpen();

  KORUIAnswer& Select(std::string control, std::vector<int> lines);
  KORUIAnswer& Check(std::string control, bool on = true);
  KORUIAnswer& Type(std::string control, std::string text);
  KORUIAnswer& Choose(std::string radioButton);
  KORUIAnswer& Files(std::vector<std::string> paths);
  KORUIAnswer& PushButton(std::string control);  // a push button inside the window
  KORUIAnswer& Then(KORUIButton button);

  // Reads an answer written as Describe writes it, so scripts can queue answers as text:
  //   select Types [2], uncheck LinktoOriginalDoc, type CScript01 "Run (a.vbs)", files ["/a/b.KORPart"], OK
  // Names with blanks are quoted. Ends with a button or "leave open". False, with the reason, otherwise.
  static bool Parse(std::string_view text, KORUIAnswer& answer, std::string& error);

  const std::vector<KORUIStep>& Steps() const { return _steps; }
  KORUIButton FinalButton() const { return _button; }
  bool LeavesOpen() const { return _button == KORUIButtonNone; }
  std::string Describe() const;

 private:
  KORUIAnswer& Add(KORUIStep::Kind kind, std::string control);

  std::vector<KORUIStep> _steps;
  KORUIButton _button = KORUIButtonNone;
};

// One line of the journal.
struct KORUIEntry {
  std::size_t sequence = 0;
  KORUIKind kind = KORUIKind::Notify;
  std::string event;   // "show", "answer", "step", "refused", "range", "position", "comment", "object"...
  std::string name;    // window name: the key answers are queued under
  unsigned long style = 0;
  std::string title;
  std::string text;
  std::vector<std::string> choices;  // buttons offered, or filters of a file dialog
  std::string content;               // the controls of a dialog and what they hold
  std::string answer;                // what answered, when the entry is an answer
  bool scripted = false;             // answered from the queue rather than by the default
  int result = 0;

  std::string ToLine() const;
};

class KORUIJournal {
 public:
  static KORUIJournal& Instance();

  // Answers queued for a window name are taken one per showing, in order.
  void QueueAnswer(std::string windowName, KORUIAnswer answer);
  // The same from the text form scripts write (see KORUIAnswer::Parse); false, with the reason, when the
  // text is no answer (nothing is queued then).
  bool QueueAnswerText(std::string windowName, std::string_view text, std::string& error);
  // A standing answer for a window name, used when its queue is empty (before the window's own default).
  void SetStandingAnswer(std::string windowName, KORUIAnswer answer);
  void ClearStandingAnswer(const std::string& windowName);
  // The next answer for a window: queued, else standing, else none (the window applies its default).
  std::optional<KORUIAnswer> TakeAnswer(const std::string& windowName, bool* scripted = nullptr);
  std::size_t PendingAnswers(const std::string& windowName) const;
  std::size_t PendingAnswers() const;

  // For windows another layer draws itself (the PDM client's own dialogs): journals the showing, takes
  // the answer for that window name (queued, standing, else `fallback`), journals it and hands it back
  // for the caller to apply as its window would.
  KORUIAnswer Ask(KORUIKind kind, const std::string& windowName, const std::string& title, const std::string& text,
                  std::vector<std::string> choices, const KORUIAnswer& fallback, bool* scripted = nullptr);

  std::size_t Record(KORUIEntry entry);
  const std::vector<KORUIEntry>& Entries() const { return _entries; }
  std::vector<KORUIEntry> EntriesFor(std::string_view windowName) const;
  std::string Print() const;

  // Every new entry is also written to this stream as it happens (korva prints the journal this way).
  void SetEcho(std::ostream* out) { _echo = out; }

  void ClearEntries();
  // Entries, queues and standing answers: a fresh session.
  void Reset();

 private:
  std::vector<KORUIEntry> _entries;
  std::map<std::string, std::vector<KORUIAnswer>, std::less<>> _queues;
  std::map<std::string, KORUIAnswer, std::less<>> _standing;
  std::ostream* _echo = nullptr;
  std::size_t _next = 1;
};

// Text with quotes and control characters escaped, so a journal entry stays on one line.
std::string KORUIQuote(std::string_view text);

// The answer text with what it types into a password control ("type Password \"...\"", any control whose
// name holds "password" or "pwd") replaced by ********. In an answer that does not parse, everything from
// the first password control's value on is masked, since a stray quote hides where the password ends;
// `message` (the reason it did not parse) is masked of the same values. For every text that quotes an
// answer back.
std::string KORUIMaskSecrets(std::string_view answer);
std::string KORUIMaskSecrets(std::string_view answer, std::string message);
