// The attribute cache mode of the module's document items held for a scope, for the libraries whose
// operations read many properties of the same items (the commands that open mapping dialogs, for one).
#pragma once

// Entered on construction and left on every way out of the scope; scopes nest.
class KORVtiAttributeCacheModeGuard {
 public:
  KORVtiAttributeCacheModeGuard();
  ~KORVtiAttributeCacheModeGuard();
  KORVtiAttributeCacheModeGuard(const KORVtiAttributeCacheModeGuard&) = delete;
  KORVtiAttributeCacheModeGuard& operator=(const KORVtiAttributeCacheModeGuard&) = delete;
};
