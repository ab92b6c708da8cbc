// The behaviour tables: read once from the host's reference files, then answered from memory; the file and
// database version look-ups.
#include "session/KORVtiBehaviorTables.h"
#include "session/KORVtiConnectedState.h"

#include "session/KORVtiSessionHooks.h"
#include "KORFile.h"
#include "KORIDBItemInPDM.h"
#include "KORPath.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDocServices.h"
#include "KORVtiPerfoManager.h"
#include "session/VTCOMUtil.h"
#include "session/VTCOMUtilDetail.h"
#include "WinAutomationError.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One table: parallel lists of fields (static objects of the module), one entry per line, in file order.
struct BehaviorTable {
  // Pointers to the static wrappers, not to the lists, so each access goes through Get(). The
  // position in this vector is the position of the field in a line of the file.
  std::vector<KORVtiStatic<KORListValKORUnicodeString>*> columns;
  // Cleared at the end of a complete load only; a load that stops halfway leaves it true, which
  // makes the next look-up read the file again.
  bool loadNeeded = true;
  KORListValKORUnicodeString& Field(size_t column) const { return columns[column]->Get(); }
  size_t FieldCount() const { return columns.size(); }
  // Column 0 speaks for all columns, which holds because LoadTable appends to all of them
  // together. Entries are numbered from 1 to this value.
  int Lines() const { return Field(0).Size(); }
  // Empties the lists at once instead of leaving that to the next load, since the columns are also
  // reachable from outside and would show old entries in between.
  void Forget() {
    for (size_t column = 0; column < FieldCount(); ++column) Field(column).RemoveAll();
    loadNeeded = true;
  }
};

// The link names and their behaviours.
BehaviorTable& LinkTable() {
  // Built at the first call. The order of the columns is the order in the line: Field(0) is the
  // link name and Field(1) the behaviour, as KORVtiGetLinkBehaviors reads them.
  static BehaviorTable table{{&KORVtiLinkNames, &KORVtiLinkBehaviorNames}};
  return table;
}
// Source type, target type, PDM file type, file extension and integration behaviour of each exchange.
BehaviorTable& ExchangeTable() {
  // The order must stay that of ExchangeField, whose values index these columns, and that of the
  // fields in a line of the file.
  static BehaviorTable table{{&KORVtiExchangeSourceTypes, &KORVtiExchangeTargetTypes, &KORVtiExchangeFileTypes,
                              &KORVtiExchangeExtensions, &KORVtiExchangeBehaviors}};
  return table;
}
// The application tool of a file type that opens its files, which lists the extensions they carry.
constexpr short KORVtiApplicationToolKind = 0;

// Unscoped, so that an enumerator converts to the column number that Field() takes.
enum ExchangeField { Source = 0, Target = 1, FileType = 2, Extension = 3, Behavior = 4 };

