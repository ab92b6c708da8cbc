// The documents an open could not bring from the vault: named to the user in one window, once the open that
// met them is over (at once when no open is under way).
#pragma once

#include "KORDocument.h"
#include "KORUnicodeString.h"

#include <vector>

namespace KORVtiOpenCopyFailures {
// Remembers the document's file name until the next Tell; each name once.
void Note(const KORUnicodeString& fileName);
// Shows the names noted, with the user interface on, and forgets them.
void Tell();
// Notes the name and, when no open is under way to tell it at its end, tells it now.
void NoteOrTell(const KORUnicodeString& fileName);
// Tells, in one window with the user interface on, which files the documents point to are neither in session
// nor on disk (a part deleted on disk, a folder moved): they are left out of the session, and a save or check
// in of what points to them meets them again.
void TellMissingPointedFiles(const std::vector<KORDocumentRef>& documents);
}  // namespace KORVtiOpenCopyFailures
