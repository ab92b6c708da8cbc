// Answers worked out once from the environment and held for the process: shared by the feature switches
// and the integration options, so each reads its variable the same way.
#pragma once

#include "KOREnvironment.h"
#include "KORUnicodeString.h"

#include <optional>

namespace KORVtiHeld {

// One answer held for the process; empty until worked out.
using Cell = std::optional<int>;

inline bool IsSet(const char* variable) { return KORGetEnv(variable) != nullptr; }

// The variable's value upper-cased; empty when unset.
inline KORUnicodeString Upper(const char* variable) {
  const char* value = KORGetEnv(variable);
  return value ? KORUnicodeString::FromUTF8(value).ToUpper() : KORUnicodeString();
}

template <class Compute>
int Once(Cell& cell, Compute compute) {
  if (!cell) cell = compute();
  return *cell;
}

}  // namespace KORVtiHeld
