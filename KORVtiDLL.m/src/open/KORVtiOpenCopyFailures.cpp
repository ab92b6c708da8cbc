// The documents an open could not bring from the vault, gathered until the user is told.
#include "open/KORVtiOpenCopyFailures.h"

#include "KORDocumentServices.h"
#include "KORVtiDlgService.h"
#include "session/KORVtiPanelStyles.h"

#include <utility>
#include <vector>

namespace {

std::vector<KORUnicodeString>& Noted() {
  static std::vector<KORUnicodeString> names;
  return names;
}

}  // namespace

void KORVtiOpenCopyFailures::Note(const KORUnicodeString& fileName) {
  for (const KORUnicodeString& known : Noted())
    if (known.EqualsIgnoringCase(fileName)) return;
  Noted().push_back(fileName);
}

void KORVtiOpenCopyFailures::Tell() {
  const std::vector<KORUnicodeString> names = std::exchange(Noted(), {});
  if (names.empty() || !KORVtiUseUI()) return;
  KORUnicodeString list;
  for (const KORUnicodeString& name : names) list += KORUnicodeString("\n") + name;
  (void)KORVtiDlgService::DisplayNotify(
      "OpenCopyFailed", KORListValKORUnicodeString{list}, KORVtiWarningOKPanel, KORVtiMainCatalog,
      KORUnicodeString("These documents could not be brought from the vault and are not opened:/p1"));
}

void KORVtiOpenCopyFailures::NoteOrTell(const KORUnicodeString& fileName) {
  Note(fileName);
  if (KORIsOpenStarted() < 0) Tell();
}
