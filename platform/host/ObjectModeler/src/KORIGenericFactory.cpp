// Identity of KORIGenericFactory.
#include "KORIGenericFactory.h"

// Ties KORIGenericFactory to its fixed interface identifier and its base, KORBaseUnknown.
KORImplementInterface(KORIGenericFactory, "{15D46360-51C1-44D5-8F06-8E095F7B4877}", KORBaseUnknown,
                      "KORObjectModeler")
