// The undo check out: the PDM gives up the check out of the objects of document items (a revision made by a
// new release goes away), the files of the revisions before are copied back from the vault into each item's
// own folder, and the documents in session are unloaded and reloaded from them. Documents that cannot be
// unloaded stop it or are left out; a modified document is undone only with the user's consent.
#pragma once

#include "KORDocument.h"
#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORRawColl.h"
#include "KORString.h"
#include "WinHResult.h"

#include <vector>

// Modes of the undo: of one document on its own (asked first), or of a document with its children and of the
// roll back of a save.
inline constexpr int KORVtiUndoCheckOutOfTree = 0;
inline constexpr int KORVtiUndoCheckOutOfOneDocument = 1;

// The undo with the host-environment check on open suppressed while it runs.
HRESULT KORVtiUndoCheckOut(const KORIDBItemInt_var& item, int withChildren, int mode);
// The item alone, or with `withChildren` the item and every item below it. S_OK, or the failing step's code;
// E_FAIL when not connected or for no item.
HRESULT KORVtiVantorelUndoCheckOut(const KORIDBItemInt_var& item, int withChildren, int mode);
// The items that may be undone, appended to `valid` in order: documents that can be unloaded, and, with the
// user's consent, modified ones. E_FAIL when the user declines or nothing can be unloaded.
HRESULT KORVtiGetListOfValidDBItemsForUCO(const KORListValKORBaseUnknown_var& items, KORListValKORBaseUnknown_var& valid,
                                          int mode);
// The PDM side: the check out of the items' objects that are checked out is undone at once, all or none; for
// each item the revision whose file now stands for it goes into the ID lists (KORVtiNoObjectId and
// KORVtiNoClassId for an item that was not checked out, whose file stays as it is). Objects of vanished sheets and components made during the check out are deleted afterwards.
// E_FAIL, the PDM unchanged, when an object or its revisions cannot be read or the PDM refuses or fails.
HRESULT KORVtiUndoCheckOutPostProcessing(const KORListValKORBaseUnknown_var& valid, KORRawCollint& objectIds,
                                         KORRawCollint& classIds);
// The file side: the documents are unloaded, each file copied from the vault into its own item's folder, and
// every document unloaded is reloaded, also after a failed copy. E_FAIL for lists of unequal length; else the
// first failure, or the reload's result.
HRESULT KORVtiUndoCheckOutRestoreFiles(const KORListValKORBaseUnknown_var& valid, const KORRawCollint& objectIds,
                                       const KORRawCollint& classIds);
// The "command aborted" warning listing the documents' file names, for "VantorelUndoCheckOut" and
// "VantorelReplaceSelectedRevision"; E_FAIL for an empty list or another command.
HRESULT KORVtiShowUnsavedDocumentsAbort(const std::vector<KORDocumentRef>& documents, const KORString& command);

// The engine's undo check out of a document item: the item alone, or, when the propagation switch is on and
// a document below it is checked out too, the whole tree when the user says so.
HRESULT KORVtiEngineLifeCycleUndoCheckOut(const KORIDBItemInt_var& item);