// The result is a view into the caller's text, not a copy, and must not outlive it. For "  a
// b\r\n" first is 2 and last is 4, so three characters, "a b", remain; a text of blanks alone
// gives an empty view.
std::string_view Strip(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Reads the table "folder/fileName" along KORReffilesPath when it was not read whole yet. Each line holds its
// fields before the first separators; the last field is the rest of the line, separators included. Every
// field is stripped of blanks and must be non-empty. A blank line holds no entry and is passed over, so that
// a trailing or separating empty line does not cut the table short. A failed load keeps the lines read
// before the bad one and is tried again, from the start, at the next look-up.
HRESULT LoadTable(BehaviorTable& table, const char* folder, const char* fileName) {
  // After one complete load look-ups stop here, so a changed file is not seen until Forget() is
  // called.
  if (!table.loadNeeded) return S_OK;
  // Drops what an earlier failed load kept, otherwise the retry would list those lines twice. It
  // comes before the file is searched, so a file that cannot be found leaves the table empty.
  for (size_t column = 0; column < table.FieldCount(); ++column) table.Field(column).RemoveAll();
  KORUnicodeString relative, path;
  if (KORMakePath(folder, fileName, relative) != 0) return E_FAIL;
  if (KORGetFilePathFromOfficialVariable("KORReffilesPath", relative, path) != 0) return E_FAIL;
  KORFile file;
  if (KORFOpen(path, "r", file) != 0) return E_FAIL;
  const size_t count = table.FieldCount();
  while (KORFEof(file) == 1) {
    KORString line;
    if (KORFGets(file, line) != 0) return E_FAIL;
    // This text and the stripped values below are views into `line`, which ends with this pass;
    // they are turned into strings of their own before that.
    const std::string_view text = line.Std();
    if (Strip(text).empty()) continue;
    std::vector<std::string_view> values;
    size_t start = 0;
    // Takes one field less than the table has, so that the last one can contain separators. With
    // two columns, "A;B;C" gives "A" here and "B;C" as the rest.
    for (size_t i = 0; i + 1 < count; ++i) {
      const size_t separator = text.find(';', start);
      if (separator == std::string_view::npos) return E_FAIL;
      values.push_back(Strip(text.substr(start, separator - start)));
      start = separator + 1;
    }
    // Start may equal the length of the text, which substr allows: "A;" gives start 2 and an empty
    // last field, refused just below.
    values.push_back(Strip(text.substr(start)));
    for (std::string_view value : values)
      if (value.empty()) return E_FAIL;
    // Reached once the whole line has passed its checks, so a bad line adds to no column and the
    // columns keep equal lengths.
    for (size_t i = 0; i < count; ++i) table.Field(i).Append(KORUnicodeString::FromUTF8(values[i]));
  }
  // The look-ups use one line number for all columns, so a shorter column must not count as
  // loaded.
  for (size_t column = 0; column < count; ++column)
    if (table.Field(column).Size() != table.Lines()) return E_FAIL;
  // A failed close also leaves loadNeeded set, and the file is read again at the next look-up.
  if (file.Close() != 0) return E_FAIL;
  table.loadNeeded = false;
  return S_OK;
}

// Field `answer` of the first exchange line whose field `key` equals the value; empty when none.
KORUnicodeString FirstExchangeField(ExchangeField key, const KORUnicodeString& value, ExchangeField answer) {
  // Does not load the table itself: the callers do so first. The loop starts at 1 because the
  // lists count from 1.
  const BehaviorTable& table = ExchangeTable();
  for (int i = 1; i <= table.Lines(); ++i)
    if (table.Field(key)[i] == value) return table.Field(answer)[i];
  return KORUnicodeString();
}

// `out` is overwritten even on failure. An empty answer can stand for "no line" because LoadTable
// refuses empty fields.
HRESULT ExchangeLookUp(ExchangeField key, const KORUnicodeString& value, ExchangeField answer, KORUnicodeString& out) {
  // A table that failed to load still answers from the lines read before the failure.
  (void)KORVtiLoadClassBehaviorsForExchange();
  out = FirstExchangeField(key, value, answer);
  return out.IsEmpty() ? E_FAIL : S_OK;
}

}  // namespace

// These seven lists stand outside the unnamed namespace because the header declares them extern;
// LinkTable and ExchangeTable hold their addresses.
KORVtiStatic<KORListValKORUnicodeString> KORVtiExchangeSourceTypes;
KORVtiStatic<KORListValKORUnicodeString> KORVtiExchangeTargetTypes;
KORVtiStatic<KORListValKORUnicodeString> KORVtiExchangeFileTypes;
KORVtiStatic<KORListValKORUnicodeString> KORVtiExchangeExtensions;
KORVtiStatic<KORListValKORUnicodeString> KORVtiExchangeBehaviors;
KORVtiStatic<KORListValKORUnicodeString> KORVtiLinkNames;
KORVtiStatic<KORListValKORUnicodeString> KORVtiLinkBehaviorNames;

HRESULT KORVtiLoadLinkBehaviors() { return LoadTable(LinkTable(), "Vantorel", "LinkBehaviors.txt"); }

HRESULT KORVtiGetLinkBehaviors(const KORUnicodeString& linkName, KORListValKORUnicodeString& behaviors) {
  KORVtiPerfoInstance probe("Misc", "KORVtiGetLinkBehaviors");
  (void)KORVtiLoadLinkBehaviors();
  // The caller's old entries go first, so that the emptiness test at the end speaks of this link
  // name alone.
  behaviors.RemoveAll();
  const BehaviorTable& table = LinkTable();
  // Collects every matching line, unlike the exchange look-ups, which stop at the first. A pair
  // listed twice in the file appears twice in the answer.
  for (int i = 1; i <= table.Lines(); ++i)
    if (table.Field(0)[i] == linkName) behaviors.Append(table.Field(1)[i]);
  return behaviors.IsEmpty() ? E_FAIL : S_OK;
}

void KORVtiResetLinkBehaviors() { LinkTable().Forget(); }

HRESULT KORVtiLoadClassBehaviorsForExchange() {
  return LoadTable(ExchangeTable(), "vantorel", "ClassBehaviorsForExchange.txt");
}

HRESULT KORVtiGetIntegrationBehaviorOfFileType(const KORUnicodeString& fileType, KORUnicodeString& behavior) {
  return ExchangeLookUp(FileType, fileType, Behavior, behavior);
}

// The order of the file decides between several matches: with "S1;T1;F1;e1;B1" before
// "S2;T1;F2;e2;B2", target "T1" gives "F1".
HRESULT KORVtiGetFileTypeOfExchangeTarget(const KORUnicodeString& target, KORUnicodeString& fileType) {
  return ExchangeLookUp(Target, target, FileType, fileType);
}

