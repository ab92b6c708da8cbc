// The host side of a connection for the documents already in session: set up once the PDM side of a connect
// is open, put back after a disconnect. The connection reaches them through its hooks.
#pragma once

#include "KORDocument.h"
#include "KORSession.h"

// As the connect with user interface sets them up (state providers, disk check, initialisation, masks),
// or, for a script's connect to a session the user already works in, without providers nor disk check.
void KORVtiSetUpDocumentsAtConnect(KORSession& session, bool connectWithUI);
// A document valid for the PDM after a disconnect: its state providers and the subscriber's subscriptions
// removed, its masks drawn again without PDM state.
void KORVtiPutBackDocumentAtDisconnect(const KORDocumentRef& document);
