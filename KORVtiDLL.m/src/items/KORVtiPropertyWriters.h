// The property writers of the document items: one named property of a host document written to its root
// product's attributes, its user properties or its knowledge parameters, and the signal that a PDM
// property of a document was modified.
#pragma once

#include <KORDocument.h>
#include <KORListVal.h>
#include <KORParmInterfaces.h>
#include <KORPrdInterfaces.h>
#include <KORSpecInterfaces.h>
#include <KORUnicodeString.h>

#include <WinHResult.h>

// The writer behind SetProperty of every document item. `parameters`, `names` and `valid` are the item's
// parameter cache, filled here when `valid` is 0. Answers 1 for an ignored empty material.
HRESULT KORVtiSetPropertyOfDoc(const KORDocumentRef& document, KORListValKORBaseUnknown_var& parameters,
                               KORListValKORUnicodeString& names, int& valid, const KORUnicodeString& name,
                               const KORUnicodeString& value);
// One of the product attributes of an automation product; `label` is the attribute's catalogue label.
HRESULT KORVtiSetProductDocProperty(const KORVAProduct_var& product, const KORUnicodeString& name,
                                    const KORUnicodeString& value, int& found, KORUnicodeString& label);
// Every user property of the root product whose short name is the name. 1 when a read-only one refused.
HRESULT KORVtiSetProductDocUserProperty(const KORDocumentRef& document, const KORUnicodeString& name,
                                        const KORUnicodeString& value, int& found);
// The parameter listed under the first 30 characters of the name (or them in grave accents); after a write
// the linkable object's document is signalled.
HRESULT KORVtiSetCkeProperty(const KORListValKORBaseUnknown_var& parameters, const KORListValKORUnicodeString& names,
                             const KORUnicodeString& name, const KORUnicodeString& value, int& found,
                             const KORILinkableObject_var& linkable);
// Tells the document of the object that one of its PDM properties was modified; E_FAIL without one.
HRESULT KORVtiSignalDocModification(const KORILinkableObject_var& linkable);
