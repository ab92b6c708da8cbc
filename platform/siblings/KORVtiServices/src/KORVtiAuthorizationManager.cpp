// One table of the cached life-cycle operations, their columns and PDM codes; the user's operation rights.
#include "KORVtiAuthorizationManager.h"

#include <IVt.h>
#include <KORPdmAutomation.h>
#include <WinCom.h>

#include <exception>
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

namespace {
// The running client's latest session with a logged-in user, through its automation objects; unbound
// when no client runs or nobody is logged in. Never starts a client.
IVtSession LoggedInSession() {
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(KORPdmProgId::Application, &clsid))) return {};
  KORComPtr<IUnknown> running;
  if (FAILED(GetActiveObject(clsid, nullptr, running.Out())) || !running) return {};
  KORComPtr<IDispatch> dispatch = KORComPtr<IDispatch>::Query(running, IID_IDispatch);
  if (!dispatch) return {};
  IVtEngine engine = IVtApplication(std::move(dispatch)).GetEngine();
  for (long i = engine.GetSessionsCount() - 1; i >= 0; --i) {
    IVtSession session = engine.GetSessions(i);
    try {
      if (session.GetUserMetaInfo().IsBound()) return session;
    } catch (const std::exception&) {
      // A session not logged in has no user: the one before may have.
    }
  }
  return {};
}
}  // namespace

int KORVtiAuthorizationManager::IsOperationAuthorized(const KORUnicodeString& operation, int /*mode*/) {
  const std::string name = operation.ToUTF8();
  if (name.empty()) return 0;
  try {
    IVtSession session = LoggedInSession();
    if (!session.IsBound()) return 0;
    // The PDM answers for administrators too: they hold every right.
    return session.GetUserMetaInfo().HasRight(operation) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;  // a client that fails to answer grants nothing
  }
}
