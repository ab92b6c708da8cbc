// The object allocator's failure switch, which tests use to reach the paths where a factory gives null.
#include "KORObjectAllocator.h"

namespace {
KORAllocationFailureScope* activeScope = nullptr;
}

bool KORObjectAllocator::Allows() {
  KORAllocationFailureScope* scope = activeScope;
  if (!scope) return true;
  if (scope->remaining_ > 0) {
    --scope->remaining_;
    return true;
  }
  ++scope->refused_;
  return false;
}

KORAllocationFailureScope::KORAllocationFailureScope(int successesFirst)
    : remaining_(successesFirst < 0 ? 0 : successesFirst), previous_(activeScope) {
  activeScope = this;
}

KORAllocationFailureScope::~KORAllocationFailureScope() { activeScope = previous_; }
