// The document item of a part of N user properties and N knowledge parameters (N = 1,000 and 100,000)
// asked for the names a PDM mapping holds: its fill should read the part once whatever the count of names,
// so that 100,000 costs about 100 times 1,000.
#include "KORBenchSteps.h"

#include <KORDocument.h>
#include <KORDocumentServices.h>
#include <KORIDBItem.h>
#include <KORProduct.h>
#include <KORSession.h>
#include <KORVtiAttributeCacheMode.h>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using KORBench::Check;
using KORBench::Named;

constexpr int kMappedOfEach = 5;

// The k-th of the mapped user properties and parameters: spread over the lists.
int MappedAt(int count, int k) { return count / kMappedOfEach * k + count / (2 * kMappedOfEach); }

// A part of `count` user properties and parameters, in a session of its own.
class PartInSession {
 public:
  explicit PartInSession(int count) {
    KORSession::Create("bench-items");
    Check(KORFileMenuMethods::New("KORPart", _part));
    KORProduct* root = _part->GetRootProduct();
    Check(root->SetPartNumber("P-1"));
    for (int i = 0; i < count; ++i) {
      Check(root->UserProperties().Add({Named("Group\\User", i), "String", Named("value ", i), true, false, ""}));
      Check(_part->Parameters().Add({Named("Parameter", i), "Length", Named("", i) + "mm", true, false, ""}));
    }
  }
  ~PartInSession() {
    _part.reset();
    KORSession::End();
  }
  const KORDocumentRef& Part() const { return _part; }
  KORIDBItem_var Item() const { return KORIDBItem_var(_part->GetObject()); }

 private:
  KORDocumentRef _part;
};

// What a mapping asks of a part: product attributes, some user properties and parameters spread over the
// lists, and names the part does not have, which every source is asked for.
KORListValKORUnicodeString MappedNames(int count) {
  KORListValKORUnicodeString names;
  for (const char* attribute : {"CN_PART_NUMBER", "CN_REVISION", "CN_DEFINITION", "CN_NOMENCLATURE", "CN_SOURCE"})
    names.Append(KORUnicodeString(attribute));
  for (int k = 0; k < kMappedOfEach; ++k) {
    const int at = MappedAt(count, k);
    names.Append(KORUnicodeString::FromUTF8(Named("User", at)));
    names.Append(KORUnicodeString::FromUTF8(Named("Parameter", at)));
    names.Append(KORUnicodeString::FromUTF8(Named("NOT_ON_THE_PART_", k)));
  }
  return names;
}

void BM_ReadMappedProperties(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  PartInSession session(count);
  KORIDBItem_var item = session.Item();
  if (!item) {
    state.SkipWithError("no document item");
    return;
  }
  const KORListValKORUnicodeString asked = MappedNames(count);
  for (auto _ : state) {
    // As an open reads the documents it brings: one bracket of the attribute cache mode, one fill.
    KORVtiAttributeCacheModeGuard bracket;
    KORListValKORUnicodeString names = asked, values;
    Check(item->GetProperties(names, values, 1));
    if (names.Size() != 5 + 2 * kMappedOfEach) state.SkipWithError(("names lost: " + std::to_string(names.Size())).c_str());
    benchmark::DoNotOptimize(values);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// Each mapped user property and parameter written with a new value and back, one SetProperty each.
void BM_WriteMappedProperties(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  PartInSession session(count);
  KORIDBItem_var item = session.Item();
  if (!item) {
    state.SkipWithError("no document item");
    return;
  }
  std::vector<std::pair<KORUnicodeString, KORUnicodeString>> writes;
  for (int k = 0; k < kMappedOfEach; ++k) {
    const int at = MappedAt(count, k);
    writes.emplace_back(KORUnicodeString::FromUTF8(Named("User", at)), KORUnicodeString::FromUTF8(Named("value ", at)));
    writes.emplace_back(KORUnicodeString::FromUTF8(Named("Parameter", at)),
                        KORUnicodeString::FromUTF8(Named("", at) + "mm"));
  }
  for (auto _ : state) {
    KORVtiAttributeCacheModeGuard bracket;
    for (const auto& [name, value] : writes) {
      Check(item->SetProperty(name, KORUnicodeString("changed")));
      Check(item->SetProperty(name, value));
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_ReadMappedProperties)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMappedProperties)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
