// Documents of N properties, parameters (named or not), texts and instances (N = 1,000 and 100,000): opening
// one and setting or adding them should grow linearly, 100,000 costing at most 120 times 1,000.
#include "KORBenchSteps.h"
#include "KORDocumentServices.h"
#include "KORNameIndex.h"
#include "KORSession.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using KORBench::Check;
using KORBench::Named;

// N document properties, N user properties and N parameters on a part.
void Fill(const KORDocumentRef& part, int count) {
  for (int i = 0; i < count; ++i) {
    Check(part->SetDocProperty(Named("Property", i), Named("value ", i)));
    Check(part->GetRootProduct()->UserProperties().Add({Named("User", i), "String", Named("value ", i), true, false, ""}));
    Check(part->Parameters().Add({Named("Parameter", i), "Length", Named("", i) + "mm", true, false, ""}));
  }
}

// One part per size, written once for the whole run and removed at exit.
class PartOnDisk {
 public:
  static const std::string& Path(int count) {
    static std::map<int, PartOnDisk> built;
    auto it = built.find(count);
    if (it == built.end()) it = built.emplace(count, PartOnDisk(count)).first;
    return it->second._path;
  }
  PartOnDisk(PartOnDisk&&) = default;
  ~PartOnDisk() {
    if (_folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
  }

 private:
  explicit PartOnDisk(int count) {
    std::string pattern = (std::filesystem::temp_directory_path() / "korprops-bench-XXXXXX").string();
    _folder = ::mkdtemp(pattern.data());
    KORSession::Create("bench-build");
    KORDocumentRef part;
    Check(KORFileMenuMethods::New("KORPart", part));
    Fill(part, count);
    _path = (_folder / "Many.KORPart").string();
    Check(KORDocumentServices::SaveAs(part, _path));
    KORSession::End();
  }

  std::filesystem::path _folder;
  std::string _path;
};

void BM_OpenPartWithProperties(benchmark::State& state) {
  const std::string& path = PartOnDisk::Path(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    KORSession::Create("bench-open");
    KORDocumentRef part;
    if (FAILED(KORDocumentServices::Open(path, part))) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(part);
    state.PauseTiming();
    part.reset();
    KORSession::End();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SetProperties(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    KORSession::Create("bench-set");
    KORDocumentRef part;
    Check(KORFileMenuMethods::New("KORPart", part));
    state.ResumeTiming();
    Fill(part, static_cast<int>(state.range(0)));
    // And each set again, found by name.
    for (int i = 0; i < state.range(0); ++i) {
      Check(part->SetDocProperty(Named("Property", i), "changed"));
      Check(part->Parameters().SetValue(Named("Parameter", i), "1mm"));
    }
    state.PauseTiming();
    part.reset();  // freeing is not what is measured
    KORSession::End();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AddDrawingTexts(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    KORSession::Create("bench-texts");
    KORDocumentRef drawing;
    Check(KORFileMenuMethods::New("KORDrawing", drawing));
    KORDrawingSheetRef sheet;
    KORDrawingViewRef view;
    Check(drawing->GetDrawing()->AddSheet("Sheet.1", sheet));
    Check(sheet->AddView("Table", view));
    state.ResumeTiming();
    for (int i = 0; i < state.range(0); ++i) {
      KORDrawingTextRef text;
      Check(view->AddText(Named("Cell", i), Named("", i), text));
    }
    state.PauseTiming();
    view.reset();
    sheet.reset();
    drawing.reset();
    KORSession::End();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// N named instances of one part added to a product, as a script adding them one by one does, then each
// found again by name.
void BM_AddInstances(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    KORSession::Create("bench-instances");
    KORDocumentRef product;
    KORDocumentRef part;
    Check(KORFileMenuMethods::New("KORProduct", product));
    Check(KORFileMenuMethods::New("KORPart", part));
    state.ResumeTiming();
    KORProduct* root = product->GetRootProduct();
    for (int i = 0; i < state.range(0); ++i) {
      KORProductInstanceRef instance;
      Check(root->AddProduct(part, instance, Named("Bolt.", i)));
    }
    for (int i = 0; i < state.range(0); ++i)
      if (!root->FindInstance(Named("Bolt.", i))) throw std::runtime_error("benchmark step failed: instance lost");
    state.PauseTiming();
    part.reset();
    product.reset();
    KORSession::End();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// N parameters added without a name to a part, as a script creating them does: each is given "<type>.<n>".
void BM_AddUnnamedParameters(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    KORSession::Create("bench-unnamed");
    KORDocumentRef part;
    Check(KORFileMenuMethods::New("KORPart", part));
    state.ResumeTiming();
    for (int i = 0; i < state.range(0); ++i) Check(part->Parameters().Add({"", "Length", "1mm", true, false, ""}));
    if (!part->Parameters().Find(Named("Length.", static_cast<int>(state.range(0)))))
      throw std::runtime_error("benchmark step failed: parameter misnamed");
    state.PauseTiming();
    part.reset();
    KORSession::End();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor of the named lists: N names appended to a plain list with its name index, then each found again.
// What it costs more at 100,000 than 100 times 1,000 is the memory, not the work: the 1,000 names and their
// index sit in the first-level cache, the 100,000 do not.
void BM_NameIndexAlone(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> names;
    KORNameIndex index;
    auto nameAt = [&](std::size_t i) -> const std::string& { return names[i]; };
    for (int i = 0; i < state.range(0); ++i) {
      names.push_back(Named("Bolt.", i));
      if (!index.Insert(names.back(), names.size() - 1, nameAt).second) state.SkipWithError("name refused");
    }
    for (int i = 0; i < state.range(0); ++i)
      if (index.Find(Named("Bolt.", i), nameAt) == KORNameIndex::npos) state.SkipWithError("name lost");
    benchmark::DoNotOptimize(names);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor with its storage reserved first: no growth of the list or the index, so no copy, no rehash and
// no fresh pages while it runs. What stays above 100 times 1,000 is the look-ups' cache misses.
void BM_NameIndexReserved(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> names;
    names.reserve(count);
    KORNameIndex index;
    index.Reserve(count);
    auto nameAt = [&](std::size_t i) -> const std::string& { return names[i]; };
    state.ResumeTiming();
    for (std::size_t i = 0; i < count; ++i) {
      names.push_back(Named("Bolt.", static_cast<int>(i)));
      if (!index.Insert(names.back(), names.size() - 1, nameAt).second) state.SkipWithError("name refused");
    }
    for (std::size_t i = 0; i < count; ++i)
      if (index.Find(Named("Bolt.", static_cast<int>(i)), nameAt) == KORNameIndex::npos) state.SkipWithError("name lost");
    benchmark::DoNotOptimize(names);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Look-ups alone in an index built once: the same instructions per name at every size, so the ratio above
// 100 is the memory alone (a table of 1,000 names sits in the first-level cache, one of 100,000 does not).
void BM_NameIndexFindOnly(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> names;
  KORNameIndex index;
  auto nameAt = [&](std::size_t i) -> const std::string& { return names[i]; };
  for (std::size_t i = 0; i < count; ++i) {
    names.push_back(Named("Bolt.", static_cast<int>(i)));
    index.Insert(names.back(), i, nameAt);
  }
  std::vector<std::string> asked(names);
  for (auto _ : state)
    for (const std::string& name : asked)
      if (index.Find(name, nameAt) == KORNameIndex::npos) state.SkipWithError("name lost");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_OpenPartWithProperties)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetProperties)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddDrawingTexts)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddInstances)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddUnnamedParameters)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameIndexAlone)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameIndexReserved)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameIndexFindOnly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
