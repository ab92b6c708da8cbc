// The host's 1-based lists of values (strings, handles), copied in and out.
#pragma once

#include "KORListBase.h"
#include "KORString.h"
#include "KORUnicodeString.h"

template <class T>
class KORListVal : public KORListBase<T> {
 public:
  using KORListBase<T>::KORListBase;
};

using KORListValKORUnicodeString = KORListVal<KORUnicodeString>;
using KORListValKORString = KORListVal<KORString>;
