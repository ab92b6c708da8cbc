// The behaviour tables among the host's reference files: which PDM link behaviours a link name may have
// ("Vantorel/LinkBehaviors.txt" along KORReffilesPath), read once; and the PDM attribute that stores a
// property of a property group type.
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

// The PDM attribute that stores a property of a property group type (a PDM class name such as "KORVA Product"),
// with its size and type: from the first mapping of the property in the first group of the type that maps it.
// 0 found; 3 when the integration store, the type or a mapping of the property is missing; 1 when the PDM fails
// (no PDM error reaches the caller).
short KORVtiGetPropertyGroupAttribute(const KORUnicodeString& property, KORUnicodeString& attribute, short& size,
                                      short& type, const KORUnicodeString& propertyGroupType);
