// The analysis of a life-cycle operation the PDM client is about to run from its own window: what the session's
// documents need before it (a host-environment check, the release's attributes mapped and saved into them)
// and what is to be done to them once it has run (put aside and reopened, rerouted, mapped again).
#pragma once

#include "IVt.h"
#include "WinHResult.h"

// `objects`: one record per object the operation runs on, as the PDM holds it before the operation, with the
// OPERATION_ID run on it (and, for a release, RQX_APPROVED_BY and APPROVAL_DATE the release writes);
// `tasks`: one record per file the operation touches. S_OK; E_FAIL refuses the operation (no mapping record
// list could be made, or the user stopped at the host-environment check of the first file), the session
// then left as it was.
HRESULT KORVtiVtEventBeforeRun(const IVtSession& session, const IVtRecordList& objects, const IVtRecordList& tasks);
