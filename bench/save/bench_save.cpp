// The save of a product of N new parts (N = 1,000 and 10,000) into a fresh embedded PDM through the
// integration engine, as the save command runs it: the figure is the wall time of one save, beside its
// floor measured in the same run: the files the save wrote (the previews; it rewrites no document already on
// disk) written again durably, each file and each folder flushed, plus the rows it stored (objects, their
// class rows, links, instance records) written with SQLite into a copy of the fresh database in one
// transaction. A second save of the
// unchanged product is reported against the first (x_first).
#include "support/KORBenchPdm.h"
#include "support/KORBenchStepFloor.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace KORBench;

void BM_SaveNewProductIntoPdm(benchmark::State& state) {
  const int parts = static_cast<int>(state.range(0));
  double first = 0, second = 0, floor = 0, files = 0, rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto pdm = std::make_unique<FreshPdm>(parts);
    StepFloor floorOfFirst(*pdm, "save");
    floorOfFirst.Before();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    if (pdm->Save() != S_OK) state.SkipWithError("save failed");
    first += Seconds(start);
    state.PauseTiming();
    floorOfFirst.After();
    start = std::chrono::steady_clock::now();
    if (pdm->Save() != S_OK) state.SkipWithError("second save failed");
    second += Seconds(start);
    // The floor of the same work: what the first save wrote (the previews; the documents were on disk
    // already and are not rewritten) written again durably, and the rows it stored in one transaction.
    floor += floorOfFirst.Run();
    files = static_cast<double>(floorOfFirst.Files());
    rows = static_cast<double>(floorOfFirst.Rows());
    pdm.reset();
    state.ResumeTiming();
  }
  const auto runs = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.SetItemsProcessed(state.iterations() * (parts + 1));
  state.counters["first_ms"] = first / runs * 1e3;
  state.counters["floor_ms"] = floor / runs * 1e3;
  state.counters["x_floor"] = first / floor;
  state.counters["second_ms"] = second / runs * 1e3;
  state.counters["x_first"] = second / first;
  state.counters["floor_files"] = files;
  state.counters["floor_rows"] = rows;
}

}  // namespace

// `--parts=N[,M...]` runs those sizes once each instead of the table's pair.
int main(int argc, char** argv) {
  return RunOverParts("BM_SaveNewProductIntoPdm", &BM_SaveNewProductIntoPdm, argc, argv, {1000, 10000}, 2);
}
