// Slots of KORVtiDLL's module-level static objects; the registration pass builds them.
#include "session/KORVtiModuleStatics.h"

KORVtiStatic<KORTraceChannel> KORVtiDiaTrace;
KORVtiStatic<KORTraceChannel> KORVtiFrmCtxTrace;
KORVtiStatic<KORTraceChannel> KORVtiRecordTrace;
KORVtiStatic<int> KORVtiGlobalRefreshUnsetStatus;
KORVtiStatic<KORString> KORVtiSaveProgressCatalog;
KORVtiStatic<KORUnicodeString> KORVtiRevisionIdAttribute;
KORVtiStatic<KORUnicodeString> KORVtiGlobalRefreshInfoClassName;
