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

  // Always a new session; sessions live as long as the client. Throws KORPdmError when refused.
  KORPdmSession& CreateSession();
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
