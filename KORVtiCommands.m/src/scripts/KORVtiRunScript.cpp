// KORVtiRunScript: the slot's script read from the settings, then run on the current item at the next
// time-out.
#include "scripts/KORVtiRunScript.h"

#include "KORApplication.h"
#include "KORDlgMainWindow.h"
#include "KORDlgNotify.h"
#include "KORSettingRepository.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiPdmScripts.h"

#include <KORVtiItemServices.h>

namespace {

// Activate checks the connection and reads the slot's file and function names, then arms a
// time-out whose callback enters RunDeferred to run the script. The names travel between the two
// in members, so the command must outlive Activate: it requests destruction there only on the
// paths that arm nothing. A non-null _emptyCommand marks a pending time-out, which the destructor
// withdraws.
constexpr int kDelay = 2;
constexpr unsigned long kRefusalPanel = KORDlgNfyError | KORDlgNfyOK | KORDlgNfyModal;

void Refuse(const char* window, const char* key, const char* fallback) {
  const KORUnicodeString title = GetMessageInCatalog(KORVtiMainCatalog, KORString(key) + ".Title", fallback);
  const KORUnicodeString text = GetMessageInCatalog(KORVtiMainCatalog, KORString(key) + ".Text", fallback);
  KORDlgNotify panel(KORDlgMainWindow::Get(), window, kRefusalPanel);
  panel.DisplayBlocked(text.ToUTF8(), title.ToUTF8());
}

}  // namespace

// Slot "01" gives the keys "FileName01" and "FunctionName01".
KORVtiRunScript::KORVtiRunScript(const char* className, const char* slot)
    : KORCommand(nullptr, className, KORCommand::Undefined),
      _fileNameKey(KORString("FileName") + slot),
      _functionNameKey(KORString("FunctionName") + slot) {}

KORVtiRunScript::~KORVtiRunScript() {
  // A time-out still pending holds this object as its data, so it must be removed before the
  // object goes.
  if (!_emptyCommand) return;
  if (KORApplication* application = KORApplication::MainApplication()) application->RemoveTimeOut(kDelay, _emptyCommand);
  KORCommandDeletion(_emptyCommand);
}

int KORVtiRunScript::Activate() {
  if (!KORVtiIsConnected()) {
    Refuse("UserNotConnected", "UserNotConnected", "User not connected");
    RequestDelayedDestruction();
    return 0;
  }
  // Cleared first, so a missing repository or a failed read ends in the NoScript refusal below.
  _fileName = KORString();
  _functionName = KORString();
  if (KORSettingRepositoryHandle settings = KORSettingRepository::GetRepository("VantorelScripts", 0, 1)) {
    KORUnicodeString value;
    if (settings->ReadSetting(_fileNameKey, value) == 0) _fileName = KORString(value.ToUTF8());
    value = KORUnicodeString();
    if (settings->ReadSetting(_functionNameKey, value) == 0) _functionName = KORString(value.ToUTF8());
  }
  if (_fileName.IsEmpty() || _functionName.IsEmpty()) {
    Refuse("NoScript", "NoScript", "No script associated to current command");
    RequestDelayedDestruction();
    return 0;
  }
  KORApplication* application = KORApplication::MainApplication();
  if (!application) {
    RequestDelayedDestruction();
    return 0;
  }
  _emptyCommand = new KORCommand(nullptr, "emptyCommand");
  application->AddTimeOut(kDelay, _emptyCommand, this, [](KORCommand*, void* data) {
    if (data) static_cast<KORVtiRunScript*>(data)->RunDeferred();
  });
  return 0;
}

void KORVtiRunScript::RunDeferred() {
  // Removal takes the same delay and command as AddTimeOut; nulling the pointer afterwards keeps
  // the destructor from deleting the command again.
  if (KORApplication* application = KORApplication::MainApplication()) application->RemoveTimeOut(kDelay, _emptyCommand);
  KORCommandDeletion(_emptyCommand);
  _emptyCommand = nullptr;
  // Local copies, made before destruction is requested, free the run from the members.
  const KORUnicodeString fileName = KORUnicodeString::FromUTF8(_fileName.ConvertToChar());
  const KORUnicodeString functionName = KORUnicodeString::FromUTF8(_functionName.ConvertToChar());
  RequestDelayedDestruction();
  KORIDBItemInt_var item;
  KORIVtiEngineInt_var engine;
  if (SUCCEEDED(KORVtiGetCurrentEngine(engine))) (void)engine->GetCurrentItem(item);
  // With no current document item either, the script is still called, with an empty item.
  if (!item) (void)KORVtiGetCurrentDocAsItem(item);
  VantorelRunScript(item, fileName, functionName);
}
