// KORVtiOnInitializeDocument: the PDM side of a document that enters the session with a PDM identity, set
// up once: when it is created or opened, and for the documents already in session at connect.
#pragma once

#include "KORDocument.h"

// Nothing for a document without an item or whose item has no storage name (never saved); otherwise the
// host-event subscriber watches its PDM-property, name, pointed-revision and first-modification events, the
// mapped PDM attributes of its items are loaded into it and, when PDM state icons are on, its tree gets the
// state providers.
void KORVtiOnInitializeDocument(const KORDocumentRef& document);
