// The save manager's PDM link update: for each saved item, the links to the children it uses (with the
// instance records of a product's placements) replace its links in the PDM, and the item's cached links
// follow; children the PDM did not link are reported.
#include "save/KORVtiSaveManager.h"
#include "session/KORVtiConnectedState.h"

#include "KORIDBChildrenInt.h"
#include "KORIDBItemInPDM.h"
#include "KORLinkType.h"
#include "KORPath.h"
#include "KORVtiDlgService.h"
#include "KORVtiFramework.h"
#include "KORVtiItemServices.h"
#include "KORVtiDocServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiToolsOptions.h"
#include "WinAutomationError.h"
#include "save/KORVtiInstanceInfoManager.h"
#include "session/KORVtiBehaviorTables.h"
#include "session/KORVtiFeatureSwitches.h"
#include "session/VTCOMUtil.h"

namespace {

using namespace KORVtiColumn;

constexpr const char* kCategory = "KORVtiSaveManager";
constexpr const char* kComposedOf = "RQX_KORVA_COMPOSEDOF";
constexpr const char* kContextual = "RQX_KOR_CONTXT_LNK";
constexpr const char* kDesign = "RQX_KOR_DESIGN_LNK";

// Returns the last part of the path. A text that cannot be split is returned whole, so a bare file
// name passes through unchanged and can still be compared or shown.
KORUnicodeString FileNameOf(const KORUnicodeString& path) {
  KORUnicodeString folder, file;
  return KORSplitPath(path, folder, file) == 0 ? file : path;
}

// Adds one entry about the item to the report window, tied to the item's document when it has one
// and to its path alone otherwise. Message parameters are set when parameterCount is not zero, so
// the count and the list must be passed together.
void Report(const KORString& key, const KORIDBItemInt_var& item, int parameterCount = 0,
            const KORListValKORUnicodeString& parameters = {}) {
  KORUnicodeString path;
  item->GetFilePath(path);
  KORDocumentRef document;
  item->GetDocument(document);
  KORVtiReportError* entry = document ? AddErrorToReport(key, KORVtiMainCatalog, path, document)
                                      : AddErrorToReport(key, KORVtiMainCatalog, path);
  // AddErrorToReport can return null. The message type and parameters are then dropped, and the
  // link update itself is not affected.
  if (!entry) return;
  entry->SetInformationOnErrorType(3);
  if (parameterCount) entry->SetNLSParameters(parameterCount, parameters);
}

// A child the first pass found out of reach. The index is its position in the item's children
// list, counted from 1, so that the link type, position and activity can be asked for again later.
// The file name carries no folder, because it is compared with names reduced the same way.
struct Unreached {
  KORUnicodeString fileName;
  int index = 0;
};

// Reads one text cell, with rows counted from 0. A missing column and a failed read both give an
// empty text, so a caller cannot tell them from a cell that is really empty.
KORUnicodeString Text(const IVtRecordList& list, const char* column, long row) {
  KORUnicodeString value;
  if (list.GetHeaderIndex(column) < 0 || list.GetValueAsString(column, row, value) != 0) return KORUnicodeString();
  return value;
}

}  // namespace

// Wraps the update of one item for the loops over many: an automation exception becomes E_FAIL,
// and each failed item gets one ERR_0014 entry. The instance list is local, so no rows pass from
// one item to the next.
HRESULT KORVtiSaveManager::UpdateLinksReported(const KORIDBItemInt_var& item, unsigned char newItem) {
  IVtRecordList instances;
  HRESULT linked = E_FAIL;
  try {
    linked = UpdateLinksNewCLBOneDBItem(item, newItem, instances);
  } catch (const KORAutomationError&) {
    linked = E_FAIL;
  }
  if (FAILED(linked)) Report("ERR_0014", item);
  return linked;
}

