// The file of a PDM document object on disk: copied from the vault into the PDM work folder, or with the
// documents below it into another folder; the file of a new or checked-out object is used where it lies.
#pragma once

#include <cstdint>

#include "KORUnicodeString.h"
#include "WinHResult.h"

// Into `targetFolder` (rewritten to the host's path form; the object's own folder for a new or checked-out
// object). An empty folder or the PDM work folder takes the copy to the work folder (S_CopyFile2WORK); another
// folder the copy with children, after the notice "CopyNotifyDlg" when the user interface is on and the
// warning flag set. The path is set only on success.
HRESULT KORVtiCopyFile(const long& objectId, const short& classId, KORUnicodeString& path,
                       KORUnicodeString& targetFolder, unsigned char warning);
// Into the work folder, with the light-weight and life-cycle open-file options: S_CopyFile2WORK's answer.
HRESULT KORVtiCopyFile(const long& objectId, const short& classId, KORUnicodeString& path, unsigned char lightWeight,
                       unsigned char lifeCycle);
// The object and the documents below it into the folder by the PDM's "CopyFile" on the object tree: 0 done
// (path and folder set), 1 the PDM failed or refused, E_FAIL no such object or a state outside 0 to 4,
// E_INVALIDARG an empty folder.
HRESULT KORVtiCopyFileWithChildren(const long& objectId, const short& classId, KORUnicodeString& path,
                                   KORUnicodeString& targetFolder);
// The folder with a separator at its end (the host's path form), so that a file name joins it directly; an
// empty folder stays empty.
KORUnicodeString KORVtiFolderInPathForm(const KORUnicodeString& folder);
