// KORVtiCheckOutForEdit: a PDM document opened from the PDM "for edit" is made editable before the host opens
// it (a checked-in document checked out, a released one given a new release, a new or checked-out one used
// where it lies), and the process-wide flag that such an open is running.
#pragma once

#include <cstdint>

#include "KORUnicodeString.h"
#include "WinHResult.h"

class KORVtiCheckOutForEdit {
 public:
  // The path of the file the host is to open: S_OK with it, or E_FAIL (no such object, obsolete, refused,
  // cancelled or failed) with the path untouched.
  static HRESULT KORVtiCheckOutNewRelease(int32_t objectId, int16_t classId, unsigned char lightWeightCopy,
                                          KORUnicodeString& path);
  static unsigned char GetOpenForEdit();
  static void SetOpenForEdit(unsigned char openForEdit);

 private:
  ~KORVtiCheckOutForEdit();
};
