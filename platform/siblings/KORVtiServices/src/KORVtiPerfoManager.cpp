// Sums of the performance probes, kept per (category, label) in first-met order.
#include "KORVtiPerfoManager.h"

#include "KORVtiTraces.h"

#include <fstream>

namespace {
// Adds up how often and how long labelled pieces of code run. A KORVtiPerfoInstance placed in a
// scope takes the time when built, and its destructor passes the elapsed seconds to Record, which
// adds them to the line of the same category and label. The on/off mark and the sums live in one
// state for the process; Start and Stop change only the mark, so sums carry over until Reset.
struct PerfoState {
  bool started = false;
  std::vector<KORVtiPerfoResult> results;
};
PerfoState& State() {
  static PerfoState state;
  return state;
}
}  // namespace

void KORVtiPerfoManager::Start() { State().started = true; }
void KORVtiPerfoManager::Stop() { State().started = false; }
bool KORVtiPerfoManager::IsStarted() { return State().started; }
void KORVtiPerfoManager::Reset() { State().results.clear(); }
// Refers to the live list: a later Record can move its elements and Reset empties it, so a caller
// that needs the figures longer should copy them.
const std::vector<KORVtiPerfoResult>& KORVtiPerfoManager::Results() { return State().results; }

void KORVtiPerfoManager::Record(const std::string& category, const std::string& label, double seconds) {
  for (KORVtiPerfoResult& result : State().results) {
    if (result.category == category && result.label == label) {
      ++result.calls;
      result.totalSeconds += seconds;
      return;
    }
  }
  State().results.push_back({category, label, 1, seconds});
}

// Replaces an existing file with one tab-separated line for each result: category, label, calls,
// total seconds.
HRESULT KORVtiPerfoManager::WriteResults(const KORUnicodeString& path) {
  std::ofstream out(path.ToUTF8(), std::ios::trunc);
  if (!out) {
    GetTraceVtiPerfo().Write(1, ("cannot write the results to " + path.ToUTF8()).c_str());
    return E_FAIL;
  }
  for (const KORVtiPerfoResult& r : State().results)
    out << r.category << '\t' << r.label << '\t' << r.calls << '\t' << r.totalSeconds << '\n';
  return out.good() ? S_OK : E_FAIL;
}

KORVtiPerfoInstance::KORVtiPerfoInstance(const KORString& category, const KORString& label)
    : _category(category.Std()), _label(label.Std()), _measuring(KORVtiPerfoManager::IsStarted()),
      _start(std::chrono::steady_clock::now()) {}

KORVtiPerfoInstance::~KORVtiPerfoInstance() {
  // A probe that began before Start (or whose measuring was stopped meanwhile) records nothing.
  if (!_measuring || !KORVtiPerfoManager::IsStarted()) return;
  // The steady clock is not moved by changes of the system time, so the difference cannot be
  // negative.
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - _start;
  KORVtiPerfoManager::Record(_category, _label, elapsed.count());
}
