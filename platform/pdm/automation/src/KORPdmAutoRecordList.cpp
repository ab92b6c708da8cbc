// Record lists and records: the PDM's typed tables in which documents and attributes pass to its operations.
#include <fstream>
#include <map>

#include "KORPdmAutoObject.h"
#include "KORVtDispIds.h"

namespace {

namespace Id = KORVtDispId;

// A failed write or read is an automation exception with the core's reason: the callers test no status here.
void Check(const KORPdmStatus& status) {
  // Methods that answer a KORVariant have no status to return, so the exception is their way to
  // report a refusal.
  if (!status) throw KORAutomationError(E_FAIL, KORPdmAutoWide(status.Message()));
}

// A dump (dump name, file path) or (file path): the name heads the list's own text.
KORPdmStatus PrintDump(const KORPdmRecordList& list, const KORDispatchArgs& args) {
  // With one argument that argument is the path and the list writes the file itself, without a
  // name line. With two, argument 0 is the name and argument 1 the path.
  if (args.size() < 2) return list.PrintToFile(KORPdmAutoArgText(args, 0));
  const std::string path = KORPdmAutoArgText(args, 1);
  // Truncation lets a later dump replace an earlier one at the same path, and binary mode keeps
  // the line ends as plain \n. For the name "parts" the file starts with the line "[parts]".
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "[" << KORPdmAutoArgText(args, 0) << "]\n" << list.ToText();
  // Closing before the test flushes what is still buffered, so a write that fails late is seen
  // below. A path that cannot be opened ends there too, because a failed stream ignores the writes
  // and stays failed.
  out.close();
  if (!out) return KORPdmStatus::Failure("cannot write the dump to " + path);
  return KORPdmStatus::Ok();
}

// Hands one row to automation callers. The row is held by value and SetValue changes this object's
// copy; nothing here writes to the list it came from. A changed record gets into a list when it is
// passed to CopyVtRecord.
class Record final : public KORPdmAutoObject {
 public:
  Record(KORPdmAutoStateHandle state, KORPdmRecord record)
      : KORPdmAutoObject(u"VtRecord", std::move(state)), _record(std::move(record)) {
    // Each entry ties a name and a dispatch id to its handler, with the fewest and the most
    // arguments. PrintToFile takes 1 to 2, so PrintDump tests the count; the other handlers index
    // their arguments without a test and rely on these numbers.
    Register(this, {
        {kGet, u"HeaderCount", Id::Record::HeaderCount, 0, 0, &Record::GetHeaderCount},
        {kGet, u"HeaderName", Id::Record::HeaderName, 1, 1, &Record::GetHeaderName},
        {kCall, u"GetValue", Id::Record::GetValue, 1, 1, &Record::GetValue},
        {kCall, u"GetValueAsString", Id::Record::GetValueAsString, 1, 1, &Record::GetValueAsString},
        {kCall, u"GetValueAsInteger", Id::Record::GetValueAsInteger, 1, 1, &Record::GetValueAsInteger},
        {kCall, u"GetValueAsDouble", Id::Record::GetValueAsDouble, 1, 1, &Record::GetValueAsDouble},
        {kCall, u"SetValue", Id::Record::SetValue, 2, 2, &Record::SetValue},
        {kCall, u"PrintToFile", Id::Record::PrintToFile, 1, 2, &Record::PrintToFile},
    });
  }
  const KORPdmRecord& Core() const { return _record; }

