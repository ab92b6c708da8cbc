// KORDlgFile: the host's file dialog (open, multi-selection open, or save). Showing it journals its
// filters and folder; the scripted answer chooses the files and presses OK, or the default cancels.
#pragma once

#include "KORDlgWindow.h"
#include "KORUINotifications.h"

constexpr unsigned long KORDlgFileSave = 0x00800000;
constexpr unsigned long KORDlgFileMultiSel = 0x02000000;

class KORDlgFile : public KORDlgWindow {
 public:
  KORDlgFile(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass

  // Parallel lists of shown filter texts and their patterns ("*.KORPart;*.KORProduct").
  void SetFilterStrings(const std::vector<std::string>& texts, const std::vector<std::string>& patterns);
  const std::vector<std::string>& GetFilterTexts() const { return _filterTexts; }
  const std::vector<std::string>& GetFilterPatterns() const { return _filterPatterns; }
  void SetFilterPosition(int index) { _filterIndex = index; }
  int GetFilterPosition() const { return _filterIndex; }

  void SetDirectory(const std::string& folder) { _directory = folder; }
  // The folder last shown: the one set, or that of the files chosen.
  const std::string& GetDirectory() const { return _directory; }
  void SetFileName(const std::string& name) { _fileName = name; }

  int GetSelectionCount() const { return static_cast<int>(_selection.size()); }
  const std::vector<std::string>& GetSelection() const { return _selection; }

  static const char* GetDiaOKNotification();
  static const char* GetDiaCANCELNotification();

  bool ApplyStep(const KORUIStep& step, std::string& refusal) override;

 protected:
  bool IsTopLevel() const override { return true; }
  KORUIKind Kind() const override { return KORUIKind::FileDialog; }
  std::vector<KORUIButton> Buttons() const override { return {KORUIButtonOK, KORUIButtonCancel}; }
  KORUIButton DefaultButton() const override { return KORUIButtonCancel; }
  void OnButton(KORUIButton button) override;
  std::string ShownText() const override;

 private:
  std::vector<std::string> _filterTexts;
  std::vector<std::string> _filterPatterns;
  int _filterIndex = 0;
  std::string _directory;
  std::string _fileName;
  std::vector<std::string> _selection;
};
