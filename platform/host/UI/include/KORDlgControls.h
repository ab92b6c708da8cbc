// The controls of the dialog toolkit: frames, labels, buttons, lists, combos, multi-column lists,
// progress bars, locks and native-window containers. Each takes the answer steps a person could do to it.
#pragma once

#include "KORDlgWindow.h"
#include "KORUINotifications.h"

#include <map>
#include <string>
#include <vector>

// Check and radio button states as the module reads and writes them.
constexpr int KORDlgCheck = 0x40000;
constexpr int KORDlgUncheck = 0x80000;
// Line flag of lists and combos: add (or replace) the line with that number.
constexpr unsigned KORDlgDataAdd = 64;
// Style bits: a list that takes several selected lines; a combo whose field can be typed in.
constexpr unsigned long KORDlgLstMultisel = 0x00000010;
constexpr unsigned long KORDlgCmbEntry = 0x00040000;

class KORDlgFrame : public KORDlgWindow {
 public:
  KORDlgFrame(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass
};

// A page frame of the Tools/Options dialog, with the icon of its tab.
class KORDlgToolsOptionsFrame : public KORDlgFrame {
 public:
  KORDlgToolsOptionsFrame(KORDlgWindow* parent, std::string name, std::string iconName, unsigned long style);
  KORDeclareClass
  const std::string& GetIconName() const { return iconName_; }

 private:
  std::string iconName_;
};

class KORDlgLabel : public KORDlgWindow {
 public:
  KORDlgLabel(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass
  std::string Describe() const override;
};

class KORDlgPushButton : public KORDlgWindow {
 public:
  KORDlgPushButton(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass
  static const char* GetPushBActivateNotification();
  bool ApplyStep(const KORUIStep& step, std::string& refusal) override;
};

class KORDlgCheckButton : public KORDlgWindow {
  KORDeclareClass
 public:
  KORDlgCheckButton(KORDlgWindow* parent, std::string name, unsigned long style);
  // KORDlgCheck or KORDlgUncheck; other values leave the state. `notify` sends the modify notification.
  virtual void SetState(int state, int notify = 0);
  int GetState() const { return state_; }
  bool IsChecked() const { return state_ == KORDlgCheck; }
  static const char* GetChkBModifyNotification();
  bool ApplyStep(const KORUIStep& step, std::string& refusal) override;
  std::string Describe() const override;

 protected:
  void SetStateOnly(int state) { state_ = state; }

 private:
  int state_ = KORDlgUncheck;
};

// Radio buttons with the same parent window form one group: choosing one clears the others.
class KORDlgRadioButton : public KORDlgCheckButton {
  KORDeclareClass
 public:
  KORDlgRadioButton(KORDlgWindow* parent, std::string name, unsigned long style);
  void SetState(int state, int notify = 0) override;
  static const char* GetRadBModifyNotification();
  bool ApplyStep(const KORUIStep& step, std::string& refusal) override;
};

// Lines by number, kept in number order; positions (0-based) are what a person sees and selects.
class KORDlgLines {
 public:
  // A number below 0 appends after the last line.
  void Set(const std::string& text, int number);
  void Clear();
  int Count() const { return static_cast<int>(lines_.size()); }
  bool Get(int position, std::string& text) const;
  std::vector<std::string> Texts() const;
  // The line number at a position, -1 when out of range.
  int NumberAt(int position) const;

