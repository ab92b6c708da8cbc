// Controls of the dialog toolkit and the answer steps each of them takes.
#include "KORDlgControls.h"

#include <algorithm>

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

bool WrongStep(const KORDlgWindow& w, const KORUIStep& step, std::string& refusal) {
  refusal = w.GetClassName() + " \"" + w.GetName() + "\" does not take '" + step.Describe() + "'";
  return false;
}
}  // namespace

KORDlgFrame::KORDlgFrame(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

KORDlgToolsOptionsFrame::KORDlgToolsOptionsFrame(KORDlgWindow* parent, std::string name, std::string iconName,
                                                 unsigned long style)
    : KORDlgFrame(parent, std::move(name), style), iconName_(std::move(iconName)) {}

KORDlgLabel::KORDlgLabel(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

std::string KORDlgLabel::Describe() const {
  return GetTitle().empty() ? std::string() : GetName() + "=\"" + GetTitle() + "\"";
}

KORDlgPushButton::KORDlgPushButton(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

const char* KORDlgPushButton::GetPushBActivateNotification() { return KORPushBActivateNotification::ClassName(); }

bool KORDlgPushButton::ApplyStep(const KORUIStep& step, std::string& refusal) {
  if (step.kind != KORUIStep::Kind::Press) return WrongStep(*this, step, refusal);
  SendNotification<KORPushBActivateNotification>();
  return true;
}

KORDlgCheckButton::KORDlgCheckButton(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

const char* KORDlgCheckButton::GetChkBModifyNotification() { return KORChkBModifyNotification::ClassName(); }

void KORDlgCheckButton::SetState(int state, int notify) {
  if (state != KORDlgCheck && state != KORDlgUncheck) return;
  state_ = state;
  if (notify) SendNotification<KORChkBModifyNotification>();
}

bool KORDlgCheckButton::ApplyStep(const KORUIStep& step, std::string& refusal) {
  if (step.kind != KORUIStep::Kind::Check) return WrongStep(*this, step, refusal);
  int wanted = step.on ? KORDlgCheck : KORDlgUncheck;
  // A person's click only changes something when the box is not already as wanted.
  if (wanted != state_) SetState(wanted, 1);
  return true;
}

std::string KORDlgCheckButton::Describe() const { return GetName() + (IsChecked() ? "=on" : "=off"); }

KORDlgRadioButton::KORDlgRadioButton(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgCheckButton(parent, std::move(name), style) {}

const char* KORDlgRadioButton::GetRadBModifyNotification() { return KORRadBModifyNotification::ClassName(); }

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

bool KORDlgRadioButton::ApplyStep(const KORUIStep& step, std::string& refusal) {
  if (step.kind != KORUIStep::Kind::Choose) return WrongStep(*this, step, refusal);
  if (!IsChecked()) SetState(KORDlgCheck, 1);
  return true;
}

void KORDlgLines::Set(const std::string& text, int number) {
  if (number < 0) number = lines_.empty() ? 0 : lines_.rbegin()->first + 1;
  lines_[number] = text;
}

void KORDlgLines::Clear() { lines_.clear(); }

bool KORDlgLines::Get(int position, std::string& text) const {
  int number = NumberAt(position);
  if (number < 0) return false;
  text = lines_.at(number);
  return true;
}

std::vector<std::string> KORDlgLines::Texts() const {
  std::vector<std::string> texts;
  for (const auto& [number, text] : lines_) texts.push_back(text);
  return texts;
}

int KORDlgLines::NumberAt(int position) const {
  if (position < 0 || position >= Count()) return -1;
  auto it = lines_.begin();
  std::advance(it, position);
  return it->first;
}

KORDlgSelectorList::KORDlgSelectorList(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

const char* KORDlgSelectorList::GetListSelectNotification() { return KORListSelectNotification::ClassName(); }

void KORDlgSelectorList::SetLine(const std::string& text, int number, unsigned /*flags*/) { lines_.Set(text, number); }

void KORDlgSelectorList::ClearLine() {
  lines_.Clear();
  selection_.clear();
  topLine_ = 0;
}

void KORDlgSelectorList::SetSelect(const std::vector<int>& positions, int notify) {
  selection_.clear();
  for (int p : positions) {
    if (p >= 0 && p < lines_.Count() && std::find(selection_.begin(), selection_.end(), p) == selection_.end())
      selection_.push_back(p);
  }
  // erase, not resize: a shrinking resize makes GCC's bounds check warn in optimised builds.
  if (!(GetStyle() & KORDlgLstMultisel) && selection_.size() > 1) selection_.erase(selection_.begin() + 1, selection_.end());
  if (notify) SendNotification<KORListSelectNotification>();
}

bool KORDlgSelectorList::ApplyStep(const KORUIStep& step, std::string& refusal) {
  if (step.kind != KORUIStep::Kind::Select) return WrongStep(*this, step, refusal);
  std::vector<int> positions;
  if (!ToPositions(step, lines_.Count(), GetStyle() & KORDlgLstMultisel, positions, refusal)) return false;
  SetSelect(positions, 1);
  return true;
}

std::string KORDlgSelectorList::Describe() const { return GetName() + ": " + Joined(lines_.Texts(), selection_); }

KORDlgCombo::KORDlgCombo(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

const char* KORDlgCombo::GetComboSelectNotification() { return KORComboSelectNotification::ClassName(); }
const char* KORDlgCombo::GetComboModifyNotification() { return KORComboModifyNotification::ClassName(); }
const char* KORDlgCombo::GetComboEditModifyNotification() { return KORComboEditModifyNotification::ClassName(); }

void KORDlgCombo::SetLine(const std::string& text, int number, unsigned /*flags*/) { lines_.Set(text, number); }

void KORDlgCombo::ClearLine() {
  lines_.Clear();
  selected_ = -1;
  field_.clear();
}

void KORDlgCombo::SetSelect(int position, int notify) {
  std::string text;
  if (position >= 0 && lines_.Get(position, text)) {
    selected_ = position;
    field_ = text;
  } else {
    selected_ = -1;
    field_.clear();
  }
  if (notify) SendNotification<KORComboSelectNotification>();
}

bool KORDlgCombo::ApplyStep(const KORUIStep& step, std::string& refusal) {
  if (step.kind == KORUIStep::Kind::Select) {
    std::vector<int> positions;
    if (!ToPositions(step, lines_.Count(), false, positions, refusal)) return false;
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
    field_ = step.text;
    selected_ = -1;
    for (int p = 0; p < lines_.Count(); ++p) {
      std::string text;
      if (lines_.Get(p, text) && text == field_) selected_ = p;
    }
    SendNotification<KORComboEditModifyNotification>();
    SendNotification<KORComboModifyNotification>();
    return true;
  }
  return WrongStep(*this, step, refusal);
}

std::string KORDlgCombo::Describe() const {
  return GetName() + ": \"" + field_ + "\" of " + Joined(lines_.Texts(), {selected_});
}

KORDlgMultiList::KORDlgMultiList(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

const char* KORDlgMultiList::GetListSelectNotification() {
  return KORDlgSelectorList::GetListSelectNotification();
}

void KORDlgMultiList::SetColumnTitles(const std::vector<std::string>& titles) { titles_ = titles; }

void KORDlgMultiList::SetColumnTextWidth(int column, int width) { widths_[column] = width; }

int KORDlgMultiList::GetColumnTextWidth(int column) const {
  auto it = widths_.find(column);
  return it == widths_.end() ? 0 : it->second;
}

void KORDlgMultiList::SetColumnItem(int column, const std::string& text, int rowNumber, unsigned flags) {
  SetColumnItem(column, text, std::string(), rowNumber, flags);
}

void KORDlgMultiList::SetColumnItem(int column, const std::string& text, const std::string& icon, int rowNumber,
                                    unsigned /*flags*/) {
  if (column < 0) return;
  if (rowNumber < 0) rowNumber = rows_.empty() ? 0 : rows_.rbegin()->first + 1;
  rows_[rowNumber][column] = {text, icon};
}

bool KORDlgMultiList::GetColumnItem(int column, int position, std::string& text) const {
  if (position < 0 || position >= GetLineCount()) return false;
  auto row = rows_.begin();
  std::advance(row, position);
  auto cell = row->second.find(column);
  text = cell == row->second.end() ? std::string() : cell->second.text;
  return true;
}

std::string KORDlgMultiList::GetColumnIcon(int column, int position) const {
  if (position < 0 || position >= GetLineCount()) return {};
  auto row = rows_.begin();
  std::advance(row, position);
  auto cell = row->second.find(column);
  return cell == row->second.end() ? std::string() : cell->second.icon;
}

void KORDlgMultiList::ClearLine() {
  rows_.clear();
  selection_.clear();
}

void KORDlgMultiList::SetSelect(const std::vector<int>& positions, int notify) {
  selection_.clear();
  for (int p : positions) {
    if (p >= 0 && p < GetLineCount()) selection_.push_back(p);
  }
  // erase, not resize: a shrinking resize makes GCC's bounds check warn in optimised builds.
  if (!(GetStyle() & KORDlgLstMultisel) && selection_.size() > 1) selection_.erase(selection_.begin() + 1, selection_.end());
  if (notify) SendNotification<KORListSelectNotification>();
}

bool KORDlgMultiList::ApplyStep(const KORUIStep& step, std::string& refusal) {
  if (step.kind != KORUIStep::Kind::Select) return WrongStep(*this, step, refusal);
  std::vector<int> positions;
  if (!ToPositions(step, GetLineCount(), GetStyle() & KORDlgLstMultisel, positions, refusal)) return false;
  SetSelect(positions, 1);
  return true;
}

std::string KORDlgMultiList::Describe() const {
  std::vector<std::string> lines;
  for (const auto& [number, cells] : rows_) {
    std::string line;
    int last = cells.empty() ? -1 : cells.rbegin()->first;
    for (int c = 0; c <= last; ++c) {
      if (c) line += "|";
      auto cell = cells.find(c);
      if (cell != cells.end()) line += cell->second.text;
    }
    lines.push_back(line);
  }
  return GetName() + ": " + Joined(lines, selection_);
}

KORDlgProgress::KORDlgProgress(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

void KORDlgProgress::SetRange(int minimum, int maximum, int step) {
  min_ = minimum;
  max_ = maximum;
  step_ = step;
  position_ = std::clamp(position_, std::min(min_, max_), std::max(min_, max_));
  KORUIEntry entry;
  entry.kind = KORUIKind::Progress;
  entry.event = "range";
  entry.name = GetName();
  entry.text = std::to_string(min_) + ".." + std::to_string(max_);
  KORUIJournal::Instance().Record(std::move(entry));
}

void KORDlgProgress::SetPos(int position) {
  position_ = std::clamp(position, std::min(min_, max_), std::max(min_, max_));
  KORUIEntry entry;
  entry.kind = KORUIKind::Progress;
  entry.event = "position";
  entry.name = GetName();
  entry.text = std::to_string(position_);
  KORUIJournal::Instance().Record(std::move(entry));
}

std::string KORDlgProgress::Describe() const {
  return GetName() + ": " + std::to_string(position_) + " in " + std::to_string(min_) + ".." + std::to_string(max_);
}

KORDlgLock::KORDlgLock(KORDlgWindow* parent, std::string name, std::string settingName, bool locked,
                       unsigned long style)
    : KORDlgWindow(parent, std::move(name), style), setting_(std::move(settingName)), lockState_(locked) {}

void KORDlgLock::SetLockState(bool locked) {
  lockState_ = locked;
  for (auto& control : associated_) {
    if (control) control->SetLocked(locked);
  }
}

void KORDlgLock::AddAssociatedDialog(KORDlgWindow* control) {
  if (!control) return;
  associated_.emplace_back(control);
  control->SetLocked(lockState_);
}

std::string KORDlgLock::Describe() const { return lockState_ ? GetName() + "=locked" : std::string(); }

KORDlgWindows::KORDlgWindows(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {}

const char* KORDlgWindows::GetCreateNotification() { return KORWindowsCreateNotification::ClassName(); }
const char* KORDlgWindows::GetResizeNotification() { return KORWindowsResizeNotification::ClassName(); }

void KORDlgWindows::Create() {
  if (created_) return;
  created_ = true;
  std::weak_ptr<int> self = Life();
  SendNotification<KORWindowsCreateNotification>();
  if (!self.expired()) Resize();
}
