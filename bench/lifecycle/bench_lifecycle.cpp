// The life cycle of a product of N new parts (N = 1,000 and 10,000) in a fresh embedded PDM through the
// integration engine, as the life-cycle commands run it: the product saved (untimed) by a first user in a folder
// of their own and checked in with its parts; then a second user with an empty work folder opens it through File > Open and the PDM's open dialog,
// checks it out, saves it (untimed) and undoes the check out. Each step's figure
// (wall time) sits beside its floor in the same run: the files the step wrote (documents, previews, light
// files) written again durably into the same folders, each file and each folder flushed, plus the rows it
// changed written in one transaction (for the open, the copied documents parsed with libxml2 too).
#include "support/KORBenchPdm.h"
#include "support/KORBenchStepFloor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

using namespace KORBench;

struct Figures {
  double road = 0, floor = 0;
};

bool Done(HRESULT hr) {
  if (hr == S_OK) return true;
  std::fprintf(stderr, "step answered 0x%08x\n%s\n", static_cast<unsigned>(hr), KORUIJournal::Instance().Print().c_str());
  return false;
}

void BM_LifeCycle(benchmark::State& state) {
  const int parts = static_cast<int>(state.range(0));
  std::map<std::string, Figures> figures;
  std::map<std::string, double> files, rows;
  for (auto _ : state) {
    state.PauseTiming();
    std::string failed;
    auto pdm = std::make_unique<FreshPdm>(parts, true);
    if (pdm->Save() != S_OK) failed = "save failed";
    // One step of the road, timed, then its floor.
    auto step = [&](const std::string& name, auto&& road, bool parse = false, bool needed = true) {
      if (!failed.empty()) return;
      StepFloor floor(*pdm, name);
      floor.Before();
      const auto start = std::chrono::steady_clock::now();
      const bool done = road();
      figures[name].road += Seconds(start);
      if (!done && !needed) {
        std::fprintf(stderr, "%s failed: left out of the figures\n", name.c_str());
        figures.erase(name);
        return;
      }
      if (!done && failed.empty()) failed = name + " failed: " + KORDocumentServices::GetLastError();
      floor.After(parse);
      figures[name].floor += floor.Run();
      files[name] = static_cast<double>(floor.Files());
      rows[name] = static_cast<double>(floor.Rows());
    };
    step("checkin", [&] { return Done(pdm->CheckIn()); });
    pdm->BecomeSecondUser();
    step("open", [&] {
      const KORFmuOpenResult result = pdm->OpenFromPdm();
      if (result.status == S_OK && result.documents.size() == 1 && result.errors.empty()) return true;
      for (const std::string& error : result.errors) std::fprintf(stderr, "not opened: %s\n", error.c_str());
      return Done(result.status == S_OK ? E_FAIL : result.status);
    }, true);
    step("checkout", [&] { return Done(pdm->CheckOut()); });
    // What the check out mapped into the product in session is saved first, as the undo asks of a user.
    if (failed.empty() && !Done(pdm->Save())) failed = "save after check out failed";
    step("undo", [&] { return Done(pdm->UndoCheckOut()); }, false, false);
    pdm.reset();
    state.ResumeTiming();
    if (!failed.empty()) {
      state.SkipWithError(failed.c_str());
      break;
    }
  }
  const auto runs = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.SetItemsProcessed(state.iterations() * (parts + 1));
  for (const auto& [name, figure] : figures) {
    state.counters[name + "_ms"] = figure.road / runs * 1e3;
    state.counters[name + "_floor_ms"] = figure.floor / runs * 1e3;
    state.counters[name + "_x_floor"] = figure.road / figure.floor;
    state.counters[name + "_files"] = files[name];
    state.counters[name + "_rows"] = rows[name];
  }
}

}  // namespace

// `--parts=N[,M...]` runs those sizes once each instead of the table's pair.
int main(int argc, char** argv) {
  return RunOverParts("BM_LifeCycle", &BM_LifeCycle, argc, argv, {1000, 10000}, 1);
}
