// The open-file options ("vntlOpenFileParameters") the PDM reads in the session's global data while it copies
// files from the vault, shared by the copies to the work folder and from the vault.
#pragma once

#include "IVt.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

namespace KORVtiOpenFileOptions {

inline constexpr const char* kName = "vntlOpenFileParameters";

// The options in the connected session's global data for the length of one copy: whatever ends the copy,
// an answer, a failure or a PDM error, takes them out again.
class Scope {
 public:
  Scope();
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  // The options of the two flags, as BuildOpenFileParameters writes them.
  HRESULT Set(unsigned char lightWeight, unsigned char latest);
  // A list of this one "name=value" text.
  HRESULT SetText(const KORUnicodeString& option);
  // Takes the options out now (and the scope's end does nothing more).
  void Remove();

 private:
  IVtVariantList _globalData;
};

}  // namespace KORVtiOpenFileOptions
