// The time stamp the PDM keeps of a saved document's file (RQX_CAD_DIRTYFLAG), written after each save so
// that the next save can tell whether the file changed since.
#pragma once

#include "KORIDBItemInt.h"

#include <cstdint>

// Writes the value into the item's PDM object (the PDM's authorisation check holds; a refused write changes
// nothing) and forgets the buffered flags of the item and of its file descriptor. PDM errors end it quietly.
void S_SetDirtyFlagValue(const KORIDBItemInt_var& item, int32_t value);
// The same with the modification time of the item's file, when connected and the file can be read.
void S_SetDirtyFlagFromFileTime(const KORIDBItemInt_var& item);
