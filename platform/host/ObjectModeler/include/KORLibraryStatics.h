// KORLibraryStatics: the host's record of the static objects its loaded libraries built, in construction
// order, and a journal of each construction and destruction, so that tools and tests can see load and unload.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct KORStaticObjectRecord {
  std::string library;
  int number;  // its row in the library's table of static objects
  std::string description;
};

struct KORStaticObjectEvent {
  bool constructed;  // false: destroyed
  KORStaticObjectRecord object;
};

class KORLibraryStatics {
 public:
  static void Constructed(std::string_view library, int number, std::string_view description);
  static void Destroyed(std::string_view library, int number);

  // The static objects alive now, in construction order (all libraries, or one).
  static std::vector<KORStaticObjectRecord> Live();
  static std::vector<KORStaticObjectRecord> Live(std::string_view library);

  static const std::vector<KORStaticObjectEvent>& Journal();
  static void ClearJournal();
};
