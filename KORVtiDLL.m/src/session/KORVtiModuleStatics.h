// The module-level static objects of KORVtiDLL (trace channels, constants) that no single class owns.
#pragma once

#include "KORString.h"
#include "KORTraceChannel.h"
#include "KORUnicodeString.h"
#include "KORVtiStatic.h"

// 1, 38, 39: the module's trace channels; of them only "KORVti_Record" is written to.
extern KORVtiStatic<KORTraceChannel> KORVtiDiaTrace;
extern KORVtiStatic<KORTraceChannel> KORVtiFrmCtxTrace;
extern KORVtiStatic<KORTraceChannel> KORVtiRecordTrace;
// 19: the row status global refresh gives a row before it knows better (-12345).
extern KORVtiStatic<int> KORVtiGlobalRefreshUnsetStatus;
// 45: the catalogue of the save progress texts.
extern KORVtiStatic<KORString> KORVtiSaveProgressCatalog;
// 48: the attribute read to find a revision's object identifier.
extern KORVtiStatic<KORUnicodeString> KORVtiRevisionIdAttribute;
// 57: the class name under which global refresh creates its row objects.
extern KORVtiStatic<KORUnicodeString> KORVtiGlobalRefreshInfoClassName;
