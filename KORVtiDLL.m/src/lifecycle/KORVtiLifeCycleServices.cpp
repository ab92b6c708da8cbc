// KORVtiLifeCycleServices: the multiple check out and new release through the PDM's GUI store or its
// life-cycle view.
#include "lifecycle/KORVtiLifeCycleServices.h"

#include <string>
#include <vector>

#include "KORIDBItemInPDM.h"
#include "KORPath.h"
#include "KORPdmStates.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiTraces.h"
#include "session/VTCOMUtil.h"

namespace {

// The name under which the PDM takes "check out the latest available revision of what is below".
constexpr const char* kReplaceToLatestOption = "NM_REPLACE_TO_LATEST_AVLBL";
constexpr short kCancelledStatus = 6;

// The objects of one folder: the PDM takes one target folder per run.
struct FolderGroup {
  KORUnicodeString folder;
  IVtObjects objects;
  KORListValKORUnicodeString paths;  // the items' files, for what the caller is told was done
};

FolderGroup* GroupOf(std::vector<FolderGroup>& groups, const KORUnicodeString& folder) {
  for (FolderGroup& group : groups)
    if (group.folder == folder) return &group;
  return nullptr;
}

}  // namespace

HRESULT KORVtiLifeCycleServices::MultipleCheckOut(const KORListValKORBaseUnknown_var& items, unsigned char noDialog,
                                                  KORVtiMultipleOutcome* outcome) {
  return Multiple(items, noDialog, "CHECKOUT", outcome);
}

HRESULT KORVtiLifeCycleServices::MultipleNewRelease(const KORListValKORBaseUnknown_var& items, unsigned char noDialog,
                                                    KORVtiMultipleOutcome* outcome) {
  return Multiple(items, noDialog, "NEWRELEASE", outcome);
}

