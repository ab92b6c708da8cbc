// The PDM client application: one installation, its sessions and the fault injector they share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KORPdmFaults.h"
#include "KORPdmInstallation.h"
#include "KORPdmSession.h"

class KORPdmClient {
 public:
  static KORPdmStatus Start(const std::string& installationFolder, std::unique_ptr<KORPdmClient>& out);

  const KORPdmInstallation& Installation() const { return _installation; }
  KORPdmFaults& Faults() { return _faults; }

  // Always a new session; it lives until it is ended or the client stops. Throws KORPdmError when refused.
  KORPdmSession& CreateSession();
  // Logs the session out, drops its connection and forgets it: the client no longer counts it, and its id
  // names no session any more. Nothing for an id of no session.
  void EndSession(int32_t usid);
  // The sessions open in the client, ended ones not counted.
  int SessionCount() const { return static_cast<int>(_sessions.size()); }
  // Throws KORPdmError for an index out of range.
  KORPdmSession& Session(int index);

 private:
  KORPdmClient() = default;
  KORPdmInstallation _installation;
  KORPdmFaults _faults;
  std::vector<std::unique_ptr<KORPdmSession>> _sessions;
  int32_t _nextUsid = 1;
};
