// KORVtiMacroManagement: the PDM life-cycle operations run without any PDM dialog (batch mode, scripts): the
// PDM is asked whether the operation is allowed on the object, then runs it on the object tree; and the
// pre-check that saves what a check in or a release needs saved first.
#pragma once

#include "IVt.h"
#include "KORBaseUnknown.h"
#include "KORIDBItemInt.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

class KORVtiMacroManagement : public KORBaseUnknown {
  KORDeclareClass
 public:
  KORVtiMacroManagement();
  ~KORVtiMacroManagement() override;
  KORVtiMacroManagement(const KORVtiMacroManagement&) = delete;
  KORVtiMacroManagement& operator=(const KORVtiMacroManagement&) = delete;

  // Release and check in of the item's object and the objects below it: S_OK, E_FAIL (refused or failed,
  // nothing changed), E_INVALIDARG (null item), E_ABORT (not connected, or the user declined to release
  // modified documents), or the pre-check's failure.
  HRESULT Approve(const KORIDBItemInt_var& item);
  HRESULT CheckIn(const KORIDBItemInt_var& item);
  // Check out and new release of the object, with the objects below it when `tree` is set: S_OK, E_FAIL,
  // E_INVALIDARG (no object), E_ABORT (not connected).
  HRESULT CheckOut(const IVtObject& object, unsigned char& tree);
  HRESULT NewRelease(const IVtObject& object, unsigned char& tree);

 private:
  HRESULT CheckInOrApprove(const KORIDBItemInt_var& item, const char* method, const char* operation,
                           const char* precheckOperation);
  HRESULT CheckOutOrNewRelease(const IVtObject& object, unsigned char tree, const char* method, const char* operation);
};

// What a check in or release needs first, on the item ("RELEASE" or "CHECKIN"): the item and what it needs
// saved, after the user agreed to release documents that are modified. S_OK, 1 (S_FALSE) when the user did
// not agree, E_FAIL (the save failed), E_INVALIDARG (null item).
HRESULT KORVtiPrepareCheckInOrRelease(const KORIDBItemInt_var& item, const KORUnicodeString& operation);

// Whether the installed PDM client needs the pre-check: 5.17 from service pack 4, and 5.18 on.
bool KORVtiNeedsPrepareCheckInOrRelease(int versionHundredths, int servicePack);
