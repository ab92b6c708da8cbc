// Version of the PDM client from HKEY_LOCAL_MACHINE\<installation key>: "Version" text, "ServicePack" number.
#include "KORVtiVantorelVersion.h"

#include "KORVtiTraces.h"

#include <KORPdmAutomation.h>
#include <KORUnicodeString.h>
#include <WinRegistry.h>

#include <cctype>
#include <cmath>
#include <string>

// Turns version text into hundredths: "5" gives 500, "5.2" gives 520 and "5.03" gives 503. Signs,
// spaces, a second dot, a trailing dot and a third decimal are refused. On a refusal the function
// returns false before `hundredths` is assigned, so the caller's value stays.
bool KORVtiParseVantorelVersion(std::string_view text, int& hundredths) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view decimals = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  auto digits = [](std::string_view part) {
    for (char c : part)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
  };
  // The limit of six digits keeps the result within int (999999.99 gives 99999999), and the digit
  // check means std::stoi cannot throw.
  if (whole.empty() || whole.size() > 6 || !digits(whole)) return false;
  if (dot != std::string_view::npos && (decimals.empty() || decimals.size() > 2 || !digits(decimals))) return false;
  int value = std::stoi(std::string(whole)) * 100;
  // A single decimal counts tenths, so "5.2" and "5.20" both give 520.
  if (decimals.size() == 1) value += (decimals[0] - '0') * 10;
  if (decimals.size() == 2) value += (decimals[0] - '0') * 10 + (decimals[1] - '0');
  hundredths = value;
  return true;
}

// Rounds instead of truncating because the product can fall just below the whole number: 1.15 *
// 100.0 is slightly under 115 and a plain cast would give 114.
int KORVtiVersionHundredths(double version) { return static_cast<int>(std::lround(version * 100.0)); }

// Both results are zeroed first and filled only once the version text has parsed, so a failure
// leaves 0 and 0.
HRESULT KORVtiGetVantorelCodeVersionHundredths(int& hundredths, int& servicePack) {
  hundredths = 0;
  servicePack = 0;
  std::u16string text;
  if (KORRegGetString(HKEY_LOCAL_MACHINE, KORPdmInstallationKey, u"Version", &text) != ERROR_SUCCESS) {
    GetTraceVti().Write(3, "no PDM client version in the registry");
    return E_FAIL;
  }
  int value = 0;
  if (!KORVtiParseVantorelVersion(KORUnicodeString(text).ToUTF8(), value)) {
    GetTraceVti().Write(1, ("PDM client version not understood: " + KORUnicodeString(text).ToUTF8()).c_str());
    return E_FAIL;
  }
  DWORD pack = 0;
  // A client that publishes no service pack has none.
  if (KORRegGetDword(HKEY_LOCAL_MACHINE, KORPdmInstallationKey, u"ServicePack", &pack) != ERROR_SUCCESS) pack = 0;
  hundredths = value;
  servicePack = static_cast<int>(pack);
  return S_OK;
}

HRESULT KORVtiGetVantorelCodeVersionAndSP(double& version, int& servicePack) {
  int hundredths = 0;
  const HRESULT hr = KORVtiGetVantorelCodeVersionHundredths(hundredths, servicePack);
  version = hundredths / 100.0;
  return hr;
}

HRESULT KORVtiGetVantorelCodeVersion(double& version) {
  int servicePack = 0;
  return KORVtiGetVantorelCodeVersionAndSP(version, servicePack);
}

// The service pack counts only when the versions are equal: 530 with pack 1 satisfies a request
// for 520 pack 4, while 530 with pack 3 does not satisfy 530 pack 4. An unreadable version
// satisfies no request.
bool KORVtiIsVantorelVersionAtLeast(int hundredths, int servicePack) {
  int installed = 0;
  int installedPack = 0;
  if (FAILED(KORVtiGetVantorelCodeVersionHundredths(installed, installedPack))) return false;
  return installed != hundredths ? installed > hundredths : installedPack >= servicePack;
}
