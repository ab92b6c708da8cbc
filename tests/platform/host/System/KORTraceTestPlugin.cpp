// A library with a static trace channel, loaded and unloaded by the tests as the host loads the module.
#include "KORTraceChannel.h"

namespace {
KORTraceChannel gPluginChannel("KORTest_Plugin", "ZEL/DUV. Test plug-in channel", 1, "STDERR", 1024);
}  // namespace

extern "C" void KORTestPluginWrite(const char* text) { gPluginChannel.Write(4, text); }
