// What the choosers of the PDM's File > Open sources share.
#include "open/KORVtiBlockedDocChooserBase.h"

#include <WinAutomationError.h>

#include "KORVtiDBConnection.h"
#include "open/KORVtiFileOpen.h"

// Runs a PDM dialog for the host and keeps the identifiers of the documents picked in it.
// DisplayBlocked selects the engine, checks the connection, empties _ids and calls the chooser's
// own RunDialog; if paths come back, TakeChoice turns them into _ids. The host then reads the
// result through GetDocIdCount and GetDocIds.
KORVtiBlockedDocChooserBase::KORVtiBlockedDocChooserBase(const char* className)
    : _exceptionTitle(std::string(className) + "::DisplayBlocked") {}

HRESULT KORVtiBlockedDocChooserBase::GetDocIdCount(int& count) {
  count = static_cast<int>(_ids.size());
  return S_OK;
}
// Appends to the caller's vector; what it already holds stays in front.
HRESULT KORVtiBlockedDocChooserBase::GetDocIds(std::vector<KORIDocId>& ids) {
  ids.insert(ids.end(), _ids.begin(), _ids.end());
  return S_OK;
}
HRESULT KORVtiBlockedDocChooserBase::GetOptions(KORFmuDocChooserOptions&) { return S_OK; }
HRESULT KORVtiBlockedDocChooserBase::SetFilters(const std::vector<std::string>&, const std::vector<std::string>&, int) {
  return S_OK;
}
HRESULT KORVtiBlockedDocChooserBase::SetFilterIndex(int) { return S_OK; }
HRESULT KORVtiBlockedDocChooserBase::SetTitle(const std::string&) { return S_OK; }

HRESULT KORVtiBlockedDocChooserBase::TakeChoice(const KORListValKORUnicodeString& paths) {
  return KORVtiFileOpen::IdentifiersOf(paths, _ids);
}

HRESULT KORVtiBlockedDocChooserBase::DisplayBlocked(int& chosen) {
  try {
    KORVtiFileOpen::SelectEngine();
    if (KORVtiIsConnected() != 1) return E_FAIL;
    // IdentifiersOf only appends, so without this the previous choice would be answered again.
    _ids.clear();
    KORListValKORUnicodeString paths;
    if (FAILED(RunDialog(paths))) return E_FAIL;
    if (paths.Size() == 0) {
      chosen = 0;
      return S_OK;
    }
    // Set before the identifiers are made, so it is 1 even when TakeChoice fails.
    chosen = 1;
    return FAILED(TakeChoice(paths)) ? E_FAIL : S_OK;
  } catch (const KORAutomationError&) {
    KORVtiFileOpen::ReportFatalException(_exceptionTitle.c_str());
    return E_FAIL;
  }
}
