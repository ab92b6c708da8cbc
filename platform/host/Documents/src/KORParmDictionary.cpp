// The parameter dictionary over parameter lists.
#include "KORParmDictionary.h"

#include "KORParmInterfaces.h"

// Reads and sets parameters either on a parameter list, with copies as results, or on a component
// object through its KORIParmPublisher interface, with objects as results.
void KORParmDictionary::VisibleParms(const KORParameterList& publisher, std::vector<KORParameter>& out,
                                     bool visibleOnly) {
  out = visibleOnly ? publisher.Visible() : publisher.All();
}

// The copy stays valid when the list changes; on E_FAIL `out` is left as it was.
HRESULT KORParmDictionary::FindParm(const KORParameterList& publisher, const std::string& name, KORParameter& out) {
  const KORParameter* found = publisher.Find(name);
  if (!found) return E_FAIL;
  out = *found;
  return S_OK;
}

HRESULT KORParmDictionary::Valuate(KORParameterList& publisher, const std::string& name, const std::string& text) {
  return publisher.SetValue(name, text);
}

HRESULT KORParmDictionary::VisibleParms(KORBaseUnknown* publisher, KORListValKORBaseUnknown_var& out, bool visibleOnly) {
  out = KORListValKORBaseUnknown_var();
  KORIParmPublisher_var published(publisher);
  if (!published) return E_INVALIDARG;
  out = published->GetParameters(visibleOnly);
  return S_OK;
}

HRESULT KORParmDictionary::FindParm(KORBaseUnknown* publisher, const std::string& name, KORBaseUnknown_var& out) {
  out = nullptr;
  // E_INVALIDARG means the object has no publisher interface, unlike the failure FindParameter
  // gives for an unknown name.
  KORIParmPublisher_var published(publisher);
  if (!published) return E_INVALIDARG;
  return published->FindParameter(name, out);
}
