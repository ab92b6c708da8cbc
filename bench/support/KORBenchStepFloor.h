// The floor of a PDM road's step, measured on what the step itself wrote: the files it made or changed (in the
// installation, its vault and the users' folders) (copied again, durably, into a mirror of their folders: each file flushed, each folder
// flushed once) and the rows it changed (written again into the database as it was before the step, in one
// transaction). Before() and After() bracket the step, untimed; Run() is the floor and answers its seconds.
#pragma once

#include "KORBenchPdm.h"
#include "KORBenchFloor.h"

#include <libxml/parser.h>
#include <sqlite3.h>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace KORBench {

inline void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "sqlite failed";
    sqlite3_free(error);
    throw std::runtime_error(message + ": " + sql);
  }
}

inline std::vector<std::string> Strings(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) throw std::runtime_error(sql);
  std::vector<std::string> out;
  while (sqlite3_step(statement) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  sqlite3_finalize(statement);
  return out;
}

// A consistent copy of a live database, through SQLite's backup.
inline void CopyDatabase(const fs::path& from, const fs::path& to) {
  sqlite3 *source = nullptr, *target = nullptr;
  if (sqlite3_open(from.c_str(), &source) != SQLITE_OK || sqlite3_open(to.c_str(), &target) != SQLITE_OK)
    throw std::runtime_error("database copy");
  sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
  if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE) throw std::runtime_error("database backup");
  sqlite3_backup_finish(backup);
  sqlite3_close(target);
  sqlite3_close(source);
}

// Every file under a folder with what tells a file written again (its inode, size and modification time: a
// file only made read-only was not written), to tell what a step wrote; the files whose paths start with
// one of `skip` are left out (the database's own files: the floor writes its rows itself).
struct FileStamp {
  std::uintmax_t inode = 0, size = 0;
  std::int64_t modified = 0;
  bool operator==(const FileStamp&) const = default;
};
inline std::map<fs::path, FileStamp> FilesUnder(const fs::path& folder, const std::vector<std::string>& skip) {
  std::map<fs::path, FileStamp> out;
  for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator(); ++entry) {
    const std::string path = entry->path().string();
    if (std::any_of(skip.begin(), skip.end(), [&](const std::string& s) { return path.rfind(s, 0) == 0; })) {
      if (entry->is_directory()) entry.disable_recursion_pending();
      continue;
    }
    if (!entry->is_regular_file()) continue;
    struct stat info {};
    if (::stat(entry->path().c_str(), &info) != 0) continue;
    out[entry->path()] = {static_cast<std::uintmax_t>(info.st_ino), static_cast<std::uintmax_t>(info.st_size),
                          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
  }
  return out;
}

class StepFloor {
 public:
  StepFloor(const FreshPdm& pdm, std::string name) : _pdm(pdm), _name(std::move(name)) {}

