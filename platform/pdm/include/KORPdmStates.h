// The life-cycle states of a PDM object and the kinds of its notes, as the PDM stores them and its automation
// answers them.
#pragma once

#include <cstdint>

namespace KORPdmState {
inline constexpr int16_t New = 0;
inline constexpr int16_t CheckedIn = 1;
inline constexpr int16_t CheckedOut = 2;
inline constexpr int16_t Released = 3;
inline constexpr int16_t Obsolete = 4;
}  // namespace KORPdmState

// The kind of a note on an object; a revision's release note is of kind Revision.
namespace KORPdmNoteKind {
inline constexpr int16_t Revision = 7;
}  // namespace KORPdmNoteKind
