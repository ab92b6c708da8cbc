// What the capture and replay functions share with the PDM object translators built on them: the trace of
// the record state manager and a look at the next line of an open replay block.
#pragma once

#include <string>

#include "WinHResult.h"

namespace KORVtiRecordState {

void Trace(const std::string& text);

// Entry and exit lines of one operation, the depth raised between them.
class TraceScope {
 public:
  explicit TraceScope(const char* name);
  ~TraceScope();
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;
  template <class Status>
  Status Return(Status status, std::string detail = {}) {
    // Only a plain success is one: the query's status 1 is a failure of its own.
    _outcome = (static_cast<HRESULT>(status) == S_OK ? " : OK" : " FAILED") + detail;
    return status;
  }

 private:
  std::string _name;
  std::string _outcome = " FAILED";
};

// Whether the next value of an open replay block bears that name (nothing is read).
bool NextValueIs(unsigned int handle, const char* name);
// Whether the open replay block has no value left: a capture where nothing was chosen.
bool NextIsBlockEnd(unsigned int handle);

}  // namespace KORVtiRecordState
