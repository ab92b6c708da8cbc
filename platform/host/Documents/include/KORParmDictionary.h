// The knowledge-parameter dictionary: the parameters a publisher (a document's parameters, a product's
// user properties) shows, and one of them by name; values go and come as text.
#pragma once

#include "KORParameter.h"

#include <KORBaseUnknown.h>
#include <WinHResult.h>

#include <string>
#include <vector>

class KORParmDictionary {
 public:
  // The publisher's parameters in order, the hidden ones only when asked.
  static void VisibleParms(const KORParameterList& publisher, std::vector<KORParameter>& out, bool visibleOnly = true);
  // S_OK and the parameter, E_FAIL when the publisher has none of that name.
  static HRESULT FindParm(const KORParameterList& publisher, const std::string& name, KORParameter& out);
  // The value from text, as a knowledge parameter's valuation does; the list's refusals pass through.
  static HRESULT Valuate(KORParameterList& publisher, const std::string& name, const std::string& text);

  // The same on a publisher of the component model (an object answering KORIParmPublisher), the
  // parameters coming as objects answering KORICkeParm. E_INVALIDARG for an object that publishes nothing.
  static HRESULT VisibleParms(KORBaseUnknown* publisher, KORListValKORBaseUnknown_var& out, bool visibleOnly = true);
  static HRESULT FindParm(KORBaseUnknown* publisher, const std::string& name, KORBaseUnknown_var& out);
};