 private:
  KORVariant GetHeaderCount(const KORDispatchArgs&) { return KORVariant(LONG(_record.HeaderCount())); }
  KORVariant GetHeaderName(const KORDispatchArgs& args) {
    const LONG index = args.Long(0);
    // With three columns the indexes 0, 1 and 2 pass, while -1 and 3 are refused. The test has to
    // precede the cast below, which would turn a negative index into a huge one.
    if (index < 0 || index >= _record.HeaderCount()) throw KORAutomationError(DISP_E_BADINDEX, u"no such column");
    return KORPdmAutoText(_record.Columns()[static_cast<size_t>(index)].name);
  }
  // A yes/no value travels as a boolean, as the PDM's own automation hands it out.
  KORVariant GetValue(const KORDispatchArgs& args) {
    const std::string column = KORPdmAutoArgText(args, 0);
    const KORPdmValue value = _record.GetValue(column);
    // The column's type decides which form the answer takes. A negative index means the column is
    // unknown, and it must not be used on Columns().
    const int index = _record.HeaderIndex(column);
    if (index >= 0 && _record.Columns()[static_cast<size_t>(index)].type == KORPdmType::YesNo)
      if (auto yes = value.AsBoolean()) return KORVariant(*yes);
    // Reached for columns of other types, for an unknown column, and for a yes/no value that
    // AsBoolean cannot read.
    return KORPdmAutoFromValue(value);
  }
  KORVariant GetValueAsString(const KORDispatchArgs& args) {
    return KORPdmAutoText(_record.GetValue(KORPdmAutoArgText(args, 0)).AsString());
  }
  KORVariant GetValueAsInteger(const KORDispatchArgs& args) {
    // A value with no integer reading answers 0 instead of an error, the same as a stored 0.
    return KORVariant(LONG(_record.GetValue(KORPdmAutoArgText(args, 0)).AsInteger().value_or(0)));
  }
  KORVariant GetValueAsDouble(const KORDispatchArgs& args) {
    return KORVariant(_record.GetValue(KORPdmAutoArgText(args, 0)).AsDouble().value_or(0.0));
  }
  KORVariant SetValue(const KORDispatchArgs& args) {
    // Success answers an empty variant; a refused write leaves through Check with the core's
    // message.
    Check(_record.SetValue(KORPdmAutoArgText(args, 0), KORPdmAutoToValue(args[1])));
    return KORVariant();
  }
  // (dump name, file path), or (file path).
  KORPdmStatus PrintToFile(const KORDispatchArgs& args) {
    // PrintDump works on lists, so the record goes into a temporary list of one row. If that copy
    // fails, the file is not touched.
    KORPdmRecordList one;
    if (auto status = one.CopyRecord(_record); !status) return status;
    return PrintDump(one, args);
  }

  KORPdmRecord _record;
};

// Joins two stores: _list holds the values that the core works on, and _objects holds COM objects
// kept beside them by row number and column name. Code that removes or replaces rows must treat
// both, or an object would stay behind at a row that now means something else.
class RecordList final : public KORPdmAutoObject {
 public:
  RecordList(KORPdmAutoStateHandle state, KORPdmRecordList list)
      : KORPdmAutoObject(u"VtRecordList", std::move(state)), _list(std::move(list)) {
    // The typed reads register three arguments because the third receives the answer; GetValue and
    // GetValueAsObject take two and answer directly.
    Register(this, {
        {kGet, u"HeaderCount", Id::RecordList::HeaderCount, 0, 0, &RecordList::GetHeaderCount},
        {kCall, u"HeaderIndex", Id::RecordList::HeaderIndex, 1, 1, &RecordList::HeaderIndex},
        {kGet, u"HeaderName", Id::RecordList::HeaderName, 1, 1, &RecordList::GetHeaderName},
        {kGet, u"HeaderSize", Id::RecordList::HeaderSize, 1, 1, &RecordList::GetHeaderSize},
        {kGet, u"HeaderType", Id::RecordList::HeaderType, 1, 1, &RecordList::GetHeaderType},
        {kCall, u"AddHeader", Id::RecordList::AddHeader, 3, 3, &RecordList::AddHeader},
        {kGet, u"RecordCount", Id::RecordList::RecordCount, 0, 0, &RecordList::GetRecordCount},
        {kCall, u"SetValue", Id::RecordList::SetValue, 3, 3, &RecordList::SetValue},
        {kCall, u"SetValueAsString", Id::RecordList::SetValueAsString, 3, 3, &RecordList::SetValueAsString},
        {kCall, u"SetFormattedValueAsString", Id::RecordList::SetFormattedValueAsString, 4, 4,
         &RecordList::SetFormattedValueAsString},
        {kCall, u"SetValueAsSmallInt", Id::RecordList::SetValueAsSmallInt, 3, 3, &RecordList::SetValueAsSmallInt},
        {kCall, u"SetValueAsInteger", Id::RecordList::SetValueAsInteger, 3, 3, &RecordList::SetValueAsInteger},
        {kCall, u"SetValueAsDouble", Id::RecordList::SetValueAsDouble, 3, 3, &RecordList::SetValueAsDouble},
        {kCall, u"SetValueAsBoolean", Id::RecordList::SetValueAsBoolean, 3, 3, &RecordList::SetValueAsBoolean},
        {kCall, u"GetValue", Id::RecordList::GetValue, 2, 2, &RecordList::GetValue},
        {kCall, u"GetValueAsString", Id::RecordList::GetValueAsString, 3, 3, &RecordList::GetValueAsString},
        {kCall, u"GetValueAsInteger", Id::RecordList::GetValueAsInteger, 3, 3, &RecordList::GetValueAsInteger},
        {kCall, u"GetValueAsDouble", Id::RecordList::GetValueAsDouble, 3, 3, &RecordList::GetValueAsDouble},
        {kCall, u"GetValueAsBoolean", Id::RecordList::GetValueAsBoolean, 3, 3, &RecordList::GetValueAsBoolean},
        {kCall, u"GetValueAsObject", Id::RecordList::GetValueAsObject, 2, 2, &RecordList::GetValueAsObject},
        {kGet, u"Record", Id::RecordList::Record, 1, 1, &RecordList::GetRecord},
        {kCall, u"CopyVtRecord", Id::RecordList::CopyVtRecord, 1, 2, &RecordList::CopyVtRecord},
        {kCall, u"CopyExternal", Id::RecordList::CopyExternal, 1, 1, &RecordList::CopyExternal},
        {kCall, u"Cat", Id::RecordList::Cat, 1, 2, &RecordList::Cat},
        {kCall, u"Clear", Id::RecordList::Clear, 0, 0, &RecordList::Clear},
        {kCall, u"ClearRecords", Id::RecordList::ClearRecords, 0, 0, &RecordList::ClearRecords},
        {kCall, u"PrintToFile", Id::RecordList::PrintToFile, 1, 2, &RecordList::PrintToFile},
    });
  }

