// KORVtiDocumentSelectorFind: the document source "Vantorel Query" of the host's File > Open, whose chooser
// runs the PDM's select-on-query (find) dialog.
#pragma once

#include <KORIFmuDocumentSelector.h>

#include <string>
#include <vector>

class KORVtiDocumentSelectorFind : public KOREFmuDocumentSelector {
  KORDeclareClass
 public:
  HRESULT GetTitle(std::string& title) override;
  HRESULT GetLongHelp(std::string& help) override;
  HRESULT GetShortHelp(std::string& help) override;
  HRESULT GetIconName(std::string& icon) override;
  // 0 with the integration's user interface switched off, else 2 connected and 1 not.
  HRESULT GetAvailability(int& availability) override;
  HRESULT GetDocumentEnvironment(std::shared_ptr<KORDocEnvironment>& environment) override;
  HRESULT CreateBlockedDocChooser(KORIFmuBlockedDocChooser_var& chooser) override;

  // The selector's document-environment face, which it does not serve.
  HRESULT GetEnvironmentName(std::string& name);
  HRESULT GetDocumentTypes(std::vector<std::string>& types);
  HRESULT IsTypeSupported(const std::string& type, int& supported);
  HRESULT GetDefaultType(std::string& type);
};

KORDeclareBOACreator(KORIFmuDocumentSelector, KORVtiDocumentSelectorFind);
KORDeclareTIECreator(KORIFmuDocEnv, KORVtiDocumentSelectorFind);
