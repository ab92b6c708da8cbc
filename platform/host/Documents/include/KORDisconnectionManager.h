// The process-wide disconnection manager: a disconnection request sends KORDisconnectionNotification to
// its subscribers. It exists before any session, so that a library's static object may subscribe while the
// library loads.
#pragma once

#include <KORBaseUnknown.h>

class KORDisconnectionManager : public KORBaseUnknown {
  KORDeclareClass
 public:
  static KORDisconnectionManager* GetManager();
  // Answers how many subscribers were told.
  int Disconnect();

 private:
  KORDisconnectionManager() = default;
};
