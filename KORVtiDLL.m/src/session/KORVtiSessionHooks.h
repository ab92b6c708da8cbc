// What the session layer asks of the folders above it. Each hook is answered by one function of a higher
// folder and each notice goes to the functions subscribed, all registered by the library's registration pass
// (KORVtiDLLHooks.cpp) before it builds anything; the folder that answers is named beside each.
#pragma once

#include "IVt.h"
#include "KORDocument.h"
#include "KORIDBItemInt.h"
#include "KORSession.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"
#include "session/KORVtiHook.h"

#include <cstdint>

// ---- The connection

// engine: the documents already in session once the PDM side of a connect is open: as the connect with user
// interface sets them up (state providers, disk check, initialisation, masks), or as a script's connect does.
inline constinit KORVtiHook<void(KORSession&, bool connectWithUI)> KORVtiSetUpSessionDocuments{
    "KORVtiSetUpSessionDocuments"};
// engine: one document of the session after a disconnect: its state providers and event subscriptions
// removed, its masks drawn again without PDM state.
inline constinit KORVtiHook<void(const KORDocumentRef&)> KORVtiPutBackDocumentAfterDisconnect{
    "KORVtiPutBackDocumentAfterDisconnect"};
// display: the masks of every document of the session drawn again.
inline constinit KORVtiHook<void()> KORVtiUpdateSessionMasks{"KORVtiUpdateSessionMasks"};
// open: whether the PDM database can hold the template projects New From offers; S_OK or E_FAIL, silent or
// asking the user.
inline constinit KORVtiHook<HRESULT(unsigned char silent)> KORVtiCheckTemplateProjects{"KORVtiCheckTemplateProjects"};
// items, display, mapping: before a disconnect, each forgets what it read from the PDM.
inline constinit KORVtiNotice KORVtiBeforeDisconnectNotice;

// ---- The PDM events sink, which the engine owns

// engine: advise (once, for clients above 5.16), unadvise, forget the sink without the client, advised now.
inline constinit KORVtiHook<HRESULT()> KORVtiVtEventsAdvise{"KORVtiVtEventsAdvise"};
inline constinit KORVtiHook<HRESULT()> KORVtiVtEventsUnadvise{"KORVtiVtEventsUnadvise"};
inline constinit KORVtiHook<HRESULT()> KORVtiVtEventsReset{"KORVtiVtEventsReset"};
inline constinit KORVtiHook<bool()> KORVtiVtEventsAdvised{"KORVtiVtEventsAdvised"};

// ---- The PDM look-ups of the COM utility layer and the behaviour tables

// items: an attribute of a PDM object as the host shows it, cut to the length.
inline constinit KORVtiHook<HRESULT(const IVtObject&, const KORUnicodeString& attribute, KORUnicodeString& value,
                                    int16_t maxLength)>
    KORVtiObjectAttributeValue{"KORVtiObjectAttributeValue"};
// mapping: the display size the mapping data of the class gives REVISION, else `size`.
inline constinit KORVtiHook<int16_t(const KORUnicodeString& className, int16_t size)> KORVtiRevisionDisplaySize{
    "KORVtiRevisionDisplaySize"};
// display: the PDM object identifier of a file type, -1 when there is none (the display keeps them).
inline constinit KORVtiHook<int(const KORUnicodeString& fileTypeName)> KORVtiFileTypeObjectId{
    "KORVtiFileTypeObjectId"};
