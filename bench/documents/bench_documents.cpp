// Open and save of a product of N parts on disk (N = 1,000 and 10,000): each step should grow linearly.
#include "KORDocumentServices.h"
#include "KORSession.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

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
  static const std::string& ProductPath(int parts) {
    static std::map<int, LargeProductOnDisk> built;
    auto it = built.find(parts);
    if (it == built.end()) it = built.emplace(parts, LargeProductOnDisk(parts)).first;
    return it->second._product;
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

void BM_OpenProduct(benchmark::State& state) {
  const std::string& path = LargeProductOnDisk::ProductPath(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    KORSession::Create("bench-open");
    KORDocumentRef product;
    if (FAILED(KORDocumentServices::Open(path, product))) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(product);
    state.PauseTiming();
    KORSession::End();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SaveProduct(benchmark::State& state) {
  const std::string& path = LargeProductOnDisk::ProductPath(static_cast<int>(state.range(0)));
  KORSession::Create("bench-save");
  KORDocumentRef product;
  if (FAILED(KORDocumentServices::Open(path, product))) state.SkipWithError("open failed");
  for (auto _ : state)
    for (const auto& document : KORSession::GetPtrSession()->GetDocuments())
      if (FAILED(KORDocumentServices::Save(document))) state.SkipWithError("save failed");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  KORSession::End();
}

BENCHMARK(BM_OpenProduct)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProduct)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
