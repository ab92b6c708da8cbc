// Open from the PDM: the PDM's open dialog, the choice of documents brought to local disk, and the
// component selection, as the File > Open choosers and scripts call them.
#pragma once

#include "IVt.h"
#include "KORDocument.h"
#include "KORListVal.h"
#include "KORRawColl.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

#include <vector>

// Runs the PDM's open dialog on the classes that manage the host file types of the filters (every managed
// class when none does), with the current PDM project preselected. `objects` is bound only when something
// was chosen. E_FAIL when the PDM raised.
HRESULT S_OpenDialog(const KORUnicodeString& caption, const KORListValKORUnicodeString& filters, IVtObjects& objects,
                     unsigned char offerOpenForEdit, unsigned char& lightWeight, unsigned char& openForEdit);
// Runs the dialog and brings the chosen documents to local disk: `paths` gets the files, `readOnly` one flag
// per path (1 for a checked-in, released or obsolete document). A document whose copy fails is left out.
// When the user chose open for edit (offered only with `offerOpenForEdit` 1), the first document chosen is
// checked out (or given a new release) instead, and its file alone is answered; the check out's result is.
HRESULT VantorelOpenDialog(const KORUnicodeString& caption, const KORListValKORUnicodeString& filters,
                           unsigned char offerOpenForEdit, KORListValKORUnicodeString& paths,
                           KORRawCollint& readOnly);

// The PDM's select-on-query dialog, or without user interface (and outside capture and replay) the component
// the engine's insert call named; the chosen documents (the first only unless `multiple`) copied to the work
// folder, each appended to `paths` when its copy succeeds.
void VantorelSelectComponents(KORListValKORUnicodeString& paths, unsigned char multiple);
// The chosen documents inserted as components under each product; E_FAIL for no product, while disconnected
// or when the PDM raises (the provider is told). The undo is emptied.
HRESULT KORVtiSelectandAddComponent(const std::vector<KORDocumentRef>& products);
HRESULT KORVtiSelectandAddComponent(const KORDocumentRef& product);
