// Read-only SELECT texts: class numbers turned into table names, one statement only, an authorizer that
// allows reading the data tables and nothing else, parameters bound by name.
#include "KORPdmQuery.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <sqlite3.h>

#include "KORPdmSql.h"
#include "KORPdmText.h"

namespace {

// Runs read-only queries that arrive as SELECT text or as a structured specification. Text has its
// class numbers replaced by tables, is compiled under an authorizer, checked to be one statement
// and given its named parameters; a specification is assembled into SQL from names found in the
// metadata, with its values bound. Both then go to ReadRows, which steps the statement under a
// time bound, settles the column types and replaces the caller's list only on success. Authorizer
// and progress handler are state of the connection, so scoped objects set and clear them.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A class as a query reads it: its table, or with classes below it the union of their tables over the
// class's own columns, so that a query on a parent class finds the objects of every class below it.
std::string ClassSource(const KORPdmMetaInfo& meta, int16_t classId) {
  // Used without a null test because both callers have already found the class in the metadata.
  const KORPdmClassDef* c = meta.Class(classId);
  std::vector<int16_t> classes = meta.ClassAndDescendants(classId);
  if (classes.size() <= 1) return KORPdmText::Quoted(c->tableName);
  // UNION ALL needs the same number and order of columns in every branch, so the columns are
  // listed by name instead of taken with *. Columns that only a lower class's table holds are
  // therefore not part of the source.
  std::string columns = "OBJECT_ID, CLASS_ID";
  for (const auto& a : meta.Attributes(classId)) columns += ", " + KORPdmText::Quoted(a.name);
  std::string source = "(";
  for (size_t i = 0; i < classes.size(); ++i)
    source += (i ? " UNION ALL " : "") + std::string("SELECT ") + columns + " FROM " + KORPdmText::Quoted(meta.Class(classes[i])->tableName);
  return source + ")";
}

// Replaces a class number after FROM or JOIN by the class's quoted table name, outside quotes and comments.
KORPdmStatus ResolveClassNumbers(const KORPdmMetaInfo& meta, std::string_view text, std::string& out) {
  // One pass copies the text and remembers the last word, so that a number can be recognised as
  // following FROM or JOIN. In "SELECT * FROM 12 WHERE A = 12" the first 12 becomes the table
  // source; before the second one the = has cleared the last word, so it stays a plain number.
  out.clear();
  std::string lastWord;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      char close = c == '[' ? ']' : c;
      size_t end = i + 1;
      while (end < text.size()) {
        if (text[end] == close) {
          // A doubled quote is an escaped quote inside the literal, so both characters are
          // skipped: 'it''s' ends at its last quote, not at the third. Square brackets have no
          // such escape and end at the first ].
          if (close != ']' && end + 1 < text.size() && text[end + 1] == close) { end += 2; continue; }
          break;
        }
        ++end;
      }
      if (end >= text.size()) return KORPdmStatus::Failure("the query text has an unclosed quote");
      out.append(text.substr(i, end - i + 1));
      i = end + 1;
      lastWord.clear();
      continue;
    }
    if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      size_t end = text.find('\n', i);
      end = end == std::string_view::npos ? text.size() : end;
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return KORPdmStatus::Failure("the query text has an unclosed comment");
      out.append(text.substr(i, end + 2 - i));
      i = end + 2;
      continue;
    }
    if (IsWordChar(c)) {
      size_t end = i;
      while (end < text.size() && IsWordChar(text[end])) ++end;
      std::string_view word = text.substr(i, end - i);
      bool number = std::all_of(word.begin(), word.end(), [](char d) { return std::isdigit(static_cast<unsigned char>(d)); });
      bool afterTable = KORPdmText::EqualNoCase(lastWord, "FROM") || KORPdmText::EqualNoCase(lastWord, "JOIN");
      bool parameter = i > 0 && (text[i - 1] == '$' || text[i - 1] == ':' || text[i - 1] == '@');
      if (number && afterTable && !parameter) {
        long id = std::strtol(std::string(word).c_str(), nullptr, 10);
        // Class numbers are 16 bits wide, so the range is tested before the cast; 65537 would
        // otherwise wrap round to class 1. A number too long for strtol comes back as the largest
        // long and fails the same test.
        const KORPdmClassDef* c16 = id > 0 && id <= 32767 ? meta.Class(static_cast<int16_t>(id)) : nullptr;
        if (!c16) return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "unknown class " + std::string(word));
        out += ClassSource(meta, c16->id);
      } else {
        out.append(word);
      }
      lastWord = std::string(word);
      i = end;
      continue;
    }
    // White space keeps the last word, while punctuation ends its effect: in "FROM 12, 13" only
    // the 12 is resolved, since the comma clears the word before the 13 is reached.
    if (!std::isspace(static_cast<unsigned char>(c))) lastWord.clear();
    out.push_back(c);
    ++i;
  }
  return KORPdmStatus::Ok();
}

