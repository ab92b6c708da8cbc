// What the File > Open sources of the PDM share: their catalogue texts, their availability, the Holvane
// identifiers of the local files a PDM dialog brought, and the fatal-exception report of their choosers.
#pragma once

#include <KORDocId.h>
#include <KORListVal.h>
#include <KORUnicodeString.h>
#include <WinHResult.h>

#include <string>
#include <vector>

namespace KORVtiFileOpen {
// The text of the key in the integration's catalogue, `fallback` when it has none.
std::string Message(const char* key, const char* fallback);
// 0 with the integration's user interface switched off, else 2 connected and 1 not.
int Availability();
// Makes the engine "ZELEngine" current, as the chooser's dialogs need it.
void SelectEngine();
// The Holvane identifiers of the files, in order (a file the environment names nothing for is left out);
// E_FAIL without the environment.
HRESULT IdentifiersOf(const KORListValKORUnicodeString& paths, std::vector<KORIDocId>& ids);
// Hands an automation exception of the chooser's dialog to the current engine's provider.
void ReportFatalException(const char* title);
}  // namespace KORVtiFileOpen
