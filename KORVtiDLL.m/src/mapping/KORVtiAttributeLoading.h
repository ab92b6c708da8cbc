// Loading PDM attributes into documents through the attribute mapping, and the two stamps the integration
// writes back on a document's PDM object: its file's modification time (the CAD dirty flag) and the time an
// application last modified it (the CAD time stamp).
#pragma once

#include <cstdint>

#include "IVt.h"
#include "KORIDBItemInt.h"

// 0 when the PDM object's attributes were mapped into the document, 1 otherwise (not connected, no PDM
// identity, no record, no class, a failed mapping).
short S_LoadAttributes(const KORIDBItemInt_var& item);
// The same from the record list a PDM operation returned; its row 0's CLASS_NAME names the class.
short S_ReLoadAttributes(const KORIDBItemInt_var& item, const IVtRecordList& recordList);
// RQX_CAD_DIRTYFLAG of the item's object, and the buffered dirty flags of the item and its file descriptor
// forgotten. A refused write leaves the object as it was.
void S_SetDirtyFlagValue(const KORIDBItemInt_var& item, long long value);
// The dirty flag from the modification time of the item's file; nothing when the file cannot be read.
void S_SetDirtyFlagFromFileTime(const KORIDBItemInt_var& item);
// The CAD time stamp (the special attribute "CAD TimeStamp") from the document's last modification by an
// application; nothing when the mapping has no such attribute or the document gives no time.
void S_UpdateCADTimeStamp(const KORIDBItemInt_var& item);
