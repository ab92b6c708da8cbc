// The host's script manager and the factory it hands out for the resolutions of the macro recorder.
#pragma once

#include "KORAutomationResolution.h"

class KORResolutionFactory {
 public:
  // A new, empty resolution with a reference for the caller.
  HRESULT CreateResolution(KORAutomationResolution** out);
};

class KORScriptManager {
 public:
  // The session's script manager; there is one per process.
  static HRESULT Get(KORScriptManager** out);
  HRESULT GetResolutionFactory(KORResolutionFactory** out);

  // How many resolutions were made (the recorder's activity).
  int ResolutionCount() const { return _made; }

 private:
  friend class KORResolutionFactory;
  KORResolutionFactory _factory;
  int _made = 0;
};