  // This is the live list and not a copy, so a change made through it shows in this object at
  // once. Such a change leaves _objects as it was.
  KORPdmRecordList& Core() { return _list; }
  // An object value (such as the operations a CheckLocking hands over in "SERV"): the column is added to the
  // list when it is new, the object kept beside the list's own values.
  KORPdmStatus SetObject(int row, const std::string& column, KORComPtr<IDispatch> object) {
    // A row equal to the record count is allowed because it appends. With 2 records, rows 0 and 1
    // exist, row 2 adds one and row 3 is refused.
    if (row < 0 || row > _list.RecordCount()) return KORPdmStatus::Failure("no row " + std::to_string(row));
    // The Integer column of size 4 is a placeholder that makes the name visible among the headers.
    // The object itself does not go into the list's values.
    if (_list.HeaderIndex(column) < 0)
      if (auto status = _list.AddHeader(column, 4, KORPdmType::Integer); !status) return status;
    // Writing an empty value appends the row, so the record count covers the object's row. In a
    // row that exists already, the column's value is left alone.
    if (row == _list.RecordCount())
      if (auto status = _list.SetValue(row, column, KORPdmValue()); !status) return status;
    // This comes last so that a refused column or row leaves _objects unchanged. An object already
    // kept in the cell is replaced.
    _objects[{row, column}] = std::move(object);
    return KORPdmStatus::Ok();
  }

