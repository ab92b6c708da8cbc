// The UI journal and its answer queues: what every headless window records and how it is answered.
#include "KORUIJournal.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <utility>

// Keeps a numbered journal of what windows show and of the answers they get, and supplies those
// answers from a script in place of a user. An answer is a list of steps and a final button, built
// by calls or parsed from text. Ask ties the parts together: it records the window, takes the next
// queued answer for its name, else the standing answer, else the caller's fallback, and records
// the choice. Entries, queues and the running number live in one shared journal until Reset. Text
// typed into password controls is masked when a step is described, and can be masked in raw
// answers and messages too.
const char* KORUIKindName(KORUIKind kind) {
  switch (kind) {
    case KORUIKind::Notify: return "notify";
    case KORUIKind::MessageBox: return "messagebox";
    case KORUIKind::Dialog: return "dialog";
    case KORUIKind::FileDialog: return "filedialog";
    case KORUIKind::Progress: return "progress";
    case KORUIKind::Cursor: return "cursor";
    case KORUIKind::StatusBar: return "statusbar";
  }
  return "?";
}

namespace {
struct ButtonName {
  KORUIButton button;
  const char* name;
};
// The one table for both directions: KORUIButtonName writes these names into the journal and
// KORUIButtonFromName reads them from answers, so a button added here can be both written and
// parsed.
constexpr ButtonName kButtons[] = {
    {KORUIButtonOK, "OK"},       {KORUIButtonCancel, "Cancel"}, {KORUIButtonYes, "Yes"},
    {KORUIButtonNo, "No"},       {KORUIButtonClose, "Close"},   {KORUIButtonAbort, "Abort"},
    {KORUIButtonRetry, "Retry"}, {KORUIButtonIgnore, "Ignore"}, {KORUIButtonApply, "Apply"},
    {KORUIButtonCloseButton, "CloseButton"},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter because tolower is undefined for a negative char, which a byte above 0x7f
    // may be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string JoinLines(const std::vector<int>& lines) {
  std::string out;
  for (int line : lines) {
    if (!out.empty()) out += ",";
    out += std::to_string(line);
  }
  return out;
}
}  // namespace

const char* KORUIButtonName(KORUIButton button) {
  for (const auto& b : kButtons) {
    if (b.button == button) return b.name;
  }
  return "None";
}

// Upper and lower case are equal here, so "ok" finds OK. KORUIButtonNone means no such name, which
// Parse takes as a sign that the word is no button; "None" itself is therefore not accepted.
KORUIButton KORUIButtonFromName(std::string_view name) {
  for (const auto& b : kButtons) {
    if (SameIgnoringCase(name, b.name)) return b.button;
  }
  return KORUIButtonNone;
}

// Escaping keeps a text with line breaks on one journal line, and Tokens::Next undoes it: a"b is
// written as "a\"b" and read back as a"b.
std::string KORUIQuote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The remaining control characters take exactly two hex digits, as byte 1 becomes \x01,
        // because the tokenizer reads exactly two. The unsigned cast lets bytes from 0x80 up pass
        // unchanged.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += "\"";
  return out;
}