// Works in four stages: sort out the children that cannot be reached or are not loaded, build the
// lists of link behaviors, linked objects and instances, send them to the PDM in one call, then
// refresh the item's cached links or report the refused rows. The failures before that call return
// without having changed any link. The rows gathered in instances stay available to the caller.
HRESULT KORVtiSaveManager::UpdateLinksNewCLBOneDBItem(const KORIDBItemInt_var& item, unsigned char newItem,
                                                      IVtRecordList& instances) {
  KORVtiPerfoInstance probe(kCategory, "::UpdateLinksNewCLBOneDBItem");
  if (!item) return E_FAIL;
  KORIDBChildrenInt_var children;
  // Children the save cannot see (a document not in session) must not replace the links the PDM holds.
  if (FAILED(item->GetChildren(children)) || !children) return E_FAIL;
  int count = 0;
  children->GetCount(count);
  // An item already in the PDM goes on even with no children. The call below then gets an empty
  // list of referenced objects, which is how links to children that were removed are replaced by
  // none.
  if (newItem && count == 0) return S_OK;  // a new object without children has no links to write
  const bool loadContext = KORVtiToolsOptionsValues::ZELLinksLoadContext() != 0;
  // This one value decides both whether instance rows are gathered and which PDM call is made at
  // the end. Reading it once keeps the two in step.
  const bool withInstances = SaveInstancesInVantorel() == 1;
  const bool quantityActiveOnly = KORVtiToolsOptionsValues::QuantityIsActiveOnly() == 1;

  // First pass: the children the save cannot reach and the contextual ones not loaded.
  std::vector<Unreached> unreached;
  std::vector<KORUnicodeString> contextNotLoaded;
  bool unreachedContextual = false;
  // Children are counted from 1 while record list rows are counted from 0, so an index must not be
  // used as a row number.
  for (int i = 1; i <= count; ++i) {
    KORIDBItemInt_var child;
    if (FAILED(children->GetChild(i, child)) || !child) continue;
    KORLinkTypeRef type;
    children->GetLinkType(i, type);
    KORUnicodeString name;
    KORVtiGetLinkBehaviorNameFromType(type, name);
    // With the context option off, a contextual child with this internal descriptor is noted as
    // not loaded. The type is tested for null before its name is read. The same child may also
    // enter the unreached list below, since the two tests are independent.
    if (!loadContext && KORVtiIsItemOfHostType(child, "KORxPDMInternalDescriptor") && type &&
        type->GetName() == KORLinkTypeServices::GetContextual()->GetName()) {
      KORUnicodeString path;
      child->GetFilePath(path);
      contextNotLoaded.push_back(FileNameOf(path));
    }
    // Either host type marks the child as out of reach. Its position is kept for the later stage
    // that finds it through the PDM, and a contextual link among these children also holds back
    // the design links.
    if (KORVtiIsItemOfHostType(child, "KOREDBItemInt_Unreachable") || KORVtiIsItemOfHostType(child, "KORVtiZELHolvaneDocDesc")) {
      KORUnicodeString path;
      child->GetFilePath(path);
      unreached.push_back({FileNameOf(path), i});
      if (name == KORUnicodeString(kContextual)) unreachedContextual = true;
    }
  }

  IVtRecordList itemList, referenced, behaviors;
  if (AttachVtRecordList(itemList) != 0 || AttachVtRecordList(referenced) != 0 || AttachVtRecordList(behaviors) != 0)
    return E_FAIL;
  // A caller may pass a list that is already bound, and the rows of this item are then added to
  // it. An unbound list is attached here before anything is written to it.
  if (!instances.IsBound() && AttachVtRecordList(instances) != 0) return E_FAIL;
  // The item's own record is the parent side of the link calls. It must be read before
  // GetLinkedObjects and before the update, which both take itemList.
  KORIDBItemInPDM_var inPdm(item.get());
  if (inPdm && FAILED(inPdm->GetRecordList(itemList))) return E_FAIL;
  RecListAddHeader(behaviors, "LINK_BEHAVIOR", TextSize, TextType);

  KORUnicodeString integration;
  item->GetIntegrationBehavior(integration);
  KORListValKORUnicodeString toUpdate;
  (void)KORVtiGetLinkBehaviors(integration, toUpdate);  // none listed: only the composition is replaced
  // Taking the design behavior out of toUpdate has two effects: it is not sent as a behavior to
  // replace, and the children linked by it are left out of the referenced rows, since both passes
  // test toUpdate. Locate counts from 1 and gives 0 when the name is absent.
  auto removeDesign = [&toUpdate]() {
    const int at = toUpdate.Locate(KORUnicodeString(kDesign));
    if (at) toUpdate.RemovePosition(at);
    return at != 0;
  };
  // A child the save cannot see keeps the item's design links as the PDM holds them.
  if (unreachedContextual && toUpdate.Contains(KORUnicodeString(kDesign))) {
    removeDesign();
    Report("ERR_0026", item);
  }
  // The test for the design behavior fails if the block above has already removed it, so an item
  // gets one of the two warnings and not both.
  if (!loadContext && !contextNotLoaded.empty() && toUpdate.Contains(KORUnicodeString(kDesign))) {
    removeDesign();
    KORUnicodeString names;
    // All names go into a single message parameter, one per line. One file gives ERR_0027 and two
    // or more give ERR_0028.
    for (const KORUnicodeString& file : contextNotLoaded) names = names + file + KORUnicodeString(u"\n");
    Report(contextNotLoaded.size() > 1 ? "ERR_0028" : "ERR_0027", item, 1, KORListValKORUnicodeString{names});
  }
  // Writing at the row equal to the current record count adds a row. With two behaviors listed
  // they take rows 0 and 1, and the composition added later takes row 2. This must follow the
  // removals above, because later changes to toUpdate would not reach the list.
  for (const KORUnicodeString& behavior : toUpdate) behaviors.SetValueAsString("LINK_BEHAVIOR", behaviors.GetRecordCount(), behavior);

  // Second pass: the children the PDM holds, with their instances.
  auto isUnreached = [&unreached](int index) {
    for (const Unreached& u : unreached)
      if (u.index == index) return true;
    return false;
  };
  // With the option on, an inactive child gets quantity 0 in its row. An active child gets no
  // value, and neither does one whose activity cannot be read, because active starts at 1 and is
  // tested only after a successful call.
  auto addQuantity = [&](long row, int index) {
    if (!quantityActiveOnly) return;
    RecListAddHeader(referenced, "LINK_QUANTITY", SmallIntSize, SmallIntType);
    int active = 1;
    if (SUCCEEDED(children->IsActive(index, active)) && !active) referenced.SetValueAsSmallInt("LINK_QUANTITY", row, 0);
  };
  for (int i = 1; i <= count; ++i) {
    KORIDBItemInt_var child;
    if (FAILED(children->GetChild(i, child)) || !child) continue;
    KORIDBItemInPDM_var childInPdm(child.get());
    // The state starts as not in the PDM, so a child without the PDM interface, or whose state
    // cannot be read, is skipped like one that was never saved. Such a child has no PDM object to
    // link to.
    int state = KORVtiNotInPdm;
    if (childInPdm) childInPdm->GetState(state);
    if (state == KORVtiNotInPdm) continue;
    KORLinkTypeRef type;
    children->GetLinkType(i, type);
    KORUnicodeString name;
    KORVtiGetLinkBehaviorNameFromType(type, name);
    KORUnicodeString childBehavior;
    child->GetIntegrationBehavior(childBehavior);
    // RecListAddRecord must stay the last condition, because it adds a row and so may run only
    // once the other tests have passed. Unreached children are left out here and get their rows
    // from the PDM's own links below, which keeps them from being listed twice.
    if (KORVtiIsDocValidForVantorel(child) < 0 || FAILED(KORVtiState->IsSupportedBehavior(childBehavior)) ||
        !toUpdate.Contains(name) || isUnreached(i) || FAILED(RecListAddRecord(referenced, child)))
      continue;
    // The row just added is the last one, hence the count minus one. The unreached children
    // further down are handled differently: their row number is the count itself, because the row
    // does not exist yet.
    const long row = referenced.GetRecordCount() - 1;
    RecListAddHeader(referenced, "LINK_BEHAVIOR", TextSize, TextType);
    referenced.SetValueAsString("LINK_BEHAVIOR", row, name);
    addQuantity(row, i);
    if (withInstances) {
      KORUnicodeString instanceName;
      children->GetInstanceName(i, instanceName);
      KORMathTransformation position;
      // A child whose position cannot be read keeps its link row but gets no instance rows.
      if (SUCCEEDED(children->GetPosition(i, position)))
        KORVtiInstanceInfoManager::RecListAddInstances(instances, child, instanceName, &position);
    }
  }

  // Children the session cannot reach keep their links through what the PDM already links.
  if (!unreached.empty()) {
    // Asks the PDM what the item links to now, for the behaviors being updated. This has to come
    // before the update call, which replaces those links. A failed query ends the method with the
    // links untouched.
    IVtRecordList linked, query;
    if (AttachVtRecordList(linked) != 0 || AttachVtRecordList(query) != 0) return E_FAIL;
    for (const char* column : {"CAD_REF_FILE_NAME", "RQX_COMPONENT_NAME", "INTEGRATION_BEHAVIOR", "LINK_BEHAVIOR"})
      RecListAddHeader(query, column, TextSize, TextType);
    if (VtCADInterface->GetLinkedObjects(itemList, behaviors, query, linked) != 0) return E_FAIL;
    // Shared by all linked rows of this item. An instance whose name is already in it is not added
    // again, for instance when one unreached child matches two linked objects.
    KORListValKORUnicodeString usedNames;
    for (long k = 0; k < linked.GetRecordCount(); ++k) {
      long objectId = 0, classId = 0;
      linked.GetValueAsInteger("OBJECT_ID", k, objectId);
      linked.GetValueAsInteger("CLASS_ID", k, classId);
      IVtRecordList attributes;
      if (AttachVtRecordList(attributes) != 0) return E_FAIL;
      for (const char* column : {"CAD_REF_FILE_NAME", "RQX_COMPONENT_NAME", "FILE_TYPE"})
        RecListAddHeader(attributes, column, TextSize, TextType);
      IVtRecord record = S_GetObjectAttributes(attributes, objectId, static_cast<short>(classId));
      // An object whose attributes cannot be read cannot be matched by file name, so it is passed
      // over.
      if (!record.IsBound()) continue;
      const KORUnicodeString pdmFile = record.GetValueAsString("CAD_REF_FILE_NAME");
      for (const Unreached& u : unreached) {
        // The match is on the file name without folder. Two unreached children at positions 2 and
        // 5 with the same file name both match one linked object and give two rows, each with its
        // own link behavior, quantity and instance. An unreached child that matches nothing adds
        // no row.
        if (u.fileName != FileNameOf(pdmFile)) continue;
        KORIDBItemInt_var child;
        if (FAILED(children->GetChild(u.index, child)) || !child) continue;
        KORLinkTypeRef type;
        children->GetLinkType(u.index, type);
        KORUnicodeString name, childBehavior;
        KORVtiGetLinkBehaviorNameFromType(type, name);
        child->GetIntegrationBehavior(childBehavior);
        if (!toUpdate.Contains(name) || childBehavior.IsEmpty()) continue;
        // The columns are declared here because the second pass may have added no row, which would
        // leave the list without them.
        for (const char* column : {"CAD_REF_FILE_NAME", "RQX_COMPONENT_NAME", "FILE_TYPE", "INTEGRATION_BEHAVIOR", "LINK_BEHAVIOR"})
          RecListAddHeader(referenced, column, TextSize, TextType);
        RecListAddHeader(referenced, "OBJECT_ID", IntegerSize, IntegerType);
        RecListAddHeader(referenced, "CLASS_ID", SmallIntSize, SmallIntType);
        RecListAddHeader(referenced, "OBJECT_FOUND", SmallIntSize, SmallIntType);
        // Taken once, before the first value is written. That first write creates the row and
        // raises the count, so asking for the count again would point to the row after it.
        const long row = referenced.GetRecordCount();
        const KORUnicodeString component = record.GetValueAsString("RQX_COMPONENT_NAME");
        referenced.SetValueAsString("CAD_REF_FILE_NAME", row, pdmFile);
        referenced.SetValueAsString("RQX_COMPONENT_NAME", row, component);
        referenced.SetValueAsString("FILE_TYPE", row, record.GetValueAsString("FILE_TYPE"));
        referenced.SetValueAsString("INTEGRATION_BEHAVIOR", row, childBehavior);
        referenced.SetValueAsString("LINK_BEHAVIOR", row, name);
        referenced.SetValueAsInteger("OBJECT_ID", row, objectId);
        referenced.SetValueAsSmallInt("CLASS_ID", row, static_cast<short>(classId));
        referenced.SetValueAsSmallInt("OBJECT_FOUND", row, 1);
        addQuantity(row, u.index);
        KORUnicodeString instanceName;
        children->GetInstanceName(u.index, instanceName);
        KORMathTransformation position;
        if (withInstances && !usedNames.Contains(instanceName) && SUCCEEDED(children->GetPosition(u.index, position)))
          KORVtiInstanceInfoManager::RecListAddInstance(instances, pdmFile, component, childBehavior, instanceName,
                                                        &position, usedNames);
      }
    }
  }

  RecListPrintForDebug(itemList, "VtRecordListBeforeUpdateLinks");
  RecListPrintForDebug(behaviors, "VtAllLinkBehaviorsBeforeUpdateLinks");
  RecListPrintForDebug(referenced, "VtReferencedObjectsBeforeUpdateLinks");
  RecListPrintForDebug(instances, "VtInstancesBeforeUpdateLinks");
  // The composition is added after the query for unreached children, so that query does not cover
  // it, and it is replaced whatever behaviors the integration lists.
  behaviors.SetValueAsString("LINK_BEHAVIOR", behaviors.GetRecordCount(), kComposedOf);
  const short status = withInstances ? VtCADInterface->UpdateLinksWithInstances(itemList, referenced, behaviors, instances)
                                     : VtCADInterface->UpdateLinks(itemList, referenced, behaviors);
  if (inPdm) {
    // Read again from the PDM later whatever happened here.
    inPdm->ResetDBLinks();
    // The cached links are filled again only when the PDM accepted the update. After a refusal
    // they stay reset, so that they cannot show links the PDM did not take.
    if (status == 0) {
      KORRawCollint objectIds, classIds, contextual;
      // The three collections run in parallel, one entry per link, with contextual holding 1 or 0.
      // With the context option on they are built from the rows just sent. Otherwise GetDBLinks
      // supplies them, and it must be called after the reset above so that it does not return the
      // former links.
      if (loadContext) {
        for (long row = 0; row < referenced.GetRecordCount(); ++row) {
          long objectId = 0, classId = 0;
          referenced.GetValueAsInteger("OBJECT_ID", row, objectId);
          referenced.GetValueAsInteger("CLASS_ID", row, classId);
          objectIds.Append(static_cast<int>(objectId));
          classIds.Append(static_cast<int>(classId));
          contextual.Append(Text(referenced, "LINK_BEHAVIOR", row) == KORUnicodeString(kContextual) ? 1 : 0);
        }
      } else {
        inPdm->GetDBLinks(objectIds, classIds, contextual);
      }
      inPdm->SetDBLinks(objectIds, classIds, contextual);
    }
  }
  if (status == 0) {
    RecListPrintForDebug(referenced, "VtReferencedObjectsAfterUpdateLinks");
    RecListPrintForDebug(instances, "VtInstancesAfterUpdateLinks");
    return S_OK;
  }
  RecListPrintForDebug(itemList, "VtRecordListAfterUpdateLinksFAILED");
  RecListPrintForDebug(behaviors, "VtAllLinkBehaviorsAfterUpdateLinksFAILED");
  RecListPrintForDebug(referenced, "VtReferencedObjectsAfterUpdateLinksFAILED");
  RecListPrintForDebug(instances, "VtInstancesAfterUpdateLinksFAILED");
  // The PDM marks each row it could not link; the links as they were stay.
  KORListValKORUnicodeString files, integrations, linkBehaviors;
  for (long row = 0; row < referenced.GetRecordCount(); ++row) {
    long returned = 0;
    // A row counts as refused when its status, narrowed to a short, is above zero. A status of 0
    // is passed over, and so is 65535, which narrows to -1. Without the column no row is listed
    // and the report falls back to its general message.
    if (referenced.GetHeaderIndex("VRCAD_RET_STAT") < 0 || referenced.GetValueAsInteger("VRCAD_RET_STAT", row, returned) != 0 ||
        static_cast<short>(returned) <= 0)
      continue;
    KORUnicodeString file = Text(referenced, "FILE_NAME", row);
    // Rows built for unreached children have their name written to CAD_REF_FILE_NAME, so that
    // column is used when FILE_NAME is empty.
    if (file.IsEmpty()) file = Text(referenced, "CAD_REF_FILE_NAME", row);
    const KORUnicodeString behavior = Text(referenced, "INTEGRATION_BEHAVIOR", row);
    const KORUnicodeString link = Text(referenced, "LINK_BEHAVIOR", row);
    // A child placed several times gives several refused rows. It is listed once for the same
    // file, integration behavior and link behavior, and again when one of the three differs.
    bool listed = false;
    for (int i = 1; i <= files.Size() && !listed; ++i)
      listed = files[i] == file && integrations[i] == behavior && linkBehaviors[i] == link;
    if (listed) continue;
    files.Append(file);
    integrations.Append(behavior);
    linkBehaviors.Append(link);
  }
  ReportLinkErrors(files, item, integrations, linkBehaviors);
  return E_FAIL;
}

