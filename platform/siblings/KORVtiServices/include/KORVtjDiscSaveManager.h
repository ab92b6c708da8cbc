// KORVtjDiscSaveManager: the stack of documents a save writes to disk once the PDM has stored them, each
// with a mode (0 not decided, 1 in place, 2 under a new path) and a path; DoSave writes them all or none and
// tells which were saved, which lost their PDM identity (written elsewhere) and which failed.
#pragma once

#include <KORDocument.h>
#include <KORRawColl.h>
#include <KORListVal.h>
#include <KORTaskController.h>
#include <KORUnicodeString.h>

#include <string>
#include <vector>

class KORVtjDiscSaveManager {
 public:
  // Stacks the document once; stacking it again with a mode other than 0 updates mode and path.
  static HRESULT AddDoc(const KORDocumentRef& document, int mode, const KORUnicodeString& path,
                        const KORUnicodeString& label, int flag);
  static void StackedDocuments(std::vector<KORDocumentRef>& documents, KORRawCollint& modes,
                               KORListValKORUnicodeString& paths);
  // Decides the undecided: written in place when dirty for save or mapping-dirty, else taken off the stack.
  // Non-zero, with a report entry, when a document to be written is read-only or no longer in session;
  // nothing is written then.
  static int ManageDirtyDocuments();
  // Writes the stack as one batch, then empties it. E_FAIL when the batch failed: then nothing was written,
  // every stacked document is in `failed`, every old file is intact, and the report says why.
  static HRESULT DoSave(KORIProgressTaskUI* progress, const KORUnicodeString& text,
                        std::vector<KORDocumentRef>& saved, std::vector<KORDocumentRef>& reset,
                        std::vector<KORDocumentRef>& failed);
  static void Reset();

  // Makes the disk save of the document of that path fail, as a full disk would, until cleared.
  static void InjectFailure(const std::string& path);
  static void ClearInjectedFailures();
};