HRESULT KORVtiGetFileTypeOfExtension(const KORUnicodeString& extension, KORUnicodeString& fileType) {
  return ExchangeLookUp(Extension, extension, FileType, fileType);
}

// Adds to `targets` without emptying it, and entries already there count as duplicates. S_OK says
// that the item could be examined, even when no target was added.
HRESULT KORVtiGetExchangeTargetTypes(const KORIDBItemInt_var& item, KORListValKORUnicodeString& targets) {
  (void)KORVtiLoadClassBehaviorsForExchange();
  if (!item || KORVtiIsDocValidForVantorel(item) < 0) return E_FAIL;
  KORString itemType;
  if (FAILED(item->GetItemType(itemType)) || itemType.IsEmpty()) return E_FAIL;
  const KORUnicodeString source = KORUnicodeString::FromUTF8(itemType.Std());
  KORListValKORUnicodeString exchangeTypes;
  // These types come from the connection's state, which is emptied at a disconnect; with none
  // known, no target passes the test below.
  KORVtiState->GetComponentTypesOfClass("Exchange", exchangeTypes);
  const BehaviorTable& table = ExchangeTable();
  for (int i = 1; i <= table.Lines(); ++i) {
    if (table.Field(Source)[i] != source) continue;
    // Locate gives a position counted from 1, and 0 for a missing entry. A line is offered when
    // its file type manages "Exchange" and its target is not listed yet.
    if (exchangeTypes.Locate(table.Field(FileType)[i]) > 0 && targets.Locate(table.Field(Target)[i]) == 0)
      targets.Append(table.Field(Target)[i]);
  }
  return S_OK;
}

KORUnicodeString KORVtiGetExtensionsOfExchangeTarget(const KORUnicodeString& target) {
  (void)KORVtiLoadClassBehaviorsForExchange();
  const KORUnicodeString fileType = FirstExchangeField(Target, target, FileType);
  if (fileType.IsEmpty()) return KORUnicodeString();
  KORUnicodeString extensions;
  try {
    // The PDM needs the object identifier of the file type, not its name; -1 means there is none
    // to ask with.
    const int fileTypeObjectId = KORVtiFileTypeObjectId(fileType);
    if (fileTypeObjectId == -1) return KORUnicodeString();
    IVtMetaInfo meta = VTCOMUtilDetail::ConnectedMetaInfo();
    // Each step is tried only when the one before gave an object, so a gap anywhere in the chain
    // ends in the single test of `tool`.
    IVtApplicationTools tools = meta ? meta.GetDefaultApplicationTools() : IVtApplicationTools();
    IVtApplicationTool tool = tools ? tools.ItemByFileType(fileTypeObjectId, KORVtiApplicationToolKind) : IVtApplicationTool();
    if (!tool) return KORUnicodeString();
    extensions = tool.GetValueByName("RQX_EXTENSIONS");
  } catch (const KORAutomationError&) {
    return KORUnicodeString();
  }
  // The file type above and this extension are both taken from the first line of the target, so
  // they belong to the same exchange.
  const KORUnicodeString candidate = KORUnicodeString(u".") + FirstExchangeField(Target, target, Extension);
  if (candidate.GetLength() <= 1) return KORUnicodeString();
  // The PDM's list, split at ","; its pieces are compared as they stand.
  const KORUnicodeString comma(u",");
  // For ".a,.b" the first pass has start 0 and end 2, the second start 3 and, with no further
  // comma, end 5; start then becomes 6, past the length, and the loop ends. Empty pieces, as
  // between two commas, are skipped by the test end > start.
  for (int start = 0; start <= extensions.GetLength();) {
    int end = extensions.Search(comma, start);
    if (end < 0) end = extensions.GetLength();
    if (end > start && extensions.SubString(start, end - start) == candidate) return candidate;
    start = end + 1;
  }
  return KORUnicodeString();
}

void KORVtiResetClassBehaviorsForExchange() { ExchangeTable().Forget(); }

