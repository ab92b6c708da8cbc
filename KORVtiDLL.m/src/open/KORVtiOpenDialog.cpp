// The PDM's open dialog as File > Open shows it: restricted to the classes that manage the asked host file
// types, the current project preselected (and the one the user picks there made current), its choice
// captured or replayed, and the chosen documents brought to local disk.
#include "KORVtiOpenEntries.h"

#include "KORPdmStates.h"
#include "KORVtiDocServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiTraces.h"
#include "WinAutomationError.h"
#include "KORIDBItemInPDM.h"
#include "KORVtiItemServices.h"
#include "open/KORVtiOpenCopyFailures.h"
#include "open/KORVtiOpenHooks.h"
#include "session/KORVtiRecord.h"
#include "session/KORVtiCopyFile.h"
#include "session/VTCOMUtil.h"

#include <string>

namespace {

constexpr const char* kRecordState = "open";

// The extension a filter names: the text after its last ".", the whole filter when it has none.
KORUnicodeString FilterExtension(const KORUnicodeString& filter) {
  const std::u16string text = filter.Std();
  const auto dot = text.rfind(u'.');
  return KORUnicodeString(dot == std::u16string::npos ? text : text.substr(dot + 1));
}

void AddClass(const IVtClassList& classes, short classId) {
  if (classes.IndexOf(classId) < 0) classes.Add(classId);
}

// The classes the dialog offers for the filters' extensions: those managed by the CAD file types named like
// an extension the integration saves ("*" matches every type), else every managed class.
void CollectClasses(const KORListValKORUnicodeString& extensions, const IVtClassList& classes) {
  IVtCadFileTypes types = KORVtiGlobalSpecificIntegrationStore->GetCadFileTypes();
  const long count = types ? types.GetCount() : 0;
  for (int e = 1; e <= extensions.Size(); ++e) {
    const KORUnicodeString& extension = extensions[e];
    const bool all = extension == KORUnicodeString("*");
    if (!all && !KORVtiGetVantorelTypeFromKORVAType(extension.ToUTF8())) continue;
    for (long t = 0; t < count; ++t) {
      IVtCadFileType type = types.GetItem(t);
      if (!type || (!all && !type.GetFileType().EqualsIgnoringCase(extension))) continue;
      AddClass(classes, type.GetManagedClassId());
      if (!all) break;
    }
  }
  if (classes.GetCount() > 0) return;
  for (long t = 0; t < count; ++t)
    if (IVtCadFileType type = types.GetItem(t)) AddClass(classes, type.GetManagedClassId());
}

void SetControl(const IVtControlsProperties& controls, const char* name, bool visible, int enabled = -1) {
  IVtGUIProperty property = controls.CreateGUIPropertyByName(name);
  if (!property) return;
  property.SetVisible(visible);
  if (enabled >= 0) property.SetEnabled(enabled != 0);
}

bool Checked(const IVtControlsProperties& controls, const char* name) {
  IVtGUIProperty property = controls.CreateGUIPropertyByName(name);
  return property && property.GetChecked();
}

}  // namespace

