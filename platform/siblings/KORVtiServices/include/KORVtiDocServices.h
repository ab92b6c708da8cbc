// Document tests and helpers of the services library: validity for the PDM, dirty tests and the mapping
// mark, physical path, path comparison ignoring case and separator.
#pragma once

#include <KORDocument.h>
#include <KORIDBItemInt.h>
#include <KORRawColl.h>
#include <KORUnicodeString.h>

#include <string_view>
#include <vector>

// The integration behaviour under which the integration saves a document of that type the first time; empty
// for a type the PDM does not hold.
const char* KORVtiIntegrationBehaviorOfType(std::string_view type);
// Whether a host file extension ("KORPart") names a document type the PDM holds, whose CAD file type bears
// that name.
bool KORVtiGetVantorelTypeFromKORVAType(std::string_view extension);
// 0 for a document the PDM can hold (a part, product, drawing or cgr in session); negative otherwise
// (-1 no document, -2 a type the PDM does not hold).
int KORVtiIsDocValidForVantorel(const KORDocumentRef& document);
int KORVtiIsDocValidForVantorel(const KORIDBItemInt_var& item);
// The same test for the file of a path, by the document type its extension names.
int KORVtiIsPathValidForVantorel(const KORUnicodeString& path);
// S_OK with `dirty` the document's modified flag; E_FAIL for no document.
HRESULT KORVtiIsDirty(const KORDocumentRef& document, int& dirty);
// As KORVtiIsDirty, and also dirty when the document was never saved or its file is gone from disk.
HRESULT KORVtiIsDirtyForSave(const KORDocumentRef& document, int& dirty);
// The mark that the document's attributes changed since they were last mapped to the PDM.
int KORVtiIsMappingDirty(const KORDocumentRef& document);
void KORVtiSetMappingDirty(const KORDocumentRef& document);
void KORVtiUnsetMappingDirty(const KORDocumentRef& document);
// The file the document lies in; E_FAIL (empty) for a document never saved.
HRESULT KORVtjGetPhysicalPath(const KORDocumentRef& document, KORUnicodeString& path);
// Same file, letter case and "/" against "\" apart; empty paths are never the same.
bool KORVtiAreSamePaths(const std::string& path1, const std::string& path2);

// Empties the session's undo log (after operations the host could not undo consistently).
void KORVtiEmptyUndo();
// Empties the undo of the editors of these documents only (null entries are skipped).
void KORVtiEmptyUndoEditorsOfDocuments(const std::vector<KORDocumentRef>& documents);
// Inserts each file as a component under each product document (the file opened when not in session);
// `added` gets the component documents in order. E_FAIL when a file cannot be opened or inserted (the
// components inserted before stay).
HRESULT KORVtiAddSelectedComponents(const KORListValKORUnicodeString& paths, const std::vector<KORDocumentRef>& products,
                                    std::vector<KORDocumentRef>* added);
// The document of that file, taken from the session or opened, with an editor in the application frame when
// there is one; `document` is set only on success. `note` is traced. E_FAIL (or the open's failure) when the
// file cannot be opened.
HRESULT KORVtiOpenEditor(const KORUnicodeString& path, KORDocumentRef& document, const KORUnicodeString& note);
// 1 when the file cannot be written by its owner; -1 when it does not exist.
int KORVtiIsReadOnlyFile(const KORUnicodeString& path);
// Sets or clears the owner's write permission; E_FAIL when the file does not exist or cannot be changed.
HRESULT KORVtiSetReadOnlyAttribute(const KORUnicodeString& path, int readOnly);
// Sets the file's modification time to now; E_FAIL when it does not exist.
HRESULT KORVtiTouch(const KORUnicodeString& path);
// The two lists of (object id, class id) pairs hold the same pairs, however often each occurs: 0; else 1.
// Lists of unequal length within a pair are different (1).
int KORVtiCompareTwoCouplesOfListModuloQuantity(const KORRawCollint& objectIds1, const KORRawCollint& classIds1,
                                                const KORRawCollint& objectIds2, const KORRawCollint& classIds2);

// The lowest host version that reads the document, as "V<version>R<release>": the version that last
// saved it, or the running host's for a document never saved. E_FAIL for no document or a save stamp that
// is not the host's.
HRESULT KORVtjGetMinimalVersionToRead(const KORDocument* document, KORUnicodeString& version);
// The host environment documents are made in: the application and its version ("KORVA V5R13").
HRESULT KORVtiGetKORVAEnvironment(KORUnicodeString& environment);
