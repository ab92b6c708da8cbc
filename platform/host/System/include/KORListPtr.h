// The host's 1-based lists of object pointers; the list owns nothing, its users decide who frees what.
#pragma once

#include "KORListBase.h"

template <class T>
class KORListPtr : public KORListBase<T*> {
 public:
  using KORListBase<T*>::KORListBase;
};
