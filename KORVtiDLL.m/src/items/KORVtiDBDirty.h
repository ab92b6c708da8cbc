// Whether an item needs a PDM save, as the save road and the state display both ask it.
#pragma once

#include "KORIDBItemInt.h"

// The state an item answers when the PDM holds no object for it.
inline constexpr int KORVtiNotInPdm = -1;

// 1 when the item needs a PDM save: a document never saved or modified, an item the PDM does not hold, or a
// new or checked-out item whose file is newer than the time stamp the PDM stored at its last save, or whose
// file cannot be read (the change cannot be ruled out); else 0.
int KORVtiIsDBDirty(const KORIDBItemInt_var& item);
