// KORVtiAuthorizationManager: the life-cycle operations whose answers items cache, by index (the columns
// of an item's authorisation table) and by the code the PDM's operation test takes.
#pragma once

#include <KORUnicodeString.h>

class KORVtiAuthorizationManager {
 public:
  static constexpr int OperationCount = 7;
  // 0 "SAVE", 1 "CHECKOUT", 2 "CHECKIN", 3 "APPROVE", 4 "NEWRELEASE", 5 "FREEZE", 6 "UNDOCHECKOUT";
  // -1 for any other name. Names compare exactly, as the PDM's operation names do.
  static int GetOperationIndex(const KORUnicodeString& operation);
  // The PDM's operation code: "SAVE" 1, "CHECKOUT" 2, "CHECKIN" 3, "APPROVE" 4, "NEWRELEASE" 5,
  // "FREEZE" 6, any other 0.
  static int GetOperationCode(const KORUnicodeString& operation);
};
