// The PDM state providers of documents: the four process-wide provider objects, put on a document's
// providers list when the PDM is connected or the document opened, and taken off at disconnection.
#pragma once

#include "KORDocument.h"

// A drawing gets the drafting icon and short-help providers, any other document the tree ones. Nothing
// for a null document or one without a providers list.
void KORVtiSetStateProviders(const KORDocumentRef& document);
// Takes off the providers of the document's kind that were ever made; asks nothing of the document when
// none was.
void KORVtiRemoveStateProviders(const KORDocumentRef& document);
