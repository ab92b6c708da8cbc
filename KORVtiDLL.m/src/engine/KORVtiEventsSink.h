// The PDM events sink: the COM object advised on the CAD-events connection point of the PDM application,
// through which operations started in the PDM client's own window reach the module; advise, unadvise, reset.
#pragma once

#include "WinConnectionPoint.h"
#include "WinDispatch.h"
#include "WinHResult.h"

class KORVtiVtCADEventsSink final : public IDispatch {
 public:
  KORVtiVtCADEventsSink() = default;
  KORVtiVtCADEventsSink(const KORVtiVtCADEventsSink&) = delete;
  KORVtiVtCADEventsSink& operator=(const KORVtiVtCADEventsSink&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return ++_refCount; }
  ULONG Release() override;
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argError) override;

 private:
  ~KORVtiVtCADEventsSink() = default;
  ULONG _refCount = 0;
};

// Advises once, for PDM clients above 5.16 only; E_FAIL when such a client refused the advise.
HRESULT KORVtiAdviseVtEvents();
// E_FAIL (the sink kept) when the client refused the unadvise.
HRESULT KORVtiUnadviseVtEvents();
// Forgets the sink without talking to the PDM client.
HRESULT KORVtiResetVtEventsSink();
// The connection point of the CAD-events interface on the process-wide application; null when none.
IConnectionPoint* KORVtiFindVtEventsConnectionPoint(REFIID iid);
// Whether the sink is advised now.
bool KORVtiIsVtEventsSinkAdvised();
