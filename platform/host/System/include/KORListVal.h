// The host's 1-based lists of values (strings, handles), copied in and out.
#pragma once

#include "KORList.h"
#include "KORString.h"
#include "KORUnicodeString.h"

template <class T>
using KORListVal = KORList<T>;

using KORListValKORUnicodeString = KORListVal<KORUnicodeString>;
using KORListValKORString = KORListVal<KORString>;