// The functions a query needs to select, compare, count and format values. Everything else SQLite offers
// is refused: some tell memory addresses (fts3_tokenizer), some build blobs as large as asked (zeroblob,
// randomblob), some tell how the library was built or reach files and extensions.
bool QueryFunction(const char* name) {
  static constexpr std::string_view kAllowed[] = {
      "abs",     "avg",      "char",     "coalesce",  "count",    "date",      "datetime", "glob",     "group_concat",
      "hex",     "ifnull",   "iif",      "instr",     "julianday", "length",   "like",     "likely",   "lower",
      "ltrim",   "max",      "min",      "nullif",    "printf",   "format",    "quote",    "replace",  "round",
      "rtrim",   "strftime", "substr",   "substring", "sum",      "time",      "total",    "trim",     "typeof",
      "unicode", "unlikely", "upper",    "row_number", "rank",    "dense_rank", "unixepoch", "concat", "concat_ws",
      "string_agg", "sign",  "octet_length"};
  // Names are compared without regard to case, as SQLite itself does, so COUNT and count are the
  // same entry.
  if (!name) return false;
  for (std::string_view allowed : kAllowed)
    if (KORPdmText::EqualNoCase(allowed, name)) return true;
  return false;
}

int ReadOnlyAuthorizer(void*, int action, const char* first, const char* second, const char*, const char*) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      return QueryFunction(second) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_READ:
      // The password hashes, the rights, failed logins and each user's own settings are the PDM's own
      // business, never a query's.
      if (first && (KORPdmText::EqualNoCase(first, "PDM_USERS") || KORPdmText::EqualNoCase(first, "PDM_OPERATION_RIGHTS") ||
                    KORPdmText::EqualNoCase(first, "PDM_LOGIN_FAILURES") || KORPdmText::EqualNoCase(first, "PDM_USER_SETTINGS")))
        return SQLITE_DENY;
      return SQLITE_OK;
    default:
      return SQLITE_DENY;
  }
}

// Clears the authorizer on every path out, so the PDM's own statements are never restricted by it.
class AuthorizerGuard {
 public:
  explicit AuthorizerGuard(sqlite3* db) : _db(db) { sqlite3_set_authorizer(db, ReadOnlyAuthorizer, nullptr); }
  ~AuthorizerGuard() { sqlite3_set_authorizer(_db, nullptr, nullptr); }
  // A copy would clear the authorizer when it is destroyed, while the original still relies on it.
  AuthorizerGuard(const AuthorizerGuard&) = delete;
  AuthorizerGuard& operator=(const AuthorizerGuard&) = delete;

 private:
  sqlite3* _db;
};

struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// Finds the type of a result column from its name first, then from its declared type, then from
// its current value. The name lookup spans the attributes of all classes and the first match wins,
// so an alias that equals an attribute name takes that attribute's size and type.
KORPdmColumn ColumnOf(const KORPdmMetaInfo& meta, sqlite3_stmt* statement, int index) {
  std::string name = sqlite3_column_name(statement, index);
  if (KORPdmText::EqualNoCase(name, "OBJECT_ID")) return {name, 4, KORPdmType::Integer};
  if (KORPdmText::EqualNoCase(name, "CLASS_ID")) return {name, 2, KORPdmType::SmallInt};
  for (const auto& c : meta.classes)
    for (const auto& a : c.attributes)
      if (KORPdmText::EqualNoCase(a.name, name)) return {name, a.size, a.type};
  // SQLite gives a declared type only for a column taken straight from a table and null for an
  // expression. The search is for a part of the name, so INTEGER and BIGINT both count as
  // integers.
  const char* declared = sqlite3_column_decltype(statement, index);
  std::string type = declared ? KORPdmText::Upper(declared) : std::string();
  if (type.find("INT") != std::string::npos) return {name, 4, KORPdmType::Integer};
  if (type.find("REAL") != std::string::npos) return {name, 8, KORPdmType::Double};
  if (!type.empty()) return {name, 257, KORPdmType::Text};
  // An expression column (count(*) and the like): typed by its first value.
  switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER: return {name, 4, KORPdmType::Integer};
    case SQLITE_FLOAT: return {name, 8, KORPdmType::Double};
    default: return {name, 257, KORPdmType::Text};
  }
}