  void Before() {
    fs::create_directories(Scratch());
    _before = FilesUnder(_pdm.Root(), Skipped());
    fs::remove(Scratch("before.db"));
    CopyDatabase(_pdm.Database(), Scratch("before.db"));
  }
  // What the step wrote: `parse` when the floor reads each of its documents back with libxml2 (an open).
  void After(bool parse = false) {
    _parse = parse;
    _written.clear();
    for (const auto& [path, stamp] : FilesUnder(_pdm.Root(), Skipped())) {
      auto found = _before.find(path);
      if (found == _before.end() || found->second != stamp) _written.push_back(path);
    }
    fs::remove(Scratch("after.db"));
    fs::remove(Scratch("diff.db"));
    CopyDatabase(_pdm.Database(), Scratch("after.db"));
    // The changed rows, kept apart so that the floor only writes them.
    sqlite3* db = nullptr;
    if (sqlite3_open(Scratch("diff.db").c_str(), &db) != SQLITE_OK) throw std::runtime_error("diff database");
    Exec(db, "ATTACH DATABASE '" + Scratch("before.db").string() + "' AS b");
    Exec(db, "ATTACH DATABASE '" + Scratch("after.db").string() + "' AS a");
    _tables = Strings(db, "SELECT name FROM a.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
    _rows = 0;
    const std::vector<std::string> earlier =
        Strings(db, "SELECT name FROM b.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
    _created.clear();
    for (const std::string& table : _tables) {
      const std::string t = "\"" + table + "\"";
      if (std::find(earlier.begin(), earlier.end(), table) == earlier.end()) {
        // A table the step made: the floor makes it too, and writes all its rows.
        _created.push_back(Strings(db, "SELECT sql FROM a.sqlite_master WHERE name='" + table + "'").front());
        Exec(db, "CREATE TABLE \"up_" + table + "\" AS SELECT rowid AS _rid, * FROM a." + t);
        Exec(db, "CREATE TABLE \"del_" + table + "\" (_rid INTEGER)");
      } else {
        Exec(db, "CREATE TABLE \"up_" + table + "\" AS SELECT rowid AS _rid, * FROM a." + t +
                     " EXCEPT SELECT rowid, * FROM b." + t);
        Exec(db, "CREATE TABLE \"del_" + table + "\" AS SELECT rowid AS _rid FROM b." + t +
                     " WHERE rowid NOT IN (SELECT rowid FROM a." + t + ")");
      }
      std::string columns = "rowid";
      for (const std::string& column : Strings(db, "SELECT name FROM pragma_table_info('" + table + "', 'a')"))
        columns += ",\"" + column + "\"";
      _columns[table] = columns;
      _rows += std::stol(Strings(db, "SELECT (SELECT count(*) FROM \"up_" + table + "\") + (SELECT count(*) FROM \"del_" +
                                         table + "\")").front());
    }
    sqlite3_close(db);
  }

  // The floor: the same files written again durably, read back as documents for an open, and the same rows
  // written in one transaction into the database as it was before.
  double Run() {
    fs::remove_all(Scratch("mirror"));
    fs::copy_file(Scratch("before.db"), Scratch("floor.db"), fs::copy_options::overwrite_existing);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::pair<std::string, std::string>> files;
    files.reserve(_written.size());
    for (const fs::path& path : _written) {
      std::ifstream in(path, std::ios::binary);
      files.emplace_back((Scratch("mirror") / fs::relative(path, _pdm.Root())).string(),
                         std::string(std::istreambuf_iterator<char>(in), {}));
    }
    if (!files.empty()) WriteDurableBatch(files);
    if (_parse)
      for (const auto& file : files)
        if (fs::path(file.first).extension().string().rfind(".KOR", 0) == 0)
          xmlFreeDoc(xmlReadFile(file.first.c_str(), nullptr, XML_PARSE_NONET));
    sqlite3* db = nullptr;
    if (sqlite3_open(Scratch("floor.db").c_str(), &db) != SQLITE_OK) throw std::runtime_error("floor database");
    Exec(db, "PRAGMA synchronous=FULL");
    Exec(db, "ATTACH DATABASE '" + Scratch("diff.db").string() + "' AS d");
    Exec(db, "BEGIN");
    for (const std::string& sql : _created) Exec(db, sql);
    for (const std::string& table : _tables) {
      Exec(db, "DELETE FROM main.\"" + table + "\" WHERE rowid IN (SELECT _rid FROM d.\"del_" + table + "\")");
      Exec(db, "INSERT OR REPLACE INTO main.\"" + table + "\"(" + _columns[table] + ") SELECT * FROM d.\"up_" + table + "\"");
    }
    Exec(db, "COMMIT");
    sqlite3_close(db);
    return Seconds(start);
  }

  std::size_t Files() const { return _written.size(); }
  long Rows() const { return _rows; }

 private:
  // The floor's own files, apart from what the steps write.
  fs::path Scratch() const { return _pdm.Root() / "floor"; }
  fs::path Scratch(const char* what) const { return Scratch() / (_name + "-" + what); }
  // The database's files (its vault beside them is counted) and the floor's own.
  std::vector<std::string> Skipped() const { return {_pdm.Database().string(), Scratch().string()}; }

  const FreshPdm& _pdm;
  std::string _name;
  bool _parse = false;
  std::map<fs::path, FileStamp> _before;
  std::vector<fs::path> _written;
  std::vector<std::string> _tables, _created;
  std::map<std::string, std::string> _columns;
  long _rows = 0;
};

}  // namespace KORBench
