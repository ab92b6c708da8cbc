// The documents of the session that must leave it, and come back, with documents the module unloads: the host
// unloads a document only with those that point at it.
#pragma once

#include "KORDocument.h"

#include <vector>

// The documents of the session that point at `unloaded`, directly or through others, and are not among them.
// `blocking` gets those of them that could not come back as they are (modified, locked or never saved): they
// are the user's to save first.
void KORVtiPointingAlong(const std::vector<KORDocumentRef>& unloaded, std::vector<KORDocumentRef>& along,
                         std::vector<KORDocumentRef>& blocking);
// `unloaded` with those that go out and come back with them; `blocking` as above, and then none goes along.
std::vector<KORDocumentRef> KORVtiWithPointingAlong(const std::vector<KORDocumentRef>& unloaded,
                                                    std::vector<KORDocumentRef>& blocking);
