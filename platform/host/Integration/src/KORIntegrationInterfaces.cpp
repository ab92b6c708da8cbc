// Identities of the integration layer's interfaces: one identifier each, framework "KORIntegration".
#include "KORIDBChildrenInt.h"
#include "KORIDBConnection.h"
#include "KORIDBItem.h"
#include "KORIDBItemInPDM.h"
#include "KORIDBItemInt.h"
#include "KORIFileDescriptor.h"
#include "KORIVtiEngineInt.h"
#include "KORIVtiEngineManager.h"
#include "KORIVtiProvider.h"

// Defines the ClassId, ClassName and MetaObject functions through which these interfaces are told
// apart in queries. The identifier text is parsed on the first ClassId call and the meta object is
// made on the first MetaObject call, after its base's; both are then kept in function statics. The
// identifiers differ only in their last two digits, 21 to 29, so a new interface needs an unused
// value.
KORImplementInterface(KORIDBItem, "{5C1E2B7A-3F4D-4E21-9A6B-0D7C8E9F1A21}", KORBaseUnknown, "KORIntegration")
KORImplementInterface(KORIDBItemInt, "{5C1E2B7A-3F4D-4E21-9A6B-0D7C8E9F1A22}", KORBaseUnknown, "KORIntegration")
KORImplementInterface(KORIDBChildrenInt, "{5C1E2B7A-3F4D-4E21-9A6B-0D7C8E9F1A23}", KORBaseUnknown, "KORIntegration")
KORImplementInterface(KORIDBItemInPDM, "{5C1E2B7A-3F4D-4E21-9A6B-0D7C8E9F1A24}", KORBaseUnknown, "KORIntegration")
KORImplementInterface(KORIDBConnection, "{5C1E2B7A-3F4D-4E21-9A6B-0D7C8E9F1A25}", KORBaseUnknown, "KORIntegration")
KORImplementInterface(KORIVtiEngineInt, "{5C1E2B7A-3F4D-4E21-9A6B-0D7C8E9F1A26}", KORBaseUnknown, "KORIntegration")
KORImplementInterface(KORIVtiProvider, "{5C1E2B7A-3F4D-4E21-9A6B-0D7C8E9F1A27}", KORBaseUnknown, "KORIntegration")
KORImplementInterface(KORIVtiEngineManager, "{5C1E2B7A-3F4D-4E21-9A6B-0D7C8E9F1A28}", KORBaseUnknown,
                      "KORIntegration")
KORImplementInterface(KORIFileDescriptor, "{5C1E2B7A-3F4D-4E21-9A6B-0D7C8E9F1A29}", KORBaseUnknown, "KORIntegration")
