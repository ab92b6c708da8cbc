// The "Vantorel" document source of File > Open and its chooser.
#include "open/KORVtiDocumentSelector.h"

#include <KORDocEnvironment.h>
#include <KORFmuServices.h>
#include <KORIVtiEngineManager.h>
#include <KORIVtiProvider.h>
#include <KORMsgCatalog.h>
#include <KORSession.h>
#include <WinAutomationError.h>

#include "KORVtiDBConnection.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiFramework.h"
#include "KORVtiItemServices.h"
#include "KORVtiOpenEntries.h"

KORVtiImplementClass(KORVtiDocumentSelector, KORDataExtension, KORBaseUnknown, "VantorelDocSelector")
KORImplementBOA(KORIFmuDocumentSelector, KORVtiDocumentSelector)
KORImplementTIE(KORIFmuDocEnv, KORVtiDocumentSelector)
KORVtiImplementClass(KORVtiBlockedDocChooser, KORImplementation, KORBaseUnknown, KORNullLateType)
KORImplementBOA(KORIFmuBlockedDocChooser, KORVtiBlockedDocChooser)

namespace {

std::string Message(const char* key, const char* fallback) {
  return KORMsgCatalog::BuildMessage(KORVtiFrameworkName, key, KORUnicodeString::FromUTF8(fallback)).ToUTF8();
}

}  // namespace

HRESULT KORVtiDocumentSelector::GetTitle(std::string& title) {
  title = Message("KORVtiDocumentSelector.Title", "Vantorel");
  return S_OK;
}
HRESULT KORVtiDocumentSelector::GetLongHelp(std::string& help) {
  help = Message("KORVtiDocumentSelector.LongHelp", "Open a Document from Vantorel");
  return S_OK;
}
HRESULT KORVtiDocumentSelector::GetShortHelp(std::string& help) {
  help = Message("KORVtiDocumentSelector.ShortHelp", "Open a Document from Vantorel");
  return S_OK;
}
HRESULT KORVtiDocumentSelector::GetIconName(std::string& icon) {
  icon = "I_WkNvVantorelOpen";
  return S_OK;
}
HRESULT KORVtiDocumentSelector::GetAvailability(int& availability) {
  if (KORVtiEnvVariableServices::DeactivateVantorelIntegrationUI())
    availability = 0;
  else
    availability = KORVtiIsConnected() == 1 ? 2 : 1;
  return S_OK;
}
HRESULT KORVtiDocumentSelector::GetDocumentEnvironment(std::shared_ptr<KORDocEnvironment>& environment) {
  environment = KORDocEnvManager::GetEnvironment("File");
  return S_OK;
}
HRESULT KORVtiDocumentSelector::CreateBlockedDocChooser(KORIFmuBlockedDocChooser_var& chooser) {
  chooser.Attach(KORObjectAllocator::New<KORVtiBlockedDocChooser>());
  return S_OK;
}
HRESULT KORVtiDocumentSelector::GetEnvironmentName(std::string&) { return E_NOTIMPL; }
HRESULT KORVtiDocumentSelector::GetDocumentTypes(std::vector<std::string>&) { return E_NOTIMPL; }
HRESULT KORVtiDocumentSelector::IsTypeSupported(const std::string&, int&) { return E_NOTIMPL; }
HRESULT KORVtiDocumentSelector::GetDefaultType(std::string&) { return E_NOTIMPL; }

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
  for (int i = 0; i < count && static_cast<std::size_t>(i) < texts.size() && static_cast<std::size_t>(i) < patterns.size(); ++i) {
    _filterTexts.Append(KORUnicodeString::FromUTF8(texts[static_cast<std::size_t>(i)]));
    _filterPatterns.Append(KORUnicodeString::FromUTF8(patterns[static_cast<std::size_t>(i)]));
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
    if (KORSession* session = KORSession::GetPtrSession())
      if (KORIVtiEngineManager_var manager(session); manager) manager->SetCurrentEngine("ZELEngine");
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
    auto environment = KORDocEnvManager::GetEnvironment("Holvane");
    if (!environment) return E_FAIL;
    _readOnly = 0;
    for (int i = 1; i <= paths.Size(); ++i) {
      const std::string path = paths[i].ToUTF8();
      std::string type = KORFmuServices::GetFileExtension(path);
      if (type.empty()) type = KORFmuServices::GetFileExtensionName(path);
      KORIDocId id = environment->CreateIdentifier(path, type);
      if (!id.IsEmpty()) _ids.push_back(std::move(id));
      if (i <= readOnly.Size() && readOnly[i] != 0) _readOnly = 1;
    }
    return S_OK;
  } catch (const KORAutomationError&) {
    KORIVtiEngineInt_var engine;
    if (SUCCEEDED(KORVtiGetCurrentEngine(engine)))
      if (KORIVtiProvider_var provider(engine.get()); provider)
        provider->CatchFatalException(KORUnicodeString("KORVtiBlockedDocChooser::DisplayBlocked"));
    return E_FAIL;
  }
}
