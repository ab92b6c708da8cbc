// Window base of the dialog toolkit: tree, grid, sensitivity, and how a top-level window is answered.
#include "KORDlgWindow.h"

#include "KORApplication.h"
#include "KORDlgControls.h"

#include <algorithm>

// Showing a top-level window records its content in the journal and posts a request for an answer,
// which is later applied as a list of steps and a final button. SetVisibility starts this,
// ShowTopLevel records and posts, AnswerPosted fetches the answer, and ApplyAnswer and Press carry
// it out. Derived classes supply the buttons, the default and the reaction to steps and presses.
// Callbacks may destroy the window on the way, so ShowTopLevel and ApplyAnswer watch Life() and
// stop once it has expired.
KORImplementClass(KORDlgWindow, KORImplementation, KORCommand, KORNullLateType, "KORUI")

KORDlgWindow::KORDlgWindow(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORCommand(parent, std::move(name)), _parentWindow(parent), _style(style) {}

KORDlgWindow::~KORDlgWindow() = default;

void KORDlgWindow::SetVisibility(int visibility) {
  // Read before the new value is stored: only a change from hidden to shown starts the answer
  // sequence, so showing a visible window again journals nothing.
  bool wasVisible = IsVisible();
  _visibility = visibility;
  if (IsTopLevel() && visibility == KORDlgShow && !wasVisible) ShowTopLevel();
}

// One disabled or locked ancestor makes the whole subtree below it insensitive.
bool KORDlgWindow::IsSensitive() const {
  for (const KORDlgWindow* w = this; w; w = w->_parentWindow) {
    if (w->_sensitivity == KORDlgDisable || w->_locked) return false;
  }
  return true;
}

void KORDlgWindow::SetGridConstraints(int row, int column, int rowSpan, int columnSpan, int justification) {
  _grid = {row, column, rowSpan, columnSpan, justification};
}

void KORDlgWindow::SetGridRowResizable(int row, bool resizable) {
  // Erasing first keeps each row in the list at most once, however often it is set.
  _resizableRows.erase(std::remove(_resizableRows.begin(), _resizableRows.end(), row), _resizableRows.end());
  if (resizable) _resizableRows.push_back(row);
}

void KORDlgWindow::SetGridColumnResizable(int column, bool resizable) {
  _resizableColumns.erase(std::remove(_resizableColumns.begin(), _resizableColumns.end(), column),
                          _resizableColumns.end());
  if (resizable) _resizableColumns.push_back(column);
}

// Calls add up: a second attachment for the same index is kept beside the first. The leading flag
// tells horizontal from vertical.
void KORDlgWindow::SetHorizontalAttachment(int index, int type, std::vector<KORDlgWindow*> children) {
  _attachments.push_back({true, index, type, {children.begin(), children.end()}});
}

void KORDlgWindow::SetVerticalAttachment(int index, int type, std::vector<KORDlgWindow*> children) {
  _attachments.push_back({false, index, type, {children.begin(), children.end()}});
}

std::vector<KORDlgWindow*> KORDlgWindow::ChildWindows() const {
  std::vector<KORDlgWindow*> windows;
  for (KORCommand* child : GetChildren()) {
    // Children are plain commands to the base class, so those that are not windows are left out.
    if (auto* window = dynamic_cast<KORDlgWindow*>(child)) windows.push_back(window);
  }
  return windows;
}

// Direct children are all tried before any of them is searched, so a child "Name" wins over a
// "Name" inside an earlier frame. The window itself is never matched.
KORDlgWindow* KORDlgWindow::FindWindow(const std::string& name) const {
  for (KORDlgWindow* child : ChildWindows()) {
    if (child->GetName() == name) return child;
  }
  for (KORDlgWindow* child : ChildWindows()) {
    if (KORDlgWindow* found = child->FindWindow(name)) return found;
  }
  return nullptr;
}

// The base takes no step at all; a control that accepts one overrides this. The refusal text ends
// up in the journal.
bool KORDlgWindow::ApplyStep(const KORUIStep& step, std::string& refusal) {
  refusal = GetClassName() + " \"" + GetName() + "\" does not take '" + step.Describe() + "'";
  return false;
}

KORUIEntry KORDlgWindow::NewEntry(const std::string& event) const {
  KORUIEntry entry;
  entry.kind = Kind();
  entry.event = event;
  entry.name = GetName();
  entry.style = _style;
  entry.title = _title;
  return entry;
}

// Each child comes before its own descendants. Empty descriptions are skipped together with their
// separator.
std::string KORDlgWindow::ControlsSummary() const {
  std::string out;
  for (KORDlgWindow* child : ChildWindows()) {
    std::string own = child->Describe();
    if (!own.empty()) {
      if (!out.empty()) out += "; ";
      out += own;
    }
    std::string inner = child->ControlsSummary();
    if (!inner.empty()) {
      if (!out.empty()) out += "; ";
      out += inner;
    }
  }
  return out;
}

void KORDlgWindow::ShowTopLevel() {
  // Showing a window makes the native windows of its containers, once.
  std::weak_ptr<int> self = Life();
  std::vector<KORDlgWindow*> pending = ChildWindows();
  while (!pending.empty() && !self.expired()) {
    KORDlgWindow* child = pending.back();
    pending.pop_back();
    // The inner windows are collected before Create, so the child is not used again after its
    // callbacks may have run.
    std::vector<KORDlgWindow*> inner = child->ChildWindows();
    pending.insert(pending.end(), inner.begin(), inner.end());
    if (auto* windows = dynamic_cast<KORDlgWindows*>(child)) windows->Create();
  }
  if (self.expired()) return;
  KORUIEntry entry = NewEntry("show");
  entry.text = ShownText();
  for (KORUIButton button : Buttons()) entry.choices.push_back(KORUIButtonName(button));
  entry.content = ControlsSummary();
  KORUIJournal::Instance().Record(std::move(entry));
  // Hiding and showing again before the posted answer runs records a second "show" but posts no
  // second answer.
  if (_answerPending) return;
  _answerPending = true;
  KORApplication::MainApplication()->PostInput(Life(), [this] { AnswerPosted(); });
}

void KORDlgWindow::AnswerPosted() {
  // Cleared first, so a callback that hides and shows the window again gets a new answer posted.
  _answerPending = false;
  if (!IsVisible()) return;  // hidden before anyone could answer it
  bool scripted = false;
  std::optional<KORUIAnswer> answer = KORUIJournal::Instance().TakeAnswer(GetName(), &scripted);
  if (!answer) {
    answer = KORUIAnswer::Button(DefaultButton());
    scripted = false;
  }
  ApplyAnswer(*answer, scripted);
}

// Steps run in order, and the first refusal ends the answer: the remaining steps and the chosen
// button are dropped and the default is pressed instead. Returns KORUIButtonNone when the window
// stays open or a step destroyed it.
KORUIButton KORDlgWindow::ApplyAnswer(const KORUIAnswer& answer, bool scripted) {
  std::weak_ptr<int> self = Life();
  for (const KORUIStep& step : answer.Steps()) {
    // A step without a control name is meant for the window itself.
    KORDlgWindow* target = step.control.empty() ? this : FindWindow(step.control);
    std::string refusal;
    bool done = false;
    if (!target) {
      refusal = "no control \"" + step.control + "\"";
    } else if (!target->IsSensitive()) {
      refusal = "\"" + step.control + "\" is insensitive";
    } else {
      // Journal the step before it acts, so its callbacks' windows come after it.
      KORUIEntry entry = NewEntry("step");
      entry.answer = step.Describe();
      entry.scripted = scripted;
      KORUIJournal::Instance().Record(std::move(entry));
      done = target->ApplyStep(step, refusal);
    }
    // The step's callbacks may have destroyed the window, so this comes before any further use of
    // its members.
    if (self.expired()) return KORUIButtonNone;
    if (!done) {
      KORUIEntry entry = NewEntry("refused");
      entry.answer = step.Describe() + ": " + refusal;
      entry.scripted = scripted;
      KORUIJournal::Instance().Record(std::move(entry));
      KORUIButton fallback = DefaultButton();
      Press(fallback, false);
      return fallback;
    }
  }
  if (answer.LeavesOpen()) return KORUIButtonNone;
  if (Press(answer.FinalButton(), scripted)) return answer.FinalButton();
  if (self.expired()) return KORUIButtonNone;
  KORUIButton fallback = DefaultButton();
  // If the refused button is itself the default, pressing it again would only journal the same
  // refusal twice.
  if (fallback != answer.FinalButton()) Press(fallback, false);
  return fallback;
}

bool KORDlgWindow::Press(KORUIButton button, bool scripted) {
  std::vector<KORUIButton> buttons = Buttons();
  // Closing the window is accepted although Buttons does not list it.
  bool offered = button == KORUIButtonClose ||
                 std::find(buttons.begin(), buttons.end(), button) != buttons.end();
  if (!offered || !IsButtonSensitive(button)) {
    KORUIEntry entry = NewEntry("refused");
    entry.answer = std::string(KORUIButtonName(button)) + (offered ? ": insensitive" : ": not offered");
    entry.scripted = scripted;
    KORUIJournal::Instance().Record(std::move(entry));
    return false;
  }
  KORUIEntry entry = NewEntry("answer");
  entry.answer = KORUIButtonName(button);
  entry.scripted = scripted;
  entry.result = button;
  // Recorded before OnButton, so windows opened by its callbacks appear after this answer in the
  // journal.
  KORUIJournal::Instance().Record(std::move(entry));
  OnButton(button);
  return true;
}