// Index counts from 1, as SQLite numbers its parameters. An empty value is bound as NULL, and in
// SQL a comparison such as = or <> with NULL is not true for any row.
void BindValue(sqlite3_stmt* statement, int index, const KORPdmValue& value) {
  if (value.IsEmpty()) {
    sqlite3_bind_null(statement, index);
  } else if (value.IsInteger()) {
    sqlite3_bind_int64(statement, index, *value.AsInteger());
  } else if (value.IsDouble()) {
    sqlite3_bind_double(statement, index, *value.AsDouble());
  } else {
    std::string text = value.AsString();
    // SQLITE_TRANSIENT makes SQLite take its own copy; the local string is gone before the
    // statement is stepped.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
}

// Reads the rows of a prepared statement into the result, typed by the attributes of their names. A column
// holding a value its type cannot take (SQLite keeps any value anywhere) becomes a text column, so no value
// is lost; a repeated column name gets a suffix so that every column can be read.
// Interrupts the connection's statement once its time is up, so that no query holds the database's read
// lock (and every other user's writes) for ever; cleared on every path out.
class TimeBound {
 public:
  TimeBound(sqlite3* db, std::chrono::milliseconds bound)
      : _db(db), _deadline(std::chrono::steady_clock::now() + bound) {
    // SQLite calls Expired about every 1000 virtual machine steps, which keeps the clock reading
    // cheap. The handler holds the address of this object, so the object must stay in place,
    // another reason why it cannot be copied.
    sqlite3_progress_handler(db, 1000, &TimeBound::Expired, this);
  }
  ~TimeBound() { sqlite3_progress_handler(_db, 0, nullptr, nullptr); }
  TimeBound(const TimeBound&) = delete;
  TimeBound& operator=(const TimeBound&) = delete;
  bool Exceeded() const { return _exceeded; }

 private:
  static int Expired(void* self) {
    auto* bound = static_cast<TimeBound*>(self);
    // Once set, the flag stays set, so ReadRows can still tell a timeout from another error after
    // the step has returned. A nonzero result makes SQLite interrupt the running step.
    bound->_exceeded = bound->_exceeded || std::chrono::steady_clock::now() >= bound->_deadline;
    return bound->_exceeded ? 1 : 0;
  }
  sqlite3* _db;
  std::chrono::steady_clock::time_point _deadline;
  bool _exceeded = false;
};

KORPdmStatus ReadRows(const KORPdmMetaInfo& meta, sqlite3* db, sqlite3_stmt* statement, int maxRecords,
                      std::chrono::milliseconds bound, KORPdmRecordList& result) {
  TimeBound time(db, bound);
  const int count = sqlite3_column_count(statement);
  std::vector<std::vector<KORPdmValue>> rows;
  std::vector<KORPdmColumn> columns;
  // A negative maxRecords means no limit. Zero reads no row at all, but the columns are still
  // described below.
  while (maxRecords < 0 || static_cast<int>(rows.size()) < maxRecords) {
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) break;
    // Tested before the general error, because an interrupted step also returns something other
    // than SQLITE_ROW and would be reported without its cause.
    if (time.Exceeded())
      return KORPdmStatus::Failure("the query was stopped: it ran past its time bound of " +
                                   std::to_string(bound.count()) + " ms");
    if (rc != SQLITE_ROW) return KORPdmStatus::Failure("the query failed: " + std::string(sqlite3_errmsg(db)));
    // Typed at the first row, where expression columns show the type of their values.
    if (columns.empty())
      for (int c = 0; c < count; ++c) columns.push_back(ColumnOf(meta, statement, c));
    std::vector<KORPdmValue>& row = rows.emplace_back();
    for (int c = 0; c < count; ++c) {
      switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER: row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(statement, c))); break;
        case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(statement, c)); break;
        case SQLITE_NULL: row.emplace_back(); break;
        default: {
          // The text is fetched before its byte count, since fetching may convert the value and
          // change its length. Passing the count keeps NUL characters inside the text.
          const unsigned char* t = sqlite3_column_text(statement, c);
          row.emplace_back(std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(statement, c))));
        }
      }
    }
  }
  if (columns.empty())
    for (int c = 0; c < count; ++c) columns.push_back(ColumnOf(meta, statement, c));
  KORPdmRecordList list;
  for (int c = 0; c < count; ++c) {
    KORPdmColumn& column = columns[static_cast<size_t>(c)];
    // The rows are held back until here because one late value can change the type of a whole
    // column: a declared integer column with 1, 2 and 'abc' becomes text, and the 1 and 2 are then
    // stored as text as well.
    for (const auto& row : rows)
      if (!row[static_cast<size_t>(c)].ConvertedTo(column.type)) column = {column.name, 257, KORPdmType::Text};
    std::string name = column.name;
    // The lookup ignores case and also sees names already given, so three columns NAME, name and
    // NAME become NAME, name_2 and NAME_3.
    for (int suffix = 2; list.HeaderIndex(name) >= 0; ++suffix) name = column.name + "_" + std::to_string(suffix);
    column.name = name;
    (void)list.AddHeader(column.name, column.size, column.type);
  }
  // Rows are written in ascending order, because SetValue appends a row only when its index equals
  // the current count; the first column of each row does that and the others fill it.
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < count; ++c)
      (void)list.SetValue(static_cast<int>(r), columns[static_cast<size_t>(c)].name, rows[r][static_cast<size_t>(c)]);
  // Every failure returns before this point, so a failed query leaves the caller's list as it was.
  result.CopyExternal(list);
  return KORPdmStatus::Ok();
}

}  // namespace

