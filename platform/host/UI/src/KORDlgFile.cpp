// File dialog: filters, folder, and the files a scripted answer chooses.
#include "KORDlgFile.h"

#include "KORDlgDialog.h"

KORImplementClass(KORDlgFile, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

KORDlgFile::KORDlgFile(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {
  SetInitialVisibility(KORDlgHide);
}

const char* KORDlgFile::GetDiaOKNotification() { return KORDlgDialog::GetDiaOKNotification(); }
const char* KORDlgFile::GetDiaCANCELNotification() { return KORDlgDialog::GetDiaCANCELNotification(); }

void KORDlgFile::SetFilterStrings(const std::vector<std::string>& texts, const std::vector<std::string>& patterns) {
  filterTexts_ = texts;
  filterPatterns_ = patterns;
  // Parallel lists: a text without its pattern (or the reverse) cannot be offered.
  std::size_t count = std::min(filterTexts_.size(), filterPatterns_.size());
  filterTexts_.resize(count);
  filterPatterns_.resize(count);
}

bool KORDlgFile::ApplyStep(const KORUIStep& step, std::string& refusal) {
  if (step.kind != KORUIStep::Kind::Files) return KORDlgWindow::ApplyStep(step, refusal);
  if (step.files.empty()) {
    refusal = "no file given";
    return false;
  }
  if (step.files.size() > 1 && !(GetStyle() & KORDlgFileMultiSel)) {
    refusal = "this file dialog takes one file";
    return false;
  }
  selection_ = step.files;
  const std::string& first = selection_.front();
  auto slash = first.find_last_of("/\\");
  if (slash != std::string::npos) directory_ = first.substr(0, slash);
  return true;
}

void KORDlgFile::OnButton(KORUIButton button) {
  if (button == KORUIButtonOK) {
    SendNotification<KORDiaOKNotification>();
  } else if (button == KORUIButtonCancel || button == KORUIButtonClose) {
    selection_.clear();
    SendNotification<KORDiaCANCELNotification>();
  }
}

std::string KORDlgFile::ShownText() const {
  std::string text;
  for (std::size_t i = 0; i < filterTexts_.size(); ++i) {
    if (i) text += "; ";
    if (static_cast<int>(i) == filterIndex_) text += '*';
    text.append(filterTexts_[i]).append(" (").append(filterPatterns_[i]).append(")");
  }
  if (!directory_.empty()) text.append(text.empty() ? "" : " ").append("in ").append(directory_);
  return text;
}
