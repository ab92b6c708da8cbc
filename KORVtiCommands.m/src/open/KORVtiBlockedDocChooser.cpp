// The chooser of the "Vantorel" source: the PDM's open dialog and whether what it brought opens read-only.
#include "open/KORVtiBlockedDocChooser.h"

#include "KORVtiFramework.h"
#include "KORVtiOpenEntries.h"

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

HRESULT KORVtiBlockedDocChooser::RunDialog(KORListValKORUnicodeString& paths) {
  // The check out for edit of the chosen document is not offered: this module does not carry it out yet.
  const unsigned char offerOpenForEdit = 0;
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
