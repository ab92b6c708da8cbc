// The life-cycle services' copies of PDM files from the vault: to the work folder, or with the objects'
// children into folders of the caller's choice.
#include "lifecycle/KORVtiLifeCycleServices.h"

#include <vector>

#include "KORFile.h"
#include "KORPath.h"
#include "KORPdmStates.h"
#include "KORVtiDlgService.h"
#include "KORVtiPerfoManager.h"
#include "WinAutomationError.h"
#include "session/KORVtiVtEventsPause.h"
#include "session/KORVtiCopyFile.h"
#include "session/KORVtiOpenFileOptions.h"
#include "session/KORVtiPanelStyles.h"
#include "session/VTCOMUtil.h"

namespace {

// One group of a split copy: the objects and their folders, with each one's position in the caller's lists.
struct Group {
  // The four lists grow together in Add, so entry k of each describes the same object. positions
  // holds the object's 1-based place in the caller's lists, the only way back from a group's paths
  // to the caller's order.
  KORRawCollint objectIds, classIds, positions;
  KORListValKORUnicodeString folders;
  void Add(int objectId, int classId, const KORUnicodeString& folder, int position) {
    objectIds.Append(objectId);
    classIds.Append(classId);
    folders.Append(folder);
    positions.Append(position);
  }
  bool IsEmpty() const { return objectIds.IsEmpty(); }
};

// The pause is a local object, so it lasts through the copy and ends on return, whatever the copy
// answers.
HRESULT CopyToWorkFolder(const KORRawCollint& objectIds, const KORRawCollint& classIds, KORListValKORUnicodeString& paths,
                         int pause) {
  KORVtiVtEventsPause events(pause != 0);
  return S_CopyFile2WORK_With_List(objectIds, classIds, paths);
}

// An empty result means that no path could be made, for want of a file name or because KORMakePath
// refused. CopyFilesFromVault later takes such an empty path as an object not brought to disk.
KORUnicodeString Joined(const KORUnicodeString& folder, const KORUnicodeString& name) {
  KORUnicodeString out;
  if (name.IsEmpty() || KORMakePath(folder, name, out) != 0) return KORUnicodeString();
  return out;
}

// Whether the PDM holds every object as a document in a state a copy knows (new to obsolete): read for all of
// them before anything is copied, so that one it cannot take leaves no other's files on disk.
bool EveryObjectCopyable(const KORRawCollint& objectIds, const KORRawCollint& classIds) {
  // The headers name the columns to read for each object; the same list serves every turn of the
  // loop.
  IVtRecordList attributes;
  if (AttachVtRecordList(attributes) != 0) return false;
  RecListAddHeader(attributes, "STATE", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
  RecListAddHeader(attributes, "CAD_REF_FILE_NAME", KORVtiColumn::TextSize, KORVtiColumn::TextType);
  for (int i = 1; i <= objectIds.Size(); ++i) {
    IVtRecord record = S_GetObjectAttributes(attributes, objectIds[i], static_cast<short>(classIds[i]));
    // A missing record and an empty file name count alike: there is no document file to copy.
    if (!record || record.GetValueAsString("CAD_REF_FILE_NAME").IsEmpty()) return false;
    const long state = record.GetValueAsInteger("STATE");
    // The range test relies on New being the lowest and Obsolete the highest of the states a copy
    // accepts; a state added outside these bounds would be refused here.
    if (state < KORPdmState::New || state > KORPdmState::Obsolete) return false;
  }
  return true;
}

}  // namespace

// Splits the objects into those for a folder of their own and those for the work folder, runs one
// copy for each group, then puts the paths back in the caller's order. The result is built in a
// local list, so a failure of either group leaves `paths` empty.
HRESULT KORVtiLifeCycleServices::CopyFilesFromVault(const KORRawCollint& objectIds, const KORRawCollint& classIds,
                                                    const KORListValKORUnicodeString& targetFolders,
                                                    KORListValKORUnicodeString& paths, int lightWeight, int pause,
                                                    unsigned char singleRevision) {
  KORVtiPerfoInstance probe("Misc", "CopyFilesFromVault");
  if (objectIds.Size() != classIds.Size()) return E_INVALIDARG;
  paths.RemoveAll();
  // Without folders there is nothing to split: the work-folder copy's answer goes back as it is,
  // without the state check and the one-path-per-object check made below.
  if (targetFolders.IsEmpty()) return CopyToWorkFolder(objectIds, classIds, paths, pause);
  if (targetFolders.Size() != objectIds.Size()) return E_INVALIDARG;
  KORUnicodeString workFolder;
  try {
    // Brought to the same form as the target folders below, since the two are compared as plain
    // strings.
    workFolder = KORVtiFolderInPathForm(VtCADInterface->GetDefaultWorkFolder());
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  try {
    if (!EveryObjectCopyable(objectIds, classIds)) return E_FAIL;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  Group tree, work;
  KORListValKORUnicodeString found;
  for (int i = 1; i <= objectIds.Size(); ++i) {
    const KORUnicodeString folder = KORVtiFolderInPathForm(targetFolders[i]);
    // With work folder W and targets {empty, W, X}, objects 1 and 2 go to the work group and
    // object 3 to the tree group.
    if (!folder.IsEmpty() && folder != workFolder) {
      tree.Add(objectIds[i], classIds[i], folder, i);
    } else {
      work.Add(objectIds[i], classIds[i], folder, i);
    }
    // One empty place per object, whichever its group, so that the paths can later be written by
    // position.
    found.Append(KORUnicodeString());
  }
  HRESULT treeResult = S_OK, workResult = S_OK;
  KORListValKORUnicodeString treePaths, workPaths;
  if (!tree.IsEmpty()) {
    // The panel only informs: its answer is dropped and the copy goes on.
    if (KORVtiUseUI())
      (void)KORVtiDisplayPanel("CopyNotifyDlg", KORVtiWarningNoticePanel, "KORVantorelIntegration",
                               "CopyFileWarning_Propagate.Title", "Copy_File_Warning", "CopyFileWarning_Propagate.Text",
                               "Copy_ALL_CHILDREN", nullptr, KORUnicodeString());
    treeResult = CopyFilesFromVaultPropagate(tree.objectIds, tree.classIds, tree.folders, treePaths, lightWeight, pause,
                                             singleRevision);
  }
  // A failed tree copy fails the whole: the work folder's copies are not made after it.
  if (FAILED(treeResult)) return E_FAIL;
  if (!work.IsEmpty()) workResult = CopyToWorkFolder(work.objectIds, work.classIds, workPaths, pause);
  if (FAILED(treeResult) || FAILED(workResult)) return E_FAIL;
  // A group whose answer does not hold one path per object has not brought them all to disk.
  for (const auto& [group, groupPaths] : {std::pair<const Group*, KORListValKORUnicodeString*>{&tree, &treePaths},
                                          std::pair<const Group*, KORListValKORUnicodeString*>{&work, &workPaths}}) {
    if (group->IsEmpty()) continue;
    // Checked before the loop, which uses the same index k for the group's paths and its
    // positions.
    if (groupPaths->Size() != group->positions.Size()) return E_FAIL;
    for (int k = 1; k <= groupPaths->Size(); ++k) {
      if ((*groupPaths)[k].IsEmpty()) return E_FAIL;
      // If objects 1 and 3 of three went to the tree group, its positions are {1, 3}, and its
      // second path lands in found[3].
      found[group->positions[k]] = (*groupPaths)[k];
    }
  }
  paths = std::move(found);
  return S_OK;
}

// Walks the objects once, noting each one's path and gathering those that need a copy into
// `objects` and `trees`, then has the PDM copy all of them in a single operation. Documents that
// are new or checked out are not copied: they only report where their file already is.
HRESULT KORVtiLifeCycleServices::CopyFilesFromVaultPropagate(const KORRawCollint& objectIds, const KORRawCollint& classIds,
                                                             const KORListValKORUnicodeString& targetFolders,
                                                             KORListValKORUnicodeString& paths, int lightWeight,
                                                             int pause, unsigned char singleRevision) {
  KORVtiPerfoInstance probe("Misc", "CopyFilesFromVaultPropagate");
  if (objectIds.Size() != classIds.Size()) return E_FAIL;
  if (!targetFolders.IsEmpty() && targetFolders.Size() != objectIds.Size()) return E_FAIL;
  // 1 is S_FALSE, a success code that FAILED() does not catch. `paths` is not yet cleared here and
  // stays as the caller passed it.
  if (objectIds.IsEmpty()) return 1;
  paths.RemoveAll();
  // All folders are tried before the PDM is asked for anything. An empty entry stands for the work
  // folder and is not tested.
  for (const KORUnicodeString& folder : targetFolders)
    if (!folder.IsEmpty() && KORFileAccess(folder, KORFileWritable) != 0) return E_FAIL;
  // A KORAutomationError raised anywhere below becomes E_FAIL, with `paths` already emptied.
  try {
    const KORUnicodeString workFolder = KORVtiFolderInPathForm(VtCADInterface->GetDefaultWorkFolder());
    IVtRecordList attributes;
    if (AttachVtRecordList(attributes) != 0) return E_FAIL;
    RecListAddHeader(attributes, "STATE", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
    RecListAddHeader(attributes, "CAD_REF_FILE_NAME", KORVtiColumn::TextSize, KORVtiColumn::TextType);
    RecListAddHeader(attributes, "DIRECTORY", KORVtiColumn::TextSize, KORVtiColumn::TextType);
    IVtSession session = VtCADInterface->GetSession();
    IVtSessionUtil utility;
    if (!session || AttachVtSessionUtil(utility) != 0) return E_FAIL;
    IVtMetaInfo meta = session.GetMetaInfo();
    // Without meta information the identifier becomes -1, so the next test stops before it uses
    // `meta`.
    const short operationId = meta ? S_GetOperIdByName("CopyFile") : short(-1);
    if (operationId < 0 || !meta.GetVtOperation(operationId)) return E_FAIL;
    IVtObjectStore store = session.GetObjectStore();
    IVtObjects objects = store ? store.NewObjects() : IVtObjects();
    IVtRecordList trees;
    if (!objects || AttachVtRecordList(trees) != 0) return E_FAIL;
    // `trees` gets one row per object to copy, in the same order as `objects`.
    RecListAddHeader(trees, "CLASS_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
    RecListAddHeader(trees, "OBJECT_ID", KORVtiColumn::IntegerSize, KORVtiColumn::IntegerType);
    RecListAddHeader(trees, "DIRECTORY", KORVtiColumn::TextSize, KORVtiColumn::TextType);
    RecListAddHeader(trees, "CAD_REF_DIRECTORY", KORVtiColumn::TextSize, KORVtiColumn::TextType);
    RecListAddHeader(trees, "OPERATION_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);

    KORListValKORUnicodeString found;
    bool allKnown = true;
    for (int i = 1; i <= objectIds.Size(); ++i) {
      const short classId = static_cast<short>(classIds[i]);
      IVtRecord record = S_GetObjectAttributes(attributes, objectIds[i], classId);
      const KORUnicodeString fileName = record ? record.GetValueAsString("CAD_REF_FILE_NAME") : KORUnicodeString();
      if (fileName.IsEmpty()) return E_FAIL;  // no document the PDM holds
      const long state = record.GetValueAsInteger("STATE");
      // The path comes from the directory the PDM has on record, not from the target folder given
      // for this object.
      if (state == KORPdmState::New || state == KORPdmState::CheckedOut) {
        found.Append(Joined(KORVtiFolderInPathForm(record.GetValueAsString("DIRECTORY")), fileName));
        continue;
      }
      // Obsolete documents may be copied too, unlike in the multiple check out, which takes only
      // checked-in and released ones.
      if (state != KORPdmState::CheckedIn && state != KORPdmState::Released && state != KORPdmState::Obsolete) {
        found.Append(KORUnicodeString());
        allKnown = false;
        continue;
      }
      // Each object goes to its own folder: one folder must not stand in for another's.
      const KORUnicodeString given = targetFolders.IsEmpty() ? KORUnicodeString() : KORVtiFolderInPathForm(targetFolders[i]);
      const KORUnicodeString target = given.IsEmpty() ? workFolder : given;
      // The path is worked out before the copy has run, and reaches the caller only once the PDM
      // has reported success.
      found.Append(Joined(target, fileName));
      IVtObject object;
      if (AttachVtObject(object, classId) != 0) return E_FAIL;
      object.SetObjectId(objectIds[i]);
      object.AddAllAttributes();
      if (object.Retrieve() != 0) return E_FAIL;
      objects.Add(object);
      // Rows count from 0, so the record count is the index of the next free row: 0 for the first
      // object, 1 for the second. It is read once, before the first write adds the row, so that
      // all five values land in the same one.
      const long row = trees.GetRecordCount();
      trees.SetValueAsSmallInt("CLASS_ID", row, classId);
      trees.SetValueAsInteger("OBJECT_ID", row, objectIds[i]);
      trees.SetValueAsString("DIRECTORY", row, target);
      trees.SetValueAsString("CAD_REF_DIRECTORY", row, target);
      trees.SetValueAsSmallInt("OPERATION_ID", row, operationId);
    }
    // An object the copy cannot take fails it before any tree is copied.
    if (!allKnown) return E_FAIL;
    // When every object is new or checked out there is nothing to copy, and the recorded paths are
    // the whole answer.
    if (objects.GetCount() >= 1) {
      IVtRecordList results;
      // Despite its name this list also goes in with values: row 0 names the work folder and the
      // operation, while each object's own folder stands in `trees`.
      if (AttachVtRecordList(results) != 0) return E_FAIL;
      RecListAddHeader(results, "DIRECTORY", KORVtiColumn::TextSize, KORVtiColumn::TextType);
      RecListAddHeader(results, "CAD_REF_DIRECTORY", KORVtiColumn::TextSize, KORVtiColumn::TextType);
      RecListAddHeader(results, "OPERATION_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
      results.SetValueAsString("DIRECTORY", 0, workFolder);
      results.SetValueAsString("CAD_REF_DIRECTORY", 0, workFolder);
      results.SetValueAsSmallInt("OPERATION_ID", 0, operationId);
      // The column is added only when several revisions may be treated; otherwise the PDM does not
      // see it at all.
      if (!singleRevision) {
        RecListAddHeader(results, "MULTIPLE_REVISION_TREAT", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
        results.SetValueAsSmallInt("MULTIPLE_REVISION_TREAT", 0, 1);
      }
      // Declared outside the test below so that it still exists when the operation runs; inside
      // it, it would be destroyed before the copy.
      KORVtiOpenFileOptions::Scope options;
      // 1 gives "useLightWeightCopyAsDefault=TRUE" and -1 gives FALSE; any other value, such as 0,
      // leaves the default untouched.
      if (lightWeight == -1 || lightWeight == 1) {
        const KORUnicodeString option =
            KORUnicodeString("useLightWeightCopyAsDefault=") + (lightWeight == 1 ? "TRUE" : "FALSE");
        if (FAILED(options.SetText(option))) return E_FAIL;
      }
      KORVtiVtEventsPause events(pause != 0);
      // The PDM's answer decides: paths of a refused or failed copy would name files that are not there.
      if (utility.ExecuteOperationOnTrees(objects, trees, results) != 0) return E_FAIL;
    }
    paths = std::move(found);
    return S_OK;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
}
