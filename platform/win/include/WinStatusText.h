// What a status means, in words: for the messages and the journal a person reads, where a status in
// hexadecimal tells nothing.
#pragma once

#include "WinHResult.h"

#include <string>

// The meaning of a failure status the stand-ins answer: "unspecified failure", "access denied", "member not
// found"...; empty for a success and for a status it does not know.
std::string KORStatusText(HRESULT code);

// The outcome of an operation that answered `code`: "succeeded", "succeeded (S_FALSE)", "cancelled",
// "failed: access denied", or "failed with status 0x80040200" for a status of no known meaning.
std::string KORResultText(HRESULT code);
