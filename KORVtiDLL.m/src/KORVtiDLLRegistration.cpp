// KORVtiDLL's load-time pass: its dictionary entries and static objects in the order of the module's table,
// run by the library's one static registrar. Each class written later adds its rows at its place in that order.
#include "engine/CCADDllApp.h"
#include "engine/KORVtiEventsSink.h"
#include "items/KOREASMPRODUCTDBItem.h"
#include "items/KOREDBItemInPDM.h"
#include "items/KOREDBItemInPDM_DocDescriptor.h"
#include "items/KOREFileDescriptorDBItem.h"
#include "items/KORESheetDBItem.h"
#include "items/KOREVtiProxyDBItem.h"
#include "items/KOREVtiUnreachableItem.h"
#include "items/KOREZELVtiDBItem.h"
#include "KORIGenericProcessInfoNew.h"
#include "KORIVtiScriptsSettingsFactory.h"
#include "KORIVtiVantorelPropertyPageEdtFactory.h"
#include "KORVtiDBConnection.h"
#include "display/KORVtiDisplayNameServices.h"
#include "session/KORVtiBehaviorTables.h"
#include "session/KORVtiFeatureSwitches.h"
#include "display/KORVtiIconProvider.h"
#include "display/KORVtiIconProvider4Drafting.h"
#include "display/KORVtiMaskServices.h"
#include "display/KORVtiMasks.h"
#include "items/KORVtiMigrationManager.h"
#include "lifecycle/KORVtiCOOTFlyManager.h"
#include "mapping/KORVtiMappingDocManager.h"
#include "mapping/KORVtiMappingMngr.h"
#include "refresh/KORVtiGlobalRefreshInfoNew.h"
#include "KORVtiDLLHooks.h"
#include "session/KORVtiModuleStatics.h"
#include "KORVtiRegistrationPass.h"
#include "save/KORVtiSaveDocAndPointingDocs.h"
#include "display/KORVtiShortHelpProvider4Drafting.h"
#include "display/KORVtiShortHelpProvider4Prd.h"
#include "session/VTCOMUtil.h"
#include "open/KORVtiZELHolvaneDocDesc.h"
#include "ZELEngine.h"
#include "engine/KORVtiZELProvider.h"

