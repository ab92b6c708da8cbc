// The life-cycle states of a PDM object, as the PDM stores them and its automation answers them.
#pragma once

#include <cstdint>

namespace KORPdmState {
inline constexpr int16_t New = 0;
inline constexpr int16_t CheckedIn = 1;
inline constexpr int16_t CheckedOut = 2;
inline constexpr int16_t Released = 3;
inline constexpr int16_t Obsolete = 4;
}  // namespace KORPdmState
