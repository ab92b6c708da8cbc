// The PDM client's trace channel.
#include "KORPdmTrace.h"

#include <iostream>
#include <string>

namespace {
// Hands trace lines to one process-wide hook, or to standard error while none is set; the hook is
// constructed on first use.
KORPdmTraceHook& Hook() {
  static KORPdmTraceHook hook;
  return hook;
}
}  // namespace

void KORPdmSetTraceHook(KORPdmTraceHook hook) { Hook() = std::move(hook); }

void KORPdmTraceLine(std::string_view line) {
  if (Hook()) {
    Hook()(line);
  } else {
    std::cerr << "VANTOREL: " << line << "\n";
  }
}

bool KORPdmTraceHooked() { return static_cast<bool>(Hook()); }
