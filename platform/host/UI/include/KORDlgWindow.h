// KORDlgWindow: the base of every window and control of the headless dialog toolkit (name, style, title,
// visibility, sensitivity, grid place) and of the top-level windows that are journaled and answered.
#pragma once

#include "KORCommand.h"
#include "KORUIJournal.h"
#include "WinTypes.h"

#include <string>
#include <vector>

// Visibility and sensitivity values as the module passes them.
constexpr int KORDlgShow = 2;
constexpr int KORDlgHide = 4;
constexpr int KORDlgEnable = 8;
constexpr int KORDlgDisable = 16;

// Where a child sits in its parent's grid; justification is a set of attachment bits (30 fills the cell).
struct KORDlgGridConstraints {
  int row = 0;
  int column = 0;
  int rowSpan = 1;
  int columnSpan = 1;
  int justification = 0;
};

class KORDlgWindow : public KORCommand {
 public:
  KORDlgWindow(KORDlgWindow* parent, std::string name, unsigned long style);
  ~KORDlgWindow() override;

  KORDeclareClass
  unsigned long GetStyle() const { return _style; }
  KORDlgWindow* GetParentWindow() const { return _parentWindow; }
  // A unique handle per window, as the PDM is given for its own dialogs' owner.
  HWND GetWindowHandle() const { return const_cast<KORDlgWindow*>(this); }

  virtual void SetTitle(const std::string& title) { _title = title; }
  const std::string& GetTitle() const { return _title; }

  // 2 shows the window, 4 hides it. Showing a top-level window journals it and posts its answer.
  virtual void SetVisibility(int visibility);
  int GetVisibility() const { return _visibility; }
  bool IsVisible() const { return _visibility == KORDlgShow; }

  void SetSensitivity(int sensitivity) { _sensitivity = sensitivity; }
  int GetSensitivity() const { return _sensitivity; }
  // Sensitive itself, not locked, and inside sensitive parents.
  bool IsSensitive() const;
  // Set by a lock that governs this control.
  void SetLocked(bool locked) { _locked = locked; }
  bool IsLocked() const { return _locked; }

  void SetGridConstraints(int row, int column, int rowSpan, int columnSpan, int justification);
  void SetGridConstraints(const KORDlgGridConstraints& constraints) { _grid = constraints; }
  const KORDlgGridConstraints& GetGridConstraints() const { return _grid; }
  void SetGridRowResizable(int row, bool resizable = true);
  void SetGridColumnResizable(int column, bool resizable = true);
  const std::vector<int>& ResizableRows() const { return _resizableRows; }
  const std::vector<int>& ResizableColumns() const { return _resizableColumns; }

  // Attachments of the window's layout: the index of the attachment line, its type, and the children
  // held by it. Recorded as given; the headless host lays nothing out.
  void SetHorizontalAttachment(int index, int type, std::vector<KORDlgWindow*> children);
  void SetVerticalAttachment(int index, int type, std::vector<KORDlgWindow*> children);
  struct Attachment {
    bool horizontal;
    int index;
    int type;
    std::vector<KORCommandRef<KORDlgWindow>> children;
  };
  const std::vector<Attachment>& Attachments() const { return _attachments; }

  // Resource file of the class for level 0; classes answer their own and pass deeper levels to the base.
  virtual std::string GetResourceFilename(int level) const { return level == 0 ? GetClassName() : std::string(); }

  // A descendant window by name.
  KORDlgWindow* FindWindow(const std::string& name) const;
  // Child windows in creation order.
  std::vector<KORDlgWindow*> ChildWindows() const;

  // One step of a scripted answer aimed at this control. Answers false, with the reason, when a person
  // could not do it (insensitive control, no such line...).
  virtual bool ApplyStep(const KORUIStep& step, std::string& refusal);
  // What the journal shows of this control's content ("Types: [A,*B]"); empty for plain containers.
  virtual std::string Describe() const { return {}; }

 protected:
  // Top-level windows override these to be journaled and answered.
  virtual bool IsTopLevel() const { return false; }
  virtual KORUIKind Kind() const { return KORUIKind::Dialog; }
  virtual std::vector<KORUIButton> Buttons() const { return {}; }
  // The answer when nothing is scripted: what leaves things as they are.
  virtual KORUIButton DefaultButton() const { return KORUIButtonClose; }
  virtual bool IsButtonSensitive(KORUIButton) const { return true; }
  // The person pressed the button: send its notification.
  virtual void OnButton(KORUIButton) {}
  virtual std::string ShownText() const { return {}; }

  // Records the showing and posts the answer to the event loop.
  void ShowTopLevel();
  // Applies an answer as a person would: steps in order, then the button; a refused step or button
  // falls back to the default button so that nothing waits. Answers the button pressed.
  KORUIButton ApplyAnswer(const KORUIAnswer& answer, bool scripted);
  // Presses a button now, with its journal line.
  bool Press(KORUIButton button, bool scripted);
  KORUIEntry NewEntry(const std::string& event) const;
  void SetInitialVisibility(int visibility) { _visibility = visibility; }
  std::string ControlsSummary() const;

 private:
  void AnswerPosted();

  KORDlgWindow* _parentWindow = nullptr;
  bool _answerPending = false;
  unsigned long _style = 0;
  std::string _title;
  int _visibility = KORDlgShow;  // controls show with their window; top-level windows start hidden
  int _sensitivity = KORDlgEnable;
  bool _locked = false;
  KORDlgGridConstraints _grid;
  std::vector<int> _resizableRows;
  std::vector<int> _resizableColumns;
  std::vector<Attachment> _attachments;
};
