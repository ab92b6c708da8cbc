// The save of a product of N new parts (N = 1,000 and 10,000) into a fresh embedded PDM through the
// integration engine, as the save command runs it: the figure is the wall time of one save, beside its
// floor measured in the same run, the same document files written as one durable batch (write all, flush
// all, rename all, flush the folder) plus the same PDM rows (objects, their class rows, links, instance
// records) inserted with SQLite into a copy of the fresh database in one transaction. A second save of the
// unchanged product is reported against the first (x_first).
#include "IVt.h"
#include "KORDocumentServices.h"
#include "KORIVtiEngineInt.h"
#include "KORIVtiEngineManager.h"
#include "KORPdmAutomation.h"
#include "KORPdmSetup.h"
#include "KORProduct.h"
#include "KORSession.h"
#include "KORUIJournal.h"
#include "KORVtiDBConnection.h"
#include "WinCom.h"

#include "KORBenchFloor.h"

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

namespace fs = std::filesystem;

constexpr const char* kPassword = "secret";
constexpr const char* kConnectionPassword = "dbsecret";

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "sqlite failed";
    sqlite3_free(error);
    throw std::runtime_error(message + ": " + sql);
  }
}

// The rows' floor: what the save stored, inserted into the fresh database's copy in one transaction.
void InsertSavedRows(const fs::path& fresh, const fs::path& saved) {
  sqlite3* db = nullptr;
  if (sqlite3_open(fresh.c_str(), &db) != SQLITE_OK) throw std::runtime_error("floor database");
  Exec(db, "PRAGMA synchronous=FULL");
  Exec(db, "ATTACH DATABASE '" + saved.string() + "' AS saved");
  std::vector<std::string> tables{"PDM_OBJECTS", "PDM_LINKS", "PDM_INSTANCES"};
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT TABLE_NAME FROM main.PDM_CLASSES WHERE CLASS_TYPE=1", -1, &select, nullptr);
  while (sqlite3_step(select) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
  sqlite3_finalize(select);
  Exec(db, "BEGIN");
  for (const std::string& table : tables)
    Exec(db, "INSERT OR IGNORE INTO main.\"" + table + "\" SELECT * FROM saved.\"" + table + "\"");
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

// One fresh installation with a product of `parts` new parts in its work folder, connected through the engine.
class FreshPdm {
 public:
  explicit FreshPdm(int parts) {
    std::string pattern = (fs::temp_directory_path() / "korsave-bench-XXXXXX").string();
    _root = ::mkdtemp(pattern.data());
    _folder = _root / "pdm";
    KORPdmInitOptions init;
    init.folder = _folder.string();
    init.password = kPassword;
    init.connectionPassword = kConnectionPassword;
    init.strength = KORPdmHashStrength::Minimum;
    if (auto status = KORPdmInitInstallation(init); !status) throw std::runtime_error(status.Message());
    fs::copy_file(Database(), _root / "fresh.db");
    // The link behaviours korva ships, so that the save links the product to its parts.
    fs::create_directories(_root / "reffiles" / "Vantorel");
    std::ofstream(_root / "reffiles" / "Vantorel" / "LinkBehaviors.txt")
        << "RQX_KORVA_PRODUCT;RQX_KORVA_COMPOSEDOF\nRQX_KORVA_DRAWING;RQX_KOR_DESIGN_LNK\n";
    ::setenv("KORReffilesPath", (_root / "reffiles").c_str(), 1);
    if (FAILED(CoInitialize(nullptr))) throw std::runtime_error("COM");
    KORPdmAutomationOptions options;
    options.installationFolder = _folder.string();
    options.connectionPassword = kConnectionPassword;
    if (KORPdmRegisterAutomation(options) != S_OK) throw std::runtime_error("automation");
    KORSession::Create("bench-save");
    KORDocumentRef product;
    if (FAILED(KORFileMenuMethods::New("KORProduct", product))) throw std::runtime_error("new product");
    for (int i = 0; i < parts; ++i) {
      KORDocumentRef part;
      if (FAILED(KORFileMenuMethods::New("KORPart", part))) throw std::runtime_error("new part");
      const fs::path path = _folder / "work" / ("P" + std::to_string(i) + ".KORPart");
      if (FAILED(KORDocumentServices::SaveAs(part, path.string()))) throw std::runtime_error("part on disk");
      KORProductInstanceRef instance;
      if (FAILED(product->GetRootProduct()->AddProduct(part, instance))) throw std::runtime_error("instance");
      _files.push_back(path);
    }
    _productPath = _folder / "work" / "Assembly.KORProduct";
    if (FAILED(KORDocumentServices::SaveAs(product, _productPath.string()))) throw std::runtime_error("product on disk");
    _files.push_back(_productPath);
    _product = product;
    KORIVtiEngineManager_var manager(KORSession::GetPtrSession());
    KORBaseUnknown_var engine;
    if (!manager || FAILED(manager->GetEngine("ZELEngine", engine))) throw std::runtime_error("engine");
    _engine = KORIVtiEngineInt_var(engine.get());
    KORUIJournal::Instance().QueueAnswer("VantorelLogin",
                                         KORUIAnswer::Button(KORUIButtonOK).Type("Login", "admin").Type("Password", kPassword));
    if (!_engine || FAILED(_engine->Connect("", "")) || KORVtiIsConnected() != 1) throw std::runtime_error("connect");
  }
  ~FreshPdm() {
    if (_engine) _engine->Disconnect();
    _engine = nullptr;
    _product = nullptr;
    KORSession::End();
    KORPdmUnregisterAutomation();
    CoUninitialize();
    std::error_code ignored;
    fs::remove_all(_root, ignored);
  }
  FreshPdm(const FreshPdm&) = delete;
  FreshPdm& operator=(const FreshPdm&) = delete;

  HRESULT Save() { return _engine->Save(KORIDBItemInt_var(_product->GetObject()), nullptr); }
  void Touch() { _product->SetDirty(0); }
  fs::path Database() const { return _folder / "databases" / "VANTOREL.db"; }
  const fs::path& Root() const { return _root; }
  const std::vector<fs::path>& Files() const { return _files; }

 private:
  fs::path _root, _folder, _productPath;
  std::vector<fs::path> _files;
  KORDocumentRef _product;
  KORIVtiEngineInt_var _engine;
};

void BM_SaveNewProductIntoPdm(benchmark::State& state) {
  const int parts = static_cast<int>(state.range(0));
  double first = 0, second = 0, floor = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto pdm = std::make_unique<FreshPdm>(parts);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    if (pdm->Save() != S_OK) state.SkipWithError("save failed");
    first += Seconds(start);
    state.PauseTiming();
    start = std::chrono::steady_clock::now();
    if (pdm->Save() != S_OK) state.SkipWithError("second save failed");
    second += Seconds(start);
    // The floor of the same work: the saved files' bytes and the saved rows.
    std::vector<std::pair<std::string, std::string>> files;
    for (const fs::path& file : pdm->Files()) files.emplace_back(file.string(), ReadAll(file.string()));
    const fs::path floorDb = pdm->Root() / "fresh.db";
    start = std::chrono::steady_clock::now();
    WriteDurableBatch(files);
    InsertSavedRows(floorDb, pdm->Database());
    floor += Seconds(start);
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
}

}  // namespace

// `--parts=N[,M...]` runs those sizes once each instead of the table's pair (to profile smaller saves).
int main(int argc, char** argv) {
  std::vector<long> sizes{1000, 10000};
  int repetitions = 2;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--parts=", 0) != 0) {
      rest.push_back(argv[i]);
      continue;
    }
    sizes.clear();
    repetitions = 1;
    for (std::size_t at = 8; at < arg.size();) {
      const std::size_t comma = std::min(arg.find(',', at), arg.size());
      sizes.push_back(std::stol(arg.substr(at, comma - at)));
      at = comma + 1;
    }
  }
  auto* bench = benchmark::RegisterBenchmark("BM_SaveNewProductIntoPdm", &BM_SaveNewProductIntoPdm);
  for (long size : sizes) bench->Arg(size);
  bench->Iterations(1)->Repetitions(repetitions)->Unit(benchmark::kMillisecond);
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
