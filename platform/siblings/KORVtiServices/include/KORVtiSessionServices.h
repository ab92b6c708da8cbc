// Session services of the services library: whether a document in session is still in step with its file.
#pragma once

#include <KORDocument.h>
#include <WinHResult.h>

// Severities of the synchronisation check, as the connect, the engine's refresh and the XML report read them.
enum KORVtiSynchroWithDisk {
  KORVtiSynchroNotRelevant = 0,     // no file to compare with: never read nor written
  KORVtiSynchroSynchronized = 1,    // the file is as the document last read or wrote it
  KORVtiSynchroNotSynchronized = 2, // the file changed behind the session
  KORVtiSynchroMissing = 3,         // the document's file is gone
};

class KORVtiSessionServices {
 public:
  // S_OK with `severity` one of KORVtiSynchroWithDisk; E_FAIL for no document (severity 0).
  static HRESULT CheckDocSynchroWithDisk(const KORDocumentRef& document, int& severity);
};
