// The behaviour tables among the host's reference files, each read once along KORReffilesPath: which PDM
// link behaviours a link name may have ("Vantorel/LinkBehaviors.txt") and how documents may be exchanged
// between types ("vantorel/ClassBehaviorsForExchange.txt"); the file and database version look-ups; and the
// PDM attribute that stores a property of a property group type.
#pragma once

#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORUnicodeString.h"
#include "KORVtiSaveAsTypeEntries.h"
#include "KORVtiStatic.h"
#include "WinHResult.h"

#include <cstdint>

// The tables as read, column by column (static objects of the module): the exchange table's source types,
// target types, PDM file types, file extensions and integration behaviours; the link table's link names and
// their behaviours.
extern KORVtiStatic<KORListValKORUnicodeString> KORVtiExchangeSourceTypes;
extern KORVtiStatic<KORListValKORUnicodeString> KORVtiExchangeTargetTypes;
extern KORVtiStatic<KORListValKORUnicodeString> KORVtiExchangeFileTypes;
extern KORVtiStatic<KORListValKORUnicodeString> KORVtiExchangeExtensions;
extern KORVtiStatic<KORListValKORUnicodeString> KORVtiExchangeBehaviors;
extern KORVtiStatic<KORListValKORUnicodeString> KORVtiLinkNames;
extern KORVtiStatic<KORListValKORUnicodeString> KORVtiLinkBehaviorNames;

// Reads the link-behaviour table when it was not read whole yet. Each line is "link name;behaviour" (the
// behaviour is everything after the first ";"), both stripped of blanks and non-empty; blank lines are passed
// over. E_FAIL for a missing file or a bad line, and the lines read before it still answer.
HRESULT KORVtiLoadLinkBehaviors();
// The behaviours listed for the link name, in file order; E_FAIL when there are none.
HRESULT KORVtiGetLinkBehaviors(const KORUnicodeString& linkName, KORListValKORUnicodeString& behaviors);
// Forgets the table, as a new load of the module does (tests).
void KORVtiResetLinkBehaviors();

// Reads the exchange table when it was not read whole yet: "source type;target type;PDM file type;file
// extension;integration behaviour" (the behaviour is everything after the fourth ";"), each field stripped
// and non-empty, blank lines passed over; E_FAIL as for the link table. Comparisons are exact.
HRESULT KORVtiLoadClassBehaviorsForExchange();
// The first line's answers: the behaviour of a PDM file type, the file type of a target type or of an
// extension (without dot). E_FAIL and empty when no line matches.
HRESULT KORVtiGetIntegrationBehaviorOfFileType(const KORUnicodeString& fileType, KORUnicodeString& behavior);
HRESULT KORVtiGetFileTypeOfExchangeTarget(const KORUnicodeString& target, KORUnicodeString& fileType);
HRESULT KORVtiGetFileTypeOfExtension(const KORUnicodeString& extension, KORUnicodeString& fileType);
// KORVtiGetExchangeTargetTypes, the target types offered for an item, is declared with the save-as-type entries.
// "." and the extension of the target, when the PDM's application tool of its file type lists it; else empty.
KORUnicodeString KORVtiGetExtensionsOfExchangeTarget(const KORUnicodeString& target);
// Forgets the exchange table (tests).
void KORVtiResetClassBehaviorsForExchange();

// The file version of the item's file in the PDM's file catalogue and RQX_FILE_VERSION of its PDM object;
// E_FAIL when the item has no PDM identity, the catalogue does not know the file or the PDM fails.
HRESULT KORVtiGetFileVersion(const KORIDBItemInt_var& item, int32_t& localVersion, int32_t& pdmVersion);
// The PDM database's version and original version as numbers (0 each when unknown); E_FAIL when either
// cannot be read.
HRESULT KORVtiGetVantorelDBVersion(double& version, double& originalVersion);

// The PDM attribute that stores a property of a property group type (a PDM class name such as "KORVA Product"),
// with its size and type: from the first mapping of the property in the first group of the type that maps it.
// 0 found; 3 when the integration store, the type or a mapping of the property is missing; 1 when the PDM fails
// (no PDM error reaches the caller).
short KORVtiGetPropertyGroupAttribute(const KORUnicodeString& property, KORUnicodeString& attribute, short& size,
                                      short& type, const KORUnicodeString& propertyGroupType);