// Runs the text in fixed stages: resolve class numbers, check the first word, compile, check for a
// single read-only statement, bind, read. Refusals are returned as a status, and a query parameter
// takes its value from row 0 of the parameters.
KORPdmStatus KORPdmQuery::RunSelect(std::string_view text, const KORPdmRecordList* parameters, int maxRecords,
                                    KORPdmRecordList& result) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("Run"); !status) return status;
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  std::string sql;
  if (auto status = ResolveClassNumbers(meta, text, sql); !status) return status;
  // The view points into sql, and the tail of the compiled statement points into this view, so sql
  // must stay unchanged until the checks are done.
  std::string_view trimmed = KORPdmText::Trim(sql);
  if (trimmed.size() < 6 || !KORPdmText::EqualNoCase(trimmed.substr(0, 6), "SELECT") ||
      (trimmed.size() > 6 && IsWordChar(trimmed[6])))
    return KORPdmStatus::Failure("only a SELECT can be run as a query");
  sqlite3* db = _database.Handle().get();
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  int rc = SQLITE_OK;
  {
    // The block ends right after compilation, when the authorizer has done its work, so it is gone
    // before the statement runs.
    AuthorizerGuard guard(db);
    rc = sqlite3_prepare_v2(db, trimmed.data(), static_cast<int>(trimmed.size()), &raw, &tail);
  }
  std::unique_ptr<sqlite3_stmt, Finalize> statement(raw);
  if (rc != SQLITE_OK) return KORPdmStatus::Failure("the query is refused: " + std::string(sqlite3_errmsg(db)));
  if (!statement) return KORPdmStatus::Failure("the query text holds no statement");
  // SQLite compiles the first statement only and sets tail behind it. After "SELECT 1; " just a
  // blank is left and the query passes; after "SELECT 1; SELECT 2" the second statement is left
  // and the query is refused.
  std::string_view rest(tail, static_cast<size_t>(trimmed.data() + trimmed.size() - tail));
  while (!rest.empty() && (std::isspace(static_cast<unsigned char>(rest.front())) || rest.front() == ';')) rest.remove_prefix(1);
  if (!rest.empty()) return KORPdmStatus::Failure("the query text holds more than one statement");
  if (!sqlite3_stmt_readonly(statement.get())) return KORPdmStatus::Failure("the query would write");

  for (int i = 1; i <= sqlite3_bind_parameter_count(statement.get()); ++i) {
    const char* name = sqlite3_bind_parameter_name(statement.get(), i);
    // A bare ? has no name and is refused. The name SQLite returns includes its first sign, so
    // name + 1 turns $PARAM1 into the column PARAM1; a name used twice in the text has one index
    // and is bound once.
    if (!name || !name[1]) return KORPdmStatus::Failure("query parameters must be named, such as $PARAM1");
    if (!parameters || parameters->HeaderIndex(name + 1) < 0 || parameters->RecordCount() < 1)
      return KORPdmStatus::Failure(std::string("no value for the query parameter ") + name);
    BindValue(statement.get(), i, parameters->GetValue(0, name + 1));
  }

  return ReadRows(meta, db, statement.get(), maxRecords, _timeBound, result);
}

