// Password hashes through libsodium: salted, slow to guess, checked in constant time.
#pragma once

#include <string>
#include <string_view>

#include "KORPdmDatabase.h"

namespace KORPdmPassword {
// Throws KORPdmError when the hash cannot be made (out of memory).
std::string Hash(std::string_view password, KORPdmHashStrength strength);
bool Verify(const std::string& hash, std::string_view password);
}  // namespace KORPdmPassword