HRESULT KORVtiGetFileVersion(const KORIDBItemInt_var& item, int32_t& localVersion, int32_t& pdmVersion) {
  KORIDBItemInPDM_var inPdm(item.get());
  if (!item || !inPdm) return E_FAIL;
  int16_t classId = 0;
  int32_t objectId = 0;
  if (FAILED(inPdm->GetClassID(classId)) || FAILED(inPdm->GetObjectID(objectId))) return E_FAIL;
  try {
    IVtSession session = VTCOMUtilDetail::ConnectedSession();
    if (!session) return E_FAIL;
    IVtClientContextService service(session.GetService("VantaClientContextService.VtClientContextService"));
    IVtClientContext context = service ? service.GetClientContext() : IVtClientContext();
    IVtFileCatalog catalog = context ? context.FileCatalog() : IVtFileCatalog();
    if (!catalog) return E_FAIL;
    IVtFileIdentifiers identifiers = catalog.NewVtFileIdentifiers();
    if (!identifiers) return E_FAIL;
    identifiers.SetKeyType(0);
    KORUnicodeString path;
    item->GetFilePath(path);
    identifiers.Add(path);
    IVtResultItems results = catalog.GetFileItems(identifiers, catalog.NewVtRetrieveFilter());
    IVtResultItem result = results ? results.GetItem(0) : IVtResultItem();
    if (!result || result.GetReturnCode() != 0) return E_FAIL;
    IVtFile file = result.GetVtFile();
    if (!file) return E_FAIL;
    // Written before the PDM object is read, so a later E_FAIL can leave localVersion changed and
    // pdmVersion untouched. Callers must use neither unless the result is S_OK.
    localVersion = static_cast<int32_t>(file.GetFileVersion());
    IVtObject object;
    if (AttachVtObject(object, classId) != 0) return E_FAIL;
    object.SetObjectId(objectId);
    // Asks for the one attribute needed, then retrieves; GetData below reads what this retrieval
    // brought.
    if (object.AddAttributes("RQX_FILE_VERSION") != 0 || object.Retrieve() != 0) return E_FAIL;
    IVtRecord record = object.GetData();
    if (!record) return E_FAIL;
    pdmVersion = static_cast<int32_t>(record.GetValueAsInteger("RQX_FILE_VERSION"));
    return S_OK;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
}

HRESULT KORVtiGetVantorelDBVersion(double& version, double& originalVersion) {
  // Both are preset because a failed read leaves its number alone, and 0 is then the answer.
  version = 0;
  originalVersion = 0;
  HRESULT result = S_OK;
  // The PDM gives its versions as texts of a number ("5.24").
  auto read = [&result](HRESULT (*get)(KORUnicodeString&), double& number) {
    KORUnicodeString text;
    // A failure is noted without stopping, so the other version is still read. "5.24" gives 5.24;
    // a text that starts with no number converts nothing, leaves 0 and turns the result to E_FAIL.
    if (FAILED(get(text)) || std::sscanf(text.ToUTF8().c_str(), "%le", &number) != 1) result = E_FAIL;
  };
  read(&KORVtiGetPDMDatabaseVersion, version);
  read(&KORVtiGetPDMDatabaseOriginalVersion, originalVersion);
  return result;
}

short KORVtiGetPropertyGroupAttribute(const KORUnicodeString& property, KORUnicodeString& attribute, short& size,
                                      short& type, const KORUnicodeString& propertyGroupType) {
  // The empty name doubles as the "not found yet" mark of the loop. Size and type are not preset,
  // so they mean something only when 0 is returned.
  attribute = KORUnicodeString();
  try {
    if (AttachVtSpecificIntegrationStore() != 0) return 3;
    IVtPropertyGroupTypes types = KORVtiGlobalSpecificIntegrationStore->GetPropertyGroupTypes();
    IVtPropertyGroupType groupType = types ? types.ItemByName(propertyGroupType) : IVtPropertyGroupType();
    IVtPropertyGroups groups = groupType ? groupType.GetGroups() : IVtPropertyGroups();
    if (!groups) return 3;
    const long count = groups.GetCount();
    // PDM collections count from 0, unlike the host's lists. The loop ends as soon as a group has
    // given a name.
    for (long index = 0; index < count && attribute.IsEmpty(); ++index) {
      IVtPropertyGroup group = groups.GetItem(index);
      IVtGroupProperties properties = group ? group.GetProperties() : IVtGroupProperties();
      IVtGroupProperty found = properties ? properties.ItemByName(property) : IVtGroupProperty();
      IVtClassesMappings mappings = found ? found.GetMappings() : IVtClassesMappings();
      // A group that lacks the property or its mapping does not end the search; a later group may
      // still have one.
      if (!mappings || mappings.GetCount() < 1) continue;
      IVtClassMapping mapping = mappings.GetItem(0);
      IVtClassAttribute definition = mapping ? mapping.GetAttribute() : IVtClassAttribute();
      if (!definition) continue;
      attribute = definition.GetName();
      size = definition.GetSize();
      type = definition.GetType();
    }
    return attribute.IsEmpty() ? 3 : 0;
  } catch (const KORAutomationError&) {
    // The failure may come after the name was stored, while size or type is read; clearing it
    // keeps half an answer from the caller.
    attribute = KORUnicodeString();
    return 1;
  }
}
