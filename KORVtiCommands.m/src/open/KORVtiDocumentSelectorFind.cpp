// The "Vantorel Query" document source of File > Open.
#include "open/KORVtiDocumentSelectorFind.h"

#include <KORDocEnvironment.h>

#include "KORVtiFramework.h"
#include "open/KORVtiBlockedDocChooserFind.h"
#include "open/KORVtiFileOpen.h"

KORVtiImplementClass(KORVtiDocumentSelectorFind, KORDataExtension, KORBaseUnknown, "VantorelDocSelectorFind")
KORImplementBOA(KORIFmuDocumentSelector, KORVtiDocumentSelectorFind)
KORImplementTIE(KORIFmuDocEnv, KORVtiDocumentSelectorFind)

HRESULT KORVtiDocumentSelectorFind::GetTitle(std::string& title) {
  title = KORVtiFileOpen::Message("KORVtiDocumentSelectorFind.Title", "Vantorel Query");
  return S_OK;
}
HRESULT KORVtiDocumentSelectorFind::GetLongHelp(std::string& help) {
  help = KORVtiFileOpen::Message("KORVtiDocumentSelectorFind.LongHelp",
                                 "Open a Document from Vantorel 'Find' interface ");
  return S_OK;
}
HRESULT KORVtiDocumentSelectorFind::GetShortHelp(std::string& help) {
  help = KORVtiFileOpen::Message("KORVtiDocumentSelectorFind.ShortHelp",
                                 "Open a Document from Vantorel 'Find' interface");
  return S_OK;
}
HRESULT KORVtiDocumentSelectorFind::GetIconName(std::string& icon) {
  icon = "I_WkNvVantorelQuery";
  return S_OK;
}
HRESULT KORVtiDocumentSelectorFind::GetAvailability(int& availability) {
  availability = KORVtiFileOpen::Availability();
  return S_OK;
}
HRESULT KORVtiDocumentSelectorFind::GetDocumentEnvironment(std::shared_ptr<KORDocEnvironment>& environment) {
  environment = KORDocEnvManager::GetEnvironment("File");
  return S_OK;
}
HRESULT KORVtiDocumentSelectorFind::CreateBlockedDocChooser(KORIFmuBlockedDocChooser_var& chooser) {
  chooser.Attach(KORObjectAllocator::New<KORVtiBlockedDocChooserFind>());
  return S_OK;
}
HRESULT KORVtiDocumentSelectorFind::GetEnvironmentName(std::string&) { return E_NOTIMPL; }
HRESULT KORVtiDocumentSelectorFind::GetDocumentTypes(std::vector<std::string>&) { return E_NOTIMPL; }
HRESULT KORVtiDocumentSelectorFind::IsTypeSupported(const std::string&, int&) { return E_NOTIMPL; }
HRESULT KORVtiDocumentSelectorFind::GetDefaultType(std::string&) { return E_NOTIMPL; }
