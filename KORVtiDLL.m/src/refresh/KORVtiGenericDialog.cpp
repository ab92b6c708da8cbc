// The global refresh's report dialog: one line per row that acts (or every row with the option to show all
// actions), numbered by the row's place, with its action, document, type, revisions with state icons and
// message.
#include "refresh/KORVtiGenericDialog.h"

#include <cstdlib>
#include <string>

#include "KORIDBItem.h"
#include "KORCallbackManager.h"
#include "KORMsgCatalog.h"
#include "KORVtiFramework.h"
#include "KORVtiTraces.h"
#include "refresh/KORVtiGlobalRefreshInfoNew.h"
#include "session/KORVtiOptions.h"

// Fills a list window from two parallel lists, items and process rows, and reports the user's
// choice as a notification. Show drives the work: it first builds the controls, then walks the
// items by position, pairing each with the row of the same index, and makes the window visible
// last. The proposal flag given at construction chooses the title, the wording and icons asked of
// each row, and which revision cells stay blank. OK and the closing gestures end in one helper
// that dispatches a notification through the dialog's callback manager. Those callbacks capture
// the dialog, so the destructor has to remove them.
KORVtiImplementClass(KORVtiGROKNotification, KORImplementation, KORNotification, KORNullLateType)
KORVtiImplementClass(KORVtiGRCancelNotification, KORImplementation, KORNotification, KORNullLateType)
KORVtiImplementClass(KORVtiGenericDialog, KORImplementation, KORDlgDialog, KORNullLateType)

namespace {

void Trace(const char* text) { GetTraceVtiGR().Write(4, text); }

// Cuts after the last separator of either kind: "C:\work\a.b" gives "a.b", a bare name comes back
// whole, and a path that ends in a separator gives an empty string.
std::string FileNameOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Takes out each occurrence, not just a prefix: "KORPart" becomes "Part". The search restarts from
// the beginning after an erasure, so a "KOR" formed by joining the two sides goes too: "KKOROR"
// becomes "KOR", then "". Each pass shortens the text by three, so the loop ends.
std::string WithoutKOR(std::string type) {
  for (std::size_t at; (at = type.find("KOR")) != std::string::npos;) type.erase(at, 3);
  return type;
}

// The notification is handed to the holder before the manager is looked up, so both branches leave
// with it owned. Without a callback manager nothing is sent and just the second trace text is
// written.
void Fire(KORVtiGenericDialog* dialog, KORNotification* notification, const char* fired, const char* without) {
  KORNotification_var held;
  held.Attach(notification);
  if (KORCallbackManager* manager = dialog->GetCallbackManager()) {
    Trace(fired);
    manager->DispatchCallbacks(held.get());
  } else {
    Trace(without);
  }
}

}  // namespace

KORVtiGenericDialog::KORVtiGenericDialog(KORDlgWindow* parent, const KORString& name,
                                         const KORListValKORBaseUnknown_var& items,
                                         const KORListValKORBaseUnknown_var& rows, unsigned long style,
                                         unsigned char proposal)
    : KORDlgDialog(parent, name.Std(), style), _items(items), _proposal(proposal) {
  Trace("--> KORVtiGenericDialog::KORVtiGenericDialog()");
  for (const KORBaseUnknown_var& row : rows)
    if (KORVtiRowOf(row)) _rows.Append(row);
  Trace("<-- KORVtiGenericDialog::KORVtiGenericDialog() : OK");
}

KORVtiGenericDialog::~KORVtiGenericDialog() {
  Trace("--> KORVtiGenericDialog::~KORVtiGenericDialog()");
  // The callbacks registered in Build hold a raw pointer to this dialog; they must go before the
  // object does, or a late notification would call into a destroyed dialog.
  RemoveAnalyseNotificationCBs(this);
  _items.RemoveAll();
  _rows.RemoveAll();
  Trace("<-- KORVtiGenericDialog::~KORVtiGenericDialog() : OK");
}

// Level 0 is this class's own resource file; a higher level is passed to the base one step lower,
// so level 2 here asks the base for its level 1.
std::string KORVtiGenericDialog::GetResourceFilename(int level) const {
  return level == 0 ? std::string("KORVtiGenericDialog") : KORDlgDialog::GetResourceFilename(level - 1);
}