 private:
  using ObjectCell = std::pair<int, std::string>;
  KORVariant GetHeaderCount(const KORDispatchArgs&) { return KORVariant(LONG(_list.HeaderCount())); }
  KORVariant HeaderIndex(const KORDispatchArgs& args) {
    // An unknown column answers the core's negative index, so a caller can test for a column
    // without catching an exception.
    return KORVariant(LONG(_list.HeaderIndex(KORPdmAutoArgText(args, 0))));
  }
  // Column() checks the range, so a bad index raises the same error for name, size and type.
  KORVariant GetHeaderName(const KORDispatchArgs& args) { return KORPdmAutoText(Column(args.Long(0)).name); }
  KORVariant GetHeaderSize(const KORDispatchArgs& args) { return KORVariant(SHORT(Column(args.Long(0)).size)); }
  KORVariant GetHeaderType(const KORDispatchArgs& args) { return KORVariant(SHORT(Column(args.Long(0)).type)); }
  // (name, size, type code): a type code the PDM does not know is refused.
  KORPdmStatus AddHeader(const KORDispatchArgs& args) {
    // The code is converted before the column is made, so an unknown code leaves the headers as
    // they were.
    auto type = KORPdmTypeFromCode(args.Short(2));
    if (!type) return KORPdmStatus::Failure("unknown type code " + std::to_string(args.Short(2)));
    return _list.AddHeader(KORPdmAutoArgText(args, 0), args.Short(1), *type);
  }
  KORVariant GetRecordCount(const KORDispatchArgs&) { return KORVariant(LONG(_list.RecordCount())); }
  // Writes (column, row, value); a write at the record count appends a row.
  KORPdmStatus SetValue(const KORDispatchArgs& args) {
    // Automation callers give the column first and the core takes the row first, so argument 1
    // goes before argument 0 here and in the other cell methods.
    return _list.SetValue(args.Long(1), KORPdmAutoArgText(args, 0), KORPdmAutoToValue(args[2]));
  }
  KORPdmStatus SetValueAsString(const KORDispatchArgs& args) {
    // The typed writes read the third argument as the type they name, whereas SetValue converts
    // whatever the variant holds.
    return _list.SetValueAsString(args.Long(1), KORPdmAutoArgText(args, 0), KORPdmAutoArgText(args, 2));
  }
  KORPdmStatus SetValueAsSmallInt(const KORDispatchArgs& args) {
    return _list.SetValueAsSmallInt(args.Long(1), KORPdmAutoArgText(args, 0), args.Short(2));
  }
  KORPdmStatus SetValueAsInteger(const KORDispatchArgs& args) {
    return _list.SetValueAsInteger(args.Long(1), KORPdmAutoArgText(args, 0), args.Long(2));
  }
  KORPdmStatus SetValueAsDouble(const KORDispatchArgs& args) {
    return _list.SetValueAsDouble(args.Long(1), KORPdmAutoArgText(args, 0), args.Double(2));
  }
  KORPdmStatus SetValueAsBoolean(const KORDispatchArgs& args) {
    return _list.SetValueAsBoolean(args.Long(1), KORPdmAutoArgText(args, 0), args.Bool(2));
  }
  KORVariant GetValue(const KORDispatchArgs& args) {
    // The column's type is not looked at here; GetValueAsBoolean is the read that answers a
    // boolean.
    return KORPdmAutoFromValue(_list.GetValue(args.Long(1), KORPdmAutoArgText(args, 0)));
  }
  // Typed reads (column, row, out value) answer a status; the value goes back through the third argument.
  KORPdmStatus GetValueAsString(const KORDispatchArgs& args) {
    std::string text;
    auto status = _list.GetValueAsString(args.Long(1), KORPdmAutoArgText(args, 0), text);
    // The out argument is set after a good read alone, so on failure the caller's variable keeps
    // what it held. The other typed reads follow the same rule.
    if (status) args.SetOut(2, KORPdmAutoText(text));
    return status;
  }
  KORPdmStatus GetValueAsInteger(const KORDispatchArgs& args) {
    int32_t number = 0;
    auto status = _list.GetValueAsInteger(args.Long(1), KORPdmAutoArgText(args, 0), number);
    if (status) args.SetOut(2, KORVariant(LONG(number)));
    return status;
  }
  KORPdmStatus GetValueAsDouble(const KORDispatchArgs& args) {
    double number = 0;
    auto status = _list.GetValueAsDouble(args.Long(1), KORPdmAutoArgText(args, 0), number);
    if (status) args.SetOut(2, KORVariant(number));
    return status;
  }
  KORPdmStatus GetValueAsBoolean(const KORDispatchArgs& args) {
    bool yes = false;
    auto status = _list.GetValueAsBoolean(args.Long(1), KORPdmAutoArgText(args, 0), yes);
    if (status) args.SetOut(2, KORVariant(yes));
    return status;
  }
  // (column, row): the object held there, EMPTY when none.
  KORVariant GetValueAsObject(const KORDispatchArgs& args) {
    // The key is row first, then column, the reverse of the arguments. Looking up with find adds
    // no entry for a cell that has no object.
    const auto found = _objects.find({args.Long(1), KORPdmAutoArgText(args, 0)});
    return found == _objects.end() ? KORVariant() : KORPdmAutoObjectAnswer(found->second);
  }
  KORVariant GetRecord(const KORDispatchArgs& args) {
    const LONG row = args.Long(0);
    // A row outside the list answers an empty variant, where the header reads would raise an
    // error.
    if (row < 0 || row >= _list.RecordCount()) return KORVariant();
    // Each call makes a new Record object, so asking twice for the same row gives two objects that
    // are edited apart.
    return KORPdmAutoObjectAnswer(KORPdmMakeRecord(State(), _list.Record(row)));
  }
  // (record, flag): the flag callers pass is accepted and has no effect here.
  KORPdmStatus CopyVtRecord(const KORDispatchArgs& args) {
    // The native object is needed to reach the row inside. A dispatch object that is not a Record
    // of this module gives null, and the caller learns that argument 0 has the wrong type.
    Record* record = KORPdmAutoNativeOf<Record>(args.Dispatch(0).Get());
    if (!record) throw KORDispatchArgumentError{0, DISP_E_TYPEMISMATCH};
    // A Record carries no objects beside its values, so _objects gets no entry for the new row.
    return _list.CopyRecord(record->Core());
  }
  KORVariant CopyExternal(const KORDispatchArgs& args) {
    const KORPdmRecordList copy = KORPdmAutoRecordListArg(args, 0);  // the list may be this one
    RecordList* other = KORPdmAutoNativeOf<RecordList>(args.Dispatch(0).Get());
    // Also taken by value, because the argument may be this object. Both copies are complete
    // before either store changes, so values and objects stay in step.
    const std::map<ObjectCell, KORComPtr<IDispatch>> objects = other ? other->_objects : _objects;
    _list.CopyExternal(copy);
    _objects = objects;
    return KORVariant();
  }
  // (list, flag): the flag callers pass is accepted and has no effect here.
  KORVariant Cat(const KORDispatchArgs& args) {
    // A copy, since a list may be appended to itself and would otherwise be read while it grows.
    const KORPdmRecordList other = KORPdmAutoRecordListArg(args, 0);
    _list.Cat(other);
    return KORVariant();
  }
  KORVariant Clear(const KORDispatchArgs&) {
    _list.Clear();
    // The rows these entries belonged to are gone. An entry left here would turn up again once new
    // rows reached the same number.
    _objects.clear();
    return KORVariant();
  }
  KORVariant ClearRecords(const KORDispatchArgs&) {
    _list.ClearRecords();
    // The keys hold row numbers, so the objects must go with the rows here as well.
    _objects.clear();
    return KORVariant();
  }
  KORPdmStatus PrintToFile(const KORDispatchArgs& args) { return PrintDump(_list, args); }

