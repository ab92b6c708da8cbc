// The host's abnormal-end log over its own trace channel.
#include "KORSysLogAbend.h"

#include "KOREnvironment.h"
#include "KORTraceChannel.h"

namespace {
KORTraceChannel& AbendChannel() {
  static KORTraceChannel channel("KORAbend", "Abnormal ends", 1,
                                 KORGetEnv("KOR_ABEND_LOG") ? KORGetEnv("KOR_ABEND_LOG") : "STDERR", 0);
  return channel;
}
}  // namespace

void KORSysLogAbend(const KORString& message) {
  KORTraceChannel& channel = AbendChannel();
  channel.SetOn(true);  // an abnormal end is always recorded
  channel.Write(0, message);
  KORTraceChannel::FlushAll();
}

void KORSysLogAbend(const KORUnicodeString& message) { KORSysLogAbend(message.ToKORString()); }
