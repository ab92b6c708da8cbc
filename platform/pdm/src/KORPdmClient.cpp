// The PDM client application and its sessions.
#include "KORPdmClient.h"

// Starts the client and keeps its sessions. Start publishes the client only after the installation
// opens, so a failed start leaves `out` untouched.
KORPdmStatus KORPdmClient::Start(const std::string& installationFolder, std::unique_ptr<KORPdmClient>& out) {
  std::unique_ptr<KORPdmClient> client(new KORPdmClient());
  if (auto status = KORPdmInstallation::Open(installationFolder, client->_installation); !status) return status;
  out = std::move(client);
  return KORPdmStatus::Ok();
}

KORPdmSession& KORPdmClient::CreateSession() {
  // Entered before anything is made, so an injected refusal adds no session and uses up no usid.
  if (auto status = _faults.Enter("CreateSession"); !status) throw KORPdmError(status.Message());
  _sessions.push_back(std::make_unique<KORPdmSession>(_installation, _faults, _nextUsid++));
  return *_sessions.back();
}

void KORPdmClient::EndSession(int32_t usid) {
  for (auto it = _sessions.begin(); it != _sessions.end(); ++it) {
    if ((*it)->Usid() != usid) continue;
    (*it)->Close();
    // Later sessions move down one place, so an index given to Session may then name another
    // session; the usid stays.
    _sessions.erase(it);
    return;
  }
}

KORPdmSession& KORPdmClient::Session(int index) {
  if (index < 0 || index >= SessionCount()) throw KORPdmError("no session " + std::to_string(index));
  return *_sessions[static_cast<size_t>(index)];
}
