// The integration family's named trace channels, each made on first use: off by default, to STDERR,
// with a buffer of 1024; KOR_TRACE switches them on.
#pragma once

#include <KORTraceChannel.h>

KORTraceChannel& GetTraceVti();
KORTraceChannel& GetTraceVtiEnv();
KORTraceChannel& GetTraceVtiGR();
KORTraceChannel& GetTraceVtiVB();
KORTraceChannel& GetTraceVtiLargeAssembly();
KORTraceChannel& GetTraceVtiXML();
KORTraceChannel& GetTraceVtiPerfo();
KORTraceChannel& GetTraceVtiPostProcessMngr();
// The attribute mapping manager ("KORVtiMMngr").
KORTraceChannel& GetTraceVtiMMngr();
KORTraceChannel& GetTraceZELError();
// The one-item functions the coexistence tools call ("KORVtiCoexistence").
KORTraceChannel& GetTraceVtiCoexistence();
// Dialogs of the services library ("KORVti_Dia").
KORTraceChannel& GetTraceVtiDia();
