// FindObject and object retrieval on databases of 1,000 and 100,000 documents: the cost per call at 100,000
// should stay near that at 1,000, which only indexed look-ups give. Each figure comes with its floor, measured
// in the same run: the same SELECTs prepared once and run raw on SQLite, in one read transaction per call.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include "KORPdmClient.h"
#include "KORPdmSetup.h"

namespace {

namespace fs = std::filesystem;

// The same file seen by SQLite alone: the floor's statements, prepared once.
class Raw {
 public:
  // Read-only access never creates a file, so a wrong path fails here instead of yielding an empty
  // database to measure.
  explicit Raw(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) throw std::runtime_error("raw open");
  }
  // Statements are finalized before the connection closes, because sqlite3_close_v2 keeps a
  // connection alive while any of its statements remain. Pointers handed out by Prepare are dead
  // from here on.
  ~Raw() {
    for (sqlite3_stmt* statement : _statements) sqlite3_finalize(statement);
    sqlite3_close_v2(_db);
  }
  // The returned statement stays owned by this object, so callers bind, step and reset it but must
  // not finalize it.
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("raw prepare: ") + sqlite3_errmsg(_db));
    _statements.push_back(statement);
    return statement;
  }
  // Runs the statement to its first row (or its end) and resets it.
  static void First(sqlite3_stmt* statement) {
    benchmark::DoNotOptimize(sqlite3_step(statement));
    // A statement left on a row would hold the read transaction open past COMMIT, and SQLite
    // refuses new bindings until the reset. The bindings themselves survive it.
    sqlite3_reset(statement);
  }

 private:
  sqlite3* _db = nullptr;
  std::vector<sqlite3_stmt*> _statements;
};

