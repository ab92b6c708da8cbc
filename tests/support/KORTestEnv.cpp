/*
 * The constructor copies the variable's old value before Put overwrites it, and the destructor
 * hands that copy back to Put, where null means unset.
 */
#include "KORTestEnv.h"

#include <cstdlib>

KORTestEnv::KORTestEnv(std::string name, const char* value) : _name(std::move(name)) {
  // Copied into a string because a later setenv may invalidate getenv's pointer.
  if (const char* before = std::getenv(_name.c_str())) _before = before;
  Put(value);
}

KORTestEnv::KORTestEnv(std::string name, const std::optional<std::string>& value)
    : KORTestEnv(std::move(name), value ? value->c_str() : nullptr) {}

KORTestEnv::~KORTestEnv() { Put(_before ? _before->c_str() : nullptr); }

void KORTestEnv::Put(const char* value) const {
  if (value)
    ::setenv(_name.c_str(), value, 1);
  else
    ::unsetenv(_name.c_str());
}
