// The host-environment check on open and save: configuration, support by the database, the environment
// stored in the PDM and the question to the user.
#include "open/KORVtiEnvironmentCheck.h"
#include "session/KORVtiPanelStyles.h"
#include "KORDlgNotify.h"

#include "KORDlgMainWindow.h"
#include "KORIDBItemInPDM.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "session/KORVantorelServices.h"
#include "session/VTCOMUtil.h"
#include "session/VTCOMUtilDetail.h"
#include "WinAutomationError.h"

namespace {

// Decides whether opening or saving may go on when the current KORVA environment differs from the
// one stored in the PDM. The checks first test database support, configuration and suppression,
// then Compare reads both names and asks the user only if they differ. A stored name is either
// plain text or a reference to another object whose name is fetched. Answers from the
// configuration and the suppression flags live in one state shared by the whole process. Whatever
// cannot be determined lets the work continue.
constexpr const char* kEnvironmentAttribute = "RQX_KOR_ENVIRONMENT";

struct CheckState {
  // -1 means not read yet, 0 off and 1 on; the save value below works the same way.
  int openConfigured = -1;
  int saveConfigured = -1;
  unsigned char openSuppressed = 0;
  unsigned char saveSuppressed = 0;
};
// The state is built on the first call and returned by reference, so callers read and write the
// same object.
CheckState& State() {
  static CheckState state;
  return state;
}

// Returns the kept answer when there is one. A failed read counts as off for this call but leaves
// the cache at -1, so the next call reads the setting again.
bool Configured(int& cache, const KORVtiSetting& setting) {
  if (cache >= 0) return cache == 1;
  KORUnicodeString value;
  const HRESULT read = VR_GetPrivateProfileString(setting, value);
  const int on = read == S_OK && value.ToUpper() == KORUnicodeString("TRUE") ? 1 : 0;
  // Only what the PDM's configuration answered is kept: read before a connection, it is asked again.
  if (read == S_OK) cache = on;
  return on == 1;
}

// The stored environment references an environment object, known by its name.
KORUnicodeString ReferencedName(short referencedClassId, long reference) {
  if (reference == KORVtiNoObjectId) return {};  // a reference to nothing
  IVtObject environment;
  // A fresh object of the referenced class is given the identifier and the attribute to fetch
  // before Retrieve, which needs both. Each failure gives an empty name, which Compare treats as
  // nothing stored.
  if (AttachVtObject(environment, referencedClassId) != 0) return {};
  environment.SetObjectId(reference);
  if (environment.AddAttributes("RQX_NAME") != 0 || environment.Retrieve() != 0) return {};
  IVtRecord data = environment.GetData();
  return data ? data.GetValueAsString("RQX_NAME") : KORUnicodeString();
}

enum class Question { Open, OpenOfObject, Save };

// 0 when the user answers No.
int Ask(Question question) {
  const bool save = question == Question::Save;
  // Both open questions show the same text and title; just the window name tells them apart.
  const char* windowName = question == Question::OpenOfObject ? "KORVA Environment1" : "KORVA Environment";
  const KORUnicodeString title = GetMessageInCatalog(
      "ZELOpen", save ? "ZELOpen.WarningOnSave.Title" : "ZELOpen.WarningOnOpen.Title", "KORVA Environment");
  const KORUnicodeString text =
      save ? GetMessageInCatalog("ZELOpen", "ZELOpen.WarningOnSave.Text",
                                 "KORVA-Vantorel Integration has detected that current environment does not match "
                                 "with the environment that appears in the object.\n\nDo you want to save with this "
                                 "environment?")
           : GetMessageInCatalog("ZELOpen", "ZELOpen.WarningOnOpen.Text",
                                 "KORVA-Vantorel Integration has detected that this document is registered with "
                                 "different KORVA Environment.\n To launch correct environment, Close KORVA and open "
                                 "the document from Vantorel.\n\nDo you want to continue work with this environment?");
  // Asked whatever the module's user-interface mode: the caller's suppression is the only way round it.
  KORDlgNotify window(KORDlgMainWindow::Get(), windowName, KORVtiQuestionPanel);
  const int answer = window.DisplayBlocked(text.ToUTF8(), title.ToUTF8());
  // Only answer 4 stops the work; any other result of the panel counts as going on.
  return answer == 4 ? 0 : 1;
}

// Steps shared by the three checks once their preconditions hold: the current environment against the
// stored one.
template <class ReadStored>
int Compare(Question question, ReadStored&& readStored) {
  // The current environment is read first, so the PDM is not asked for the stored one when there
  // is nothing to compare it with. An empty name on either side, or equal names, returns 1 without
  // a question.
  KORUnicodeString current;
  if (FAILED(KORVtiGetKORVAEnvironment(current)) || current.IsEmpty()) return 1;
  KORUnicodeString stored;
  readStored(stored);
  if (stored.IsEmpty() || stored.Compare(current) == KORCompareEqual) return 1;
  return Ask(question);
}

// Only an item of the PDM (state 0 or more) has a stored environment to compare.
bool ItemInPdm(const KORIDBItemInt_var& item) {
  // Callers test the item for null before coming here, as CheckItem does.
  KORIDBItemInPDM_var pdm(item.get());
  int state = -1;
  return pdm && SUCCEEDED(pdm->GetState(state)) && state >= 0;
}

// The open and save checks of a DB item.
int CheckItem(const KORIDBItemInt_var& item, Question question) {
  const bool save = question == Question::Save;
  if (!KORVtiIsEnvironmentCheckSupported() || !item) return 1;
  if (!(save ? KORVtiIsEnvironmentCheckOnSaveConfigured() : KORVtiIsEnvironmentCheckOnOpenConfigured())) return 1;
  // The suppression flag is tested before the item's state, and both before Compare, so a
  // suppressed check neither reads the stored environment nor shows a panel.
  if ((save ? State().saveSuppressed : State().openSuppressed) || !ItemInPdm(item)) return 1;
  return Compare(question, [&](KORUnicodeString& stored) { KORVtiGetStoredKORVAEnvironment(item, stored); });
}

}  // namespace

