// The chooser of the "Vantorel" source: the PDM's open dialog and whether what it brought opens read-only.
#include "open/KORVtiBlockedDocChooser.h"

#include "KORVtiFramework.h"
#include "KORVtiOpenEntries.h"

#include <KORCommandSelector.h>
#include <KORFrame.h>
#include <KORVtiEnvVariableServices.h>
#include <KORVtiVantorelVersion.h>

KORVtiImplementClass(KORVtiBlockedDocChooser, KORImplementation, KORBaseUnknown, KORNullLateType)
KORImplementBOA(KORIFmuBlockedDocChooser, KORVtiBlockedDocChooser)

HRESULT KORVtiBlockedDocChooser::GetOptions(KORFmuDocChooserOptions& options) {
  options.SetReadOnly(_readOnly == 1);
  return S_OK;
}
HRESULT KORVtiBlockedDocChooser::SetFilters(const std::vector<std::string>& texts,
                                            const std::vector<std::string>& patterns, int count) {
  _filterTexts = KORListValKORUnicodeString();
  _filterPatterns = KORListValKORUnicodeString();
  for (std::size_t i = 0; i < static_cast<std::size_t>(count < 0 ? 0 : count) && i < texts.size() && i < patterns.size(); ++i) {
    _filterTexts.Append(KORUnicodeString::FromUTF8(texts[i]));
    _filterPatterns.Append(KORUnicodeString::FromUTF8(patterns[i]));
  }
  return S_OK;
}
HRESULT KORVtiBlockedDocChooser::SetFilterIndex(int index) {
  _filterIndex = index;
  return S_OK;
}
HRESULT KORVtiBlockedDocChooser::SetTitle(const std::string& title) {
  _title = title;
  return S_OK;
}

namespace {

// Open for edit is offered when switched on, by a PDM client that carries it out (5.19 from its second service
// pack on, 5.20 and later), from File > Open itself or with no editor at all.
unsigned char OffersOpenForEdit() {
  if (!KORVtiEnvVariableServices::AllowOpenForEdit()) return 0;
  double version = 0;
  int servicePack = 0;
  if (FAILED(KORVtiGetVantorelCodeVersionAndSP(version, servicePack))) return 0;
  const int hundredths = KORVtiVersionHundredths(version);
  if (!((hundredths == 519 && servicePack >= 2) || hundredths >= 520)) return 0;
  if (!KORFrmEditor::GetCurrentEditor()) return 1;
  KORCommandSelector* selector = KORCommandSelector::OfCurrentEditor();
  KORCommand* active = selector ? selector->GetActivatedCommand() : nullptr;
  return active && active->GetName() == "OpenBox" ? 1 : 0;
}

}  // namespace

HRESULT KORVtiBlockedDocChooser::RunDialog(KORListValKORUnicodeString& paths) {
  const unsigned char offerOpenForEdit = OffersOpenForEdit();
  KORRawCollint readOnly;
  if (FAILED(VantorelOpenDialog(KORUnicodeString::FromUTF8(_title), _filterPatterns, offerOpenForEdit, paths, readOnly)))
    return E_FAIL;
  _dialogReadOnly = 0;
  for (int i = 1; i <= readOnly.Size(); ++i)
    if (readOnly[i] != 0) _dialogReadOnly = 1;
  return S_OK;
}

HRESULT KORVtiBlockedDocChooser::TakeChoice(const KORListValKORUnicodeString& paths) {
  _readOnly = 0;
  if (FAILED(KORVtiBlockedDocChooserBase::TakeChoice(paths))) return E_FAIL;
  _readOnly = _dialogReadOnly;
  return S_OK;
}
