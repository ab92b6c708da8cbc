// KORVtiAuthorizationManager: the life-cycle operations whose answers items cache, by index (the columns
// of an item's authorisation table) and by the code the PDM's operation test takes; and whether the PDM
// user of the connected session holds the right to an operation.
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
  // 1 when the user logged in to the running PDM client's latest session holds the right to run the
  // operation (any operation name of the PDM, such as "CHECKOUT"); 0 when refused, for a name the PDM does
  // not know, and when no PDM client runs or no session is logged in (no right without a user). An
  // administrator holds every right. The mode is kept for callers that pass one; the answer does not
  // depend on it.
  static int IsOperationAuthorized(const KORUnicodeString& operation, int mode);
};
