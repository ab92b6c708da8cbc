// The host's abnormal-end log over its own trace channel.
#include "KORSysLogAbend.h"

#include "KOREnvironment.h"
#include "KORTraceChannel.h"

namespace {
// Made at load (KOR_ABEND_LOG is read then), unbuffered: an abnormal end may be followed by a crash.
KORTraceChannel gAbendChannel("KORAbend", "Abnormal ends", 1,
                              KORGetEnv("KOR_ABEND_LOG") ? KORGetEnv("KOR_ABEND_LOG") : "STDERR", 0);
KORTraceChannel& AbendChannel() { return gAbendChannel; }
}  // namespace

void KORSysLogAbend(const KORString& message) {
  KORTraceChannel& channel = AbendChannel();
  channel.SetOn(true);  // an abnormal end is always recorded
  channel.Write(0, message);
  KORTraceChannel::FlushAll();
}

void KORSysLogAbend(const KORUnicodeString& message) { KORSysLogAbend(message.ToKORString()); }