bool KORVtiIsEnvironmentCheckOnOpenConfigured() {
  return Configured(State().openConfigured, KORVtiSettings::CheckEnvironmentOnOpen);
}

bool KORVtiIsEnvironmentCheckOnSaveConfigured() {
  return Configured(State().saveConfigured, KORVtiSettings::CheckEnvironmentOnSave);
}

bool KORVtiIsEnvironmentCheckSupported() {
  KORUnicodeString version;
  if (FAILED(KORVtiGetPDMDatabaseVersion(version))) return false;
  int number = 0;
  // Offset 2 with length 2 takes the two version digits: "xx19" gives 19 and passes, "xx18" gives
  // 18 and does not. Text that does not scan as a number counts as unsupported.
  return version.SubString(2, 2).Scan("%d", &number) == 1 && number >= 19;
}

void KORVtiGetStoredKORVAEnvironment(const IVtObject& object, KORUnicodeString& name) {
  name = KORUnicodeString();
  if (!object) return;
  try {
    // The attribute is added to a clone and retrieved there, so the caller's object is not the one
    // being changed.
    IVtObject clone = object.Clone();
    if (!clone || clone.AddAttributes(kEnvironmentAttribute) != 0 || clone.Retrieve() != 0) return;
    IVtRecord data = clone.GetData();
    if (!data) return;
    IVtClass vtClass = clone.GetVtClass();
    IVtClassAttribute attribute = vtClass ? vtClass.GetAttributes().ItemByName(kEnvironmentAttribute) : IVtClassAttribute();
    // Zero, also used when the class has no such attribute, means the value is read as text. A
    // positive class identifier means the value is an object identifier, to be resolved into that
    // object's name.
    const short referenced = attribute ? attribute.GetReferencedClassId() : 0;
    name = referenced > 0 ? ReferencedName(referenced, data.GetValueAsInteger(kEnvironmentAttribute))
                          : data.GetValueAsString(kEnvironmentAttribute);
    // Keeps at most the first 1000 characters; shorter names stay whole.
    name = name.Left(1000);
  } catch (const KORAutomationError&) {
    name = KORUnicodeString();
  }
}

// Both identifiers are needed to build the PDM object passed to the other overload. That overload
// handles its own automation errors, so the catch here serves the building of the object.
void KORVtiGetStoredKORVAEnvironment(const KORIDBItemInt_var& item, KORUnicodeString& name) {
  name = KORUnicodeString();
  KORIDBItemInPDM_var pdm(item.get());
  if (!pdm) return;
  int16_t classId = 0;
  int32_t objectId = 0;
  if (FAILED(pdm->GetClassID(classId)) || FAILED(pdm->GetObjectID(objectId))) return;
  try {
    KORVtiGetStoredKORVAEnvironment(VTCOMUtilDetail::ObjectOf(classId, objectId), name);
  } catch (const KORAutomationError&) {
    name = KORUnicodeString();
  }
}

int KORVtiCheckKORVAEnvironmentOnOpen(const KORIDBItemInt_var& item) { return CheckItem(item, Question::Open); }

// Starts from a PDM object, so there is no item state to test as in CheckItem; the other
// conditions are the same and also return 1 when unmet.
int KORVtiCheckKORVAEnvironmentOnOpenOfObject(const IVtObject& object) {
  if (!KORVtiIsEnvironmentCheckSupported() || !object || !KORVtiIsEnvironmentCheckOnOpenConfigured() ||
      State().openSuppressed)
    return 1;
  return Compare(Question::OpenOfObject, [&](KORUnicodeString& stored) { KORVtiGetStoredKORVAEnvironment(object, stored); });
}

int KORVtiCheckKORVAEnvironmentOnSave(const KORIDBItemInt_var& item) { return CheckItem(item, Question::Save); }

void KORVtiSuppressEnvironmentCheckOnOpen(unsigned char suppress) { State().openSuppressed = suppress; }
void KORVtiSuppressEnvironmentCheckOnSave(unsigned char suppress) { State().saveSuppressed = suppress; }
unsigned char KORVtiIsEnvironmentCheckOnOpenSuppressed() { return State().openSuppressed; }

// The flag found is saved before it is set, which makes nesting work: an inner suppression finds 1
// and puts back 1, and the outer one then restores the original 0.
KORVtiEnvironmentCheckSuppression::KORVtiEnvironmentCheckSuppression(Check check)
    : _check(check), _before(check == Open ? State().openSuppressed : State().saveSuppressed) {
  (check == Open ? State().openSuppressed : State().saveSuppressed) = 1;
}

KORVtiEnvironmentCheckSuppression::~KORVtiEnvironmentCheckSuppression() {
  (_check == Open ? State().openSuppressed : State().saveSuppressed) = _before;
}

// Fresh state puts both settings back to -1, so the next check reads them again. A suppression
// object still alive will afterwards write back the flag it had saved.
void KORVtiResetEnvironmentCheck() { State() = CheckState(); }
