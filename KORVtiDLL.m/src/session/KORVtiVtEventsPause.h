// KORVtiVtEventsPause: the module's own PDM work kept from the PDM events sink (the engine's) for a scope,
// through the session layer's hooks into the sink.
#pragma once

// Keeps the PDM's events away from the sink while the module's own PDM work raises them: with `pause` set
// and the sink advised, unadvises it for the scope and advises it again at its end, whatever ends it.
class KORVtiVtEventsPause {
 public:
  explicit KORVtiVtEventsPause(bool pause);
  ~KORVtiVtEventsPause();
  KORVtiVtEventsPause(const KORVtiVtEventsPause&) = delete;
  KORVtiVtEventsPause& operator=(const KORVtiVtEventsPause&) = delete;

 private:
  bool _paused = false;
};
