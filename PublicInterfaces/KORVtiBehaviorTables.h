// The behaviour tables among the host's reference files: which PDM link behaviours a link name may have
// ("Vantorel/LinkBehaviors.txt" along KORReffilesPath), read once.
#pragma once

#include "KORListVal.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

// Reads the link-behaviour table when it was not read whole yet. Each line is "link name;behaviour" (the
// behaviour is everything after the first ";"), both stripped of blanks and non-empty; E_FAIL for a missing
// file or a bad line, and the lines read before it still answer.
HRESULT KORVtiLoadLinkBehaviors();
// The behaviours listed for the link name, in file order; E_FAIL when there are none.
HRESULT KORVtiGetLinkBehaviors(const KORUnicodeString& linkName, KORListValKORUnicodeString& behaviors);
// Forgets the table, as a new load of the module does (tests).
void KORVtiResetLinkBehaviors();
