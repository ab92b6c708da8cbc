// Identity of the document and session notifications.
#include "KORDocNotifications.h"

// Gives each notification class its identity in the component model, with its parent as the third
// argument. Those about one document derive from KORDocNotification, those about several from
// KORDocListNotification, and disconnection directly from KORNotification. The identity is used at
// run time: the desk asks IsA with the class name of the name modification to tell a document's
// own rename from another kind of name change. The parent given here therefore has to agree with
// the class declaration.
KORImplementClass(KORDocNotification, KORImplementation, KORNotification, KORNullLateType, "KORDocuments")
KORImplementClass(KORCreateDocumentNotification, KORImplementation, KORDocNotification, KORNullLateType, "KORDocuments")
KORImplementClass(KORDocListNotification, KORImplementation, KORNotification, KORNullLateType, "KORDocuments")
KORImplementClass(KOREndOpenTransactionNotification, KORImplementation, KORDocListNotification, KORNullLateType,
                  "KORDocuments")
KORImplementClass(KORCloseDocTransactionNotification, KORImplementation, KORDocNotification, KORNullLateType, "KORDocuments")
KORImplementClass(KORReplaceUUIDsNotification, KORImplementation, KORDocListNotification, KORNullLateType, "KORDocuments")
KORImplementClass(KORNameModificationNotification, KORImplementation, KORDocNotification, KORNullLateType, "KORDocuments")
KORImplementClass(KORFirstModificationNotification, KORImplementation, KORDocNotification, KORNullLateType, "KORDocuments")
KORImplementClass(KORDBPropertyModificationNotification, KORImplementation, KORDocNotification, KORNullLateType,
                  "KORDocuments")
KORImplementClass(KORRedrawNotification, KORImplementation, KORDocNotification, KORNullLateType, "KORDocuments")
KORImplementClass(KORDisconnectionNotification, KORImplementation, KORNotification, KORNullLateType, "KORDocuments")
KORImplementClass(KORFileMenuEndOpenDocNotification, KORImplementation, KORDocNotification, KORNullLateType, "KORDocuments")