HRESULT KORVtiLifeCycleServices::Multiple(const KORListValKORBaseUnknown_var& items, unsigned char noDialog,
                                          const char* operation, KORVtiMultipleOutcome* outcome) {
  if (items.IsEmpty()) return S_FALSE;
  KORUnicodeString workFolder;
  KORMakePath(VtCADInterface->GetDefaultWorkFolder(), KORUnicodeString(), workFolder);

  IVtRecordList attributes;
  if (AttachVtRecordList(attributes) != 0) return E_FAIL;
  RecListAddHeader(attributes, "STATE", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
  RecListAddHeader(attributes, "CAD_REF_FILE_NAME", KORVtiColumn::TextSize, KORVtiColumn::TextType);
  RecListAddHeader(attributes, "DIRECTORY", KORVtiColumn::TextSize, KORVtiColumn::TextType);

  IVtSession session = VtCADInterface->GetSession();
  if (!session.IsBound()) return E_FAIL;
  IVtSessionUtil util(session.GetService("VtUtil.VtSessionUtil"));
  IVtMetaInfo meta = session.GetMetaInfo();
  if (!util.IsBound() || !meta.IsBound()) return E_FAIL;
  IVtOperation vtOperation = meta.GetVtOperationByName(operation);
  if (!vtOperation.IsBound()) return E_FAIL;
  const KORUnicodeString mode =
      noDialog ? KORUnicodeString("NODIALOG") : util.CurrentSessionPreference("Life Cycle SetUp", "UseLightLifeCycleScreen");

  IVtGUIServices services;
  if (AttachVtGUIServices(services) != 0) return E_FAIL;
  IVtGUIStore store = services.GetGUIStore();
  if (!store.IsBound()) return E_FAIL;
  IVtObjectStore objectStore = session.GetObjectStore();
  IVtRecordList results;
  if (AttachVtRecordList(results) != 0) return E_FAIL;
  // An operation the PDM does not know cannot be asked for by its identifier.
  const short operationId = S_GetOperIdByName(operation);
  if (operationId < 0) return E_FAIL;

  std::vector<FolderGroup> groups;
  for (int i = 1; i <= items.Size(); ++i) {
    KORIDBItemInt_var item(items[i].get());
    KORIDBItemInPDM_var inPdm(items[i].get());
    if (!item || !inPdm) return E_FAIL;
    KORUnicodeString path, directory, name;
    item->GetFilePath(path);
    KORSplitPath(path, directory, name);
    int32_t objectId = 0;
    int16_t classId = 0;
    if (FAILED(inPdm->GetObjectID(objectId)) || FAILED(inPdm->GetClassID(classId))) return E_FAIL;
    IVtRecord record = S_GetObjectAttributes(attributes, objectId, classId);
    if (!record.IsBound()) return E_FAIL;
    const long state = record.GetValueAsInteger("STATE");
    if (state != KORPdmState::CheckedIn && state != KORPdmState::Released) continue;
    IVtObject object;
    if (AttachVtObject(object, classId) != 0) return E_FAIL;
    object.SetObjectId(objectId);
    object.AddAllAttributes();
    if (object.Retrieve() != 0) return E_FAIL;
    // Each object goes back into its own item's folder, the work folder for an item without one.
    KORUnicodeString folder = workFolder;
    if (!directory.IsEmpty()) KORMakePath(directory, KORUnicodeString(), folder);
    FolderGroup* group = GroupOf(groups, folder);
    if (!group) {
      groups.push_back({folder, objectStore.NewObjects(), {}});
      group = &groups.back();
      if (!group->objects.IsBound()) return E_FAIL;
    }
    group->objects.Add(object);
    group->paths.Append(path);
  }
  if (groups.empty()) return S_FALSE;

  // Each folder's items go to the outcome once its run has answered: done, or not done with every later
  // folder when the user cancelled.
  auto tell = [outcome](const FolderGroup& group, bool done) {
    if (outcome) (done ? outcome->done : outcome->notDone).AppendList(group.paths);
  };
  HRESULT result = S_OK;
  for (auto each = groups.begin(); each != groups.end(); ++each) {
    const FolderGroup& group = *each;
    IVtLifeCycleView view = services.NewLifeCycleView();
    IVtRecordList parameters = view.IsBound() ? view.GetParameters() : IVtRecordList();
    if (!parameters.IsBound()) {
      tell(group, false);
      result = E_FAIL;
      continue;
    }
    RecListAddHeader(parameters, "DIRECTORY", 256, KORVtiColumn::TextType);
    RecListAddHeader(parameters, "OPERATION_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
    parameters.SetValueAsString("DIRECTORY", 0, group.folder);
    parameters.SetValueAsSmallInt("OPERATION_ID", 0, operationId);
    if (noDialog) {
      RecListAddHeader(parameters, kReplaceToLatestOption, KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
      parameters.SetValueAsSmallInt(kReplaceToLatestOption, 0, 1);
    }
    short status = 0;
    if (mode == KORUnicodeString("NO")) {
      view.SetObjects(group.objects);
      view.SetMode(0);
      view.SetOperation(vtOperation);
      status = view.Run();
    } else {
      const bool showDialog = mode != KORUnicodeString("NODIALOG");
      status = std::string_view(operation) == "NEWRELEASE"
                   ? store.MultipleNewRelease(group.objects, parameters, results, showDialog)
                   : store.MultipleCheckOut(group.objects, parameters, results, showDialog);
    }
    // A refusal or a cancel of one folder's objects is no success of the whole.
    if (status == kCancelledStatus) {
      for (auto left = each; left != groups.end(); ++left) tell(*left, false);
      return E_ABORT;
    }
    tell(group, status == 0);
    if (status != 0) {
      GetTraceVtiVB().Write(4, (std::string("KORVtiLifeCycleServices: the PDM refused the multiple ") + operation +
                                " (status " + std::to_string(status) + ")")
                                   .c_str());
      result = E_FAIL;
    }
  }
  return result;
}