HRESULT S_OpenDialog(const KORUnicodeString& caption, const KORListValKORUnicodeString& filters, IVtObjects& objects,
                     unsigned char offerOpenForEdit, unsigned char& lightWeight, unsigned char& openForEdit) {
  KORVtiPerfoInstance probe("OpenDialog", "S_OpenDialog");
  objects = IVtObjects();
  try {
    KORListValKORUnicodeString extensions;
    for (int i = 1; i <= filters.Size(); ++i) extensions.Append(FilterExtension(filters[i]));
    if (extensions.Size() == 0) extensions.Append(KORUnicodeString("*"));

    IVtGUIServices services;
    if (AttachVtGUIServices(services) != 0 || !services) return S_OK;
    IVtGUIStore store = services.GetGUIStore();
    IVtOpenDialog dialog = store ? store.NewOpenDialog() : IVtOpenDialog();
    if (!dialog) return S_OK;
    dialog.SetCaption(caption);
    dialog.SetAllowMultipleSelection(true);
    IVtControlsProperties controls = dialog.GetControlsProperties();
    SetControl(controls, "chkReadOnlyObjects", false);
    SetControl(controls, "btnOpenDialogFolders", false);
    SetControl(controls, "cbxClassName", true);
    SetControl(controls, "chkUseLightWeightMode", true, 1);
    if (offerOpenForEdit == 1) SetControl(controls, "chkOpenForEdit", true, 1);

    KORUnicodeString preview;
    VR_GetPrivateProfileString("$User", "OpenDialog", "ShowPreview", KORUnicodeString(), preview);
    if (IVtGUIProperty box = controls.CreateGUIPropertyByName("cbxPreview")) {
      if (preview.EqualsIgnoringCase(KORUnicodeString("true")))
        box.SetChecked(true);
      else if (preview.EqualsIgnoringCase(KORUnicodeString("false")))
        box.SetChecked(false);
    }

    // The current project is preselected, so that the user sees the documents filed under it first.
    long projectId = -1;
    short projectClass = -1;
    if (VtCADInterface->GetProject(projectId, projectClass) != 0) projectId = projectClass = -1;
    if (projectId > 0 && projectClass > 0) {
      IVtObject project;
      if (AttachVtObject(project, projectClass) == 0) {
        project.SetObjectId(projectId);
        project.Retrieve();
        dialog.SetSelectedMainClassObject(project);
      }
    }

    IVtSession session = VtCADInterface->GetSession();
    IVtMetaInfo meta = session ? session.GetMetaInfo() : IVtMetaInfo();
    IVtClassList classes = meta ? meta.NewVtClasses() : IVtClassList();
    if (!classes) return S_OK;
    CollectClasses(extensions, classes);
    if (classes.GetCount() == 0) return S_OK;
    dialog.SetClasses(classes);

    const KORVtiRecordMode mode = KORVtiGetRecordMode();
    if (mode == KORVtiRecordReplay) {
      IVtObjects replayed;
      BuildVtObjectsFromRecordData(kRecordState, replayed);
      if (replayed && replayed.GetCount() > 0) objects = replayed;
    } else {
      dialog.ShowModal();
      IVtObjects chosen = dialog.GetModalResult() == 1 ? dialog.GetSelectedObjects() : IVtObjects();
      if (mode == KORVtiRecordCapture) {
        IVtObjects recorded = chosen;
        BuildRecordDataFromVtObjects(kRecordState, recorded);
      }
      if (!chosen || chosen.GetCount() == 0) return S_OK;
      objects = chosen;
    }
    // The project picked in the dialog becomes current only when no valid one was (the PDM numbers its
    // objects from 1, so 0 names none); a valid earlier project stays current, the pick only having filtered
    // what the dialog listed. A replayed choice leaves the project as it was.
    if (mode == KORVtiRecordOff) {
      if (IVtObject picked = dialog.GetSelectedMainClassObject()) {
        const long pickedId = picked.GetObjectId();
        const short pickedClass = picked.GetClassId();
        if (projectId < 1 || (projectClass < 1 && pickedId > 0 && pickedClass > 0))
          VtCADInterface->SetProjectById(pickedId, pickedClass);
        else
          VtCADInterface->SetProjectById(projectId, projectClass);
      }
    }
    lightWeight = Checked(controls, "chkUseLightWeightMode") ? 1 : 0;
    openForEdit = offerOpenForEdit == 1 && Checked(controls, "chkOpenForEdit") ? 1 : 0;
  } catch (const KORAutomationError&) {
    objects = IVtObjects();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT VantorelOpenDialog(const KORUnicodeString& caption, const KORListValKORUnicodeString& filters,
                           unsigned char offerOpenForEdit, KORListValKORUnicodeString& paths,
                           KORRawCollint& readOnly) {
  paths = KORListValKORUnicodeString();
  readOnly = KORRawCollint();
  IVtObjects objects;
  unsigned char lightWeight = 0, openForEdit = 0;
  const HRESULT hr = S_OpenDialog(caption, filters, objects, offerOpenForEdit, lightWeight, openForEdit);
  if (FAILED(hr) || !objects) return hr;
  if (openForEdit == 1) {
    // Only the first document chosen is checked out for edit: the one the host opens to work on.
    IVtObject first = objects.GetCount() > 0 ? objects.GetItem(0) : IVtObject();
    if (!first) return hr;
    KORUnicodeString path;
    const HRESULT done = KORVtiOpenForEdit(first.GetObjectId(), first.GetClassId(), lightWeight, path);
    if (SUCCEEDED(done) && !path.IsEmpty()) {
      int state = -1;
      KORIDBItemInt_var item;
      if (SUCCEEDED(KORVtiDBItemFromFullPath(path, item)) && item)
        if (KORIDBItemInPDM_var inPdm(item.get()); !inPdm || FAILED(inPdm->GetState(state))) state = -1;
      paths.Append(path);
      readOnly.Append(state == KORPdmState::CheckedIn || state == KORPdmState::Released || state == KORPdmState::Obsolete
                          ? 1
                          : 0);
    }
    return done;
  }
  const long count = objects.GetCount();
  for (long i = 0; i < count; ++i) {
    IVtObject object = objects.GetItem(i);
    if (!object) continue;
    const long objectId = object.GetObjectId();
    const short classId = object.GetClassId();
    IVtObject clone = object.Clone();
    if (clone) clone.Retrieve();
    IVtRecord record = clone ? clone.GetData() : IVtRecord();
    KORUnicodeString path;
    // A copy that fails brings nothing: its document is left out, never given by an empty or stale path, and
    // the user is told which one it was.
    if (KORVtiCopyFile(objectId, classId, path, lightWeight, 1) != S_OK || path.IsEmpty()) {
      KORVtiOpenCopyFailures::Note(record ? record.GetValueAsString("CAD_REF_FILE_NAME") : KORUnicodeString());
      continue;
    }
    const long state = record ? record.GetValueAsInteger("STATE") : -1;
    paths.Append(path);
    readOnly.Append(state == KORPdmState::CheckedIn || state == KORPdmState::Released || state == KORPdmState::Obsolete
                        ? 1
                        : 0);
  }
  KORVtiOpenCopyFailures::Tell();
  return hr;
}