// The catalog's name is not the resource name returned above: texts looked up here belong in the
// "New" catalog. Being static, it serves callers that have no dialog.
KORUnicodeString KORVtiGenericDialog::GetMessage(const KORString& key, const KORUnicodeString& defaultText,
                                                 const KORListValKORUnicodeString& parameters) {
  Trace("<--> KORVtiGenericDialog::GetMessage");
  return KORMsgCatalog::BuildMessage("KORVtiGenericDialogNew", key, defaultText, parameters);
}

bool KORVtiGenericDialog::ShowOnly() {
  // Only the presence of the variable counts, so a value of "0" also switches it on. The static
  // keeps the first answer: a change to the environment later in the process has no effect.
  static const bool set = std::getenv("KORVA_HOLVANE_GR_SHOW_ONLY") != nullptr;
  return set;
}

void KORVtiGenericDialog::Show() {
  Trace("--> KORVtiGenericDialog::Show()");
  // Build has to come first, because CreateReport returns at once while there is no list control.
  // Showing the window last means it appears already filled.
  Build();
  CreateReport();
  if (_proposal) SetOKTitle(GetMessage("OK.Title", KORUnicodeString("OK")).ToUTF8());
  SetVisibility(KORDlgShow);
  Trace("<-- KORVtiGenericDialog::Show() : OK");
}

// Meant to run once per dialog: a second call would create another set of controls and register
// the callbacks again, so that one click would send several notifications.
void KORVtiGenericDialog::Build() {
  Trace("--> KORVtiGenericDialog::Build()");
  _reportFrame = new KORDlgFrame(this, "FrameReport", 1);
  _baseFrame = new KORDlgFrame(_reportFrame, "FrameBase", 0x80001);
  _label = new KORDlgLabel(_baseFrame, "LabelReport", 0);
  _list = new KORDlgMultiList(_baseFrame, "MultilistReport", 0xc0000);
  SetHorizontalAttachment(0, 1, {_reportFrame});
  _baseFrame->SetGridConstraints(0, 0, 1, 1, 30);
  _label->SetGridConstraints(0, 0, 1, 1, 2);
  _list->SetGridConstraints(1, 0, 1, 1, 30);
  AddAnalyseNotificationCB(this, GetDiaOKNotification(), [this](KORCommand* s, KORNotification* n) { OnOK(s, n); });
  // Cancel, close and the window's own close button share one handler, so a listener gets the
  // cancel notification whichever way the user leaves.
  for (const char* closing : {GetDiaCANCELNotification(), GetDiaCLOSENotification(), GetWindCloseNotification()})
    AddAnalyseNotificationCB(this, closing, [this](KORCommand* s, KORNotification* n) { OnCancel(s, n); });
  Trace("<-- KORVtiGenericDialog::Build() : OK");
}

