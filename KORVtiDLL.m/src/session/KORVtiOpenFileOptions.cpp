// The open-file options of one copy from the vault.
#include "session/KORVtiOpenFileOptions.h"

#include "session/VTCOMUtil.h"
#include "session/VTCOMUtilDetail.h"

namespace KORVtiOpenFileOptions {

Scope::Scope() : _globalData(VTCOMUtilDetail::ConnectedSession().GetGlobalData()) {}

Scope::~Scope() {
  try {
    Remove();
  } catch (const KORAutomationError&) {
    // the session has gone, and its global data with it
  }
}

HRESULT Scope::Set(unsigned char lightWeight, unsigned char latest) {
  if (!_globalData) return E_FAIL;
  return BuildOpenFileParameters(_globalData, lightWeight, latest);
}

HRESULT Scope::SetText(const KORUnicodeString& option) {
  IVtSession session = VTCOMUtilDetail::ConnectedSession();
  if (!_globalData || !session) return E_FAIL;
  IVtStrings options = session.NewVtStrings();
  if (!options) return E_FAIL;
  options.Add(option);
  _globalData.SetValue(kName, options.AsArgument());
  return S_OK;
}

void Scope::Remove() {
  if (_globalData && _globalData.IndexOf(kName) >= 0) _globalData.Delete(kName);
}

}  // namespace KORVtiOpenFileOptions
