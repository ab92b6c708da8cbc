// KORNotification: what a publisher sends to its subscribers; its class name is what they subscribe to.
#pragma once

#include "KORBaseUnknown.h"

class KORNotification : public KORBaseUnknown {
  KORDeclareClass
 public:
  KORNotification() = default;
  // The class name subscriptions are matched against (this class or one it derives from).
  const char* GetNotificationName() const;
};
KORDeclareHandle(KORNotification);