// Adds one report entry per refused link. The three lists must have the same length and order,
// since one index reads them all. An empty files list means the PDM refused without marking a row,
// and gives one general entry. An item without a document gets no entry here and the call fails.
HRESULT KORVtiSaveManager::ReportLinkErrors(const KORListValKORUnicodeString& files, const KORIDBItemInt_var& item,
                                            const KORListValKORUnicodeString& integrations,
                                            const KORListValKORUnicodeString& linkBehaviors) {
  if (!item) return E_FAIL;
  KORDocumentRef document;
  item->GetDocument(document);
  if (!document) return E_FAIL;
  KORUnicodeString path, behavior;
  item->GetFilePath(path);
  item->GetIntegrationBehavior(behavior);
  const KORUnicodeString itemText = path + KORUnicodeString(" (") + behavior + KORUnicodeString(")");
  if (files.IsEmpty()) {
    AddErrorToReport("ERR_0020Bis", KORVtiMainCatalog, path, document);
    return S_OK;
  }
  for (int i = 1; i <= files.Size(); ++i) {
    KORVtiReportError* entry = AddErrorToReport("ERR_0020", KORVtiMainCatalog, path, document);
    if (!entry) continue;
    // The parameter order is fixed by the message: the link behavior, then the parent item, then
    // the child. Parent and child are both written as a name followed by the integration behavior
    // in brackets.
    entry->SetNLSParameters(3, KORListValKORUnicodeString{
                                   linkBehaviors[i], itemText,
                                   files[i] + KORUnicodeString(" (") + integrations[i] + KORUnicodeString(")")});
  }
  return S_OK;
}

