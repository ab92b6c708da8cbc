// Reading and writing the rows of one object (the object registry and its class table), shared by the object
// store and the life cycle.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "KORPdmMetaInfo.h"
#include "KORPdmObject.h"
#include "KORPdmRecordList.h"
#include "KORPdmStatus.h"
#include "KORPdmValue.h"

namespace KORPdmSql {
class Connection;
}

namespace KORPdmObjectRows {
using Values = std::vector<std::pair<std::string, KORPdmValue>>;

int64_t Now();
// Not found (3) for an unknown object or one of another class, -32767 for an unknown class.
KORPdmStatus Load(KORPdmSql::Connection& db, const KORPdmMetaInfo& meta, KORPdmObjectRef ref, KORPdmObjectInfo& out);
// Writes checked attribute columns of the object's class row.
void Update(KORPdmSql::Connection& db, const std::string& table, int32_t objectId, const Values& values);
void Insert(KORPdmSql::Connection& db, const std::string& table, int32_t objectId, int16_t classId, const Values& values);
// Remembers which object's file, in which version, was last put at that local path (the client's catalogue
// of local files).
void RecordLocalFile(KORPdmSql::Connection& db, const std::string& path, int32_t objectId, int32_t version);
// The SELECT of these columns of the table's row of one object (bound as parameter 1).
std::string SelectByObjectId(const std::vector<KORPdmColumn>& columns, const std::string& table);

// A value as its column stores it: texts are never null, so look-ups by equality find empty names.
KORPdmValue Stored(const KORPdmValue& value, KORPdmType type);
}  // namespace KORPdmObjectRows
