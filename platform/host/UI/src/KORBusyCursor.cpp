// Busy cursor state, recorded in the UI journal when it changes.
#include "KORBusyCursor.h"

#include "KORUIJournal.h"

namespace {
// Treats the cursor as busy while a guard lives or Show has been called in the current event, and
// journals only the changes between busy and normal.
int guards = 0;
bool shown = false;

bool Busy() { return guards > 0 || shown; }

// Callers read Busy() before changing the state; a second nested guard changes nothing visible and
// so records nothing.
void RecordChange(bool wasBusy) {
  bool busy = Busy();
  if (busy == wasBusy) return;
  KORUIEntry entry;
  entry.kind = KORUIKind::Cursor;
  entry.event = busy ? "busy" : "normal";
  entry.name = "cursor";
  KORUIJournal::Instance().Record(std::move(entry));
}
}  // namespace

void KORBusyCursor::Show() {
  bool was = Busy();
  shown = true;
  RecordChange(was);
}

bool KORBusyCursor::IsBusy() { return Busy(); }

void KORBusyCursor::EndOfEvent() {
  bool was = Busy();
  shown = false;
  RecordChange(was);
}

void KORBusyCursor::Reset() {
  guards = 0;
  shown = false;
}

KORBusyCursorGuard::KORBusyCursorGuard() {
  bool was = Busy();
  ++guards;
  RecordChange(was);
}

KORBusyCursorGuard::~KORBusyCursorGuard() {
  bool was = Busy();
  // A guard that outlives Reset finds zero here, and the count must not go negative.
  if (guards > 0) --guards;
  RecordChange(was);
}
