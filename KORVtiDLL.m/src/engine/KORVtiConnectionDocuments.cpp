// The documents in session at a connect and after a disconnect.
#include "engine/KORVtiConnectionDocuments.h"
#include "open/KORVtiOpenCopyFailures.h"

#include "display/KORVtiMasks.h"
#include "display/KORVtiStateProviders.h"
#include "engine/CCADDllApp.h"
#include "KORHolvaneDocId.h"
#include "KORVtiAttributeCacheMode.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiSessionServices.h"
#include "open/KORVtiOnInitializeDocument.h"
#include "session/KORVantorelServices.h"
#include "session/KORVtiFeatureSwitches.h"
#include "ZELEngine.h"

namespace {

void SetUpDocumentsWithUI(KORSession& session) {
  const std::vector<KORDocumentRef> documents = session.GetDocuments();
  bool outOfStep = false;
  {
    KORVtiAttributeCacheModeGuard cacheMode;
    for (const KORDocumentRef& document : documents) {
      if (KORVtiIsDocValidForVantorel(document) < 0) continue;
      if (UseVantorelIcons()) KORVtiSetStateProviders(document);
      if (UseHolvaneDocEnvMode(-1) == 1) KORVtiPutDocumentInHolvaneEnv(document);
      const std::string& environment = document->GetDocEnvironment();
      if (!environment.empty() && environment != KORHolvaneEnvironmentName) {
        KORVtiCADDllApp->AddHolvaneDocumentCallback(document);
      } else {
        int severity = 0;
        HRESULT checked = E_FAIL;
        {
          KORVtiPerfoInstance probe("KORVtiDBConnection", "Connect | CheckDocSynchroWithDisk");
          checked = KORVtiSessionServices::CheckDocSynchroWithDisk(document, severity);
        }
        if (SUCCEEDED(checked) && severity == 1) {
          ZELEngine::UpdateReadWriteByState({document});
          KORVtiOnInitializeDocument(document);
        } else if (SUCCEEDED(checked) && severity != 0) {
          // The file changed or went away under the document: it can no longer be trusted as the PDM's.
          document->SetSaveFlag(0);
          outOfStep = true;
          KORVtiSetFileDocEnvironment(document);
        }
      }
      KORVtiUpdateMasks(document);
    }
    if (outOfStep) DisplayCriticalMessage("CriticalErrorConnect", KORListValKORUnicodeString());
  }
  // Documents opened before the connect may point to files gone from disk: the user hears of it now.
  KORVtiOpenCopyFailures::TellMissingPointedFiles(documents);
}

// Scripts join a session the user already works in: no state providers of the connect's own, no disk check.
void SetUpDocumentsAfterUI(KORSession& session) {
  const std::vector<KORDocumentRef> documents = session.GetDocuments();
  KORVtiAttributeCacheModeGuard cacheMode;
  for (const KORDocumentRef& document : documents) {
    if (KORVtiIsDocValidForVantorel(document) < 0) continue;
    if (UseHolvaneDocEnvMode(-1) == 1) KORVtiPutDocumentInHolvaneEnv(document);
    ZELEngine::UpdateReadWriteByState({document});
    KORVtiOnInitializeDocument(document);
    KORVtiUpdateMasks(document);
  }
}

}  // namespace

void KORVtiSetUpDocumentsAtConnect(KORSession& session, bool connectWithUI) {
  if (connectWithUI)
    SetUpDocumentsWithUI(session);
  else
    SetUpDocumentsAfterUI(session);
}

void KORVtiPutBackDocumentAtDisconnect(const KORDocumentRef& document) {
  KORVtiRemoveStateProviders(document);
  KORVtiCADDllApp->RemoveDocumentCallbacks(document);
  KORVtiUpdateMasks(document);  // now without PDM state
}
