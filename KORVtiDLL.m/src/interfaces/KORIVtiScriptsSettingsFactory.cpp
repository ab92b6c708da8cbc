// Identity of KORIVtiScriptsSettingsFactory.
#include "KORIVtiScriptsSettingsFactory.h"

#include "KORVtiFramework.h"

// Ties the interface to its IID and derives it from KORIGenericFactory.
KORVtiImplementInterface(KORIVtiScriptsSettingsFactory, "{DB5D3120-9B9E-11D4-9F06-00508B6AE0E6}", KORIGenericFactory)
