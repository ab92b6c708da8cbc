// The documents an open could not bring from the vault, gathered until the user is told.
#include "open/KORVtiOpenCopyFailures.h"

#include "KORDocumentServices.h"
#include "KORVtiDlgService.h"
#include "items/KORVtiLinkServices.h"
#include "session/KORVtiPanelStyles.h"

#include <utility>
#include <vector>

namespace {

// The list is a function-local static, so Note and Tell work on the same names for the life of the
// process.
std::vector<KORUnicodeString>& Noted() {
  static std::vector<KORUnicodeString> names;
  return names;
}

}  // namespace

void KORVtiOpenCopyFailures::Note(const KORUnicodeString& fileName) {
  // Names differing only in case count as one: after "Part1", "PART1" is dropped and the first
  // spelling stays.
  for (const KORUnicodeString& known : Noted())
    if (known.EqualsIgnoringCase(fileName)) return;
  Noted().push_back(fileName);
}

void KORVtiOpenCopyFailures::Tell() {
  // The list is emptied before the checks below, so names are forgotten even when the user
  // interface is off.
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
  // Zero or above leaves the name for a later Tell; a negative value shows it now, with any others
  // still waiting.
  if (KORIsOpenStarted() < 0) Tell();
}

void KORVtiOpenCopyFailures::TellMissingPointedFiles(const std::vector<KORDocumentRef>& documents) {
  if (!KORVtiUseUI()) return;
  KORUnicodeString list;
  for (const KORDocumentRef& document : documents) {
    // Fresh for each document, so that one document's paths cannot be listed under the next.
    KORListValKORUnicodeString missing;
    KORVtiLinkServices::MissingPointedFiles(document, missing);
    // A file missing for two documents gives two lines, one under each display name.
    for (const KORUnicodeString& path : missing)
      list += KORUnicodeString("\n") + KORUnicodeString::FromUTF8(document->GetDisplayName()) + KORUnicodeString(": ") + path;
  }
  if (list.IsEmpty()) return;
  (void)KORVtiDlgService::DisplayNotify(
      "OpenPointedFilesMissing", KORListValKORUnicodeString{list}, KORVtiWarningOKPanel, KORVtiMainCatalog,
      KORUnicodeString("These documents point to files that are not on disk, and are opened without them:/p1"));
}
