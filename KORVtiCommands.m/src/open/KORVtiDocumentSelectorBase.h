// KORVtiDocumentSelectorBase: what the PDM's document sources of the host's File > Open share: their
// catalogue texts under their own keys, their availability by the connection, the "File" environment they
// open in, and the document-environment face they do not serve. Each source gives its texts and icon and
// makes its own chooser.
#pragma once

#include <KORIFmuDocumentSelector.h>

#include <string>
#include <vector>

class KORVtiDocumentSelectorBase : public KOREFmuDocumentSelector {
 public:
  // A source's catalogue key prefix (its class name), the texts shown when the catalogue has none, its icon.
  struct Texts {
    const char* keyPrefix;
    const char* title;
    const char* longHelp;
    const char* shortHelp;
    const char* icon;
  };

  HRESULT GetTitle(std::string& title) override;
  HRESULT GetLongHelp(std::string& help) override;
  HRESULT GetShortHelp(std::string& help) override;
  HRESULT GetIconName(std::string& icon) override;
  // 0 with the integration's user interface switched off, else 2 connected and 1 not.
  HRESULT GetAvailability(int& availability) override;
  HRESULT GetDocumentEnvironment(std::shared_ptr<KORDocEnvironment>& environment) override;

  // The selector's document-environment face, which it does not serve.
  HRESULT GetEnvironmentName(std::string& name);
  HRESULT GetDocumentTypes(std::vector<std::string>& types);
  HRESULT IsTypeSupported(const std::string& type, int& supported);
  HRESULT GetDefaultType(std::string& type);

 protected:
  explicit KORVtiDocumentSelectorBase(const Texts& texts) : _texts(texts) {}

 private:
  std::string Message(const char* key, const char* fallback) const;

  Texts _texts;
};
