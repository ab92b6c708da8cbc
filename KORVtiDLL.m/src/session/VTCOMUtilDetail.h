// Walks the PDM COM utility layer's sources share: the connected session and what hangs from it.
#pragma once

#include "IVt.h"

namespace VTCOMUtilDetail {

// The session of the process-wide CAD-integration object; unbound when no PDM session is connected.
IVtSession ConnectedSession();
IVtMetaInfo ConnectedMetaInfo();
// The object of (class ID, object ID) in the connected session's object store; unbound when missing.
IVtObject ObjectOf(short classId, long objectId);
// Whether a PDM session is connected: the CAD-integration object is bound and has its session.
bool IsConnected();

}  // namespace VTCOMUtilDetail
