// Identity of KORIVtiVantorelPropertyPageEdtFactory.
#include "KORIVtiVantorelPropertyPageEdtFactory.h"

#include "KORVtiFramework.h"

// Gives the interface an IID of its own, on top of its parent KORIGenericFactory.
KORVtiImplementInterface(KORIVtiVantorelPropertyPageEdtFactory, "{D47FFD29-83F8-4303-82EF-241ADB377DB2}",
                         KORIGenericFactory)
