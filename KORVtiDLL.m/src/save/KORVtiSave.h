// The save of host documents into the PDM: whether an item needs a PDM save.
#pragma once

#include "KORIDBItemInt.h"

// 1 when the item needs a PDM save: a document never saved or modified, an item the PDM does not hold, or a
// new or checked-out item whose file is newer than the time stamp the PDM stored at its last save; else 0.
int KORVtiIsDBDirty(const KORIDBItemInt_var& item);
