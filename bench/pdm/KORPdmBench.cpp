// FindObject and object retrieval on databases of 1,000 and 100,000 documents: the cost per call at 100,000
// should stay within about twice that at 1,000, which only indexed look-ups give.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "KORPdmClient.h"
#include "KORPdmSetup.h"

namespace {

namespace fs = std::filesystem;

struct Database {
  fs::path root;
  std::unique_ptr<KORPdmClient> client;
  KORPdmSession* session = nullptr;  // owned by the client
  int count = 0;
  ~Database() {
    client.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

std::string FileName(int i) { return "part-" + std::to_string(i) + ".KORPart"; }

// Made once per size and kept for every benchmark of the run.
Database& DatabaseOf(int count) {
  static std::map<int, std::unique_ptr<Database>> made;
  auto& slot = made[count];
  if (slot) return *slot;
  slot = std::make_unique<Database>();
  std::string pattern = (fs::temp_directory_path() / "korpdm-bench-XXXXXX").string();
  slot->root = ::mkdtemp(pattern.data());
  slot->count = count;
  KORPdmInitOptions options;
  options.folder = (slot->root / "pdm").string();
  options.password = "bench";
  options.strength = KORPdmHashStrength::Minimum;
  if (auto status = KORPdmInitInstallation(options); !status) throw KORPdmError(status.Message());
  if (auto status = KORPdmClient::Start(options.folder, slot->client); !status) throw KORPdmError(status.Message());
  slot->session = &slot->client->CreateSession();
  if (auto status = slot->session->OpenDatabaseConnection("VANTOREL", "bench"); !status) throw KORPdmError(status.Message());
  if (auto status = slot->session->UserLogin("admin", "bench"); !status) throw KORPdmError(status.Message());
  KORPdmObjectStore store = slot->session->ObjectStore();
  KORPdmDatabase::Batch batch(slot->session->Database());
  const int16_t classes[] = {KORPdmDefaultClass::Part, KORPdmDefaultClass::Product, KORPdmDefaultClass::Drawing};
  for (int i = 0; i < count; ++i) {
    KORPdmRecord record;
    (void)record.SetValue("FILE_NAME", KORPdmValue(options.folder + "/work/" + FileName(i)));
    (void)record.SetValue("RQX_PART_NUMBER", KORPdmValue("PN-" + std::to_string(i)));
    KORPdmObjectRef ref;
    if (auto status = store.CreateObject(classes[i % 3], record, ref); !status) throw KORPdmError(status.Message());
  }
  batch.Commit();
  return *slot;
}

void BM_FindObject(benchmark::State& state) {
  Database& db = DatabaseOf(static_cast<int>(state.range(0)));
  KORPdmObjectStore store = db.session->ObjectStore();
  KORPdmRecordList list;
  for (const char* header : {"FILE_NAME", "RQX_COMPONENT_NAME", "INTEGRATION_BEHAVIOR", "FILE_TYPE"})
    (void)list.AddHeader(header, 257, KORPdmType::Text);
  int i = 0;
  for (auto _ : state) {
    (void)list.SetValueAsString(0, "FILE_NAME", FileName((i * 7919) % db.count));
    KORPdmObjectRef ref;
    if (!store.FindObject(list, ref)) state.SkipWithError("not found");
    benchmark::DoNotOptimize(ref);
    ++i;
  }
}

void BM_RetrieveObject(benchmark::State& state) {
  Database& db = DatabaseOf(static_cast<int>(state.range(0)));
  KORPdmObjectStore store = db.session->ObjectStore();
  KORPdmRecordList list;
  (void)list.AddHeader("FILE_NAME", 257, KORPdmType::Text);
  std::vector<KORPdmObjectRef> refs;
  for (int k = 0; k < 64; ++k) {
    (void)list.SetValueAsString(0, "FILE_NAME", FileName((k * 104729) % db.count));
    KORPdmObjectRef ref;
    if (!store.FindObject(list, ref)) state.SkipWithError("not found");
    refs.push_back(ref);
  }
  size_t i = 0;
  for (auto _ : state) {
    KORPdmObjectInfo info;
    KORPdmRecord record;
    if (!store.RetrieveObject(refs[i % refs.size()], info) || !store.GetAttributes(info.ref, {}, record))
      state.SkipWithError("retrieve failed");
    benchmark::DoNotOptimize(record);
    ++i;
  }
}

}  // namespace

BENCHMARK(BM_FindObject)->Arg(1000)->Arg(100000);
BENCHMARK(BM_RetrieveObject)->Arg(1000)->Arg(100000);
BENCHMARK_MAIN();
