// Every hook and notice a lower folder of KORVtiDLL declares, with the function of the higher folder that
// answers it: the one place where the folders' upward calls are wired.
#include "KORVtiDLLHooks.h"

#include "KORVtiCheckOutForEdit.h"

#include "automation/KORVtiVB.h"
#include "display/KORVtiDisplayNameServices.h"
#include "display/KORVtiMaskServices.h"
#include "display/KORVtiMasks.h"
#include "engine/CCADDllApp.h"
#include "engine/KORVtiConnectionDocuments.h"
#include "engine/KORVtiEventsSink.h"
#include "items/KORVtiClassAttributeSrv.h"
#include "items/KORVtiItemHooks.h"
#include "items/KORVtiMigrationManager.h"
#include "lifecycle/KORVtiCOOTFlyManager.h"
#include "lifecycle/KORVtiLifeCycleHooks.h"
#include "lifecycle/KORVtiUndoCheckOut.h"
#include "mapping/KORVtiMappingHooks.h"
#include "mapping/KORVtiMappingMngr.h"
#include "open/KORVtiNewFromServices.h"
#include "open/KORVtiOpenHooks.h"
#include "save/KORVtiSaveDocAndPointingDocs.h"
#include "save/KORVtiSaveHooks.h"
#include "session/KORVtiSessionHooks.h"

void KORVtiRegisterDLLHooks() {
  // The session layer: the connection's host side, its notice before a disconnect, the PDM events sink and
  // the look-ups of the COM utility layer and the behaviour tables.
  KORVtiSetUpSessionDocuments.Register(&KORVtiSetUpDocumentsAtConnect);
  KORVtiPutBackDocumentAfterDisconnect.Register(&KORVtiPutBackDocumentAtDisconnect);
  KORVtiUpdateSessionMasks.Register(&KORVtiUpdateAllMasksInSession);
  KORVtiCheckTemplateProjects.Register(&KORVtiCheckNewFromConfiguration);
  KORVtiBeforeDisconnectNotice.Subscribe([] { KORVtiMigrationManager::ResetAll(); });
  KORVtiBeforeDisconnectNotice.Subscribe([] { KORVtiResetDisplayAttributes(); });
  KORVtiBeforeDisconnectNotice.Subscribe([] { KORVtiMappingMngr::ResetAll(); });
  KORVtiBeforeDisconnectNotice.Subscribe([] { KORVtiMaskServices::ResetAll(); });
  KORVtiVtEventsAdvise.Register(&KORVtiAdviseVtEvents);
  KORVtiVtEventsUnadvise.Register(&KORVtiUnadviseVtEvents);
  KORVtiVtEventsReset.Register(&KORVtiResetVtEventsSink);
  KORVtiVtEventsAdvised.Register(&KORVtiIsVtEventsSinkAdvised);
  KORVtiObjectAttributeValue.Register(&KORVtiClassAttributeSrv::GetObjectAttributeValue);
  KORVtiRevisionDisplaySize.Register(&KORVtiRevisionDisplaySizeOfClass);
  KORVtiFileTypeObjectId.Register(&KORVtiMaskServices::GetFileTypeObjectId);

  // The items: display names and check out on the fly.
  KORVtiLabelledDisplayName.Register(&KORVtiGetVantorelDisplayName);
  KORVtiAttributesDisplayName.Register(&KORVtiGetDisplayNameFromDisplayAttributes);
  KORVtiCheckOutOnTheFly.Register(&KORVtiCOOTFlyManager::AddDoc);

  // The mapping: the save of the attributes it mapped.
  KORVtiSaveMappedAttributes.Register(&KORVtiSaveDocAndPointingDocs::SaveAttributes);

  // The open road: the subscriber follows the documents it initialises.
  KORVtiFollowDBProperty.Register([](const KORDocumentRef& document) { KORVtiCADDllApp->AddDBPropertyCallbacks(document); });
  KORVtiFollowDocument.Register([](const KORDocumentRef& document) { KORVtiCADDllApp->AddDocumentCallbacks(document); });
  // ... and opens a document for edit through the life cycle's check out.
  KORVtiOpenForEdit.Register([](int32_t objectId, int16_t classId, unsigned char lightWeight, KORUnicodeString& path) {
    // The PDM's events and the post-process know the operations this open starts by the flag.
    KORVtiCheckOutForEdit::SetOpenForEdit(1);
    const HRESULT done = KORVtiCheckOutForEdit::KORVtiCheckOutNewRelease(objectId, classId, lightWeight, path);
    KORVtiCheckOutForEdit::SetOpenForEdit(0);
    return done;
  });

  // The save road: the roll back's undo check out.
  KORVtiRollBackUndoCheckOut.Register(
      [](const KORIDBItemInt_var& item) { return KORVtiUndoCheckOut(item, 0, KORVtiUndoCheckOutOfTree); });

  // The life cycle: the automation object's event list.
  KORVtiNoteAutomationEvent.Register(&KORVtiVB::AddEvent);
}
