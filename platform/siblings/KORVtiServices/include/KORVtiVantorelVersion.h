// The installed PDM client's code version and service pack, read from the installation information the
// client publishes in the registry. Versions are held and compared as whole hundredths (5.2 is 520, above
// 5.19's 519), never as floating-point equality.
#pragma once

#include <WinHResult.h>

#include <string_view>

// "5", "5.2" or "5.24" into hundredths; false for anything else (more than two decimals, signs, blanks).
bool KORVtiParseVantorelVersion(std::string_view text, int& hundredths);
// The hundredths nearest to a version held as a decimal (5.19 -> 519).
int KORVtiVersionHundredths(double version);

// E_FAIL, values 0, when no PDM client is installed or its version cannot be read.
HRESULT KORVtiGetVantorelCodeVersion(double& version);
HRESULT KORVtiGetVantorelCodeVersionAndSP(double& version, int& servicePack);
HRESULT KORVtiGetVantorelCodeVersionHundredths(int& hundredths, int& servicePack);

// Whether the installed client is at least that version and service pack; false without a client.
bool KORVtiIsVantorelVersionAtLeast(int hundredths, int servicePack = 0);
