// Module services the session layer shares: the PDM class look-ups of New From and of the common document
// super-class, the multisite test of the provider, the move of a document out of the Holvane environment
// when it can no longer be trusted as a PDM document, the report of a PDM failure to the current engine and
// the save-interrupted panel.
#pragma once

#include "IVt.h"
#include "KORDocNotifications.h"
#include "KORDocument.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

#include <cstdint>

// The 16-bit class identifier that stands for no class, and the 32-bit object identifier that stands for no
// object: what a reference to nothing holds and what look-ups preset their answers to.
inline constexpr int16_t KORVtiNoClassId = -32767;
inline constexpr int32_t KORVtiNoObjectId = -2147483647;

class KORVantorelServices {
 public:
  // The class whose table the "DocumentTableNameForNewFrom" setting names; S_OK with the no-class value
  // when the setting is empty or names no class; E_FAIL when no PDM session is connected.
  static HRESULT Read_SCE_DocumentTableNameForNewFrom(int16_t& classId);
  // The one super-class of every class the integration's document behaviours manage; S_OK with the no-class
  // value when there is none or there are several; E_FAIL when a PDM object it needs is missing.
  static HRESULT RetrieveCommonDocumentsSuperClassID(int16_t& classId);
};

// Multisite is 1 when the session reaches remote vaults and "CopyFileFromRemoteVault" is exactly "YES";
// -1 on E_FAIL.
HRESULT KORVtiCheckMultisiteEnv(const IVtSession& session, int& multisite);

// A name modification that only gives a document's display name again, its file unchanged: subscribers to
// the name-change event that care about files tell it apart by its class.
class KORVtiDisplayNameChangedNotification : public KORNameModificationNotification {
  KORDeclareClass
};

// Attaches the document to the Holvane environment under the identifier of its storage name; nothing when no
// identifier can be computed.
void KORVtiPutDocumentInHolvaneEnv(const KORDocumentRef& document);

// A document of the Holvane environment goes to the host's "File" environment under its path, keeping its
// display name: marked modified and not saved when its file is gone, its window titled again, and a display
// name change sent on its name-change event. Nothing for other documents.
void KORVtiSetFileDocEnvironment(const KORDocumentRef& document);

// Hands a caught automation exception to the current engine's provider, titled by the operation; nothing
// when there is no current engine.
void KORVtiReportFatalException(const KORUnicodeString& title);

// The panel that tells the user a save was interrupted.
void KORVtiDisplaySaveInterrupted();
