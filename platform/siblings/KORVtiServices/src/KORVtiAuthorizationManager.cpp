// One table of the cached life-cycle operations, their columns and PDM codes.
#include "KORVtiAuthorizationManager.h"

#include <string_view>

namespace {
struct Operation {
  std::string_view name;
  int code;
};
constexpr Operation Operations[KORVtiAuthorizationManager::OperationCount] = {
    {"SAVE", 1}, {"CHECKOUT", 2}, {"CHECKIN", 3}, {"APPROVE", 4}, {"NEWRELEASE", 5}, {"FREEZE", 6}, {"UNDOCHECKOUT", 0}};
}  // namespace

int KORVtiAuthorizationManager::GetOperationIndex(const KORUnicodeString& operation) {
  const std::string name = operation.ToUTF8();
  for (int i = 0; i < OperationCount; ++i)
    if (Operations[i].name == name) return i;
  return -1;
}

int KORVtiAuthorizationManager::GetOperationCode(const KORUnicodeString& operation) {
  const int index = GetOperationIndex(operation);
  return index < 0 ? 0 : Operations[index].code;
}
