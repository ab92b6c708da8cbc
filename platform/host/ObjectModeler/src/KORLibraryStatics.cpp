// The record of the static objects loaded libraries built, and the journal of their lives.
#include "KORLibraryStatics.h"

#include <algorithm>

namespace {
// Tracks library statics in two lists: those alive now, and a journal of constructions and
// destructions since it was last cleared. Constructed writes to both; Destroyed takes the record
// out of the live list and journals it, even when no live record matched.
struct StaticsState {
  std::vector<KORStaticObjectRecord> live;
  std::vector<KORStaticObjectEvent> journal;
};

StaticsState& State() {
  static StaticsState state;
  return state;
}
}  // namespace

void KORLibraryStatics::Constructed(std::string_view library, int number, std::string_view description) {
  KORStaticObjectRecord record{std::string(library), number, std::string(description)};
  State().live.push_back(record);
  State().journal.push_back({true, std::move(record)});
}

void KORLibraryStatics::Destroyed(std::string_view library, int number) {
  auto& live = State().live;
  auto found = std::find_if(live.rbegin(), live.rend(), [&](const KORStaticObjectRecord& r) {
    return r.library == library && r.number == number;
  });
  KORStaticObjectRecord record{std::string(library), number, {}};
  if (found != live.rend()) {
    record = *found;
    // The search runs from the newest record, so of two with the same library and number the later
    // one goes first. base() points one past the found element, hence the step by next.
    live.erase(std::next(found).base());
  }
  State().journal.push_back({false, std::move(record)});
}

std::vector<KORStaticObjectRecord> KORLibraryStatics::Live() { return State().live; }

std::vector<KORStaticObjectRecord> KORLibraryStatics::Live(std::string_view library) {
  std::vector<KORStaticObjectRecord> made;
  for (const KORStaticObjectRecord& r : State().live)
    if (r.library == library) made.push_back(r);
  return made;
}

const std::vector<KORStaticObjectEvent>& KORLibraryStatics::Journal() { return State().journal; }

void KORLibraryStatics::ClearJournal() { State().journal.clear(); }