// Updates the links of every saved item in turn. _savedItems and _newItemFlags are read with the
// same index from 1 and must stay parallel. One failed item turns the final result into E_FAIL
// without stopping the others, and the report is shown once, after the loop.
HRESULT KORVtiSaveManager::UpdateLinks(KORIProgressTaskUI* progress) {
  if (progress) progress->SetRange(0, _savedItems.Size());
  HRESULT result = S_OK;
  for (int i = 1; i <= _savedItems.Size(); ++i) {
    KORIDBItemInt_var item(_savedItems[i].get());
    // The save goes on with the next item, but it did not end well: the caller is told.
    if (item && FAILED(UpdateLinksReported(item, static_cast<unsigned char>(_newItemFlags[i])))) result = E_FAIL;
    if (progress) {
      if (i == 1) SetProgressComment(progress, "VTSave.Comment4", "VANTOREL Save 4/5 - Updating links", 0);
      KORUnicodeString text;
      // There may be fewer labels than items, so the index is checked and an item without a label
      // gets an empty one.
      const KORUnicodeString label = i <= _labels.Size() ? _labels[i] : KORUnicodeString();
      progress->SetObject(GetObjectMessage(text, "VTSave.Object4", i, label).ToUTF8());
      progress->SetProgress(i);
    }
  }
  DisplayReporter(GetMessageInCatalog(KORVtiMainCatalog, "UnlinkedDocumentReport.Title", "Report of unlinked documents"));
  return result;
}

