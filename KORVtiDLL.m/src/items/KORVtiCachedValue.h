// A value an item read from the PDM, held until it is reset: the item answers it again without asking the
// PDM, and asks once more after a reset.
#pragma once

#include <utility>

#include "WinHResult.h"

template <class T>
class KORVtiCachedValue {
 public:
  bool IsKnown() const { return _known; }
  const T& Value() const { return _value; }
  void Set(T value) {
    _value = std::move(value);
    _known = true;
  }
  void Reset() { _known = false; }

  // The held value into `out`; when none is held, `read` is run first (it may Set one). E_FAIL when `read`
  // fails or leaves none held; `out` is then left as it was.
  template <class Read>
  HRESULT Answer(T& out, Read&& read) {
    if (!_known && (FAILED(read()) || !_known)) return E_FAIL;
    out = _value;
    return S_OK;
  }

 private:
  T _value{};
  bool _known = false;
};
