// Read-only SELECT texts against the class tables, with values bound as parameters.
#pragma once

#include <chrono>

#include <string>
#include <string_view>
#include <vector>

#include "KORPdmDatabase.h"
#include "KORPdmFaults.h"
#include "KORPdmRecordList.h"

struct KORPdmCondition {
  std::string connector;  // "AND" (also when empty) or "OR", before every condition but the first
  std::string attribute;
  std::string comparison = "=";  // =, <>, <, <=, >, >= or LIKE
  KORPdmValue value;
};

// A query on one class (and the classes below it) built from checked names and bound values.
struct KORPdmQuerySpec {
  int16_t classId = 0;
  std::vector<std::string> select;  // all columns when empty
  std::vector<KORPdmCondition> where;
  std::vector<std::string> orderBy;
  int maxRecords = -1;
};

// A text is run only when it is exactly one SELECT and reads nothing but the PDM's data tables (an
// authorizer refuses every write, pragma and attach, and the tables of users and rights). "FROM 123" names
// the table of class 123 (with the classes below it, the union of their tables); "$NAME" takes the value
// of column NAME of row 0 of the parameter list.
class KORPdmQuery {
 public:
  KORPdmQuery(KORPdmDatabase& database, const KORPdmFaults& faults) : _database(database), _faults(faults) {}
  // Fills the result with one column per selected column and one row per result (at most maxRecords
  // when it is 0 or more). Statuses: -32767 for an unknown class number, 1 for a refused text.
  KORPdmStatus RunSelect(std::string_view text, const KORPdmRecordList* parameters, int maxRecords,
                         KORPdmRecordList& result) const;
  // Unknown class: -32767; an attribute the class lacks: 3; an unknown comparison or connector: 1.
  KORPdmStatus Run(const KORPdmQuerySpec& spec, KORPdmRecordList& result) const;
  // A query still running after this long is stopped and fails (1), so that it cannot hold the database.
  void SetTimeBound(std::chrono::milliseconds bound) { _timeBound = bound; }
  static constexpr std::chrono::milliseconds kDefaultTimeBound{20000};

 private:
  KORPdmDatabase& _database;
  const KORPdmFaults& _faults;
  std::chrono::milliseconds _timeBound = kDefaultTimeBound;
};
