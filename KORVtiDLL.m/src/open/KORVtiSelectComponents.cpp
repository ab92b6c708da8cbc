// The choice of PDM documents as components: the PDM's select-on-query dialog (or, for a script without user
// interface, the component its insert call named), the chosen documents copied to the work folder, and their
// insertion under host products.
#include "KORVtiOpenEntries.h"

#include "KORIVtiProvider.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiItemServices.h"
#include "WinAutomationError.h"
#include "open/KORVtiInsertComponent.h"
#include "session/KORVantorelServices.h"
#include "session/KORVtiCopyFile.h"
#include "session/KORVtiRecord.h"
#include "session/VTCOMUtil.h"

// Turns a choice of PDM objects into local files and hands their paths to the insertion under host
// products. ClassId and ObjectId return references to function statics, so a value written through
// them stays until it is overwritten. ChosenComponents reads them only without user interface and
// with recording off; otherwise the objects come from the dialog or from a recorded answer.
// VantorelSelectComponents then copies the chosen objects and gathers the paths for
// KORVtiSelectandAddComponent.
int16_t& KORVtiInsertComponent::ClassId() {
  static int16_t classId = 0;
  return classId;
}

// Zero stands for no object named: ChosenComponents then answers an empty choice.
int32_t& KORVtiInsertComponent::ObjectId() {
  static int32_t objectId = 0;
  return objectId;
}

namespace {

constexpr const char* kRecordState = "Select Components";

// The components to bring: the dialog's choice (captured or replayed), or the object an insert call named.
IVtObjects ChosenComponents() {
  const KORVtiRecordMode mode = KORVtiGetRecordMode();
  // A replay passes this branch even without user interface, so the recorded choice is used and
  // not the named object.
  if (KORVtiUseUI() == 0 && mode == KORVtiRecordOff) {
    const int16_t classId = KORVtiInsertComponent::ClassId();
    const int32_t objectId = KORVtiInsertComponent::ObjectId();
    IVtObjects one;
    IVtObject object;
    if (classId == 0 || objectId == 0 || AttachVtObjects(one) != 0 || AttachVtObject(object, classId) != 0) return {};
    object.SetObjectId(objectId);
    one.Add(object);
    return one;
  }
  IVtGUIServices services;
  if (AttachVtGUIServices(services) != 0 || !services) return {};
  IVtGUIStore store = services.GetGUIStore();
  if (!store) return {};
  IVtObjects chosen;
  if (mode == KORVtiRecordReplay) {
    BuildVtObjectsFromRecordData(kRecordState, chosen);
    return chosen;
  }
  chosen = store.SelectObjectOnQuery();
  if (mode == KORVtiRecordCapture) {
    IVtObjects recorded = chosen;
    BuildRecordDataFromVtObjects(kRecordState, recorded);
  }
  return chosen;
}

}  // namespace

void VantorelSelectComponents(KORListValKORUnicodeString& paths, unsigned char multiple) {
  if (KORVtiIsConnected() != 1) return;
  IVtObjects components = ChosenComponents();
  if (!components) return;
  long count = components.GetCount();
  // The cut is on objects, not on paths: with five chosen and `multiple` at 0, only the first is
  // tried, and if it cannot be copied no path is added.
  if (multiple == 0 && count > 0) count = 1;
  for (long i = 0; i < count; ++i) {
    IVtObject component = components.GetItem(i);
    if (!component) continue;
    const long objectId = component.GetObjectId();
    const short classId = component.GetClassId();
    IVtRecordList list;
    if (AttachVtRecordList(list) != 0) continue;
    if (!S_GetObjectAttributes(list, objectId, classId) || objectId == KORVtiNoObjectId) continue;
    KORUnicodeString path;
    // Only S_OK counts, since a success code such as 1 does not mean that a file was made.
    if (KORVtiCopyFile(objectId, classId, path, 0, 0) == S_OK && !path.IsEmpty()) paths.Append(path);
  }
}

HRESULT KORVtiSelectandAddComponent(const std::vector<KORDocumentRef>& products) {
  if (products.empty()) return E_FAIL;
  if (KORVtiIsConnected() != 1) {
    KORVtiEmptyUndo();
    return E_FAIL;
  }
  try {
    KORListValKORUnicodeString paths;
    VantorelSelectComponents(paths, 1);
    // An empty list is passed on as well, so the result of a cancelled choice is the one the
    // insertion gives.
    const HRESULT hr = KORVtiAddSelectedComponents(KORListValKORUnicodeString(paths), products, nullptr);
    KORVtiEmptyUndo();
    return hr;
  } catch (const KORAutomationError&) {
    KORIVtiEngineInt_var engine;
    // Telling the provider depends on finding an engine; the undo is emptied and E_FAIL returned
    // either way.
    if (SUCCEEDED(KORVtiGetCurrentEngine(engine)))
      if (KORIVtiProvider_var provider(engine.get()); provider)
        provider->CatchFatalException(KORUnicodeString("KORVtiSelectandAddComponent"));
    KORVtiEmptyUndo();
    return E_FAIL;
  }
}

HRESULT KORVtiSelectandAddComponent(const KORDocumentRef& product) {
  return KORVtiSelectandAddComponent(std::vector<KORDocumentRef>{product});
}
