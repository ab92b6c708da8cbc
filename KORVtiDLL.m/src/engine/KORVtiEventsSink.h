// The PDM events sink: the COM object advised on the CAD-events connection point of the PDM application,
// through which operations started in the PDM client's own window reach the module; advise, unadvise, reset.
#pragma once

#include "WinConnectionPoint.h"
#include "WinDispatchObject.h"
#include "WinHResult.h"
#include "KORVtiStatic.h"
#include "session/KORVtiVtEventsPause.h"
#include "session/VTCOMUtil.h"

class KORVtiVtCADEventsSink final : public KORDispatchObject {
 public:
  KORVtiVtCADEventsSink();

  // The client is not to be refused: a name the sink does not know leaves the identifier as it was.
  HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  // An event the sink does not know, or one whose arguments are not all its objects, is let pass with S_OK.
  // A handler's failure is answered as the result value 1, or E_FAIL when the client asked for no result.
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argError) override;

 private:
  ~KORVtiVtCADEventsSink() override = default;
  // Each answers 1 when its handler failed, else 0.
  int CheckLocking(const KORDispatchArgs& args);
  int BeforeRun(const KORDispatchArgs& args);
  int OnFinishLifeCycleOperation(const KORDispatchArgs& args);
  int OnStartLifeCycleOperation(const KORDispatchArgs& args);
};

// The PDM application object the sink is advised on, with the advise's cookie and the sink itself; empty while
// not advised. Built by the library's registration pass.
struct KORVtiVtEventsSinkState {
  IVtApplication advisedOn;
  DWORD cookie = 0;
  KORComPtr<KORVtiVtCADEventsSink> sink;
};
extern KORVtiStatic<KORVtiVtEventsSinkState> KORVtiVtEventsSource;

// Advises once, for PDM clients above 5.16 only; E_FAIL when such a client refused the advise (the sink is
// then dropped).
HRESULT KORVtiAdviseVtEvents();
// E_FAIL (the sink kept) when the client refused the unadvise.
HRESULT KORVtiUnadviseVtEvents();
// Forgets the sink without talking to the PDM client.
HRESULT KORVtiResetVtEventsSink();
// The connection point of the CAD-events interface on the process-wide application; null when none.
KORComPtr<IConnectionPoint> KORVtiFindVtEventsConnectionPoint(REFIID iid);
// Whether the sink is advised now; whether there is a sink at all.
bool KORVtiIsVtEventsSinkAdvised();
bool KORVtiHasVtEventsSink();
