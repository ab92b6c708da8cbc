// Read-only SELECT texts against the class tables, with values bound as parameters.
#pragma once

#include <string_view>

#include "KORPdmDatabase.h"
#include "KORPdmFaults.h"
#include "KORPdmRecordList.h"

// A text is run only when it is exactly one SELECT and reads nothing but the PDM's data tables (an
// authorizer refuses every write, pragma and attach, and the tables of users and rights). "FROM 123" names
// the table of class 123; "$NAME" takes the value of column NAME of row 0 of the parameter list.
class KORPdmQuery {
 public:
  KORPdmQuery(KORPdmDatabase& database, const KORPdmFaults& faults) : _database(database), _faults(faults) {}
  // Fills the result with one column per selected column and one row per result (at most maxRecords
  // when it is 0 or more). Statuses: -32767 for an unknown class number, 1 for a refused text.
  KORPdmStatus RunSelect(std::string_view text, const KORPdmRecordList* parameters, int maxRecords,
                         KORPdmRecordList& result) const;

 private:
  KORPdmDatabase& _database;
  const KORPdmFaults& _faults;
};