namespace {

// The length of the mask is also built into the search step of eight in the message overload of
// KORUIMaskSecrets; the two must change together.
constexpr const char* kMasked = "********";

// Matches a part of the name in either case, so "UserPwd" counts as a password control as well.
bool IsSecretControl(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("password") != std::string::npos || lower.find("pwd") != std::string::npos;
}

// The spans [begin, end) of the values typed into password controls, found without the full syntax.
std::vector<std::pair<std::size_t, std::size_t>> SecretSpans(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  auto skipBlanks = [&](std::size_t i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    return i;
  };
  // A quoted text (to its closing quote or the end) or a word; answers the end of the token.
  auto tokenEnd = [&](std::size_t i) {
    if (i < text.size() && text[i] == '"') {
      for (++i; i < text.size(); ++i) {
        // A backslash skips the character after it, so an escaped quote does not end the token; a
        // text without a closing quote runs to the end.
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
      }
      return text.size();
    }
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != ',') ++i;
    return i;
  };
  for (std::size_t at = text.find("type"); at != std::string_view::npos; at = text.find("type", at + 4)) {
    // The verb must open a word: the "type" inside "retype" is passed over.
    const bool wordStart = at == 0 || std::isspace(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == ',';
    if (!wordStart) continue;
    const std::size_t nameBegin = skipBlanks(at + 4);
    const std::size_t nameEnd = tokenEnd(nameBegin);
    if (!IsSecretControl(text.substr(nameBegin, nameEnd - nameBegin))) continue;
    const std::size_t valueBegin = skipBlanks(nameEnd);
    const std::size_t valueEnd = tokenEnd(valueBegin);
    // The span includes the quotes. In type pwd "x1" the name covers 5 to 8 and the value 9 to 13;
    // an empty range, when nothing follows the name, is left out.
    if (valueEnd > valueBegin) spans.emplace_back(valueBegin, valueEnd);
  }
  return spans;
}

// Where the secret part of an answer that does not parse begins: at the value typed into the first password
// control, else after the first word that names one. Past a stray quote nobody can tell where a password
// ends, so everything from there on is secret. npos when the answer names no password control.
std::size_t SecretTailOf(std::string_view answer) {
  const auto spans = SecretSpans(answer);
  // npos is the largest position, so any place found below wins the min against it.
  std::size_t from = spans.empty() ? std::string_view::npos : spans.front().first;
  std::string lower;
  for (char c : answer) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view word : {std::string_view("password"), std::string_view("pwd")}) {
    std::size_t at = lower.find(word);
    if (at == std::string::npos) continue;
    at += word.size();
    // Skips the rest of the name the word was found in: with "pwdBox" the secret part starts after
    // "Box", not after "pwd".
    const auto inName = [&](char c) { return !std::isspace(static_cast<unsigned char>(c)) && c != ',' && c != '"'; };
    while (at < lower.size() && inName(lower[at])) ++at;
    if (at < lower.size() && lower[at] == '"') ++at;  // the closing quote of a quoted name
    while (at < lower.size() && std::isspace(static_cast<unsigned char>(lower[at]))) ++at;
    // The earliest place wins, whether it comes from a typed value or from either of the two
    // words.
    from = std::min(from, at);
  }
  return from;
}

bool Parses(std::string_view answer) {
  KORUIAnswer ignored;
  std::string error;
  return KORUIAnswer::Parse(answer, ignored, error);
}

}  // namespace

// An answer that parses loses just its password values. One that does not parse loses everything
// from SecretTailOf on, since the end of the password is unknown there.
std::string KORUIMaskSecrets(std::string_view answer) {
  if (!Parses(answer)) {
    const std::size_t tail = SecretTailOf(answer);
    if (tail == std::string_view::npos) return std::string(answer);
    // The password control's name is the last thing in the answer, so no value follows that would
    // need a mask.
    if (tail >= answer.size()) return std::string(answer);
    // The mask keeps the opening quote's form: type pwd "x1, OK lacks the closing quote and
    // becomes type pwd "********", with the rest gone.
    return std::string(answer.substr(0, tail)) + (answer[tail] == '"' ? std::string("\"") + kMasked + "\"" : kMasked);
  }
  std::string masked;
  std::size_t from = 0;
  for (const auto& [begin, end] : SecretSpans(answer)) {
    // A span that begins inside one already masked is skipped; copying from it would go backwards
    // in the answer.
    if (begin < from) continue;
    masked.append(answer.substr(from, begin - from));
    // Text between the spans is copied as it stands, so type pwd "x1", OK becomes type pwd
    // "********", OK.
    masked.append(answer[begin] == '"' ? std::string("\"") + kMasked + "\"" : kMasked);
    from = end;
  }
  masked.append(answer.substr(std::min(from, answer.size())));
  return masked;
}

