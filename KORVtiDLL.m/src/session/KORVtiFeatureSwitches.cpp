// Feature switches and integration options, each worked out on first use from its one source and held for
// the process. A source that cannot be read this time (no PDM client version, no configuration) answers
// the default without holding it, so the next call asks again.
#include "session/KORVtiFeatureSwitches.h"

#include "KOREnvironment.h"
#include "KORFrame.h"
#include "session/KORVtiHeldAnswer.h"
#include "session/KORVtiOptions.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiVantorelVersion.h"
#include "WinAutomationError.h"
#include "session/VTCOMUtil.h"

#include <initializer_list>
#include <optional>

KORVtiStatic<KORUnicodeString> KORVtiRefreshScreenCache;

namespace {

using KORVtiHeld::Cell;
using KORVtiHeld::IsSet;
using KORVtiHeld::Once;
using KORVtiHeld::Upper;

struct Cells {
  Cell wipOnCheckedOut, rollBackFileNameChange, saveInstances, rollBackInstanceDirty, newPropertyBehavior,
      newUndoCheckOutMessage, previewTimeStampDirty, oldSaveModeReleaseFromCO, oldUndoCheckOut, icons;
  short docEnvMode = 1;
};
Cells cells;

struct Release {
  int hundredths;
  int servicePack;
};

// Whether the installed client passes one alternative (version and service pack each at least theirs), or
// reaches `laterVersion` whatever its service pack; empty while its version cannot be read.
std::optional<bool> VersionPasses(std::initializer_list<Release> alternatives, int laterVersion) {
  int version = 0;
  int servicePack = 0;
  if (FAILED(KORVtiGetVantorelCodeVersionHundredths(version, servicePack))) return std::nullopt;
  for (const Release& alternative : alternatives)
    if (version >= alternative.hundredths && servicePack >= alternative.servicePack) return true;
  return version >= laterVersion;
}

// A version gate held once its answer is known.
short VersionGate(Cell& cell, std::initializer_list<Release> alternatives, int laterVersion) {
  if (cell) return static_cast<short>(*cell);
  const std::optional<bool> passes = VersionPasses(alternatives, laterVersion);
  if (!passes) return 0;
  cell = *passes ? 1 : 0;
  return static_cast<short>(*cell);
}

bool EqualsNoCase(const KORUnicodeString& value, const char* text) { return value.EqualsIgnoringCase(KORUnicodeString(text)); }

}  // namespace

short UseMappingDirty() { return 1; }
short UseNewTextIDMapping() { return 1; }
short VantorelDependenceView() { return 1; }

short IsWIPFunctionalityAvailableOnCODocuments() {
  return VersionGate(cells.wipOnCheckedOut, {{520, 6}, {521, 1}}, 522);
}

short UseRollBackFileNameChange() { return VersionGate(cells.rollBackFileNameChange, {{519, 3}}, 520); }

short SaveInstancesInVantorel() {
  if (cells.saveInstances) return static_cast<short>(*cells.saveInstances);
  const std::optional<bool> passes = VersionPasses({{518, 1}}, 519);
  if (!passes) return 0;
  if (!*passes) {
    cells.saveInstances = 0;
    return 0;
  }
  KORUnicodeString value;
  // Only a value actually read is held: a configuration that is not there yet is asked again next time.
  const HRESULT read = VR_GetPrivateProfileString(KORVtiSettings::SaveInstanceData, value);
  const int answer = SUCCEEDED(read) && EqualsNoCase(value, "true") ? 1 : 0;
  if (read == S_OK) cells.saveInstances = answer;
  return static_cast<short>(answer);
}

short RollBackInstanceDirtyCalculation() {
  return static_cast<short>(Once(cells.rollBackInstanceDirty, [] { return IsSet("ZEL_DIRTY_003") ? 1 : 0; }));
}
short UseNewBehaviorZEL003ToManagerProperties() {
  return static_cast<short>(Once(cells.newPropertyBehavior, [] { return IsSet("ZEL_PROPERTY_001") ? 0 : 1; }));
}
short UseNewUCOMessage() {
  return static_cast<short>(Once(cells.newUndoCheckOutMessage, [] { return IsSet("ZEL_UI_001") ? 0 : 1; }));
}
short UsePreviewTSDirty() {
  return static_cast<short>(Once(cells.previewTimeStampDirty, [] { return IsSet("ZEL_DIRTY_001") ? 0 : 1; }));
}
short UseOldSaveModeDuringReleaseFromCO() {
  return static_cast<short>(Once(cells.oldSaveModeReleaseFromCO, [] { return IsSet("ZEL_SCNDSAVE_RELFCO_OLD") ? 1 : 0; }));
}
short UseOldUndoCheckOutMode() {
  return static_cast<short>(Once(cells.oldUndoCheckOut, [] { return IsSet("ZEL_OTHER_001") ? 1 : 0; }));
}
unsigned char UseVantorelIcons() {
  return static_cast<unsigned char>(Once(cells.icons, [] {
    const KORUnicodeString value = Upper("KORVA_HOLVANE_ICONS");
    return value.Std() == u"NO" || value.Std() == u"FALSE" ? 0 : 1;
  }));
}

short UseHolvaneDocEnvMode(short mode) {
  if (mode == 0 || mode == 1) cells.docEnvMode = mode;
  return cells.docEnvMode;
}

unsigned char KORVtiGetRefreshScreen() {
  KORVtiPerfoInstance probe("Misc", "KORVtiGetRefreshScreen");
  KORUnicodeString& cache = *KORVtiRefreshScreenCache;
  KORUnicodeString value = cache;
  if (value.IsEmpty()) {
    // Held only when read from the configuration; a failed read answers "on" and reads again next time.
    if (VR_GetPrivateProfileString(KORVtiSettings::RefreshScreen, value) == S_OK) cache = value;
  }
  return EqualsNoCase(value, "FALSE") ? 0 : 1;
}

void KORVtiRefreshScreen(unsigned char on) {
  KORVtiPerfoInstance probe("Misc", "KORVtiRefreshScreen");
  const KORUnicodeString text(on ? "TRUE" : "FALSE");
  KORUnicodeString& cache = *KORVtiRefreshScreenCache;
  if (cache.Std() == text.Std()) return;
  try {
    VR_WritePrivateProfileString(KORVtiSettings::RefreshScreen, text);
  } catch (const KORAutomationError&) {
    // The setting is the installation's: the PDM lets only an administrator change it, so a user's save keeps
    // it for his own session and leaves the other users' screens alone.
  }
  cache = text;
}

void KORVtiResetRefreshScreen() { *KORVtiRefreshScreenCache = KORUnicodeString(); }

void KORVtiSetMainWindowHandle(HWND window, unsigned char useMainWindow) {
  KORUnicodeString use;
  if (SUCCEEDED(VR_GetPrivateProfileString(KORVtiSettings::UseMainWindowHandle, use)) && EqualsNoCase(use, "NO"))
    return;
  if (!window && useMainWindow == 1) {
    // Without a frame (batch) the PDM's dialogs have no owner.
    if (KORApplicationFrame* frame = KORApplicationFrame::GetFrame()) window = frame->GetMainWindowHandle();
  }
  VtCADInterface->SetMainWindowHandle(window, useMainWindow != 0);
}

void KORVtiResetFeatureSwitches() {
  cells = Cells();
  KORVtiOptions::Reset();
  if (KORVtiRefreshScreenCache.IsBuilt()) KORVtiResetRefreshScreen();
}