namespace {

// Registers the library's interfaces, TIE pairs and static objects in one fixed sequence. C++
// leaves the order of static objects in different source files open, so listing them here gives
// the module a single order to rely on. Hooks come first, because objects built later may call
// through them. InterfaceId announces an interface, Pair links a class to an interface through the
// function that creates its TIE, and Static takes an object with its position, name and any
// further arguments. A new row belongs at its place in the sequence, not at the end.
void RegisterKORVtiDLL(KORVtiRegistrationPass& pass) {
  // The calls of the lower subsystem folders into the higher ones, wired before anything is built.
  KORVtiRegisterDLLHooks();
  // The first entry of the whole pass.
  pass.InterfaceId(KORIVtiScriptsSettingsFactory::MetaObject());

  // The second argument is the row's position and rises through the whole pass. Gaps are reserved:
  // the three lists named in the comment further down take 3, 4 and 5, which is why the next
  // static after CCADDllApp is 6. Existing numbers must not be closed up.
  pass.Static(KORVtiDiaTrace, 1, "KORVtiDiaTrace", "KORVti_Dia", "Vantorel (dialog traces)", 0, "STDERR", 1024);
  // The follow-document hooks already registered above use this object, but they read it only when
  // called, so it may be built after them. Its constructor adds the callback for the host's
  // disconnection notice.
  pass.Static(KORVtiCADDllApp, 2, "CCADDllApp");
  // Here come, once written: KORVtiBulkLoadingProcess::_listAlreadyProcessedPaths, _listSelectedPaths and
  // _listAlreadySaved.
  pass.Static(KORVtiCOOTFlyPendingPaths, 6, "KORVtiCOOTFlyPendingPaths");
  // Here comes, once written: the cache of the per-class bulk-loading settings.
  pass.Static(KORVtiDisplayAttributesCache, 9, "KORVtiDisplayAttributesCache");
  // This separator gets no initial text, whereas the default one at position 11 starts as a single
  // space.
  pass.Static(KORVtiDisplayAttributesSeparator, 10, "KORVtiDisplayAttributesSeparator");
  pass.Static(KORVtiDefaultDisplayAttributesSeparator, 11, "KORVtiDefaultDisplayAttributesSeparator", " ");
  pass.Static(KORVtiExchangeSourceTypes, 12, "KORVtiExchangeSourceTypes");
  pass.Static(KORVtiExchangeTargetTypes, 13, "KORVtiExchangeTargetTypes");
  pass.Static(KORVtiExchangeFileTypes, 14, "KORVtiExchangeFileTypes");
  pass.Static(KORVtiExchangeExtensions, 15, "KORVtiExchangeExtensions");
  pass.Static(KORVtiExchangeBehaviors, 16, "KORVtiExchangeBehaviors");
  pass.Static(KORVtiLinkNames, 17, "KORVtiLinkNames");
  pass.Static(KORVtiLinkBehaviorNames, 18, "KORVtiLinkBehaviorNames");

  // The creator function's name joins the interface and the class, here KORIDBItem and
  // KOREASMPRODUCTDBItem, the same two that KORImplementTIE names in the item's source file. All
  // three arguments of a row must agree.
  pass.Pair(KOREASMPRODUCTDBItem::MetaObject(), KORIDBItem::MetaObject(), &CreateTIEKORIDBItemKOREASMPRODUCTDBItem);
  // The component and sheet items name this class in their own class macros, yet each has a row of
  // its own with its own creator.
  pass.Pair(KOREZELVtiDBItem::MetaObject(), KORIDBItem::MetaObject(), &CreateTIEKORIDBItemKOREZELVtiDBItem);
  pass.Pair(KOREFileDescriptorDBItem::MetaObject(), KORIDBItem::MetaObject(),
            &CreateTIEKORIDBItemKOREFileDescriptorDBItem);
  pass.Pair(KORESheetDBItem::MetaObject(), KORIDBItem::MetaObject(), &CreateTIEKORIDBItemKORESheetDBItem);
  pass.Pair(KOREVtiProxyDBItem::MetaObject(), KORIDBItem::MetaObject(), &CreateTIEKORIDBItemKOREVtiProxyDBItem);
  pass.Pair(KOREVtiUnreachableItem::MetaObject(), KORIDBItem::MetaObject(), &CreateTIEKORIDBItemKOREVtiUnreachableItem);
  // The engine needs two rows on two classes: ZELEngine answers KORIVtiEngineInt, the interface
  // through which CCADDllApp disconnects, and ZELEngineCreate answers KORICreateInstance.
  pass.Pair(ZELEngine::MetaObject(), KORIVtiEngineInt::MetaObject(), &CreateTIEKORIVtiEngineIntZELEngine);
  pass.Pair(ZELEngineCreate::MetaObject(), KORICreateInstance::MetaObject(),
            &CreateTIEKORICreateInstanceZELEngineCreate);
  // KORIDBItemInPDM is a separate interface from KORIDBItem and has its own implementing classes,
  // one of them for document descriptors.
  pass.Pair(KOREDBItemInPDM::MetaObject(), KORIDBItemInPDM::MetaObject(), &CreateTIEKORIDBItemInPDMKOREDBItemInPDM);
  pass.Pair(KOREDBItemInPDM_DocDescriptor::MetaObject(), KORIDBItemInPDM::MetaObject(),
            &CreateTIEKORIDBItemInPDMKOREDBItemInPDM_DocDescriptor);
  pass.Pair(KORVtiZELProvider::MetaObject(), KORIVtiProvider::MetaObject(), &CreateTIEKORIVtiProviderKORVtiZELProvider);
  // One class with four interfaces takes four rows, each with a different creator. An interface
  // added to the class needs a further row here.
  pass.Pair(KORVtiZELHolvaneDocDesc::MetaObject(), KORIDocDescriptor::MetaObject(),
            &CreateTIEKORIDocDescriptorKORVtiZELHolvaneDocDesc);
  pass.Pair(KORVtiZELHolvaneDocDesc::MetaObject(), KORIDocDescExits::MetaObject(),
            &CreateTIEKORIDocDescExitsKORVtiZELHolvaneDocDesc);
  pass.Pair(KORVtiZELHolvaneDocDesc::MetaObject(), LifeCycleObject::MetaObject(),
            &CreateTIELifeCycleObjectKORVtiZELHolvaneDocDesc);
  pass.Pair(KORVtiZELHolvaneDocDesc::MetaObject(), KORIHolvaneDocDesc::MetaObject(),
            &CreateTIEKORIHolvaneDocDescKORVtiZELHolvaneDocDesc);

  // Global refresh sets its rows to this status before it knows better: the negation of 12345.
  pass.Static(KORVtiGlobalRefreshUnsetStatus, 19, "KORVtiGlobalRefreshUnsetStatus", -12345);
  // Static members of a class are listed like free objects, with their qualified name as text. The
  // five record lists take positions 20 to 24.
  pass.Static(KORVtiMappingDocManager::_RecordedNames, 20, "KORVtiMappingDocManager::_RecordedNames");
  pass.Static(KORVtiMappingDocManager::_RecordedUUIDs, 21, "KORVtiMappingDocManager::_RecordedUUIDs");
  pass.Static(KORVtiMappingDocManager::_RecordedKinds, 22, "KORVtiMappingDocManager::_RecordedKinds");
  pass.Static(KORVtiMappingDocManager::_RecordedFlags, 23, "KORVtiMappingDocManager::_RecordedFlags");
  pass.Static(KORVtiMappingDocManager::_RecordedRecordList, 24, "KORVtiMappingDocManager::_RecordedRecordList");
  // These are built once per load, not per connection. KORVtiRegisterDLLHooks subscribes
  // KORVtiMappingMngr::ResetAll to the notice before a disconnect, so their lifetime spans several
  // connections.
  pass.Static(KORVtiMappingMngr::_MappingClasses, 25, "KORVtiMappingMngr::_MappingClasses");
  pass.Static(KORVtiMappingMngr::_MappingClassNames, 26, "KORVtiMappingMngr::_MappingClassNames");
  pass.Static(KORVtiMappingMngr::_AdditionnalMappingClasses, 27, "KORVtiMappingMngr::_AdditionnalMappingClasses");
  pass.Static(KORVtiMappingMngr::_AdditionnalMappingClassNames, 28, "KORVtiMappingMngr::_AdditionnalMappingClassNames");
  pass.Static(KORVtiMappingMngr::_RevisionAttributes, 29, "KORVtiMappingMngr::_RevisionAttributes");
  pass.Static(KORVtiMappingMngr::_ForbiddenAttributes, 30, "KORVtiMappingMngr::_ForbiddenAttributes");
  // KORVtiMaskServices also has its ResetAll called before a disconnect, and its
  // GetFileTypeObjectId answers the session layer's file type hook.
  pass.Static(KORVtiMaskServices::_MaskFileTypeIds, 31, "KORVtiMaskServices::_MaskFileTypeIds");
  pass.Static(KORVtiMaskServices::_MaskTexts, 32, "KORVtiMaskServices::_MaskTexts");
  pass.Static(KORVtiMaskServices::_FileTypeObjectIds, 33, "KORVtiMaskServices::_FileTypeObjectIds");
  pass.Static(KORVtiMaskServices::_FileTypeNames, 34, "KORVtiMaskServices::_FileTypeNames");
  pass.Static(KORVtiStateToolTips, 35, "KORVtiStateToolTips");
  // The third class with a ResetAll on that notice; a new static holding data of one connection
  // needs a similar reset.
  pass.Static(KORVtiMigrationManager::_FailedComponentNames, 36, "KORVtiMigrationManager::_FailedComponentNames");
  pass.Static(KORVtiMigrationManager::_FailedItemTypes, 37, "KORVtiMigrationManager::_FailedItemTypes");

  // LifeCycleObject appears a second time, now for another class: the class and interface together
  // make a row distinct.
  pass.Pair(KORVtiConnectionKiller::MetaObject(), LifeCycleObject::MetaObject(),
            &CreateTIELifeCycleObjectKORVtiConnectionKiller);
  pass.Pair(KORVtiDBConnection::MetaObject(), KORIDBConnection::MetaObject(),
            &CreateTIEKORIDBConnectionKORVtiDBConnection);
  // Here comes, once written: KORVtiDeskItemMngr.
  pass.InterfaceId(KORIGenericProcessInfoNew::MetaObject());
  // The interface is announced on the row just before, ahead of the pair that refers to it.
  pass.Pair(KORVtiGlobalRefreshInfoNew::MetaObject(), KORIGenericProcessInfoNew::MetaObject(),
            &CreateTIEKORIGenericProcessInfoNewKORVtiGlobalRefreshInfoNew);
  pass.Pair(KORVtiIconProvider::MetaObject(), KORIIconProvider::MetaObject(), &CreateTIEKORIIconProviderKORVtiIconProvider);
  pass.Pair(KORVtiIconProvider4Drafting::MetaObject(), KORIDftVantorelProvider::MetaObject(),
            &CreateTIEKORIDftVantorelProviderKORVtiIconProvider4Drafting);
  pass.Pair(KORVtiShortHelpProvider4Drafting::MetaObject(), KORIDftShortHelpProvider::MetaObject(),
            &CreateTIEKORIDftShortHelpProviderKORVtiShortHelpProvider4Drafting);
  pass.Pair(KORVtiShortHelpProvider4Prd::MetaObject(), KORIPrdNodeShortHelpProvider::MetaObject(),
            &CreateTIEKORIPrdNodeShortHelpProviderKORVtiShortHelpProvider4Prd);
  // Here come, once written: the pairs of KORVtiVB and KORVtiVBExt.

  pass.Static(KORVtiFrmCtxTrace, 38, "KORVtiFrmCtxTrace", "FrmCtx", "ApplicationFrame context traces", 0, "STDERR",
              1024);
  // Passes 1 where the two other traces pass 0; the output name and the size are the same for all
  // three.
  pass.Static(KORVtiRecordTrace, 39, "KORVtiRecordTrace", "KORVti_Record", "ZEL/DUV. Record State Manager", 1,
              "STDERR", 1024);
  pass.Static(KORVtiRefreshScreenCache, 40, "KORVtiRefreshScreenCache");
  // State of the save class whose SaveAttributes answers the mapping's save hook.
  pass.Static(KORVtiSaveDocAndPointingDocs::_CurrentItem, 41, "KORVtiSaveDocAndPointingDocs::_CurrentItem");
  pass.Static(KORVtiSaveDocAndPointingDocs::_OperationFilePaths, 42, "KORVtiSaveDocAndPointingDocs::_OperationFilePaths");
  pass.Static(KORVtiSaveDocAndPointingDocs::_OperationObjectIds, 43, "KORVtiSaveDocAndPointingDocs::_OperationObjectIds");
  pass.Static(KORVtiSaveDocAndPointingDocs::_OperationClassIds, 44, "KORVtiSaveDocAndPointingDocs::_OperationClassIds");
  pass.Static(KORVtiSaveProgressCatalog, 45, "KORVtiSaveProgressCatalog", "KORVtiSaveProgressInfo");
  // Position 47 is kept free after this row for the event list named below, and 49 in the same way
  // for the path of a document.
  pass.Static(KORVtiVtEventsSource, 46, "KORVtiVtEventsSource");
  // Here comes, once written: the event list of the automation object.
  pass.Static(KORVtiRevisionIdAttribute, 48, "KORVtiRevisionIdAttribute", "RQX_ID");
  // Here comes, once written: the path of the document the automation object opens later.
  pass.Static(VtCADInterface, 50, "VtCADInterface");
  // Given no initial value here. CCADDllApp reads the store only after
  // AttachVtSpecificIntegrationStore has answered 0.
  pass.Static(KORVtiGlobalSpecificIntegrationStore, 51, "KORVtiGlobalSpecificIntegrationStore");
  pass.Static(KORVtiGlobalApplication, 52, "KORVtiGlobalApplication");

  // Announced ahead of the pairs that the comment below places after it.
  pass.InterfaceId(KORIVtiVantorelPropertyPageEdtFactory::MetaObject());
  // Here come, once written: the pairs of KORVtiVantorelPropertyPageEdt and its factory, then those of
  // KORVtiVBExtensions and KORVtiVBExtensionsExt.

  pass.Static(KORVtiGlobalRefreshInfoClassName, 57, "KORVtiGlobalRefreshInfoClassName", "KORVtiGlobalRefreshInfoNew");
}

// A namespace-scope object is constructed while the library loads, so nobody has to call the pass.
// It must stay at this scope: as a local of some function it would not be built until that
// function ran.
const KORVtiRegistrar registrar("KORVtiDLL", &RegisterKORVtiDLL);

}  // namespace
