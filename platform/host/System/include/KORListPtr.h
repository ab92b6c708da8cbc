// The host's 1-based lists of object pointers; the list owns nothing, its users decide who frees what.
#pragma once

#include "KORList.h"

template <class T>
using KORListPtr = KORList<T*>;
