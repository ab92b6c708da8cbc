// Document tests and helpers of the services library: validity for the PDM, dirty tests and the mapping
// mark, physical path, path comparison ignoring case and separator.
#pragma once

#include <KORDocument.h>
#include <KORIDBItemInt.h>
#include <KORUnicodeString.h>

// 0 for a document the PDM can hold (a part, product, drawing or cgr in session); negative otherwise
// (-1 no document, -2 a type the PDM does not hold).
int KORVtiIsDocValidForVantorel(const KORDocumentRef& document);
int KORVtiIsDocValidForVantorel(const KORIDBItemInt_var& item);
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