// Runs the same link update over a list given by the caller. The items are passed as not new, so
// one without children is still sent to the PDM and not skipped. An entry that is not a database
// item counts as neither done nor failed, and progress still moves on.
HRESULT KORVtiSaveManager::UpdateInstances(KORListValKORBaseUnknown_var items, KORIProgressTaskUI* progress) {
  if (progress) progress->SetRange(0, items.Size());
  HRESULT result = S_OK;
  for (int i = 1; i <= items.Size(); ++i) {
    KORIDBItemInt_var item(items[i].get());
    if (item && FAILED(UpdateLinksReported(item, 0))) result = E_FAIL;
    if (progress) {
      if (i == 1) SetProgressComment(progress, "VTSave.Comment5", "VANTOREL Save 5/5 - Updating instances information", 0);
      KORUnicodeString fileName;
      KORIDBItemInPDM_var inPdm(items[i].get());
      IVtRecordList record;
      // The name shown is read from the item's PDM record, after its links were updated. Unless
      // there is exactly one record the text stays empty; this affects the display alone.
      if (inPdm && AttachVtRecordList(record) == 0 && SUCCEEDED(inPdm->GetRecordList(record)) && record.GetRecordCount() == 1)
        fileName = FileNameOf(Text(record, "FILE_NAME", 0));
      progress->SetObject(fileName.ToUTF8());
      progress->SetProgress(i);
    }
  }
  DisplayReporter(GetMessageInCatalog(KORVtiMainCatalog, "UnlinkedDocumentReport.Title", "Report of unlinked documents"));
  return result;
}

// Runs the update without the report entry and without catching automation exceptions, which
// therefore reach the caller. The instance rows are discarded.
HRESULT KORVtiSaveManager::UpdateLinksOneDBItem(const KORIDBItemInt_var& item, unsigned char newItem) {
  IVtRecordList instances;
  return UpdateLinksNewCLBOneDBItem(item, newItem, instances);
}
