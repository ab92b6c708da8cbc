// Password hashes through libsodium.
#include "KORPdmPassword.h"

#include <sodium.h>

namespace {
// Turns passwords into hash strings and checks passwords against them. Both entry points call
// Initialise first; its static result starts libsodium once per process, and after a failed start
// every later call throws too.
void Initialise() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw KORPdmError("the password library cannot start");
}
}  // namespace

namespace KORPdmPassword {

std::string Hash(std::string_view password, KORPdmHashStrength strength) {
  Initialise();
  char hash[crypto_pwhash_STRBYTES];
  bool minimum = strength == KORPdmHashStrength::Minimum;
  unsigned long long ops = minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  size_t memory = minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (crypto_pwhash_str(hash, password.data(), password.size(), ops, memory) != 0)
    throw KORPdmError("cannot hash the password");
  return hash;
}

bool Verify(const std::string& hash, std::string_view password) {
  Initialise();
  // A hash string must fit the fixed buffer together with its ending NUL; an empty or longer one
  // counts as no match.
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace KORPdmPassword
