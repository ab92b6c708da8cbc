// The PDM display names of documents (from the user's tree display attributes, or labelled with part
// number, description, revision and state), the display-attribute cache, and the window titles and desk
// names that show them.
#pragma once

#include "KORBaseUnknown.h"
#include "KORDocument.h"
#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORUnicodeString.h"
#include "KORVtiStatic.h"
#include "WinHResult.h"

#include <cstdint>

// The display attributes held since the first request of the connection, their separator,
// and the separator they start from.
extern KORVtiStatic<KORListValKORUnicodeString> KORVtiDisplayAttributesCache;
extern KORVtiStatic<KORUnicodeString> KORVtiDisplayAttributesSeparator;
extern KORVtiStatic<KORUnicodeString> KORVtiDefaultDisplayAttributesSeparator;

// Writes the document's display name into its editor's window title ("/" and "\" made "_") and tells an
// open desk the new name. S_OK without change for a document not in the PDM, or with neither desk nor
// editor; E_FAIL for a null document, one without PDM identity, no frame, or no display name.
HRESULT KORVtiUpdateVantorelDisplayName(const KORDocumentRef& document);
// The catalogue title of a PDM state ("Checked In"); empty for a state that has none (-2: unreadable).
KORUnicodeString KORVtiPdmStateTitle(int state);
// The labelled name: part number (or file name), description, revision and "[ state ] ", each part
// followed by one blank. E_FAIL when the object is null or no document item.
HRESULT KORVtiGetVantorelDisplayName(KORBaseUnknown* object, KORUnicodeString& name);
// The values of the display attributes of the item's PDM object, joined by the separator. S_OK only for a
// name that is not empty.
HRESULT KORVtiGetDisplayNameFromDisplayAttributes(KORIDBItemInt_var item, KORUnicodeString& name, int16_t classId);
// The display attributes and separator of the user's tree preferences for the class, held from the first
// request until KORVtiResetDisplayAttributes, whatever class is asked later. E_FAIL when not connected.
HRESULT KORVtiGetDisplayAttributes(KORListValKORUnicodeString& attributes, KORUnicodeString& separator, int16_t classId);
// Forgets the held display attributes, before a disconnection.
void KORVtiResetDisplayAttributes();
