// The chooser of the "Vantorel Query" source: the PDM's find dialog and the identifiers of what it brought.
#include "open/KORVtiBlockedDocChooserFind.h"

#include <WinAutomationError.h>

#include "KORVtiDBConnection.h"
#include "KORVtiFramework.h"
#include "KORVtiOpenEntries.h"
#include "open/KORVtiFileOpen.h"

KORVtiImplementClass(KORVtiBlockedDocChooserFind, KORImplementation, KORBaseUnknown, KORNullLateType)
KORImplementBOA(KORIFmuBlockedDocChooser, KORVtiBlockedDocChooserFind)

HRESULT KORVtiBlockedDocChooserFind::GetDocIdCount(int& count) {
  count = static_cast<int>(_ids.size());
  return S_OK;
}
HRESULT KORVtiBlockedDocChooserFind::GetDocIds(std::vector<KORIDocId>& ids) {
  ids.insert(ids.end(), _ids.begin(), _ids.end());
  return S_OK;
}
HRESULT KORVtiBlockedDocChooserFind::GetOptions(KORFmuDocChooserOptions&) { return S_OK; }
HRESULT KORVtiBlockedDocChooserFind::SetFilters(const std::vector<std::string>&, const std::vector<std::string>&, int) {
  return S_OK;
}
HRESULT KORVtiBlockedDocChooserFind::SetFilterIndex(int) { return S_OK; }
HRESULT KORVtiBlockedDocChooserFind::SetTitle(const std::string&) { return S_OK; }

HRESULT KORVtiBlockedDocChooserFind::DisplayBlocked(int& chosen) {
  try {
    KORVtiFileOpen::SelectEngine();
    if (KORVtiIsConnected() != 1) return E_FAIL;
    _ids.clear();
    KORListValKORUnicodeString paths;
    VantorelSelectComponents(paths, 1);
    if (paths.Size() == 0) {
      chosen = 0;
      return S_OK;
    }
    chosen = 1;
    return KORVtiFileOpen::IdentifiersOf(paths, _ids);
  } catch (const KORAutomationError&) {
    KORVtiFileOpen::ReportFatalException("KORVtiBlockedDocChooserFind::DisplayBlocked");
    return E_FAIL;
  }
}
