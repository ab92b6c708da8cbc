// What the files of KORVtiZELProvider share: their trace, at one level under one category.
#pragma once

#include "KORVtiTraces.h"

#include <string>

namespace KORVtiZELProviderTrace {

inline constexpr const char* kCategory = "KORVtiZELProvider";

inline void Trace(const std::string& text) { GetTraceVtiEnv().Write(4, KORString(text)); }

}  // namespace KORVtiZELProviderTrace
