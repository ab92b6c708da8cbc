// The family's trace channels as function statics, so none depends on the order libraries load in.
#include "KORVtiTraces.h"

// Defines one getter for each trace channel of the integration. A channel is built at the first
// call of its getter, and later calls return the same object, so callers share its settings. The
// references stay good until static objects are destroyed at exit.
#define KORVTI_TRACE(Getter, Name, Description)           \
  KORTraceChannel& Getter() {                              \
    static KORTraceChannel channel(Name, Description, 0); \
    return channel;                                        \
  }

// The text name is what the channel is created with, and it does not always follow the getter:
// GetTraceZELError uses "ZELError" and GetTraceVtiDia uses "KORVti_Dia".
KORVTI_TRACE(GetTraceVti, "KORVti", "PDM integration")
KORVTI_TRACE(GetTraceVtiEnv, "KORVtiEnv", "PDM integration: Holvane document environment")
KORVTI_TRACE(GetTraceVtiGR, "KORVtiGR", "PDM integration: global refresh")
KORVTI_TRACE(GetTraceVtiVB, "KORVtiVB", "PDM integration: automation objects")
KORVTI_TRACE(GetTraceVtiLargeAssembly, "KORVtiLargeAssembly", "PDM integration: large assemblies")
KORVTI_TRACE(GetTraceVtiXML, "KORVtiXML", "PDM integration: XML report")
KORVTI_TRACE(GetTraceVtiPerfo, "KORVtiPerfo", "PDM integration: performance probes")
KORVTI_TRACE(GetTraceVtiPostProcessMngr, "KORVtiPostProcessMngr", "PDM integration: post-process manager")
KORVTI_TRACE(GetTraceVtiMMngr, "KORVtiMMngr", "PDM integration: attribute mapping")
KORVTI_TRACE(GetTraceZELError, "ZELError", "PDM integration: errors")
KORVTI_TRACE(GetTraceVtiCoexistence, "KORVtiCoexistence", "PDM integration: one-item save functions")
KORVTI_TRACE(GetTraceVtiDia, "KORVti_Dia", "PDM integration: dialogs")
