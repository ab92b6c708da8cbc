// The host's abnormal-end log: a record that something failed badly, without ending the process.
#pragma once

#include "KORString.h"
#include "KORUnicodeString.h"

// Writes the message to the always-on channel "KORAbend" (output "STDERR", or the file KOR_ABEND_LOG when set)
// and flushes every trace channel, so the lines before the failure are not held in a buffer.
void KORSysLogAbend(const KORString& message);
void KORSysLogAbend(const KORUnicodeString& message);
