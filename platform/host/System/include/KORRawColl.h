// The host's 1-based collections of raw values: integers and untyped pointers.
#pragma once

#include "KORList.h"

template <class T>
using KORRawColl = KORList<T>;

using KORRawCollint = KORRawColl<int>;
using KORRawColldouble = KORRawColl<double>;
// Pointers it neither owns nor frees.
using KORRawCollPV = KORRawColl<void*>;
