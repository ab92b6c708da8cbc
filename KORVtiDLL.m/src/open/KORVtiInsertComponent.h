// The component a script asked to insert (its class and object identifiers, 0 for none), which the
// select-and-add of the open road reads when there is no user interface; the engine's insert calls set it.
#pragma once

#include <cstdint>

namespace KORVtiInsertComponent {
int16_t& ClassId();
int32_t& ObjectId();
}  // namespace KORVtiInsertComponent
