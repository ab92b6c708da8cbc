// The PDM client's trace: lines go to stderr, or to a hook that tests set to read them.
#pragma once

#include <functional>
#include <string_view>

using KORPdmTraceHook = std::function<void(std::string_view line)>;

// An empty hook sends the lines to stderr again.
void KORPdmSetTraceHook(KORPdmTraceHook hook);
void KORPdmTraceLine(std::string_view line);
// Whether a hook reads the trace (a test), rather than stderr.
bool KORPdmTraceHooked();

// Captures the trace for its lifetime and restores stderr after.
class KORPdmTraceCapture {
 public:
  explicit KORPdmTraceCapture(KORPdmTraceHook hook) { KORPdmSetTraceHook(std::move(hook)); }
  ~KORPdmTraceCapture() { KORPdmSetTraceHook({}); }
  KORPdmTraceCapture(const KORPdmTraceCapture&) = delete;
  KORPdmTraceCapture& operator=(const KORPdmTraceCapture&) = delete;
};
