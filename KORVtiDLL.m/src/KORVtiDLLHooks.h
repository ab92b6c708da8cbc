// The calls KORVtiDLL's lower subsystem folders make into its higher ones, registered by its registration
// pass before it builds anything.
#pragma once

void KORVtiRegisterDLLHooks();
