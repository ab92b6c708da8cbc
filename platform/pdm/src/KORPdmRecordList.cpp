// Record lists and records: typed columns, rows from 0, appending writes, copies and dumps.
#include "KORPdmRecordList.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "KORPdmText.h"

namespace {

// Holds tables of typed values in memory, as lists of rows and as single records with their own
// columns. Each row keeps one cell per column: AddHeader widens existing rows, and SetValue and
// CopyRecord create rows of full width. Typed setters pass through SetValue, which converts to the
// column's type before it stores, and the reading methods use Check to find their cell. Columns
// are found by name without regard to case, so a column has to be added before its values are
// written.
int FindColumn(const std::vector<KORPdmColumn>& columns, std::string_view name) {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (KORPdmText::EqualNoCase(columns[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

KORPdmStatus NotConvertible(std::string_view column, const KORPdmValue& value, KORPdmType type) {
  return KORPdmStatus::Failure("the value '" + value.AsString() + "' does not fit column " + std::string(column) +
                               " of type " + std::to_string(static_cast<int>(type)));
}

}  // namespace

KORPdmRecord::KORPdmRecord(std::vector<KORPdmColumn> columns, std::vector<KORPdmValue> values)
    : _columns(std::move(columns)), _values(std::move(values)) {
  // Makes both vectors equally long, so one index serves both: missing values become empty and
  // surplus ones are dropped.
  _values.resize(_columns.size());
}

int KORPdmRecord::HeaderIndex(std::string_view name) const { return FindColumn(_columns, name); }

KORPdmValue KORPdmRecord::GetValue(std::string_view name) const {
  int index = HeaderIndex(name);
  // An unknown column gives the same empty value as a column that holds nothing; HeaderIndex tells
  // them apart.
  return index < 0 ? KORPdmValue() : _values[static_cast<size_t>(index)];
}

KORPdmStatus KORPdmRecord::SetValue(std::string_view name, const KORPdmValue& value, KORPdmType typeIfNew) {
  int index = HeaderIndex(name);
  // An existing column keeps its type, and typeIfNew counts only when the name is new. The
  // conversion comes before any change, so a value that does not fit leaves the record as it was.
  KORPdmType type = index < 0 ? typeIfNew : _columns[static_cast<size_t>(index)].type;
  auto converted = value.ConvertedTo(type);
  if (!converted) return NotConvertible(name, value, type);
  if (index < 0) {
    _columns.push_back({std::string(name), KORPdmDefaultSize(type), type});
    _values.push_back(*converted);
  } else {
    _values[static_cast<size_t>(index)] = *converted;
  }
  return KORPdmStatus::Ok();
}

int KORPdmRecordList::HeaderIndex(std::string_view name) const { return FindColumn(_columns, name); }

KORPdmStatus KORPdmRecordList::AddHeader(std::string_view name, int16_t size, KORPdmType type) {
  if (KORPdmText::Trim(name).empty()) return KORPdmStatus::Failure("a column needs a name");
  // Adding a name that is already there succeeds and changes nothing, even when size or type
  // differ. CopyRecord and Cat rely on this to merge columns.
  if (HeaderIndex(name) >= 0) return KORPdmStatus::Ok();
  _columns.push_back({std::string(name), size, type});
  // Gives rows that already exist an empty cell for the new column, so that column indexes stay
  // valid in each row.
  for (auto& row : _rows) row.emplace_back();
  return KORPdmStatus::Ok();
}

// Sets index for the caller, which may use it only when the status is good. Unlike SetValue, it
// refuses a row equal to the record count, since there is nothing to read there yet.
KORPdmStatus KORPdmRecordList::Check(int row, std::string_view column, int& index) const {
  index = HeaderIndex(column);
  if (index < 0) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no column " + std::string(column));
  if (row < 0 || row >= RecordCount())
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no row " + std::to_string(row));
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmRecordList::SetValue(int row, std::string_view column, const KORPdmValue& value) {
  int index = HeaderIndex(column);
  if (index < 0) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no column " + std::string(column));
  // The row just past the end is allowed and means append: with 3 rows, row 3 adds a fourth and
  // row 4 is refused, so no gaps can arise.
  if (row < 0 || row > RecordCount())
    return KORPdmStatus::Failure("row " + std::to_string(row) + " is beyond the " + std::to_string(RecordCount()) +
                                 " rows of the list");
  KORPdmType type = _columns[static_cast<size_t>(index)].type;
  auto converted = value.ConvertedTo(type);
  if (!converted) return NotConvertible(column, value, type);
  // Appending waits until the conversion has succeeded; otherwise a refused value would leave an
  // empty row behind.
  if (row == RecordCount()) _rows.emplace_back(_columns.size());
  _rows[static_cast<size_t>(row)][static_cast<size_t>(index)] = *converted;
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmRecordList::SetValueAsString(int row, std::string_view column, std::string text) {
  return SetValue(row, column, KORPdmValue(std::move(text)));
}
KORPdmStatus KORPdmRecordList::SetFormattedValueAsString(int row, std::string_view column, std::string_view format,
                                                         std::string text) {
  const int index = HeaderIndex(column);
  if (index < 0) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no column " + std::string(column));
  const KORPdmType type = _columns[static_cast<size_t>(index)].type;
  // The format matters for date and time columns only; text for other types goes through the usual
  // conversion.
  if (type != KORPdmType::Date && type != KORPdmType::Time && type != KORPdmType::Timestamp)
    return SetValueAsString(row, column, std::move(text));
  if (text.empty()) return SetValue(row, column, KORPdmValue());
  std::string pattern(format);
  if (pattern.empty())
    pattern = type == KORPdmType::Time ? "%H:%M:%S" : type == KORPdmType::Timestamp ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d";
  std::tm parts{};
  // Fields the format does not mention keep these values, which stand for 1 January 1970 because
  // tm_year counts from 1900. A pure time therefore becomes seconds since midnight: 01:02:03 gives
  // 3600 + 120 + 3 = 3723. With tm_mday left at 0 the result would fall one day earlier.
  parts.tm_mday = 1;
  parts.tm_year = 70;
  const char* end = strptime(text.c_str(), pattern.c_str(), &parts);
  // The whole text must be used up, so 2024-01-31x is refused although its beginning matches.
  if (!end || *end != '\0')
    return KORPdmStatus::Failure("the text '" + text + "' is no value of the format " + pattern + " of column " +
                                 std::string(column));
  // timegm reads the fields as UTC, so the stored number does not depend on the time zone of the
  // machine.
  return SetValue(row, column, KORPdmValue(static_cast<int64_t>(timegm(&parts))));
}

KORPdmStatus KORPdmRecordList::SetValueAsSmallInt(int row, std::string_view column, int16_t number) {
  return SetValue(row, column, KORPdmValue(int64_t{number}));
}
KORPdmStatus KORPdmRecordList::SetValueAsInteger(int row, std::string_view column, int32_t number) {
  return SetValue(row, column, KORPdmValue(int64_t{number}));
}
KORPdmStatus KORPdmRecordList::SetValueAsDouble(int row, std::string_view column, double number) {
  return SetValue(row, column, KORPdmValue(number));
}
KORPdmStatus KORPdmRecordList::SetValueAsBoolean(int row, std::string_view column, bool yes) {
  return SetValue(row, column, KORPdmValue::Boolean(yes));
}

// A missing row or column gives an empty value here, while the getters with a status report it and
// write to out only on success.
KORPdmValue KORPdmRecordList::GetValue(int row, std::string_view column) const {
  int index = -1;
  if (!Check(row, column, index)) return {};
  return _rows[static_cast<size_t>(row)][static_cast<size_t>(index)];
}

KORPdmStatus KORPdmRecordList::GetValueAsString(int row, std::string_view column, std::string& out) const {
  int index = -1;
  if (auto status = Check(row, column, index); !status) return status;
  out = _rows[static_cast<size_t>(row)][static_cast<size_t>(index)].AsString();
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmRecordList::GetValueAsInteger(int row, std::string_view column, int32_t& out) const {
  int index = -1;
  if (auto status = Check(row, column, index); !status) return status;
  auto number = _rows[static_cast<size_t>(row)][static_cast<size_t>(index)].AsInteger();
  if (!number) return KORPdmStatus::Failure("column " + std::string(column) + " holds no number");
  out = static_cast<int32_t>(*number);
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmRecordList::GetValueAsDouble(int row, std::string_view column, double& out) const {
  int index = -1;
  if (auto status = Check(row, column, index); !status) return status;
  auto number = _rows[static_cast<size_t>(row)][static_cast<size_t>(index)].AsDouble();
  if (!number) return KORPdmStatus::Failure("column " + std::string(column) + " holds no number");
  out = *number;
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmRecordList::GetValueAsBoolean(int row, std::string_view column, bool& out) const {
  int index = -1;
  if (auto status = Check(row, column, index); !status) return status;
  auto yes = _rows[static_cast<size_t>(row)][static_cast<size_t>(index)].AsBoolean();
  if (!yes) return KORPdmStatus::Failure("column " + std::string(column) + " holds no yes/no value");
  out = *yes;
  return KORPdmStatus::Ok();
}

// The record gets its own copy of columns and values, so later changes to the list do not reach
// it. A row out of range gives a record without columns.
KORPdmRecord KORPdmRecordList::Record(int row) const {
  if (row < 0 || row >= RecordCount()) return {};
  return KORPdmRecord(_columns, _rows[static_cast<size_t>(row)]);
}

KORPdmStatus KORPdmRecordList::CopyRecord(const KORPdmRecord& record) {
  // Convert every value first so that a value that does not fit leaves the list untouched.
  std::vector<std::pair<std::string, KORPdmValue>> converted;
  for (int i = 0; i < record.HeaderCount(); ++i) {
    const KORPdmColumn& column = record.Columns()[static_cast<size_t>(i)];
    int index = HeaderIndex(column.name);
    // Where both have the column, the list's type decides; the record's type counts only for a
    // column the list lacks.
    KORPdmType type = index < 0 ? column.type : _columns[static_cast<size_t>(index)].type;
    auto value = record.Values()[static_cast<size_t>(i)].ConvertedTo(type);
    if (!value) return NotConvertible(column.name, record.Values()[static_cast<size_t>(i)], type);
    converted.emplace_back(column.name, *value);
  }
  for (const KORPdmColumn& column : record.Columns()) (void)AddHeader(column.name, column.size, column.type);
  // The row is created after the new headers, so it has a cell for each of them. Copying a record
  // with B and C into a list with A and B gives columns A, B, C and a row whose A is empty.
  std::vector<KORPdmValue> row(_columns.size());
  for (auto& [name, value] : converted) row[static_cast<size_t>(HeaderIndex(name))] = std::move(value);
  _rows.push_back(std::move(row));
  return KORPdmStatus::Ok();
}

void KORPdmRecordList::CopyExternal(const KORPdmRecordList& other) {
  if (&other == this) return;
  _columns = other._columns;
  _rows = other._rows;
}

void KORPdmRecordList::Cat(const KORPdmRecordList& other) {
  // Rows are taken by value first: the other list may be this one.
  std::vector<KORPdmRecord> records;
  for (int row = 0; row < other.RecordCount(); ++row) records.push_back(other.Record(row));
  // Columns are merged even when the other list has no rows. If it is this list, each name already
  // exists, so the vector being walked does not change.
  for (const KORPdmColumn& column : other._columns) (void)AddHeader(column.name, column.size, column.type);
  // A record with a value that does not fit this list's column type is left out, and the remaining
  // ones are still appended.
  for (const KORPdmRecord& record : records) (void)CopyRecord(record);
}

void KORPdmRecordList::Clear() {
  _rows.clear();
  _columns.clear();
}

std::string KORPdmRecordList::ToText() const {
  std::ostringstream out;
  out << "columns " << _columns.size() << ", records " << _rows.size() << "\n";
  for (const KORPdmColumn& column : _columns)
    out << "  " << column.name << " (size " << column.size << ", type " << static_cast<int>(column.type) << ")\n";
  for (size_t row = 0; row < _rows.size(); ++row) {
    out << "[" << row << "]";
    for (size_t i = 0; i < _columns.size(); ++i) out << " " << _columns[i].name << "=" << _rows[row][i].AsString();
    out << "\n";
  }
  return out.str();
}

// Replaces what the file held before.
KORPdmStatus KORPdmRecordList::PrintToFile(const std::string& path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return KORPdmStatus::Failure("cannot write the dump file " + path);
  file << ToText();
  // Closing writes out what is still buffered, so the second test also catches an error that shows
  // only then, such as a full disk.
  file.close();
  if (!file) return KORPdmStatus::Failure("cannot write the dump file " + path);
  return KORPdmStatus::Ok();
}
