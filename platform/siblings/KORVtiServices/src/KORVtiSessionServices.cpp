// The synchronisation check compares the file as the document last read or wrote it with the file now.
#include "KORVtiSessionServices.h"

HRESULT KORVtiSessionServices::CheckDocSynchroWithDisk(const KORDocumentRef& document, int& severity) {
  severity = KORVtiSynchroNotRelevant;
  if (!document) return E_FAIL;
  const KORDocument::FileStamp& known = document->GetFileStamp();
  if (!known.known) return S_OK;
  const KORDocument::FileStamp now = KORDocument::StampOfFile(document->GetPhysicalPath());
  if (!now.known)
    severity = KORVtiSynchroMissing;
  else
    severity = now == known ? KORVtiSynchroSynchronized : KORVtiSynchroNotSynchronized;
  return S_OK;
}
