// The check an administrator runs over a database many users share: the file, every object, the holders of
// check outs and the vault files, each fault found named on a line of its own.
#pragma once

#include <string>
#include <vector>

#include "KORPdmDatabase.h"
#include "KORPdmStatus.h"

class KORPdmIntegrity {
 public:
  // Reads the database in one read transaction, as it stands between other users' writes. `problems` gets one
  // line per fault: the database file's own check; an object without its class row (or a class row without its
  // object, or of another class); a family with other than one latest revision; a checked-out object with no
  // holder, or a holder of an object that is not checked out, or a holder who is no user; an object in the vault
  // whose vault file is missing, or differs from the read-only copy the PDM last put in the work folder in the
  // same version. Failure only when the database cannot be read at all.
  static KORPdmStatus Check(const KORPdmDatabase& database, std::vector<std::string>& problems);
};
