// What the PDM's File > Open sources share.
#include "open/KORVtiDocumentSelectorBase.h"

#include <KORDocEnvironment.h>

#include "open/KORVtiFileOpen.h"

// Answers the host's questions about a document source from the _texts its subclass gave at
// construction. The title and both helps go through Message, which joins the key prefix and the
// key with a dot: "KORVtiDocumentSelector" and "Title" look up "KORVtiDocumentSelector.Title". The
// icon name is returned as given, without a catalogue lookup, and the availability is worked out
// again on each call.
std::string KORVtiDocumentSelectorBase::Message(const char* key, const char* fallback) const {
  return KORVtiFileOpen::Message((std::string(_texts.keyPrefix) + "." + key).c_str(), fallback);
}

HRESULT KORVtiDocumentSelectorBase::GetTitle(std::string& title) {
  title = Message("Title", _texts.title);
  return S_OK;
}
HRESULT KORVtiDocumentSelectorBase::GetLongHelp(std::string& help) {
  help = Message("LongHelp", _texts.longHelp);
  return S_OK;
}
HRESULT KORVtiDocumentSelectorBase::GetShortHelp(std::string& help) {
  help = Message("ShortHelp", _texts.shortHelp);
  return S_OK;
}
HRESULT KORVtiDocumentSelectorBase::GetIconName(std::string& icon) {
  icon = _texts.icon;
  return S_OK;
}
HRESULT KORVtiDocumentSelectorBase::GetAvailability(int& availability) {
  availability = KORVtiFileOpen::Availability();
  return S_OK;
}
HRESULT KORVtiDocumentSelectorBase::GetDocumentEnvironment(std::shared_ptr<KORDocEnvironment>& environment) {
  environment = KORDocEnvManager::GetEnvironment("File");
  return S_OK;
}
// These four leave their output argument untouched, so a caller must test the result before
// reading it.
HRESULT KORVtiDocumentSelectorBase::GetEnvironmentName(std::string&) { return E_NOTIMPL; }
HRESULT KORVtiDocumentSelectorBase::GetDocumentTypes(std::vector<std::string>&) { return E_NOTIMPL; }
HRESULT KORVtiDocumentSelectorBase::IsTypeSupported(const std::string&, int&) { return E_NOTIMPL; }
HRESULT KORVtiDocumentSelectorBase::GetDefaultType(std::string&) { return E_NOTIMPL; }
