// Controls of the dialog toolkit and the answer steps each of them takes.
#include "KORDlgControls.h"

#include <algorithm>

// Holds the state of the dialog controls, carries out answer steps on them and describes them as
// text. A control's ApplyStep accepts the step kinds that suit it and refuses others with a text,
// leaving its state alone. Setters send a notification only when asked to, so a program can set up
// a control silently while an answer step reaches subscribers. Lists keep their lines under
// numbers that may have gaps, whereas selections and steps go by position in number order.
KORImplementClass(KORDlgWindows, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

KORImplementClass(KORDlgLock, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

KORImplementClass(KORDlgProgress, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

KORImplementClass(KORDlgMultiList, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

KORImplementClass(KORDlgCombo, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

KORImplementClass(KORDlgSelectorList, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

KORImplementClass(KORDlgRadioButton, KORImplementation, KORDlgCheckButton, KORNullLateType, "KORUI")

KORImplementClass(KORDlgCheckButton, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

KORImplementClass(KORDlgPushButton, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

KORImplementClass(KORDlgLabel, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

KORImplementClass(KORDlgToolsOptionsFrame, KORImplementation, KORDlgFrame, KORNullLateType, "KORUI")

KORImplementClass(KORDlgFrame, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

namespace {
// Texts a, b, c with position 1 selected give "[a,*b,c]". A position that matches no text, such as
// -1, marks nothing.
std::string Joined(const std::vector<std::string>& texts, const std::vector<int>& selected) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ",";
    if (std::find(selected.begin(), selected.end(), static_cast<int>(i)) != selected.end()) out += "*";
    out += texts[i];
  }
  return out + "]";
}

// Answer lines are 1-based as a person counts; positions are 0-based.
bool ToPositions(const KORUIStep& step, int count, bool multiple, std::vector<int>& positions, std::string& refusal) {
  // No lines at all pass this test, so an empty selection step clears a list; the combo refuses
  // that case itself.
  if (!multiple && step.lines.size() > 1) {
    refusal = "only one line can be selected";
    return false;
  }
  positions.clear();
  for (int line : step.lines) {
    if (line < 1 || line > count) {
      refusal = "no line " + std::to_string(line) + " (of " + std::to_string(count) + ")";
      return false;
    }
    positions.push_back(line - 1);
  }
  return true;
}

// The result is always false so that ApplyStep can return the refusal directly.
bool WrongStep(const KORDlgWindow& w, const KORUIStep& step, std::string& refusal) {
  refusal = w.GetClassName() + " \"" + w.GetName() + "\" does not take '" + step.Describe() + "'";
  return false;
}
}  // namespace

KORDlgFrame::KORDlgFrame(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

KORDlgToolsOptionsFrame::KORDlgToolsOptionsFrame(KORDlgWindow* parent, std::string name, std::string iconName,
                                                 unsigned long style)
    : KORDlgFrame(parent, std::move(name), style), _iconName(std::move(iconName)) {}

KORDlgLabel::KORDlgLabel(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

// A label without a title describes itself as nothing.
std::string KORDlgLabel::Describe() const {
  return GetTitle().empty() ? std::string() : GetName() + "=\"" + GetTitle() + "\"";
}

KORDlgPushButton::KORDlgPushButton(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

const char* KORDlgPushButton::GetPushBActivateNotification() { return KORPushBActivateNotification::ClassName(); }

bool KORDlgPushButton::ApplyStep(const KORUIStep& step, std::string& refusal) {
  if (step.kind != KORUIStep::Kind::Press) return WrongStep(*this, step, refusal);
  // The button holds no state of its own; the press exists only as this notification.
  SendNotification<KORPushBActivateNotification>();
  return true;
}

KORDlgCheckButton::KORDlgCheckButton(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

const char* KORDlgCheckButton::GetChkBModifyNotification() { return KORChkBModifyNotification::ClassName(); }

// Values other than the two states are ignored without a notification. Setting the state the box
// already has still notifies when asked.
void KORDlgCheckButton::SetState(int state, int notify) {
  if (state != KORDlgCheck && state != KORDlgUncheck) return;
  _state = state;
  if (notify) SendNotification<KORChkBModifyNotification>();
}

bool KORDlgCheckButton::ApplyStep(const KORUIStep& step, std::string& refusal) {
  if (step.kind != KORUIStep::Kind::Check) return WrongStep(*this, step, refusal);
  int wanted = step.on ? KORDlgCheck : KORDlgUncheck;
  // A person's click only changes something when the box is not already as wanted.
  if (wanted != _state) SetState(wanted, 1);
  return true;
}

std::string KORDlgCheckButton::Describe() const { return GetName() + (IsChecked() ? "=on" : "=off"); }

KORDlgRadioButton::KORDlgRadioButton(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgCheckButton(parent, std::move(name), style) {}

const char* KORDlgRadioButton::GetRadBModifyNotification() { return KORRadBModifyNotification::ClassName(); }

// Radio buttons under the same parent window form the group. Checking one unchecks the others
// through SetStateOnly, so they send nothing, and this button notifies once the group is settled.
// Unchecking touches no sibling and may leave the group with none checked.
void KORDlgRadioButton::SetState(int state, int notify) {
  if (state != KORDlgCheck && state != KORDlgUncheck) return;
  SetStateOnly(state);
  if (state == KORDlgCheck && GetParentWindow()) {
    for (KORDlgWindow* sibling : GetParentWindow()->ChildWindows()) {
      auto* radio = dynamic_cast<KORDlgRadioButton*>(sibling);
      if (radio && radio != this) radio->SetStateOnly(KORDlgUncheck);
    }
  }
  if (notify) SendNotification<KORRadBModifyNotification>();
}

// Takes a choice instead of the check step of its base class. Choosing the button that is already
// checked succeeds and sends nothing.
bool KORDlgRadioButton::ApplyStep(const KORUIStep& step, std::string& refusal) {
  if (step.kind != KORUIStep::Kind::Choose) return WrongStep(*this, step, refusal);
  if (!IsChecked()) SetState(KORDlgCheck, 1);
  return true;
}

void KORDlgLines::Set(const std::string& text, int number) {
  if (number < 0) number = _lines.empty() ? 0 : _lines.rbegin()->first + 1;
  _lines[number] = text;
}

void KORDlgLines::Clear() { _lines.clear(); }

// On failure the text is left as the caller passed it.
bool KORDlgLines::Get(int position, std::string& text) const {
  int number = NumberAt(position);
  if (number < 0) return false;
  text = _lines.at(number);
  return true;
}

std::vector<std::string> KORDlgLines::Texts() const {
  std::vector<std::string> texts;
  for (const auto& [number, text] : _lines) texts.push_back(text);
  return texts;
}

// Turns a position into a line number: with lines numbered 2, 5 and 9, position 1 gives 5. Stored
// numbers are not negative, so -1 can stand for a position out of range.
int KORDlgLines::NumberAt(int position) const {
  if (position < 0 || position >= Count()) return -1;
  auto it = _lines.begin();
  std::advance(it, position);
  return it->first;
}

KORDlgSelectorList::KORDlgSelectorList(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

const char* KORDlgSelectorList::GetListSelectNotification() { return KORListSelectNotification::ClassName(); }

void KORDlgSelectorList::SetLine(const std::string& text, int number, unsigned /*flags*/) { _lines.Set(text, number); }

// The selection is made of positions among the lines, so it cannot outlive them.
void KORDlgSelectorList::ClearLine() {
  _lines.Clear();
  _selection.clear();
  _topLine = 0;
}

// Positions out of range or repeated are dropped and the rest keep their order. With three lines,
// {2, 5, 2, 0} becomes {2, 0}, and without KORDlgLstMultisel only {2}.
void KORDlgSelectorList::SetSelect(const std::vector<int>& positions, int notify) {
  _selection.clear();
  for (int p : positions) {
    if (p >= 0 && p < _lines.Count() && std::find(_selection.begin(), _selection.end(), p) == _selection.end())
      _selection.push_back(p);
  }
  // erase, not resize: a shrinking resize makes GCC's bounds check warn in optimised builds.
  if (!(GetStyle() & KORDlgLstMultisel) && _selection.size() > 1) _selection.erase(_selection.begin() + 1, _selection.end());
  // Sent last, so that a subscriber who reads the selection finds the final one.
  if (notify) SendNotification<KORListSelectNotification>();
}

bool KORDlgSelectorList::ApplyStep(const KORUIStep& step, std::string& refusal) {
  if (step.kind != KORUIStep::Kind::Select) return WrongStep(*this, step, refusal);
  std::vector<int> positions;
  // One bad line refuses the whole step here, whereas SetSelect would quietly leave it out.
  if (!ToPositions(step, _lines.Count(), GetStyle() & KORDlgLstMultisel, positions, refusal)) return false;
  SetSelect(positions, 1);
  return true;
}

std::string KORDlgSelectorList::Describe() const { return GetName() + ": " + Joined(_lines.Texts(), _selection); }

KORDlgCombo::KORDlgCombo(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

const char* KORDlgCombo::GetComboSelectNotification() { return KORComboSelectNotification::ClassName(); }
const char* KORDlgCombo::GetComboModifyNotification() { return KORComboModifyNotification::ClassName(); }
const char* KORDlgCombo::GetComboEditModifyNotification() { return KORComboEditModifyNotification::ClassName(); }

void KORDlgCombo::SetLine(const std::string& text, int number, unsigned /*flags*/) { _lines.Set(text, number); }

// The field goes too, including text that was typed and belongs to no line.
void KORDlgCombo::ClearLine() {
  _lines.Clear();
  _selected = -1;
  _field.clear();
}

// A position without a line clears both selection and field, and still notifies when asked to.
void KORDlgCombo::SetSelect(int position, int notify) {
  std::string text;
  if (position >= 0 && _lines.Get(position, text)) {
    _selected = position;
    _field = text;
  } else {
    _selected = -1;
    _field.clear();
  }
  if (notify) SendNotification<KORComboSelectNotification>();
}

bool KORDlgCombo::ApplyStep(const KORUIStep& step, std::string& refusal) {
  if (step.kind == KORUIStep::Kind::Select) {
    std::vector<int> positions;
    if (!ToPositions(step, _lines.Count(), false, positions, refusal)) return false;
    // ToPositions accepts a step without lines, but a combo needs exactly one.
    if (positions.empty()) {
      refusal = "no line given";
      return false;
    }
    SetSelect(positions.front(), 1);
    return true;
  }
  if (step.kind == KORUIStep::Kind::Type) {
    if (!(GetStyle() & KORDlgCmbEntry)) {
      refusal = "combo \"" + GetName() + "\" cannot be typed in";
      return false;
    }
    _field = step.text;
    _selected = -1;
    // Typed text equal to a line selects that line, and the last match wins: with lines a, b, a,
    // typing a selects position 2. Without a match the selection stays -1 and the field keeps the
    // typed text.
    for (int p = 0; p < _lines.Count(); ++p) {
      std::string text;
      if (_lines.Get(p, text) && text == _field) _selected = p;
    }
    // Both notifications go out after field and selection have been brought into line, the edit
    // one first.
    SendNotification<KORComboEditModifyNotification>();
    SendNotification<KORComboModifyNotification>();
    return true;
  }
  return WrongStep(*this, step, refusal);
}

// With nothing selected, _selected is -1 and no line gets a star, as in: size: "x" of [a,b].
std::string KORDlgCombo::Describe() const {
  return GetName() + ": \"" + _field + "\" of " + Joined(_lines.Texts(), {_selected});
}

KORDlgMultiList::KORDlgMultiList(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

const char* KORDlgMultiList::GetListSelectNotification() {
  return KORDlgSelectorList::GetListSelectNotification();
}

void KORDlgMultiList::SetColumnTitles(const std::vector<std::string>& titles) { _titles = titles; }

void KORDlgMultiList::SetColumnTextWidth(int column, int width) { _widths[column] = width; }

// A column whose width was never set answers 0.
int KORDlgMultiList::GetColumnTextWidth(int column) const {
  auto it = _widths.find(column);
  return it == _widths.end() ? 0 : it->second;
}

// Passes an empty icon, so rewriting a cell through this form also clears the icon it had.
void KORDlgMultiList::SetColumnItem(int column, const std::string& text, int rowNumber, unsigned flags) {
  SetColumnItem(column, text, std::string(), rowNumber, flags);
}

void KORDlgMultiList::SetColumnItem(int column, const std::string& text, const std::string& icon, int rowNumber,
                                    unsigned /*flags*/) {
  if (column < 0) return;
  // A negative row number opens a new row after the highest: with rows 0 and 4 it becomes 5. A
  // caller filling several columns of that row passes the number itself for the others, since
  // another negative number would open one more row.
  if (rowNumber < 0) rowNumber = _rows.empty() ? 0 : _rows.rbegin()->first + 1;
  _rows[rowNumber][column] = {text, icon};
}

// A row without a cell in this column gives true and an empty text; false means that the position
// has no row, and the text is then left alone.
bool KORDlgMultiList::GetColumnItem(int column, int position, std::string& text) const {
  if (position < 0 || position >= GetLineCount()) return false;
  auto row = _rows.begin();
  std::advance(row, position);
  auto cell = row->second.find(column);
  text = cell == row->second.end() ? std::string() : cell->second.text;
  return true;
}

std::string KORDlgMultiList::GetColumnIcon(int column, int position) const {
  if (position < 0 || position >= GetLineCount()) return {};
  auto row = _rows.begin();
  std::advance(row, position);
  auto cell = row->second.find(column);
  return cell == row->second.end() ? std::string() : cell->second.icon;
}

// Column titles and widths stay, so the list can be filled again under the same headings.
void KORDlgMultiList::ClearLine() {
  _rows.clear();
  _selection.clear();
}

// Positions without a row are dropped. Without KORDlgLstMultisel only the first of the rest is
// kept, so {3, 1} in a list of four rows selects position 3.
void KORDlgMultiList::SetSelect(const std::vector<int>& positions, int notify) {
  _selection.clear();
  for (int p : positions) {
    if (p >= 0 && p < GetLineCount()) _selection.push_back(p);
  }
  // erase, not resize: a shrinking resize makes GCC's bounds check warn in optimised builds.
  if (!(GetStyle() & KORDlgLstMultisel) && _selection.size() > 1) _selection.erase(_selection.begin() + 1, _selection.end());
  if (notify) SendNotification<KORListSelectNotification>();
}

bool KORDlgMultiList::ApplyStep(const KORUIStep& step, std::string& refusal) {
  if (step.kind != KORUIStep::Kind::Select) return WrongStep(*this, step, refusal);
  std::vector<int> positions;
  if (!ToPositions(step, GetLineCount(), GetStyle() & KORDlgLstMultisel, positions, refusal)) return false;
  SetSelect(positions, 1);
  return true;
}

// Columns run from 0 to the highest one filled in that row, and gaps stay visible: cells a in
// column 0 and c in column 2 give "a||c".
std::string KORDlgMultiList::Describe() const {
  std::vector<std::string> lines;
  for (const auto& [number, cells] : _rows) {
    std::string line;
    int last = cells.empty() ? -1 : cells.rbegin()->first;
    for (int c = 0; c <= last; ++c) {
      if (c) line += "|";
      auto cell = cells.find(c);
      if (cell != cells.end()) line += cell->second.text;
    }
    lines.push_back(line);
  }
  return GetName() + ": " + Joined(lines, _selection);
}

KORDlgProgress::KORDlgProgress(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

void KORDlgProgress::SetRange(int minimum, int maximum, int step) {
  _min = minimum;
  _max = maximum;
  _step = step;
  // The old position is pulled into the new range, so 120 becomes 100 in 0..100. std::clamp needs
  // its lower bound first, hence the min and max for a range given downwards, such as 10..0.
  _position = std::clamp(_position, std::min(_min, _max), std::max(_min, _max));
  KORUIEntry entry;
  entry.kind = KORUIKind::Progress;
  entry.event = "range";
  entry.name = GetName();
  entry.text = std::to_string(_min) + ".." + std::to_string(_max);
  KORUIJournal::Instance().Record(std::move(entry));
}

// The journal gets the clamped value: in a range of 0..100, a call with 150 records "100". Each
// call is recorded, even one that leaves the position as it was.
void KORDlgProgress::SetPos(int position) {
  _position = std::clamp(position, std::min(_min, _max), std::max(_min, _max));
  KORUIEntry entry;
  entry.kind = KORUIKind::Progress;
  entry.event = "position";
  entry.name = GetName();
  entry.text = std::to_string(_position);
  KORUIJournal::Instance().Record(std::move(entry));
}

std::string KORDlgProgress::Describe() const {
  return GetName() + ": " + std::to_string(_position) + " in " + std::to_string(_min) + ".." + std::to_string(_max);
}

KORDlgLock::KORDlgLock(KORDlgWindow* parent, std::string name, std::string settingName, bool locked,
                       unsigned long style)
    : KORDlgWindow(parent, std::move(name), style), _setting(std::move(settingName)), _lockState(locked) {}

// Passes the state on to the associated controls, skipping entries that no longer refer to one.
void KORDlgLock::SetLockState(bool locked) {
  _lockState = locked;
  for (auto& control : _associated) {
    if (control) control->SetLocked(locked);
  }
}

void KORDlgLock::AddAssociatedDialog(KORDlgWindow* control) {
  if (!control) return;
  _associated.emplace_back(control);
  // The control takes over the present state at once, so it makes no difference whether it is
  // associated before or after the lock is set.
  control->SetLocked(_lockState);
}

// Only a closed lock shows up; an open one describes itself as nothing.
std::string KORDlgLock::Describe() const { return _lockState ? GetName() + "=locked" : std::string(); }

KORDlgWindows::KORDlgWindows(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

const char* KORDlgWindows::GetCreateNotification() { return KORWindowsCreateNotification::ClassName(); }
const char* KORDlgWindows::GetResizeNotification() { return KORWindowsResizeNotification::ClassName(); }

// Works once; later calls return at once. The flag is set before the notification, so a subscriber
// that calls Create again does not start a second round.
void KORDlgWindows::Create() {
  if (_created) return;
  _created = true;
  // A subscriber may destroy this window while handling the notification. The local token can be
  // tested afterwards without touching the object, and Resize is left out if the window has gone.
  std::weak_ptr<int> self = Life();
  SendNotification<KORWindowsCreateNotification>();
  if (!self.expired()) Resize();
}