struct Database {
  fs::path root;
  std::string file;
  std::unique_ptr<KORPdmClient> client;
  KORPdmSession* session = nullptr;  // owned by the client
  int count = 0;
  std::vector<std::pair<int, std::string>> documentTables;  // class id and table, in class order
  ~Database() {
    // The client goes first because it owns the session working on files under root; only then is
    // the folder removed. The error code overload keeps a failed removal from throwing out of the
    // destructor.
    client.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

// Time per call of `call`, run as many times as the measured loop ran (at least 1,000 times).
template <class Call>
double FloorPerCall(benchmark::IterationCount iterations, Call call) {
  // The minimum steadies the average when the measured loop ran only a few times, and it keeps the
  // divisor below above zero.
  const auto count = std::max<benchmark::IterationCount>(iterations, 1000);
  const auto start = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < count; ++i) call(i);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(count);
}

// Both times are in seconds per call. With perCall 0.00003 and floor 0.00001, floor_us shows 10
// and x_floor shows 3.
void ReportFloor(benchmark::State& state, double perCall, double floor) {
  state.counters["floor_us"] = floor * 1e6;
  state.counters["x_floor"] = perCall / floor;
}

std::string FileName(int i) { return "part-" + std::to_string(i) + ".KORPart"; }

// Made once per size and kept for every benchmark of the run.
Database& DatabaseOf(int count) {
  // The library may call a benchmark function several times while it settles on an iteration
  // count, so the database is cached here rather than filled again on each call. The references
  // returned stay valid until the program exits.
  static std::map<int, std::unique_ptr<Database>> made;
  auto& slot = made[count];
  if (slot) return *slot;
  slot = std::make_unique<Database>();
  // mkdtemp writes the final name over the X characters, so it needs this writable string rather
  // than a literal.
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
  // Classes rotate with i: documents 0 and 3 are Parts, 1 and 4 Products, 2 and 5 Drawings, though
  // every name ends in .KORPart. Look-ups therefore land in different class tables. Names are
  // stored with a folder but asked for without it, so the finds rely on the store matching the
  // bare file name.
  for (int i = 0; i < count; ++i) {
    KORPdmRecord record;
    (void)record.SetValue("FILE_NAME", KORPdmValue(options.folder + "/work/" + FileName(i)));
    (void)record.SetValue("RQX_PART_NUMBER", KORPdmValue("PN-" + std::to_string(i)));
    KORPdmObjectRef ref;
    if (auto status = store.CreateObject(classes[i % 3], record, ref); !status) throw KORPdmError(status.Message());
  }
  batch.Commit();
  slot->file = (fs::path(options.folder) / "databases" / "VANTOREL.db").string();
  // Only classes with a FILE_NAME attribute count as document classes; their order here becomes K
  // in the floor's SELECT.
  for (const auto& c : slot->session->Database().MetaInfo().classes)
    if (slot->session->Database().MetaInfo().Attribute(c.id, "FILE_NAME")) slot->documentTables.emplace_back(c.id, c.tableName);
  return *slot;
}

void BM_FindObject(benchmark::State& state) {
  Database& db = DatabaseOf(static_cast<int>(state.range(0)));
  KORPdmObjectStore store = db.session->ObjectStore();
  KORPdmRecordList list;
  for (const char* header : {"FILE_NAME", "RQX_COMPONENT_NAME", "INTEGRATION_BEHAVIOR", "FILE_TYPE"})
    (void)list.AddHeader(header, 257, KORPdmType::Text);
  int i = 0;
  // Timed by hand beside the library's own clock, because the ratio to the floor is computed
  // inside this function. Building the database and the list stays outside.
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    (void)list.SetValueAsString(0, "FILE_NAME", FileName((i * 7919) % db.count));
    KORPdmObjectRef ref;
    if (!store.FindObject(list, ref)) state.SkipWithError("not found");
    benchmark::DoNotOptimize(ref);
    ++i;
  }
  const double perCall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  // The floor: the one SELECT over every document class that the find makes, in its read transaction.
  Raw raw(db.file);
  std::string sql;
  // Each table adds one branch, joined by UNION ALL from the second on. Every branch reuses ?1 and
  // ?2, so two bindings serve the whole statement however many tables there are.
  for (size_t k = 0; k < db.documentTables.size(); ++k)
    sql += (k ? " UNION ALL " : "") + std::string("SELECT ") + std::to_string(k) + " AS K, " +
           std::to_string(db.documentTables[k].first) + " AS C, OBJECT_ID, STATE, REVISION_STG, UNDER_OPERATION, "
           "INTEGRATION_BEHAVIOR, FILE_TYPE FROM \"" + db.documentTables[k].second +
           "\" WHERE FILE_NAME=?1 AND RQX_COMPONENT_NAME=?2 AND REVISION_STG=1";
  sqlite3_stmt* begin = raw.Prepare("BEGIN");
  sqlite3_stmt* commit = raw.Prepare("COMMIT");
  // Sorting by K and then OBJECT_ID makes the first row the lowest id in the earliest class that
  // matches, and First reads no further.
  sqlite3_stmt* find = raw.Prepare(sql + " ORDER BY K, OBJECT_ID");
  const double floor = FloorPerCall(state.iterations(), [&](benchmark::IterationCount k) {
    // 7919 shares no factor with 1,000 or 100,000, so every document is asked for once before any
    // repeats: at 1,000 the order starts 0, 919, 838.
    const std::string name = FileName(static_cast<int>((k * 7919) % db.count));
    Raw::First(begin);
    // The binding outlives this call's name, since a reset does not clear it, so SQLite is told to
    // take its own copy.
    sqlite3_bind_text(find, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(find, 2, "", 0, SQLITE_STATIC);
    Raw::First(find);
    Raw::First(commit);
  });
  ReportFloor(state, perCall, floor);
}

void BM_RetrieveObject(benchmark::State& state) {
  Database& db = DatabaseOf(static_cast<int>(state.range(0)));
  KORPdmObjectStore store = db.session->ObjectStore();
  KORPdmRecordList list;
  (void)list.AddHeader("FILE_NAME", 257, KORPdmType::Text);
  std::vector<KORPdmObjectRef> refs;
  // The references are found before timing starts, so the loop below measures retrieval alone. The
  // stride picks 64 different documents at either size: 0, 729, 458 at 1,000 and 0, 4729, 9458 at
  // 100,000.
  for (int k = 0; k < 64; ++k) {
    (void)list.SetValueAsString(0, "FILE_NAME", FileName((k * 104729) % db.count));
    KORPdmObjectRef ref;
    if (!store.FindObject(list, ref)) state.SkipWithError("not found");
    refs.push_back(ref);
  }
  size_t i = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // The object's state and its attributes, read as one automation call reads them.
    KORPdmDatabase::Reading reading(db.session->Database());
    KORPdmObjectInfo info;
    KORPdmRecord record;
    // The order matters: GetAttributes uses info.ref, which RetrieveObject fills, and is not
    // called when that fails.
    if (!store.RetrieveObject(refs[i % refs.size()], info) || !store.GetAttributes(info.ref, {}, record))
      state.SkipWithError("retrieve failed");
    benchmark::DoNotOptimize(record);
    ++i;
  }
  const double perCall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  // The floor: the object row, the class row's state and file columns, and every attribute of the row.
  Raw raw(db.file);
  sqlite3_stmt* begin = raw.Prepare("BEGIN");
  sqlite3_stmt* commit = raw.Prepare("COMMIT");
  sqlite3_stmt* object = raw.Prepare(
      "SELECT CLASS_ID, FAMILY_ID, PREVIOUS_ID, VAULT_FILE, CHECKED_OUT_BY, CHECKED_OUT_AT FROM PDM_OBJECTS WHERE OBJECT_ID=?");
  // By class id, the pair holds the state and file columns' SELECT first and the whole row's
  // second. Both are prepared ahead, so the floor carries no parsing cost.
  std::map<int, std::pair<sqlite3_stmt*, sqlite3_stmt*>> rows;
  for (const auto& [classId, table] : db.documentTables)
    rows[classId] = {raw.Prepare("SELECT STATE, REVISION, REVISION_STG, UNDER_OPERATION, DIRECTORY, FILE_NAME, "
                                 "CAD_REF_FILE_NAME, CAD_REF_DIRECTORY, RQX_FILE_VERSION FROM \"" + table + "\" WHERE OBJECT_ID=?"),
                     raw.Prepare("SELECT * FROM \"" + table + "\" WHERE OBJECT_ID=?")};
  const double floor = FloorPerCall(state.iterations(), [&](benchmark::IterationCount k) {
    const KORPdmObjectRef ref = refs[static_cast<size_t>(k) % refs.size()];
    // The references come from the same document classes that filled the map, so the key is
    // expected to exist; operator[] would add a pair of null statements for any other.
    auto [row, all] = rows[ref.classId];
    Raw::First(begin);
    for (sqlite3_stmt* statement : {object, row, all}) {
      sqlite3_bind_int64(statement, 1, ref.objectId);
      // Stepping only positions on the row. Reading each column as text makes the floor pay for
      // fetching and converting the values too.
      if (sqlite3_step(statement) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(statement); ++c) benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
      sqlite3_reset(statement);
    }
    Raw::First(commit);
  });
  ReportFloor(state, perCall, floor);
}

}  // namespace

// Each size reports its own x_floor, so growth with the database can be told apart from a constant
// overhead over raw SQLite.
BENCHMARK(BM_FindObject)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RetrieveObject)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
