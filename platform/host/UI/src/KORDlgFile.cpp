// File dialog: filters, folder, and the files a scripted answer chooses.
#include "KORDlgFile.h"

#include "KORDlgDialog.h"

// Takes the files named by an answer step, then reports OK or Cancel with the notifications of
// KORDlgDialog. The base applies the steps before it presses the button, so the selection and
// folder are already set when the OK callbacks run.
KORImplementClass(KORDlgFile, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

KORDlgFile::KORDlgFile(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {
  SetInitialVisibility(KORDlgHide);
}

const char* KORDlgFile::GetDiaOKNotification() { return KORDlgDialog::GetDiaOKNotification(); }
const char* KORDlgFile::GetDiaCANCELNotification() { return KORDlgDialog::GetDiaCANCELNotification(); }

void KORDlgFile::SetFilterStrings(const std::vector<std::string>& texts, const std::vector<std::string>& patterns) {
  _filterTexts = texts;
  _filterPatterns = patterns;
  // Parallel lists: a text without its pattern (or the reverse) cannot be offered.
  std::size_t count = std::min(_filterTexts.size(), _filterPatterns.size());
  // ShownText indexes both lists with one counter, so they must stay equally long: three texts
  // with two patterns leave two pairs.
  _filterTexts.resize(count);
  _filterPatterns.resize(count);
}

bool KORDlgFile::ApplyStep(const KORUIStep& step, std::string& refusal) {
  if (step.kind != KORUIStep::Kind::Files) return KORDlgWindow::ApplyStep(step, refusal);
  if (step.files.empty()) {
    refusal = "no file given";
    return false;
  }
  // Refused before _selection is touched, so an earlier selection survives.
  if (step.files.size() > 1 && !(GetStyle() & KORDlgFileMultiSel)) {
    refusal = "this file dialog takes one file";
    return false;
  }
  _selection = step.files;
  const std::string& first = _selection.front();
  // Only the first file sets the folder, and either slash counts: "/parts/a.x" gives "/parts". A
  // bare file name leaves the previous folder in place.
  auto slash = first.find_last_of("/\\");
  if (slash != std::string::npos) _directory = first.substr(0, slash);
  return true;
}

void KORDlgFile::OnButton(KORUIButton button) {
  if (button == KORUIButtonOK) {
    SendNotification<KORDiaOKNotification>();
  } else if (button == KORUIButtonCancel || button == KORUIButtonClose) {
    // Cleared before the notification, so Cancel callbacks find no files left from the steps.
    _selection.clear();
    SendNotification<KORDiaCANCELNotification>();
  }
}

std::string KORDlgFile::ShownText() const {
  std::string text;
  for (std::size_t i = 0; i < _filterTexts.size(); ++i) {
    if (i) text += "; ";
    // The star marks the current filter: index 1 of two gives "A (*.a); *B (*.b)".
    if (static_cast<int>(i) == _filterIndex) text += '*';
    text.append(_filterTexts[i]).append(" (").append(_filterPatterns[i]).append(")");
  }
  if (!_directory.empty()) text.append(text.empty() ? "" : " ").append("in ").append(_directory);
  return text;
}
