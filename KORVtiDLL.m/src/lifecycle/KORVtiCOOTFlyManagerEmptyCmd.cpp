// KORVtiCOOTFlyManagerEmptyCmd: a parentless command, so that it lives until the manager deletes it.
#include "lifecycle/KORVtiCOOTFlyManagerEmptyCmd.h"

#include "KORVtiFramework.h"

KORVtiImplementClass(KORVtiCOOTFlyManagerEmptyCmd, KORImplementation, KORCommand, KORNullLateType)

KORVtiCOOTFlyManagerEmptyCmd::KORVtiCOOTFlyManagerEmptyCmd() : KORCommand(nullptr, "KORVtiCOOTFlyManagerEmptyCmd") {}
