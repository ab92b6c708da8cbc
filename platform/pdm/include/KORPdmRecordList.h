// Record lists and records: the PDM's table of typed, named columns and rows numbered from 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KORPdmStatus.h"
#include "KORPdmValue.h"

struct KORPdmColumn {
  std::string name;
  int16_t size = 0;
  KORPdmType type = KORPdmType::Text;
  bool operator==(const KORPdmColumn&) const = default;
};

// One row with its own headers, read by attribute name.
class KORPdmRecord {
 public:
  KORPdmRecord() = default;
  KORPdmRecord(std::vector<KORPdmColumn> columns, std::vector<KORPdmValue> values);

  int HeaderCount() const { return static_cast<int>(_columns.size()); }
  int HeaderIndex(std::string_view name) const;
  const std::vector<KORPdmColumn>& Columns() const { return _columns; }
  const std::vector<KORPdmValue>& Values() const { return _values; }
  // The value of that column, empty when there is no such column.
  KORPdmValue GetValue(std::string_view name) const;
  bool Has(std::string_view name) const { return HeaderIndex(name) >= 0; }
  // Adds the column when missing; the value is converted to the column's type.
  KORPdmStatus SetValue(std::string_view name, const KORPdmValue& value, KORPdmType typeIfNew = KORPdmType::Text);

 private:
  std::vector<KORPdmColumn> _columns;
  std::vector<KORPdmValue> _values;
};

class KORPdmRecordList {
 public:
  int HeaderCount() const { return static_cast<int>(_columns.size()); }
  // Index of the column of that name (names compare ignoring ASCII case), -1 when there is none.
  int HeaderIndex(std::string_view name) const;
  const KORPdmColumn& Header(int index) const { return _columns.at(static_cast<size_t>(index)); }
  const std::vector<KORPdmColumn>& Columns() const { return _columns; }
  // Adds the column only when the list has none of that name; existing rows get an empty value.
  KORPdmStatus AddHeader(std::string_view name, int16_t size, KORPdmType type);

  int RecordCount() const { return static_cast<int>(_rows.size()); }
  // Writes at a row from 0 to the record count; writing at the record count appends a row. The value is
  // converted to the column's type; one that does not fit is refused and the list stays as it was.
  KORPdmStatus SetValue(int row, std::string_view column, const KORPdmValue& value);
  KORPdmStatus SetValueAsString(int row, std::string_view column, std::string text);
  // A text as the user writes it: a date, time or time stamp column parses it with the strftime-style format
  // (the ISO form of its kind when the format is empty), in UTC; other columns take it as SetValueAsString.
  // A text that does not parse is refused.
  KORPdmStatus SetFormattedValueAsString(int row, std::string_view column, std::string_view format, std::string text);
  KORPdmStatus SetValueAsSmallInt(int row, std::string_view column, int16_t number);
  KORPdmStatus SetValueAsInteger(int row, std::string_view column, int32_t number);
  KORPdmStatus SetValueAsDouble(int row, std::string_view column, double number);
  KORPdmStatus SetValueAsBoolean(int row, std::string_view column, bool yes);

  // Empty for a row or column that does not exist.
  KORPdmValue GetValue(int row, std::string_view column) const;
  KORPdmStatus GetValueAsString(int row, std::string_view column, std::string& out) const;
  KORPdmStatus GetValueAsInteger(int row, std::string_view column, int32_t& out) const;
  KORPdmStatus GetValueAsDouble(int row, std::string_view column, double& out) const;
  KORPdmStatus GetValueAsBoolean(int row, std::string_view column, bool& out) const;

  // Row i as a record of its own (a copy); an empty record for a row that does not exist.
  KORPdmRecord Record(int row) const;
  // Appends the record as a new row, adding the columns the list lacks.
  KORPdmStatus CopyRecord(const KORPdmRecord& record);
  // Becomes a copy of the other list (columns and rows).
  void CopyExternal(const KORPdmRecordList& other);
  // Appends the other list's rows, adding the columns this list lacks.
  void Cat(const KORPdmRecordList& other);
  void ClearRecords() { _rows.clear(); }
  void Clear();

  // A readable dump for debugging: the columns with size and type, then one line per row.
  std::string ToText() const;
  KORPdmStatus PrintToFile(const std::string& path) const;

 private:
  KORPdmStatus Check(int row, std::string_view column, int& index) const;
  std::vector<KORPdmColumn> _columns;
  std::vector<std::vector<KORPdmValue>> _rows;
};
