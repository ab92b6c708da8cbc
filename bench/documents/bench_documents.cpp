// Open and save of a product of N parts on disk (N = 1,000 and 10,000): each step should grow linearly and
// stay near its floor, measured in the same run: libxml2 parsing the same files for the open, and a plain
// routine writing the same bytes as one durable batch (write all, flush all, rename all, flush the folder)
// for the save.
#include "KORDocumentServices.h"
#include "KORSession.h"

#include "KORBenchFloor.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Built by append: "literal" + string trips a false -Wrestrict of GCC 12 at -O3.
std::string PartNumber(int i) {
  std::string name("P");
  name.append(std::to_string(i));
  return name;
}

// One folder per size, built once for the whole run and removed at exit.
class LargeProductOnDisk {
 public:
  static const LargeProductOnDisk& Of(int parts) {
    static std::map<int, LargeProductOnDisk> built;
    auto it = built.find(parts);
    if (it == built.end()) it = built.emplace(parts, LargeProductOnDisk(parts)).first;
    return it->second;
  }
  static const std::string& ProductPath(int parts) { return Of(parts)._product; }
  // Every file of the product, the parts and the product itself.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(_folder))
      if (entry.path().filename().string().front() != '.') files.push_back(entry.path().string());
    return files;
  }
  LargeProductOnDisk(LargeProductOnDisk&&) = default;
  ~LargeProductOnDisk() {
    if (_folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
  }

 private:
  explicit LargeProductOnDisk(int parts) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kordocs-bench-XXXXXX").string();
    _folder = ::mkdtemp(pattern.data());
    KORSession::Create("bench-build");
    KORDocumentRef product;
    Check(KORFileMenuMethods::New("KORProduct", product));
    for (int i = 0; i < parts; ++i) {
      KORDocumentRef part;
      Check(KORFileMenuMethods::New("KORPart", part));
      Check(part->GetRootProduct()->SetPartNumber(PartNumber(i)));
      Check(KORDocumentServices::SaveAs(part, (_folder / (PartNumber(i) + ".KORPart")).string()));
      KORProductInstanceRef instance;
      KORPrdPosition position = KORPrdIdentity;
      position[9] = i * 10.0;
      Check(product->GetRootProduct()->AddProduct(part, instance, {}, position));
    }
    _product = (_folder / "Top.KORProduct").string();
    Check(KORDocumentServices::SaveAs(product, _product));
    KORSession::End();
  }
  static void Check(HRESULT hr) {
    if (FAILED(hr)) throw std::runtime_error("benchmark set-up failed: " + KORDocumentServices::GetLastError());
  }

  std::filesystem::path _folder;
  std::string _product;
};

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ReportFloor(benchmark::State& state, double perRun, double floor) {
  state.counters["floor_ms"] = floor * 1e3;
  state.counters["x_floor"] = perRun / floor;
}

void BM_OpenProduct(benchmark::State& state) {
  const LargeProductOnDisk& disk = LargeProductOnDisk::Of(static_cast<int>(state.range(0)));
  const std::string& path = LargeProductOnDisk::ProductPath(static_cast<int>(state.range(0)));
  double opening = 0;
  for (auto _ : state) {
    KORSession::Create("bench-open");
    const auto start = std::chrono::steady_clock::now();
    KORDocumentRef product;
    if (FAILED(KORDocumentServices::Open(path, product))) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(product);
    opening += Seconds(start);
    state.PauseTiming();
    KORSession::End();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // The floor: libxml2 reading every file of the product into its own tree, as many times.
  const std::vector<std::string> files = disk.Files();
  const auto start = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
    for (const auto& file : files) xmlFreeDoc(xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET));
  ReportFloor(state, opening / static_cast<double>(state.iterations()), Seconds(start) / static_cast<double>(state.iterations()));
}

void BM_SaveProduct(benchmark::State& state) {
  const LargeProductOnDisk& disk = LargeProductOnDisk::Of(static_cast<int>(state.range(0)));
  const std::string& path = LargeProductOnDisk::ProductPath(static_cast<int>(state.range(0)));
  KORSession::Create("bench-save");
  KORDocumentRef product;
  if (FAILED(KORDocumentServices::Open(path, product))) state.SkipWithError("open failed");
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (FAILED(KORDocumentServices::SaveAll(KORSession::GetPtrSession()->GetDocuments())))
      state.SkipWithError("save failed");
  const double saving = Seconds(start) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  KORSession::End();
  // The floor: the bytes just saved, written again as one durable batch, as many times.
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& file : disk.Files()) files.emplace_back(file, ReadAll(file));
  const auto floorStart = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) WriteDurableBatch(files);
  ReportFloor(state, saving, Seconds(floorStart) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_OpenProduct)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProduct)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