void KORVtiGenericDialog::CreateReport() {
  Trace("--> KORVtiGenericDialog::CreateReport()");
  if (_items.IsEmpty() || _rows.IsEmpty() || !_list) return;
  SetTitle((_proposal ? GetMessage("Title.BeforeRefresh", KORUnicodeString("Global Refresh (Proposal Panel)"))
                      : GetMessage("Title.AfterRefresh", KORUnicodeString("Global Refresh (Result Panel)")))
               .ToUTF8());
  std::vector<std::string> titles;
  // The catalog keys count from 1 and the list's columns from 0: "Column1" heads column 0 and
  // "Column7" column 6.
  for (int c = 1; c <= 7; ++c)
    titles.push_back(
        GetMessage(KORString("FrameReport.FrameBase.MultilistReport.Column" + std::to_string(c)), KORUnicodeString())
            .ToUTF8());
  _list->SetColumnTitles(titles);
  const bool showAll = KORVtiOptions::ShowNoneActions() != 0;
  bool actionable = false;
  for (int r = 1; r <= _items.Size(); ++r) {
    KORIDBItemInt_var item = _items[r] ? KORIDBItemInt_var(_items[r].get()) : KORIDBItemInt_var();
    if (!item) continue;
    // Row r belongs to item r. An item beyond the end of the rows gets an empty row, and the
    // defaults below then stand: action 0, both states -1, no texts or icons.
    KORIGenericProcessInfoNew_var row = r <= _rows.Size() ? KORVtiRowOf(_rows[r]) : KORIGenericProcessInfoNew_var();
    int action = 0, notUnloadable = 0, hostState = -1, pdmState = -1;
    KORString refreshIcon, hostIcon, pdmIcon;
    KORUnicodeString actionText, revision, latest, message;
    if (row) {
      action = row->GetReplaceAction();
      notUnloadable = row->GetNotUnloadableStatus();
      row->GetRefreshIcon(refreshIcon);
      row->GetReplaceActionText(actionText, _proposal);
      row->GetStates(hostState, pdmState);
      row->GetRevisions(revision, latest);
      row->GetStateIcons(hostIcon, pdmIcon, _proposal);
      row->GetMessageText(message, _proposal);
    }
    // Tested before the display filter below. One row that acts and has no unloadability status
    // against it is enough to make OK available.
    if (action != KORVtiReplaceAction::None && notUnloadable == 0) actionable = true;
    if (action == KORVtiReplaceAction::None && !showAll) continue;
    KORUnicodeString path, name;
    (void)item->GetFilePath(path);
    KORDocumentRef document;
    // An item without a loaded document, such as one still to be inserted, is named by its file; a
    // loaded one by its part number property.
    if (FAILED(item->GetDocument(document)) || !document) {
      name = KORUnicodeString::FromUTF8(FileNameOf(path.ToUTF8()));
    } else {
      KORIDBItem_var properties(item.get());
      if (!properties) continue;
      KORListValKORUnicodeString names{KORUnicodeString("CN_PART_NUMBER")}, values;
      // One property is asked for, so its value is at position 1; the lists count from 1. If it
      // cannot be read the name stays empty and the line is still written.
      if (SUCCEEDED(properties->GetProperties(names, values, 0)) && !values.IsEmpty()) name = values[1];
    }
    KORUnicodeString type;
    (void)item->GetFileType(type);
    const bool insertProposed = action == KORVtiReplaceAction::Insert && _proposal;
    const unsigned flags = 0x40;
    // r is both the printed number and the line given to the list, so a hidden row leaves a gap:
    // with row 1 filtered out, the first number shown is 02.
    _list->SetColumnItem(0, KORString::Format("%02d", r).Std(), r, flags);
    _list->SetColumnItem(1, actionText.ToUTF8(), refreshIcon.Std(), r, flags);
    _list->SetColumnItem(2, name.ToUTF8(), r, flags);
    _list->SetColumnItem(3, WithoutKOR(type.ToUTF8()), r, flags);
    // A document only proposed for insertion has no session revision to show yet, so that cell is
    // blank. After the refresh the same action shows it.
    if (insertProposed) _list->SetColumnItem(4, "", r, flags);
    else _list->SetColumnItem(4, revision.ToUTF8(), hostIcon.Std(), r, flags);
    // A document to be removed has no place in the structure any more, so the latest revision is
    // left blank in both panels.
    if (action == KORVtiReplaceAction::Remove) _list->SetColumnItem(5, "", r, flags);
    else _list->SetColumnItem(5, latest.ToUTF8(), pdmIcon.Std(), r, flags);
    _list->SetColumnItem(6, message.ToUTF8(), r, flags);
  }
  const int widths[] = {3, 8, 12, 5, 8, 8, 15};
  for (int c = 0; c < 7; ++c) _list->SetColumnTextWidth(c, widths[c]);
  _list->SetVisibleColumnCount(7);
  // With one row to refresh whose status is not 0, actionable stays false and OK is greyed, just
  // as when the show-only variable is set.
  SetOKSensitivity(actionable && !ShowOnly() ? KORDlgEnable : KORDlgDisable);
  Trace("<-- KORVtiGenericDialog::CreateReport() : OK");
}

void KORVtiGenericDialog::OnOK(KORCommand*, KORNotification*) {
  Trace("--> KORVtiGenericDialog::OnOK()");
  Fire(this, new KORVtiGROKNotification(), "<-- KORVtiGlobalRefreshMonitor::OnOK & fire event",
       "<-> KORVtiCacheManager::OnOK without event");
  Trace("<-- KORVtiGenericDialog::OnOK() : OK");
}

void KORVtiGenericDialog::OnCancel(KORCommand*, KORNotification*) {
  Trace("--> KORVtiGenericDialog::OnCancel()");
  Fire(this, new KORVtiGRCancelNotification(), "<-- KORVtiGlobalRefreshMonitor::OnCancel & fire event",
       "<-> KORVtiCacheManager::OnCancel without event");
  Trace("<-- KORVtiGenericDialog::OnCancel() : OK");
}
