// KORNotification: the base of every notification class.
#include "KORNotification.h"

KORImplementClass(KORNotification, KORImplementation, KORBaseUnknown, KORNullLateType, "KORObjectModeler")

const char* KORNotification::GetNotificationName() const { return GetMetaObject()->GetClassName().c_str(); }
