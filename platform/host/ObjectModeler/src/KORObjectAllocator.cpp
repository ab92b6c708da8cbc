// The object allocator's failure switch, which tests use to reach the paths where a factory gives null.
#include "KORObjectAllocator.h"

namespace {
KORAllocationFailureScope* activeScope = nullptr;
}

bool KORObjectAllocator::Allows() {
  KORAllocationFailureScope* scope = activeScope;
  if (!scope) return true;
  if (scope->_remaining > 0) {
    --scope->_remaining;
    return true;
  }
  ++scope->_refused;
  return false;
}

KORAllocationFailureScope::KORAllocationFailureScope(int successesFirst)
    : _remaining(successesFirst < 0 ? 0 : successesFirst), _previous(activeScope) {
  activeScope = this;
}

KORAllocationFailureScope::~KORAllocationFailureScope() { activeScope = _previous; }