// Nothing the caller wrote goes into the SQL as it stands: attributes are replaced by their
// metadata names, comparisons and connectors must be known ones, and values are bound. That is why
// this path compiles without the authorizer.
KORPdmStatus KORPdmQuery::Run(const KORPdmQuerySpec& spec, KORPdmRecordList& result) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("Run"); !status) return status;
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  const KORPdmClassDef* c = meta.Class(spec.classId);
  if (!c) return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "unknown class " + std::to_string(spec.classId));
  auto column = [&](const std::string& name, std::string& out) {
    // These two columns are in every class source but are not looked up as attributes, so they are
    // accepted before the metadata is asked.
    if (KORPdmText::EqualNoCase(name, "OBJECT_ID") || KORPdmText::EqualNoCase(name, "CLASS_ID")) {
      out = KORPdmText::Upper(name);
      return KORPdmStatus::Ok();
    }
    auto a = meta.Attribute(spec.classId, name);
    if (!a) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "class " + c->name + " has no attribute " + name);
    out = KORPdmText::Quoted(a->name);
    return KORPdmStatus::Ok();
  };
  std::string sql = "SELECT ";
  if (spec.select.empty()) {
    sql += "*";
  } else {
    for (size_t i = 0; i < spec.select.size(); ++i) {
      std::string name;
      if (auto status = column(spec.select[i], name); !status) return status;
      sql += (i ? ", " : "") + name;
    }
  }
  sql += " FROM " + ClassSource(meta, spec.classId);
  static const char* const comparisons[] = {"=", "<>", "<", "<=", ">", ">=", "LIKE"};
  for (size_t i = 0; i < spec.where.size(); ++i) {
    const KORPdmCondition& condition = spec.where[i];
    std::string name;
    if (auto status = column(condition.attribute, name); !status) return status;
    std::string comparison = KORPdmText::Upper(KORPdmText::Trim(condition.comparison));
    if (std::find(std::begin(comparisons), std::end(comparisons), comparison) == std::end(comparisons))
      return KORPdmStatus::Failure("unknown comparison '" + condition.comparison + "'");
    std::string connector = KORPdmText::Upper(KORPdmText::Trim(condition.connector));
    if (connector.empty()) connector = "AND";
    if (connector != "AND" && connector != "OR") return KORPdmStatus::Failure("unknown connector '" + condition.connector + "'");
    // The connector of the first condition is checked but not used. No brackets are written, so
    // AND binds before OR: conditions A, AND B, OR C select rows where A and B hold, or C holds.
    sql += i == 0 ? " WHERE " : " " + connector + " ";
    sql += name + " " + comparison + " ?";
  }
  for (size_t i = 0; i < spec.orderBy.size(); ++i) {
    std::string name;
    if (auto status = column(spec.orderBy[i], name); !status) return status;
    // No direction is written, so each column sorts in ascending order, earlier entries first.
    sql += (i ? ", " : " ORDER BY ") + name;
  }
  sqlite3* db = _database.Handle().get();
  sqlite3_stmt* raw = nullptr;
  // A failure here is thrown, not returned as in RunSelect, because this SQL was built from
  // checked parts and not from a caller's text.
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
    throw KORPdmError("database error: " + std::string(sqlite3_errmsg(db)));
  std::unique_ptr<sqlite3_stmt, Finalize> statement(raw);
  // Each condition wrote exactly one ?, in order, so condition 0 belongs to parameter 1.
  for (size_t i = 0; i < spec.where.size(); ++i) BindValue(statement.get(), static_cast<int>(i) + 1, spec.where[i].value);
  return ReadRows(meta, db, statement.get(), spec.maxRecords, _timeBound, result);
}
