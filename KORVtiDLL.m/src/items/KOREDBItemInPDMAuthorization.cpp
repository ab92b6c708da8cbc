// KOREDBItemInPDM: whether the PDM allows an operation on the item's object and the user holds the right for
// it, asked once per operation and held per item (KORVtiAuthorizationCache).
#include "items/KOREDBItemInPDM.h"
#include "items/KOREDBItemInPDMForwarding.h"

#include "KORVtiAuthorizationManager.h"
#include "KORVtiDBConnection.h"
#include "KORVtiPerfoManager.h"
#include "session/VTCOMUtil.h"

#include <iterator>
#include <optional>
#include <string>

namespace {

constexpr const char* ProbeCategory = "KOREDBItemInPDM";

}  // namespace

// ---- KORVtiAuthorizationCache

void KORVtiAuthorizationCache::Reset() {
  // The marker -1 makes the next question for that state and operation go to the PDM again.
  for (auto& row : _answers)
    for (int& answer : row) answer = -1;
}

HRESULT KORVtiAuthorizationCache::IsOperationAllowedAndAuthorized(const KORIDBItemInt_var& item,
                                                                  const KORUnicodeString& operation, int state,
                                                                  int& answer) {
  // The null return leaves the answer as it was; AnswerForItem has already set it to 0 for its
  // callers.
  if (!item) return E_FAIL;
  const int index = KORVtiAuthorizationManager::GetOperationIndex(operation);
  // Keeps both indexes inside the 5 by 7 table. State -1 (not in the PDM) and -2 (state not read)
  // are refused here without asking the PDM.
  if (state < 0 || state >= StateCount || index < 0 || index >= OperationCount) {
    answer = 0;
    return S_OK;
  }
  // A reference, so that assigning the PDM's answer below also holds it in the table.
  int& entry = _answers[state][index];
  if (entry == -1) {
    if (operation == KORUnicodeString("UNDOCHECKOUT") || operation == KORUnicodeString("REGISTRATION")) {
      entry = KORVtiIsOperationAllowedAndAuthorized(item, operation);
    } else {
      IVtRecordList list;
      // Returns before the entry is written: it stays -1, and the next call tries again.
      if (AttachVtRecordList(list) != 0) {
        answer = -1;
        return S_OK;
      }
      RecListAddRecord(list, item);  // an item without a record is refused by the PDM below
      entry = VtCADInterface->IsOperationAllowed(list, static_cast<short>(KORVtiAuthorizationManager::GetOperationCode(operation)));
    }
  }
  answer = entry;
  return S_OK;
}

HRESULT KORVtiAuthorizationCache::AnswerForItem(const KORIDBItemInt_var& item, const KORUnicodeString& operation,
                                                const std::function<HRESULT(int&)>& state, int& answer) {
  answer = 0;
  if (!item) return E_FAIL;
  try {
    // Set again after a failed call, which may have written a state of its own; -2 is outside the
    // table and ends as a refusal.
    int held = -2;
    if (FAILED(state(held))) held = -2;
    const HRESULT hr = IsOperationAllowedAndAuthorized(item, operation, held, answer);
    if (hr == E_FAIL) answer = 0;
    // A PDM error raised during the question skips the assignment to the table, so no refusal is
    // held for it.
    return hr;
  } catch (const KORAutomationError&) {
    answer = 0;
    return E_FAIL;
  }
}

// ---- Authorisation

HRESULT KOREDBItemInPDM::IsOperationAllowedAndAuthorized(KORUnicodeString operation, int& answer) {
  KOR_FORWARD_TO_DOCUMENT("IsOperationAllowedAndAuthorized", IsOperationAllowedAndAuthorized(operation, answer),
                          (answer = 0, E_FAIL))
  KORVtiPerfoInstance probe(ProbeCategory, "IsOperationAllowedAndAuthorized");
  // The state is read on every call and picks the row: after SetState moves an item from 1 to 2,
  // row 2 answers, and row 1 stays held for a return to 1.
  return _authorizationCache.AnswerForItem(Item(), operation, [this](int& state) { return GetState(state); }, answer);
}

HRESULT KOREDBItemInPDM::ResetAuthorization() {
  KOR_FORWARD_TO_DOCUMENT("ResetAuthorization", ResetAuthorization(), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "ResetAuthorization");
  _authorizationCache.Reset();
  return S_OK;
}
