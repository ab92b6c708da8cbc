// The "Vantorel" document source of File > Open.
#include "open/KORVtiDocumentSelector.h"

#include <KORDocEnvironment.h>

#include "KORVtiFramework.h"
#include "open/KORVtiBlockedDocChooser.h"
#include "open/KORVtiFileOpen.h"

KORVtiImplementClass(KORVtiDocumentSelector, KORDataExtension, KORBaseUnknown, "VantorelDocSelector")
KORImplementBOA(KORIFmuDocumentSelector, KORVtiDocumentSelector)
KORImplementTIE(KORIFmuDocEnv, KORVtiDocumentSelector)

HRESULT KORVtiDocumentSelector::GetTitle(std::string& title) {
  title = KORVtiFileOpen::Message("KORVtiDocumentSelector.Title", "Vantorel");
  return S_OK;
}
HRESULT KORVtiDocumentSelector::GetLongHelp(std::string& help) {
  help = KORVtiFileOpen::Message("KORVtiDocumentSelector.LongHelp", "Open a Document from Vantorel");
  return S_OK;
}
HRESULT KORVtiDocumentSelector::GetShortHelp(std::string& help) {
  help = KORVtiFileOpen::Message("KORVtiDocumentSelector.ShortHelp", "Open a Document from Vantorel");
  return S_OK;
}
HRESULT KORVtiDocumentSelector::GetIconName(std::string& icon) {
  icon = "I_WkNvVantorelOpen";
  return S_OK;
}
HRESULT KORVtiDocumentSelector::GetAvailability(int& availability) {
  availability = KORVtiFileOpen::Availability();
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