// Masks a message about an answer, such as the reason for a refusal. The answer tells what is
// secret; the message is what gets changed and returned.
std::string KORUIMaskSecrets(std::string_view answer, std::string message) {
  auto mask = [&message](std::string_view secret) {
    if (secret.empty()) return;
    // The search goes on behind the eight characters of the mask. Searching the mask again would
    // never end for a secret that is itself an asterisk.
    for (std::size_t at = message.find(secret); at != std::string::npos; at = message.find(secret, at + 8))
      message.replace(at, secret.size(), kMasked);
  };
  for (const auto& [begin, end] : SecretSpans(answer)) {
    std::string_view value = answer.substr(begin, end - begin);
    // The value as the parser read it, without its quotes, and as written.
    mask(value);
    // Both "x1" and an unclosed "x1 give x1 here. A lone quote gives an empty text, which mask
    // ignores, as an empty search text would match everywhere.
    mask(value.size() >= 2 && value.front() == '"' && value.back() == '"' ? value.substr(1, value.size() - 2)
         : value.front() == '"'                                              ? value.substr(1)
                                                                              : value);
  }
  // A reason that quotes a piece of the secret tail of an answer that does not parse ('cret', the rest of a
  // password past a stray quote) loses that piece.
  if (const std::size_t tail = SecretTailOf(answer); tail != std::string_view::npos && !Parses(answer)) {
    const std::string_view secret = answer.substr(std::min(tail, answer.size()));
    // Walks through the pieces between single quotes, which is how Reader quotes a token; an
    // opening quote without a partner ends the walk.
    for (std::size_t open = message.find('\''); open != std::string::npos; open = message.find('\'', open + 1)) {
      const std::size_t close = message.find('\'', open + 1);
      if (close == std::string::npos) break;
      const std::string_view quoted = std::string_view(message).substr(open + 1, close - open - 1);
      // Pieces without a letter or digit, such as the '[' of "expected '['", are syntax marks and
      // stay readable.
      const bool word = std::any_of(quoted.begin(), quoted.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
      if (word && quoted != kMasked && secret.find(quoted) != std::string_view::npos) {
        // The quoted view points into the message, so it must not be used after this replacement.
        message.replace(open + 1, quoted.size(), kMasked);
        // Moves on to the closing quote: one for the opening quote and eight for the mask. The
        // next search then starts behind it instead of pairing this closing quote with a later
        // opening one.
        open += std::string_view(kMasked).size() + 1;
      } else {
        open = close;
      }
    }
  }
  return message;
}

namespace {
// A control name as answers write it: quoted when it holds a blank or a mark of the answer syntax.
std::string ControlName(const std::string& name) {
  // An empty name counts as not plain: written without quotes it would vanish, and the parser
  // needs a token there.
  bool plain = !name.empty();
  for (char c : name) plain = plain && !std::isspace(static_cast<unsigned char>(c)) && c != ',' && c != '[' && c != ']' && c != '"';
  return plain ? name : KORUIQuote(name);
}
}  // namespace

// Writes a step in the syntax that Parse reads, such as select List [1,3]. A typed password is the
// exception: parsing the result yields the mask, not the text.
std::string KORUIStep::Describe() const {
  switch (kind) {
    case Kind::Select: return "select " + ControlName(control) + " [" + JoinLines(lines) + "]";
    case Kind::Check: return std::string(on ? "check " : "uncheck ") + ControlName(control);
    // What is typed into a password control never goes into a journal line or a refusal.
    case Kind::Type: return "type " + ControlName(control) + " " + (IsSecretControl(control) ? KORUIQuote(kMasked) : KORUIQuote(text));
    case Kind::Choose: return "choose " + ControlName(control);
    case Kind::Press: return "push " + ControlName(control);
    case Kind::Files: {
      std::string out = "files [";
      for (std::size_t i = 0; i < files.size(); ++i) {
        if (i) out += ",";
        out += KORUIQuote(files[i]);
      }
      return out + "]";
    }
  }
  return "?";
}

KORUIAnswer KORUIAnswer::Button(KORUIButton button) {
  KORUIAnswer answer;
  answer._button = button;
  return answer;
}

KORUIAnswer KORUIAnswer::LeaveOpen() { return KORUIAnswer(); }

// Appends the step and returns the answer, so that the callers can fill in the rest of the step
// through _steps.back().
KORUIAnswer& KORUIAnswer::Add(KORUIStep::Kind kind, std::string control) {
  KORUIStep step;
  step.kind = kind;
  step.control = std::move(control);
  _steps.push_back(std::move(step));
  return *this;
}

KORUIAnswer& KORUIAnswer::Select(std::string control, std::vector<int> lines) {
  Add(KORUIStep::Kind::Select, std::move(control))._steps.back().lines = std::move(lines);
  return *this;
}

KORUIAnswer& KORUIAnswer::Check(std::string control, bool on) {
  Add(KORUIStep::Kind::Check, std::move(control))._steps.back().on = on;
  return *this;
}

KORUIAnswer& KORUIAnswer::Type(std::string control, std::string text) {
  Add(KORUIStep::Kind::Type, std::move(control))._steps.back().text = std::move(text);
  return *this;
}

KORUIAnswer& KORUIAnswer::Choose(std::string radioButton) { return Add(KORUIStep::Kind::Choose, std::move(radioButton)); }

KORUIAnswer& KORUIAnswer::Files(std::vector<std::string> paths) {
  Add(KORUIStep::Kind::Files, {})._steps.back().files = std::move(paths);
  return *this;
}

KORUIAnswer& KORUIAnswer::PushButton(std::string control) { return Add(KORUIStep::Kind::Press, std::move(control)); }

// Sets the closing button and replaces an earlier one; the steps stay as they are.
KORUIAnswer& KORUIAnswer::Then(KORUIButton button) {
  _button = button;
  return *this;
}

std::string KORUIAnswer::Describe() const {
  std::string out;
  for (const auto& step : _steps) {
    // Each step brings its own comma, since a button or "leave open" always follows: select List
    // [1,3], OK.
    out += step.Describe();
    out += ", ";
  }
  out += LeavesOpen() ? std::string("leave open") : std::string(KORUIButtonName(_button));
  return out;
}

namespace {
// Tokens of the answer text: words, quoted texts and the marks [ ] ,
struct Token {
  // End is the default kind, so a fresh token already stands for the end of the text.
  enum Kind { Word, Quoted, Open, Close, Comma, End } kind = End;
  std::string text;
};

class Tokens {
 public:
  // Keeps a view and no copy; the text must outlive the tokenizer.
  explicit Tokens(std::string_view text) : _text(text) {}

  // Fails just for a quoted text that is not closed. Reaching the end of the text is a success
  // that yields an End token.
  bool Next(Token& token, std::string& error) {
    while (_pos < _text.size() && std::isspace(static_cast<unsigned char>(_text[_pos]))) ++_pos;
    token = Token();
    if (_pos >= _text.size()) return true;
    char c = _text[_pos];
    if (c == '[' || c == ']' || c == ',') {
      token.kind = c == '[' ? Token::Open : c == ']' ? Token::Close : Token::Comma;
      ++_pos;
      return true;
    }
    if (c == '"') {
      token.kind = Token::Quoted;
      for (++_pos; _pos < _text.size(); ++_pos) {
        char q = _text[_pos];
        if (q == '"') {
          ++_pos;
          return true;
        }
        if (q == '\\' && _pos + 1 < _text.size()) {
          char e = _text[++_pos];
          // Two hex digits after \x give one byte, so \x41 is A. Without them the x stands for
          // itself, as does any escaped character other than n, t and r, which covers \" and \\.
          if (e == 'x' && _pos + 2 < _text.size() && std::isxdigit(static_cast<unsigned char>(_text[_pos + 1])) &&
              std::isxdigit(static_cast<unsigned char>(_text[_pos + 2]))) {
            token.text += static_cast<char>(std::stoi(std::string(_text.substr(_pos + 1, 2)), nullptr, 16));
            _pos += 2;
          } else {
            token.text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
          }
        } else {
          token.text += q;
        }
      }
      error = "unterminated quoted text";
      return false;
    }
    token.kind = Token::Word;
    while (_pos < _text.size()) {
      char w = _text[_pos];
      // A quote ends a word too, so a name followed directly by a quoted text still gives two
      // tokens.
      if (std::isspace(static_cast<unsigned char>(w)) || w == '[' || w == ']' || w == ',' || w == '"') break;
      token.text += w;
      ++_pos;
    }
    return true;
  }

 private:
  std::string_view _text;
  std::size_t _pos = 0;
};

// Once a password control is named, a refusal quotes no more of the text: past a stray quote, what follows
// may be the rest of the password.
class Reader {
 public:
  explicit Reader(std::string_view text) : _tokens(text) {}

  // Reads one token and accepts it if its kind is listed. Any accepted token that names a password
  // control sets _secret, which stays set for the rest of the answer and changes how Quoted words
  // later refusals.
  bool Expect(Token& token, std::string& error, std::initializer_list<Token::Kind> kinds, const char* what) {
    if (!_tokens.Next(token, error)) return false;
    for (Token::Kind kind : kinds) {
      if (token.kind == kind) {
        if (IsSecretControl(token.text)) _secret = true;
        return true;
      }
    }
    // Marks and the end of the text carry no text, so the part with "before" appears for words and
    // non-empty quoted texts.
    error = std::string("expected ") + what + (token.text.empty() ? std::string() : " before " + Quoted(token.text));
    return false;
  }
  // The token as a refusal names it.
  std::string Quoted(const std::string& text) const {
    return _secret ? std::string("a text after the password (not shown)") : "'" + text + "'";
  }

 private:
  Tokens _tokens;
  bool _secret = false;
};
}  // namespace

// Reads steps separated by commas and closed by a button or "leave open". For select List [1,3],
// OK the loop runs twice: the first round adds the step and finds the comma, the second sets the
// button and finds the end.
bool KORUIAnswer::Parse(std::string_view text, KORUIAnswer& answer, std::string& error) {
  // Cleared first and filled as the steps are read, so after a refusal it may hold the steps
  // before the error; use it only when the result is true.
  answer = KORUIAnswer();
  Reader reader(text);
  Token token;
  for (;;) {
    if (!reader.Expect(token, error, {Token::Word}, "a step or a button")) return false;
    const std::string verb = token.text;
    bool last = false;
    if (verb == "select") {
      if (!reader.Expect(token, error, {Token::Word, Token::Quoted}, "a control name")) return false;
      std::string control = token.text;
      if (!reader.Expect(token, error, {Token::Open}, "'['")) return false;
      std::vector<int> lines;
      for (;;) {
        // Accepting the bracket here allows an empty list, and also a comma before the closing
        // bracket.
        if (!reader.Expect(token, error, {Token::Word, Token::Close}, "a line number")) return false;
        if (token.kind == Token::Close) break;
        char* end = nullptr;
        long line = std::strtol(token.text.c_str(), &end, 10);
        // The whole word must be a number: "3x" leaves a rest and is refused, and so are 0 and
        // negative numbers.
        if (!end || *end || line < 1) {
          error = reader.Quoted(token.text) + " is no line number (lines count from 1)";
          return false;
        }
        lines.push_back(static_cast<int>(line));
        if (!reader.Expect(token, error, {Token::Comma, Token::Close}, "',' or ']'")) return false;
        if (token.kind == Token::Close) break;
      }
      answer.Select(control, lines);
    } else if (verb == "check" || verb == "uncheck" || verb == "choose" || verb == "push") {
      if (!reader.Expect(token, error, {Token::Word, Token::Quoted}, "a control name")) return false;
      if (verb == "choose") {
        answer.Choose(token.text);
      } else if (verb == "push") {
        answer.PushButton(token.text);
      } else {
        answer.Check(token.text, verb == "check");
      }
    } else if (verb == "type") {
      if (!reader.Expect(token, error, {Token::Word, Token::Quoted}, "a control name")) return false;
      std::string control = token.text;
      // The typed text must be quoted, even a single word; that way it can hold blanks, commas and
      // brackets.
      if (!reader.Expect(token, error, {Token::Quoted}, "a quoted text")) return false;
      answer.Type(control, token.text);
    } else if (verb == "files") {
      if (!reader.Expect(token, error, {Token::Open}, "'['")) return false;
      std::vector<std::string> files;
      for (;;) {
        // Follows the same list pattern as select, but takes quoted paths only.
        if (!reader.Expect(token, error, {Token::Quoted, Token::Close}, "a quoted path")) return false;
        if (token.kind == Token::Close) break;
        files.push_back(token.text);
        if (!reader.Expect(token, error, {Token::Comma, Token::Close}, "',' or ']'")) return false;
        if (token.kind == Token::Close) break;
      }
      answer.Files(files);
    } else if (verb == "leave") {
      if (!reader.Expect(token, error, {Token::Word}, "'open'")) return false;
      if (token.text != "open") {
        error = "expected 'open' after 'leave'";
        return false;
      }
      answer._button = KORUIButtonNone;
      last = true;
    } else if (KORUIButton button = KORUIButtonFromName(verb); button != KORUIButtonNone) {
      answer._button = button;
      last = true;
    } else {
      error = "unknown step " + reader.Quoted(verb);
      return false;
    }
    if (!reader.Expect(token, error, {Token::Comma, Token::End}, "','")) return false;
    if (token.kind == Token::End) {
      // The end is valid only right after the button: a lone push Go is refused, though the step
      // itself was read correctly.
      if (!last) error = "the answer ends without a button (or 'leave open')";
      return last;
    }
    if (last) {
      error = "nothing may follow the button";
      return false;
    }
  }
}

std::string KORUIEntry::ToLine() const {
  std::ostringstream line;
  // The number must come first and be followed by a blank: the recorder in KORRecord.cpp strips
  // this "#12 " before it compares lines. It also splits at line breaks, which the quoting of
  // names and texts keeps out.
  line << '#' << sequence << ' ' << KORUIKindName(kind) << ' ' << event << ' ' << KORUIQuote(name);
  // Fields that are zero or empty are left out, so their absence means the default; a style of 16
  // is written as style=0x10.
  if (style != 0) {
    char buf[32];  // " style=0x" and up to 16 hex digits
    std::snprintf(buf, sizeof buf, " style=0x%lx", style);
    line << buf;
  }
  if (!title.empty()) line << " title=" << KORUIQuote(title);
  if (!text.empty()) line << " text=" << KORUIQuote(text);
  if (!choices.empty()) {
    line << " choices=[";
    for (std::size_t i = 0; i < choices.size(); ++i) line << (i ? "," : "") << KORUIQuote(choices[i]);
    line << ']';
  }
  if (!content.empty()) line << " content=" << KORUIQuote(content);
  // Whether the answer was scripted is shown just for entries that carry an answer.
  if (!answer.empty()) line << " -> " << answer << (scripted ? " (scripted)" : " (default)");
  if (result != 0) line << " result=" << result;
  return line.str();
}

KORUIJournal& KORUIJournal::Instance() {
  static KORUIJournal journal;
  return journal;
}

// The queue for a window is created at its first answer, and later answers line up behind the
// earlier ones.
void KORUIJournal::QueueAnswer(std::string windowName, KORUIAnswer answer) {
  _queues[std::move(windowName)].push_back(std::move(answer));
}

bool KORUIJournal::QueueAnswerText(std::string windowName, std::string_view text, std::string& error) {
  KORUIAnswer answer;
  // A text that does not parse leaves the queues untouched and its reason in error.
  if (!KORUIAnswer::Parse(text, answer, error)) return false;
  QueueAnswer(std::move(windowName), std::move(answer));
  return true;
}

// A window has one standing answer at most; a new one replaces the old.
void KORUIJournal::SetStandingAnswer(std::string windowName, KORUIAnswer answer) {
  _standing.insert_or_assign(std::move(windowName), std::move(answer));
}

void KORUIJournal::ClearStandingAnswer(const std::string& windowName) { _standing.erase(windowName); }

// Queued answers are used up in order, while the standing answer is copied and stays. With Yes and
// No queued and OK standing, the calls give Yes, No, OK, OK and so on.
std::optional<KORUIAnswer> KORUIJournal::TakeAnswer(const std::string& windowName, bool* scripted) {
  if (scripted) *scripted = false;
  auto queue = _queues.find(windowName);
  if (queue != _queues.end() && !queue->second.empty()) {
    KORUIAnswer answer = std::move(queue->second.front());
    queue->second.erase(queue->second.begin());
    // Drops the used-up queue, so that names without pending answers do not pile up in the map.
    if (queue->second.empty()) _queues.erase(queue);
    if (scripted) *scripted = true;
    return answer;
  }
  auto standing = _standing.find(windowName);
  if (standing != _standing.end()) {
    // A standing answer counts as scripted as well; the flag stays false just when the caller has
    // to fall back.
    if (scripted) *scripted = true;
    return standing->second;
  }
  return std::nullopt;
}

// Counts queued answers; a standing answer is not included, because it is never used up.
std::size_t KORUIJournal::PendingAnswers(const std::string& windowName) const {
  auto queue = _queues.find(windowName);
  return queue == _queues.end() ? 0 : queue->second.size();
}

std::size_t KORUIJournal::PendingAnswers() const {
  std::size_t count = 0;
  for (const auto& [name, queue] : _queues) count += queue.size();
  return count;
}

// Records two entries per question: "show" with the texts and choices, then "answer" with what was
// chosen. The window is recorded before an answer is taken, so the journal keeps the order in
// which a user would see them.
KORUIAnswer KORUIJournal::Ask(KORUIKind kind, const std::string& windowName, const std::string& title,
                              const std::string& text, std::vector<std::string> choices, const KORUIAnswer& fallback,
                              bool* scripted) {
  KORUIEntry shown;
  shown.kind = kind;
  shown.event = "show";
  shown.name = windowName;
  shown.title = title;
  shown.text = text;
  shown.choices = std::move(choices);
  Record(std::move(shown));
  bool fromScript = false;
  std::optional<KORUIAnswer> answer = TakeAnswer(windowName, &fromScript);
  // The fallback leaves fromScript false, which marks the line "(default)" instead of
  // "(scripted)".
  if (!answer) answer = fallback;
  KORUIEntry answered;
  answered.kind = kind;
  answered.event = "answer";
  answered.name = windowName;
  // The journal gets the described answer, in which typed passwords are masked, while the caller
  // receives the real one.
  answered.answer = answer->Describe();
  answered.scripted = fromScript;
  answered.result = answer->FinalButton();
  Record(std::move(answered));
  if (scripted) *scripted = fromScript;
  return *answer;
}

std::size_t KORUIJournal::Record(KORUIEntry entry) {
  // A number the caller may have put in is overwritten; numbers follow the order of recording.
  entry.sequence = _next++;
  _entries.push_back(std::move(entry));
  // The echo is a plain pointer, so whoever sets it must reset it to null before the stream goes
  // away, as KORRecord::Stop does.
  if (_echo) *_echo << _entries.back().ToLine() << '\n';
  return _entries.back().sequence;
}

// Returns copies, which stay valid when the journal grows or is cleared.
std::vector<KORUIEntry> KORUIJournal::EntriesFor(std::string_view windowName) const {
  std::vector<KORUIEntry> found;
  for (const auto& entry : _entries) {
    if (entry.name == windowName) found.push_back(entry);
  }
  return found;
}

std::string KORUIJournal::Print() const {
  std::string out;
  for (const auto& entry : _entries) {
    out += entry.ToLine();
    out += '\n';
  }
  return out;
}

// Numbering goes on and queued and standing answers stay, so entries recorded later cannot repeat
// a number.
void KORUIJournal::ClearEntries() { _entries.clear(); }

// Starts over, with numbers from 1 again and the answers gone. The echo is not touched, so a
// running recorder goes on receiving lines.
void KORUIJournal::Reset() {
  _entries.clear();
  _queues.clear();
  _standing.clear();
  _next = 1;
}
