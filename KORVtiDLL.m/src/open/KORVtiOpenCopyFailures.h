// The documents an open could not bring from the vault: named to the user in one window, once the open that
// met them is over (at once when no open is under way).
#pragma once

#include "KORUnicodeString.h"

namespace KORVtiOpenCopyFailures {
// Remembers the document's file name until the next Tell; each name once.
void Note(const KORUnicodeString& fileName);
// Shows the names noted, with the user interface on, and forgets them.
void Tell();
// Notes the name and, when no open is under way to tell it at its end, tells it now.
void NoteOrTell(const KORUnicodeString& fileName);
}  // namespace KORVtiOpenCopyFailures
