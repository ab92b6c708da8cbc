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
  const std::string& GetIconName() const { return _iconName; }

 private:
  std::string _iconName;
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
  int GetState() const { return _state; }
  bool IsChecked() const { return _state == KORDlgCheck; }
  static const char* GetChkBModifyNotification();
  bool ApplyStep(const KORUIStep& step, std::string& refusal) override;
  std::string Describe() const override;

 protected:
  void SetStateOnly(int state) { _state = state; }

 private:
  int _state = KORDlgUncheck;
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
  int Count() const { return static_cast<int>(_lines.size()); }
  bool Get(int position, std::string& text) const;
  std::vector<std::string> Texts() const;
  // The line number at a position, -1 when out of range.
  int NumberAt(int position) const;

 private:
  std::map<int, std::string> _lines;
};

class KORDlgSelectorList : public KORDlgWindow {
 public:
  KORDlgSelectorList(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass

  void SetLine(const std::string& text, int number = -1, unsigned flags = KORDlgDataAdd);
  void ClearLine();
  int GetLineCount() const { return _lines.Count(); }
  bool GetLine(int position, std::string& text) const { return _lines.Get(position, text); }
  // Positions are 0-based; out-of-range positions are ignored. `notify` sends the select notification.
  void SetSelect(const std::vector<int>& positions, int notify = 0);
  void ClearSelect() { _selection.clear(); }
  int GetSelectCount() const { return static_cast<int>(_selection.size()); }
  std::vector<int> GetSelect() const { return _selection; }
  void SetVisibleTextWidth(int width) { _textWidth = width; }
  void SetVisibleLineCount(int count) { _lineCount = count; }
  int GetVisibleTextWidth() const { return _textWidth; }
  int GetVisibleLineCount() const { return _lineCount; }
  void ScrollToLine(int position) { _topLine = position; }
  int GetTopLine() const { return _topLine; }

  static const char* GetListSelectNotification();
  bool ApplyStep(const KORUIStep& step, std::string& refusal) override;
  std::string Describe() const override;

 private:
  KORDlgLines _lines;
  std::vector<int> _selection;
  int _textWidth = 0;
  int _lineCount = 0;
  int _topLine = 0;
};

class KORDlgCombo : public KORDlgWindow {
 public:
  KORDlgCombo(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass

  void SetLine(const std::string& text, int number = -1, unsigned flags = KORDlgDataAdd);
  void ClearLine();
  int GetLineCount() const { return _lines.Count(); }
  bool GetLine(int position, std::string& text) const { return _lines.Get(position, text); }
  // Selecting a line shows it in the field; -1 clears the selection and the field.
  void SetSelect(int position, int notify = 0);
  int GetSelect() const { return _selected; }
  void SetField(const std::string& text) { _field = text; }
  const std::string& GetField() const { return _field; }

  static const char* GetComboSelectNotification();
  static const char* GetComboModifyNotification();
  static const char* GetComboEditModifyNotification();
  bool ApplyStep(const KORUIStep& step, std::string& refusal) override;
  std::string Describe() const override;

 private:
  KORDlgLines _lines;
  int _selected = -1;
  std::string _field;
};

class KORDlgMultiList : public KORDlgWindow {
 public:
  KORDlgMultiList(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass

  void SetColumnTitles(const std::vector<std::string>& titles);
  const std::vector<std::string>& GetColumnTitles() const { return _titles; }
  void SetColumnTextWidth(int column, int width);
  int GetColumnTextWidth(int column) const;
  void SetVisibleColumnCount(int count) { _visibleColumns = count; }
  int GetVisibleColumnCount() const { return _visibleColumns; }
  // Sets the cell of a column (0-based) in the row of that number (rows kept in number order).
  void SetColumnItem(int column, const std::string& text, int rowNumber = -1, unsigned flags = KORDlgDataAdd);
  // Cell text, with an icon name beside it.
  void SetColumnItem(int column, const std::string& text, const std::string& icon, int rowNumber, unsigned flags);
  bool GetColumnItem(int column, int position, std::string& text) const;
  std::string GetColumnIcon(int column, int position) const;
  int GetLineCount() const { return static_cast<int>(_rows.size()); }
  void ClearLine();
  void SetSelect(const std::vector<int>& positions, int notify = 0);
  std::vector<int> GetSelect() const { return _selection; }
  int GetSelectCount() const { return static_cast<int>(_selection.size()); }

  static const char* GetListSelectNotification();
  bool ApplyStep(const KORUIStep& step, std::string& refusal) override;
  std::string Describe() const override;

 private:
  struct Cell {
    std::string text;
    std::string icon;
  };
  std::vector<std::string> _titles;
  std::map<int, int> _widths;
  int _visibleColumns = 0;
  std::map<int, std::map<int, Cell>> _rows;  // row number -> column -> cell
  std::vector<int> _selection;
};

// A progress bar; each move is journaled, so a script can read how far a task went.
class KORDlgProgress : public KORDlgWindow {
 public:
  KORDlgProgress(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass
  void SetRange(int minimum, int maximum, int step = 1);
  void SetPos(int position);
  void StepIt() { SetPos(_position + _step); }
  int GetPos() const { return _position; }
  int GetMin() const { return _min; }
  int GetMax() const { return _max; }
  std::string Describe() const override;

 private:
  int _min = 0;
  int _max = 100;
  int _step = 1;
  int _position = 0;
};

// The administrator lock beside a setting: when locked, the controls it governs are insensitive.
class KORDlgLock : public KORDlgWindow {
 public:
  KORDlgLock(KORDlgWindow* parent, std::string name, std::string settingName, bool locked, unsigned long style);
  KORDeclareClass
  const std::string& GetSettingName() const { return _setting; }
  void SetLockState(bool locked);
  bool GetLockState() const { return _lockState; }
  void AddAssociatedDialog(KORDlgWindow* control);
  std::string Describe() const override;

 private:
  std::string _setting;
  bool _lockState = false;
  std::vector<KORCommandRef<KORDlgWindow>> _associated;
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
  bool IsCreated() const { return _created; }
  void Resize() { SendNotification<KORWindowsResizeNotification>(); }

 private:
  bool _created = false;
};
