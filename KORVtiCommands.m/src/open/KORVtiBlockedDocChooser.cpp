// The chooser of the "Vantorel" source: the PDM's open dialog and the identifiers of what it brought.
#include "open/KORVtiBlockedDocChooser.h"

#include <WinAutomationError.h>

#include "KORVtiDBConnection.h"
#include "KORVtiFramework.h"
#include "KORVtiOpenEntries.h"
#include "open/KORVtiFileOpen.h"

KORVtiImplementClass(KORVtiBlockedDocChooser, KORImplementation, KORBaseUnknown, KORNullLateType)
KORImplementBOA(KORIFmuBlockedDocChooser, KORVtiBlockedDocChooser)

HRESULT KORVtiBlockedDocChooser::GetDocIdCount(int& count) {
  count = static_cast<int>(_ids.size());
  return S_OK;
}
HRESULT KORVtiBlockedDocChooser::GetDocIds(std::vector<KORIDocId>& ids) {
  ids.insert(ids.end(), _ids.begin(), _ids.end());
  return S_OK;
}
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

HRESULT KORVtiBlockedDocChooser::DisplayBlocked(int& chosen) {
  try {
    KORVtiFileOpen::SelectEngine();
    if (KORVtiIsConnected() != 1) return E_FAIL;
    _ids.clear();
    // The check out for edit of the chosen document is not offered: this module does not carry it out yet.
    const unsigned char offerOpenForEdit = 0;
    KORListValKORUnicodeString paths;
    KORRawCollint readOnly;
    if (FAILED(VantorelOpenDialog(KORUnicodeString::FromUTF8(_title), _filterPatterns, offerOpenForEdit, paths, readOnly)))
      return E_FAIL;
    if (paths.Size() == 0) {
      chosen = 0;
      return S_OK;
    }
    chosen = 1;
    _readOnly = 0;
    if (FAILED(KORVtiFileOpen::IdentifiersOf(paths, _ids))) return E_FAIL;
    for (int i = 1; i <= readOnly.Size(); ++i)
      if (readOnly[i] != 0) _readOnly = 1;
    return S_OK;
  } catch (const KORAutomationError&) {
    KORVtiFileOpen::ReportFatalException("KORVtiBlockedDocChooser::DisplayBlocked");
    return E_FAIL;
  }
}
