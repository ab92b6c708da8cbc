// The host's 1-based collections of raw values: integers and untyped pointers.
#pragma once

#include "KORListBase.h"

template <class T>
class KORRawColl : public KORListBase<T> {
 public:
  using KORListBase<T>::KORListBase;
};

using KORRawCollint = KORRawColl<int>;
using KORRawColldouble = KORRawColl<double>;
// Pointers it neither owns nor frees.
using KORRawCollPV = KORRawColl<void*>;
