// Identity of the document and session notifications.
#include "KORDocNotifications.h"

KORImplementClass(KORDocNotification, KORImplementation, KORNotification, "KORNull", "KORDocuments")
KORImplementClass(KORCreateDocumentNotification, KORImplementation, KORDocNotification, "KORNull", "KORDocuments")
KORImplementClass(KORDocListNotification, KORImplementation, KORNotification, "KORNull", "KORDocuments")
KORImplementClass(KOREndOpenTransactionNotification, KORImplementation, KORDocListNotification, "KORNull",
                  "KORDocuments")
KORImplementClass(KORCloseDocTransactionNotification, KORImplementation, KORDocNotification, "KORNull", "KORDocuments")
KORImplementClass(KORReplaceUUIDsNotification, KORImplementation, KORDocListNotification, "KORNull", "KORDocuments")
KORImplementClass(KORNameModificationNotification, KORImplementation, KORDocNotification, "KORNull", "KORDocuments")
KORImplementClass(KORFirstModificationNotification, KORImplementation, KORDocNotification, "KORNull", "KORDocuments")
KORImplementClass(KORDBPropertyModificationNotification, KORImplementation, KORDocNotification, "KORNull",
                  "KORDocuments")
KORImplementClass(KORRedrawNotification, KORImplementation, KORDocNotification, "KORNull", "KORDocuments")
KORImplementClass(KORDisconnectionNotification, KORImplementation, KORNotification, "KORNull", "KORDocuments")
KORImplementClass(KORFileMenuEndOpenDocNotification, KORImplementation, KORDocNotification, "KORNull", "KORDocuments")
