// What the module's commands share on their way to the engine: the selection of the engine "ZELEngine"
// and the two mode switches the check headers drive.
#pragma once

// Makes "ZELEngine" the current engine of the session's engine manager. False when there is no manager or
// it refuses the engine (the current engine then stays as it was).
bool KORVtiSelectZELEngine();

// Asks the PDM connection for batch-mode save on (1) or off (0); when the mode read back is not that one,
// the header "KORVtiBatchModeGlobal" is set to the mode in force (unchecked while disconnected).
void KORVtiSwitchBatchMode(int mode);

// While connected, the current engine's user-interface mode; nothing changes otherwise.
void KORVtiSwitchUIMode(int mode);