  // The one range check behind the header reads. The reference leads into the list's own headers,
  // so use it at once and do not keep it across a change of columns.
  const KORPdmColumn& Column(LONG index) const {
    if (index < 0 || index >= _list.HeaderCount()) throw KORAutomationError(DISP_E_BADINDEX, u"no column at that index");
    return _list.Header(index);
  }
  // (column, row, format, text)
  KORPdmStatus SetFormattedValueAsString(const KORDispatchArgs& args) {
    return _list.SetFormattedValueAsString(args.Long(1), KORPdmAutoArgText(args, 0), KORPdmAutoArgText(args, 2),
                                           KORPdmAutoArgText(args, 3));
  }
  KORPdmRecordList _list;
  // Ordered by row, then by column name. Names compare letter for letter, so an object must be
  // read with the spelling it was stored under. The pointer holds a reference to the object until
  // its entry is erased or replaced.
  std::map<ObjectCell, KORComPtr<IDispatch>> _objects;
};

}  // namespace

// The list moves into the new object, which owns it from then on; KORPdmAutoRecordListOf is the
// way back to it.
KORComPtr<IDispatch> KORPdmMakeRecordList(const KORPdmAutoStateHandle& state, KORPdmRecordList list) {
  return KORPdmAutoMake<RecordList>(state, std::move(list));
}
KORComPtr<IDispatch> KORPdmMakeRecord(const KORPdmAutoStateHandle& state, KORPdmRecord record) {
  return KORPdmAutoMake<Record>(state, std::move(record));
}

KORPdmStatus KORPdmAutoSetObjectValue(IDispatch* list, int row, const std::string& column, KORComPtr<IDispatch> object) {
  RecordList* own = KORPdmAutoNativeOf<RecordList>(list);
  // A foreign list is reported as a status here, since there is no argument position to name as
  // KORPdmAutoRecordListArg does.
  if (!own) return KORPdmStatus::Failure("not a record list of this client");
  return own->SetObject(row, column, std::move(object));
}

// Answers null for an object that is not a RecordList. The pointer leads into that object and owns
// nothing, so the caller must hold a reference to the object while using it.
KORPdmRecordList* KORPdmAutoRecordListOf(IDispatch* object) {
  RecordList* list = KORPdmAutoNativeOf<RecordList>(object);
  return list ? &list->Core() : nullptr;
}

KORPdmRecordList& KORPdmAutoRecordListArg(const KORDispatchArgs& args, std::size_t i) {
  KORPdmRecordList* list = KORPdmAutoRecordListOf(args.Dispatch(i).Get());
  // The index tells the caller which argument is wrong. Code after this call can use the list
  // without a null test.
  if (!list) throw KORDispatchArgumentError{i, DISP_E_TYPEMISMATCH};
  return *list;
}