 private:
  std::map<int, std::string> lines_;
};

class KORDlgSelectorList : public KORDlgWindow {
 public:
  KORDlgSelectorList(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass

  void SetLine(const std::string& text, int number = -1, unsigned flags = KORDlgDataAdd);
  void ClearLine();
  int GetLineCount() const { return lines_.Count(); }
  bool GetLine(int position, std::string& text) const { return lines_.Get(position, text); }
  // Positions are 0-based; out-of-range positions are ignored. `notify` sends the select notification.
  void SetSelect(const std::vector<int>& positions, int notify = 0);
  void ClearSelect() { selection_.clear(); }
  int GetSelectCount() const { return static_cast<int>(selection_.size()); }
  std::vector<int> GetSelect() const { return selection_; }
  void SetVisibleTextWidth(int width) { textWidth_ = width; }
  void SetVisibleLineCount(int count) { lineCount_ = count; }
  int GetVisibleTextWidth() const { return textWidth_; }
  int GetVisibleLineCount() const { return lineCount_; }
  void ScrollToLine(int position) { topLine_ = position; }
  int GetTopLine() const { return topLine_; }

  static const char* GetListSelectNotification();
  bool ApplyStep(const KORUIStep& step, std::string& refusal) override;
  std::string Describe() const override;

 private:
  KORDlgLines lines_;
  std::vector<int> selection_;
  int textWidth_ = 0;
  int lineCount_ = 0;
  int topLine_ = 0;
};

class KORDlgCombo : public KORDlgWindow {
 public:
  KORDlgCombo(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass

  void SetLine(const std::string& text, int number = -1, unsigned flags = KORDlgDataAdd);
  void ClearLine();
  int GetLineCount() const { return lines_.Count(); }
  bool GetLine(int position, std::string& text) const { return lines_.Get(position, text); }
  // Selecting a line shows it in the field; -1 clears the selection and the field.
  void SetSelect(int position, int notify = 0);
  int GetSelect() const { return selected_; }
  void SetField(const std::string& text) { field_ = text; }
  const std::string& GetField() const { return field_; }

  static const char* GetComboSelectNotification();
  static const char* GetComboModifyNotification();
  static const char* GetComboEditModifyNotification();
  bool ApplyStep(const KORUIStep& step, std::string& refusal) override;
  std::string Describe() const override;

 private:
  KORDlgLines lines_;
  int selected_ = -1;
  std::string field_;
};

class KORDlgMultiList : public KORDlgWindow {
 public:
  KORDlgMultiList(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass

  void SetColumnTitles(const std::vector<std::string>& titles);
  const std::vector<std::string>& GetColumnTitles() const { return titles_; }
  void SetColumnTextWidth(int column, int width);
  int GetColumnTextWidth(int column) const;
  void SetVisibleColumnCount(int count) { visibleColumns_ = count; }
  int GetVisibleColumnCount() const { return visibleColumns_; }
  // Sets the cell of a column (0-based) in the row of that number (rows kept in number order).
  void SetColumnItem(int column, const std::string& text, int rowNumber = -1, unsigned flags = KORDlgDataAdd);
  // Cell text, with an icon name beside it.
  void SetColumnItem(int column, const std::string& text, const std::string& icon, int rowNumber, unsigned flags);
  bool GetColumnItem(int column, int position, std::string& text) const;
  std::string GetColumnIcon(int column, int position) const;
  int GetLineCount() const { return static_cast<int>(rows_.size()); }
  void ClearLine();
  void SetSelect(const std::vector<int>& positions, int notify = 0);
  std::vector<int> GetSelect() const { return selection_; }
  int GetSelectCount() const { return static_cast<int>(selection_.size()); }

  static const char* GetListSelectNotification();
  bool ApplyStep(const KORUIStep& step, std::string& refusal) override;
  std::string Describe() const override;

 private:
  struct Cell {
    std::string text;
    std::string icon;
  };
  std::vector<std::string> titles_;
  std::map<int, int> widths_;
  int visibleColumns_ = 0;
  std::map<int, std::map<int, Cell>> rows_;  // row number -> column -> cell
  std::vector<int> selection_;
};

// A progress bar; each move is journaled, so a script can read how far a task went.
class KORDlgProgress : public KORDlgWindow {
 public:
  KORDlgProgress(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass
  void SetRange(int minimum, int maximum, int step = 1);
  void SetPos(int position);
  void StepIt() { SetPos(position_ + step_); }
  int GetPos() const { return position_; }
  int GetMin() const { return min_; }
  int GetMax() const { return max_; }
  std::string Describe() const override;

 private:
  int min_ = 0;
  int max_ = 100;
  int step_ = 1;
  int position_ = 0;
};

// The administrator lock beside a setting: when locked, the controls it governs are insensitive.
class KORDlgLock : public KORDlgWindow {
 public:
  KORDlgLock(KORDlgWindow* parent, std::string name, std::string settingName, bool locked, unsigned long style);
  KORDeclareClass
  const std::string& GetSettingName() const { return setting_; }
  void SetLockState(bool locked);
  bool GetLockState() const { return lockState_; }
  void AddAssociatedDialog(KORDlgWindow* control);
  std::string Describe() const override;

 private:
  std::string setting_;
  bool lockState_ = false;
  std::vector<KORCommandRef<KORDlgWindow>> associated_;
};

// A container of native windows (a hosted control); creation and resizing are notified.
class KORDlgWindows : public KORDlgWindow {
 public:
  KORDlgWindows(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass
  static const char* GetCreateNotification();
  static const char* GetResizeNotification();
  // The native windows are made (with their first size) when the window holding them is first shown.
  void Create();
  bool IsCreated() const { return created_; }
  void Resize() { SendNotification<KORWindowsResizeNotification>(); }

 private:
  bool created_ = false;
};
