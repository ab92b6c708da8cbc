// Capture and replay of the PDM choices: the record file is written line by line with its values escaped,
// and read back as a sequence of blocks through the host's XML parser, so that any value round-trips.
#include "session/KORVtiRecord.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KORRecord.h"
#include "session/KORVantorelServices.h"
#include "KOREnvironment.h"
#include "KORFile.h"
#include "KORSysLogAbend.h"
#include "KORVtiDBConnection.h"
#include "KORVtiModuleStatics.h"
#include "KORXMLSAXParser.h"
#include "KORXMLText.h"
#include "session/VTCOMUtil.h"
#include "WinAutomationError.h"

namespace {

constexpr const char* kBlock = "KORVtiRecordBloc";
constexpr const char* kData = "KORVtiRecordData";
constexpr const char* kPassword = "Password";

// What the reader found in the file, in order. Depth is the nesting of blocks, 1 for a block of the file.
struct RecordEvent {
  enum class Kind { BlockStart, Data, BlockEnd, Other };
  Kind kind = Kind::Other;
  int depth = 0;
  bool named = false;  // the block's "type" or the value's "name" is present
  std::string name;
  std::string value;
};

struct ReplayBlock {
  std::vector<RecordEvent> events;
  std::size_t next = 0;
  int depth = 0;
  std::string fault;  // why the file's reading stopped early; empty for a well-formed file
};

struct RecordState {
  int blocks = 0;
  int data = 0;
  int depth = 0;
  std::optional<bool> modeVariableSet;
  std::optional<KORUnicodeString> fileName;
  unsigned int nextHandle = 1;
  std::map<unsigned int, KORFile> captures;
  std::map<unsigned int, ReplayBlock> replays;
};

RecordState& State() {
  static RecordState state;
  return state;
}

void Trace(const std::string& text) {
  if (KORVtiRecordTrace.IsBuilt()) KORVtiRecordTrace->Write(State().depth, KORString(text));
}

// A fault of the record file: traced and written to the abnormal-end log.
HRESULT Report(const std::string& text) {
  Trace(text);
  KORSysLogAbend(KORString(text));
  return E_FAIL;
}

// Entry and exit lines of one operation, the depth raised between them.
class TraceScope {
 public:
  explicit TraceScope(const char* name) : _name(name) {
    Trace("--> KORVtiRecord::" + _name);
    ++State().depth;
  }
  ~TraceScope() {
    --State().depth;
    Trace("<-- KORVtiRecord::" + _name + _outcome);
  }
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;
  template <class Status>
  Status Return(Status status, std::string detail = {}) {
    // Only a plain success is one: the query's status 1 is a failure of its own.
    _outcome = (static_cast<HRESULT>(status) == S_OK ? " : OK" : " FAILED") + detail;
    return status;
  }

 private:
  std::string _name;
  std::string _outcome = " FAILED";
};

// The record file's folder and separator come from the test harness; without both there is no file.
bool RecordPath(KORUnicodeString& path) {
  const char* folder = KORGetEnv("PLW_QTR_REC");
  const char* slash = KORGetEnv("PLW_QTR_SLASH");
  if (!folder || !slash) return false;
  path = KORUnicodeString::FromUTF8(std::string(folder) + slash + KORVtiGetRecordFilePath().ToUTF8());
  return true;
}

// The text as XML content or attribute value on one line; false for a character XML cannot hold at all.
bool Escape(std::string_view text, std::string& out) {
  out.clear();
  if (!KORXMLCanHold(text)) return false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      default:
        out += ch;
    }
  }
  return true;
}

// Reads the record file's blocks as the parser streams them. The file has no root element of its own: the
// caller wraps it in one, which this reader does not report.
class RecordReader final : public KORXMLSAXHandler {
 public:
  explicit RecordReader(std::vector<RecordEvent>& events) : _events(events) {}

  void StartElement(const std::string& name, const std::vector<KORXMLAttribute>& attributes) override {
    ++_level;
    if (_level == 1) return;
    // Markup inside a value adds nothing but its text.
    if (_inData) return;
    RecordEvent event;
    if (name == kBlock) {
      event.kind = RecordEvent::Kind::BlockStart;
      event.depth = ++_blockDepth;
      Attribute(attributes, "type", event);
    } else if (name == kData) {
      _inData = true;
      _dataLevel = _level;
      _data = RecordEvent{RecordEvent::Kind::Data, _blockDepth, false, {}, {}};
      Attribute(attributes, "name", _data);
      return;
    } else {
      event.kind = RecordEvent::Kind::Other;
      event.depth = _blockDepth;
      event.name = name;
    }
    _events.push_back(std::move(event));
  }
  void EndElement(const std::string& name) override {
    const int level = _level--;
    if (_inData) {
      if (level == _dataLevel) {
        _inData = false;
        _events.push_back(std::move(_data));
      }
      return;
    }
    if (level == 1 || name != kBlock) return;
    _events.push_back(RecordEvent{RecordEvent::Kind::BlockEnd, _blockDepth--, false, {}, {}});
  }
  void Characters(std::string_view text) override {
    if (_inData) _data.value += text;
  }

 private:
  static void Attribute(const std::vector<KORXMLAttribute>& attributes, const char* key, RecordEvent& event) {
    for (const KORXMLAttribute& attribute : attributes) {
      if (attribute.name != key) continue;
      event.named = true;
      event.name = attribute.value;
      return;
    }
  }

  std::vector<RecordEvent>& _events;
  int _level = 0;
  int _blockDepth = 0;
  bool _inData = false;
  int _dataLevel = 0;
  RecordEvent _data;
};

// The whole file through the parser, inside a synthetic root placed after the XML declaration. A fault
// ends the events where it lies: the blocks before it still replay.
void ReadRecordFile(KORFile& file, const std::string& source, ReplayBlock& block) {
  std::string content;
  KORString line;
  while (KORFGets(file, line) == 0) content += line.Std() + "\n";
  std::size_t body = 0;
  if (content.rfind("<?xml", 0) == 0) {
    const std::size_t end = content.find("?>");
    if (end != std::string::npos) body = end + 2;
  }
  const std::string text = content.substr(0, body) + "<KORVtiRecordFile>" + content.substr(body) + "</KORVtiRecordFile>";
  RecordReader reader(block.events);
  if (KORXMLStatus status = KORXMLSAXParser::ParseMemory(text, reader, source); !status)
    block.fault = status.Error().ToString();
}

ReplayBlock* FindReplay(unsigned int handle) {
  auto found = State().replays.find(handle);
  return found == State().replays.end() ? nullptr : &found->second;
}

// The end of the events read, with why the file stopped there when it was malformed.
HRESULT MissingData(const ReplayBlock& block) {
  if (!block.fault.empty()) Trace("== KORVtiRecord: the record file is malformed: " + block.fault);
  return Report("EoF - Missing data to recover!");
}

// The next value of the block, read; the value is left as it was unless S_OK.
HRESULT ReadValue(const unsigned int& handle, const KORString& name, std::string& value) {
  ReplayBlock* block = handle ? FindReplay(handle) : nullptr;
  if (!block || name.IsEmpty()) return E_FAIL;
  RecordState& state = State();
  ++state.data;
  if (block->next >= block->events.size()) return MissingData(*block);
  const RecordEvent& event = block->events[block->next];
  if (event.kind != RecordEvent::Kind::Data) {
    // The block's end stays for EndRestoreVtiState to find.
    if (event.kind != RecordEvent::Kind::BlockEnd) ++block->next;
    return Report("Missing data to recover!");
  }
  ++block->next;
  if (!event.named) return Report("Invalid data recoved!");
  if (event.name != name.Std())
    return Report("Invalid Data found! \n  Expecting a data named '" + name.Std() + "' at position " +
                  std::to_string(state.data) + " in the state number " + std::to_string(state.blocks) + "!");
  value = event.value;
  return S_OK;
}

template <class Number>
HRESULT ReadNumber(const unsigned int& handle, const KORString& name, Number& value, const char* operation) {
  TraceScope scope(operation);
  std::string text;
  if (HRESULT hr = ReadValue(handle, name, text); FAILED(hr)) return scope.Return(hr);
  long long number = 0;
  if (!KORString(text).ScanNum(number) || number < static_cast<long long>(std::numeric_limits<Number>::min()) ||
      number > static_cast<long long>(std::numeric_limits<Number>::max()))
    return scope.Return(Report("Invalid Data found! \n  The data named '" + name.Std() + "' is no number: '" + text + "'!"));
  value = static_cast<Number>(number);
  return scope.Return(S_OK, " '" + text + "'");
}

bool IsPasswordName(std::string_view name) {
  return name.size() == 8 && std::equal(name.begin(), name.end(), "password", [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// Whether the next value of an open replay block bears that name (nothing is read).
bool NextValueIs(unsigned int handle, const char* name) {
  const ReplayBlock* block = FindReplay(handle);
  if (!block || block->next >= block->events.size()) return false;
  const RecordEvent& event = block->events[block->next];
  return event.kind == RecordEvent::Kind::Data && event.named && event.name == name;
}

}  // namespace

KORVtiRecordMode KORVtiGetRecordMode() {
  const KORRecord* recorder = KORRecord::GetMain();
  if (!recorder) return KORVtiRecordOff;
  std::optional<bool>& set = State().modeVariableSet;
  if (!set) set = KORGetEnv("ZEL_RECORD_MODE") != nullptr;
  if (!*set) return KORVtiRecordOff;
  if (recorder->IsCapture()) return KORVtiRecordCapture;
  if (recorder->IsReplay()) return KORVtiRecordReplay;
  return KORVtiRecordOff;
}

KORUnicodeString KORVtiGetRecordFilePath() {
  std::optional<KORUnicodeString>& name = State().fileName;
  if (!name) {
    const char* given = KORGetEnv("VTQTR_RECORD_FILE_NAME");
    name = KORUnicodeString::FromUTF8(given ? given : "vantorel_rec.xml");
  }
  return *name;
}

long StartSaveVtiState(const KORString& type, unsigned int& handle) {
  TraceScope scope("StartSaveVtiState");
  handle = 0;
  KORUnicodeString path;
  std::string escapedType;
  if (type.IsEmpty() || !RecordPath(path)) return scope.Return(E_FAIL);
  if (!Escape(type.Std(), escapedType)) return scope.Return(E_FAIL, ": the block type cannot be written");
  Trace("Record file: " + path.ToUTF8());
  RecordState& state = State();
  KORFile file;
  // The first block of the process starts the file anew.
  if (KORFOpen(path, state.blocks == 0 ? "w" : "a", file) != 0) return scope.Return(Report("Open File error!"));
  const std::string start = std::string("<") + kBlock + " type = \"" + escapedType + "\">\n";
  if ((state.blocks == 0 && KORFPuts(file, "<?xml version='1.0' ?>\n") != 0) || KORFPuts(file, KORString(start)) != 0)
    return scope.Return(Report("== KORVtiRecord::StartSaveVtiState: Writing to the XML failed !!!"));
  ++state.blocks;
  Trace(start.substr(0, start.size() - 1));
  handle = state.nextHandle++;
  state.captures.emplace(handle, std::move(file));
  return scope.Return(S_OK);
}

long AddDataToVtiState(const unsigned int& handle, const KORString& name, const int& value) {
  return AddDataToVtiState(handle, name, KORUnicodeString(KORString::BuildFromNum(value)));
}

long AddDataToVtiState(const unsigned int& handle, const KORString& name, const long& value) {
  return AddDataToVtiState(handle, name, KORUnicodeString(KORString::BuildFromNum(static_cast<long long>(value))));
}

long AddDataToVtiState(const unsigned int& handle, const KORString& name, const KORUnicodeString& value) {
  TraceScope scope("AddDataToVtiState");
  auto found = State().captures.find(handle);
  if (name.IsEmpty() || found == State().captures.end()) return scope.Return(E_FAIL);
  // A record file is a test file, kept and passed around in clear: a password never goes into one.
  if (IsPasswordName(name.Std())) {
    Trace("== KORVtiRecord::AddDataToVtiState: a password is never written to the record file");
    return scope.Return(E_FAIL);
  }
  std::string escapedName, escapedValue;
  if (!Escape(name.Std(), escapedName) || !Escape(value.ToUTF8(), escapedValue)) {
    Trace("<-- KORVtiRecord::AddDataToVtiState: Writing to the XML failed !!!");
    return scope.Return(E_FAIL, ": a character the record file cannot hold");
  }
  const std::string open = std::string("  <") + kData + " name=\"" + escapedName + "\">";
  const std::string close = std::string("</") + kData + ">";
  if (KORFPuts(found->second, KORString(open + escapedValue + close + "\n")) != 0) {
    Trace("<-- KORVtiRecord::AddDataToVtiState: Writing to the XML failed !!!");
    return scope.Return(E_FAIL);
  }
  Trace(open + escapedValue + close);
  return scope.Return(S_OK);
}

long EndSaveVtiState(unsigned int handle) {
  TraceScope scope("EndSaveVtiState");
  auto found = State().captures.find(handle);
  if (found == State().captures.end()) return scope.Return(E_FAIL);
  KORFile file = std::move(found->second);
  State().captures.erase(found);
  if (KORFPuts(file, KORString(std::string("</") + kBlock + ">\n")) != 0)
    Trace("== KORVtiRecord::EndSaveVtiState: Unable to write the ending tag !!!");
  std::fflush(file.Get());
  if (KORFClose(file) != 0) {
    Trace("== KORVtiRecord::EndSaveVtiState: Unable to close the XML !!!");
    return scope.Return(E_FAIL);
  }
  return scope.Return(S_OK);
}

HRESULT StartRestoreVtiState(const KORString& type, unsigned int& handle) {
  TraceScope scope("StartRestoreVtiState");
  handle = 0;
  KORUnicodeString path;
  if (type.IsEmpty() || !RecordPath(path)) return scope.Return(E_FAIL);
  Trace("Record file: " + path.ToUTF8());
  KORFile file;
  if (KORFOpen(path, "r", file) != 0) return scope.Return(Report("File not found!"));
  RecordState& state = State();
  ++state.blocks;
  state.data = 0;
  ReplayBlock block;
  ReadRecordFile(file, path.ToUTF8(), block);
  (void)KORFClose(file);
  int starts = 0;
  std::size_t at = 0;
  for (; at < block.events.size(); ++at)
    if (block.events[at].kind == RecordEvent::Kind::BlockStart && ++starts == state.blocks) break;
  if (at == block.events.size()) {
    if (!block.fault.empty()) Trace("== KORVtiRecord: the record file is malformed: " + block.fault);
    return scope.Return(Report("Missing State to recover!"));
  }
  const RecordEvent& start = block.events[at];
  if (!start.named) return scope.Return(Report("Invalid Data!"));
  if (start.name != type.Std())
    return scope.Return(Report("Invalid State found! \n  Expecting a state of type " + type.Std() + " at position " +
                               std::to_string(state.blocks) + "!"));
  block.next = at + 1;
  block.depth = start.depth;
  handle = state.nextHandle++;
  state.replays.emplace(handle, std::move(block));
  return scope.Return(S_OK);
}

HRESULT GetDataFromVtiState(const unsigned int& handle, const KORString& name, int& value) {
  return ReadNumber(handle, name, value, "GetDataFromVtiState");
}

HRESULT GetDataFromVtiState(const unsigned int& handle, const KORString& name, long& value) {
  return ReadNumber(handle, name, value, "GetDataFromVtiState");
}

HRESULT GetDataFromVtiState(const unsigned int& handle, const KORString& name, KORUnicodeString& value) {
  TraceScope scope("GetDataFromVtiState");
  std::string text;
  if (HRESULT hr = ReadValue(handle, name, text); FAILED(hr)) return scope.Return(hr);
  value = KORUnicodeString::FromUTF8(text);
  return scope.Return(S_OK, IsPasswordName(name.Std()) ? std::string() : " '" + text + "'");
}

HRESULT EndRestoreVtiState(unsigned int handle) {
  TraceScope scope("EndRestoreVtiState");
  auto found = State().replays.find(handle);
  if (found == State().replays.end()) return scope.Return(E_FAIL);
  // The block is closed whatever is found.
  const ReplayBlock block = std::move(found->second);
  State().replays.erase(found);
  ++State().data;
  if (block.next >= block.events.size()) return scope.Return(MissingData(block));
  const RecordEvent& event = block.events[block.next];
  if (event.kind != RecordEvent::Kind::BlockEnd || event.depth != block.depth)
    return scope.Return(Report("Missing End State at recover!"));
  return scope.Return(S_OK);
}

KORVtiRecordBlock::KORVtiRecordBlock(KORVtiRecordMode mode, const KORString& type) : _mode(mode) {
  if (mode == KORVtiRecordCapture)
    (void)StartSaveVtiState(type, _handle);
  else if (mode == KORVtiRecordReplay)
    (void)StartRestoreVtiState(type, _handle);
}

KORVtiRecordBlock::~KORVtiRecordBlock() { (void)End(); }

HRESULT KORVtiRecordBlock::End() {
  if (!_handle) return E_FAIL;
  const unsigned int handle = _handle;
  _handle = 0;
  return _mode == KORVtiRecordCapture ? static_cast<HRESULT>(EndSaveVtiState(handle)) : EndRestoreVtiState(handle);
}

void BuildRecordDataFromCIDOID(const KORUnicodeString& type, short& classId, long& objectId) {
  TraceScope scope("BuildRecordDataFromCIDOID");
  KORVtiRecordBlock block(KORVtiRecordCapture, type.ToKORString());
  if (!block.IsStarted()) return;
  if (FAILED(AddDataToVtiState(block.Handle(), "Class ID", static_cast<int>(classId))))
    Trace("== KORVtiRecord::BuildRecordDataFromCIDOID: Writing Class ID data in the XML failed !!!");
  if (FAILED(AddDataToVtiState(block.Handle(), "Object ID", objectId)))
    Trace("== KORVtiRecord::BuildRecordDataFromCIDOID: Writing Objetc ID data in the XML failed !!!");
  scope.Return(block.End());
}

void BuildCIDOIDFromRecordData(const KORUnicodeString& type, short& classId, long& objectId) {
  TraceScope scope("BuildCIDOIDFromRecordData");
  KORVtiRecordBlock block(KORVtiRecordReplay, type.ToKORString());
  if (!block.IsStarted()) return;
  int readClass = 0;
  if (FAILED(GetDataFromVtiState(block.Handle(), "Class ID", readClass))) {
    Trace("== KORVtiRecord::BuildCIDOIDFromRecordData: Unable to retrieve the Class Id from the XML File !!!");
  } else {
    classId = static_cast<short>(readClass);
    if (FAILED(GetDataFromVtiState(block.Handle(), "Object ID", objectId)))
      Trace("== KORVtiRecord::BuildCIDOIDFromRecordData: Unable to retrieve the Object Id from the XML File !!!");
  }
  scope.Return(block.End());
}

void BuildRecordDataFromConnectionData(IVtSession& session) {
  TraceScope scope("BuildRecordDataFromConnectionData");
  const char* failed = "== KORVtiRecord::BuildRecordDataFromConnectionData : Unable to write connection data in the XML !!!";
  if (!session) {
    Trace(failed);
    return;
  }
  KORUnicodeString user;
  try {
    IVtUserMetaInfo meta = session.GetUserMetaInfo();
    if (meta) user = meta.GetUserLogin();
  } catch (const KORAutomationError&) {
    Trace(failed);
    return;
  }
  KORVtiRecordBlock block(KORVtiRecordCapture, "Connect");
  if (!block.IsStarted() || FAILED(AddDataToVtiState(block.Handle(), "Username", user)) || FAILED(block.End())) {
    Trace(failed);
    return;
  }
  scope.Return(S_OK);
}

void BuildConnectionDataFromRecordData(KORUnicodeString& user, KORUnicodeString& password) {
  TraceScope scope("BuildConnectionDataFromRecordData");
  const char* failed = "== KORVtiRecord::BuildConnectionDataFromRecordData : Unable to Get connection data from XML !!!";
  KORVtiRecordBlock block(KORVtiRecordReplay, "Connect");
  KORUnicodeString readUser, readPassword;
  bool hasPassword = false;
  HRESULT hr = block.IsStarted() ? GetDataFromVtiState(block.Handle(), "Username", readUser) : E_FAIL;
  if (SUCCEEDED(hr) && NextValueIs(block.Handle(), kPassword)) {
    hasPassword = true;
    hr = GetDataFromVtiState(block.Handle(), kPassword, readPassword);
  }
  if (block.IsStarted()) {
    const HRESULT ended = block.End();
    if (SUCCEEDED(hr)) hr = ended;
  }
  if (FAILED(hr)) {
    Trace(failed);
    return;
  }
  user = readUser;
  if (hasPassword) password = readPassword;
  scope.Return(S_OK);
}

HRESULT GetVtComponents(IVtCADInterface& cadInterface, IVtObjectStore& objectStore, IVtSession& session) {
  KORIDBConnection_var connection = KORVtiGetDBConnection(1);
  if (!connection) {
    Trace("== KORVtiRecord::GetVtComponents : Could not get KORIDBConnection");
    return E_FAIL;
  }
  if (!connection->IsConnected()) {
    Trace("== KORVtiRecord::GetVtComponents : Vantorel Not Connected ");
    return E_FAIL;
  }
  if (FAILED(connection->GetVtSession(cadInterface, session)) || !session) {
    Trace("== KORVtiRecord::GetVtComponents : Failed to Create Vantorel Session ");
    return E_FAIL;
  }
  objectStore = session.GetObjectStore();
  if (!objectStore) {
    Trace("== KORVtiRecord::GetVtComponents : Failed to Get VtObjectStore from VtSession ");
    return E_FAIL;
  }
  return S_OK;
}

namespace {

// The CAD file name and revision the PDM holds for the object, not those the caller's object may hold
// unsaved; E_FAIL when it cannot be read or has no file name.
HRESULT ReadFileAndRevision(const IVtObject& object, KORUnicodeString& fileName, KORUnicodeString& revision) {
  IVtCADInterface cad;
  IVtObjectStore store;
  IVtSession session;
  if (HRESULT hr = GetVtComponents(cad, store, session); FAILED(hr)) return hr;
  try {
    IVtObject stored = store.RetrieveObject(object.GetClassId(), object.GetObjectId());
    IVtRecord record = stored ? stored.GetData() : IVtRecord();
    if (!record) return E_FAIL;
    fileName = record.GetValueAsString("CAD_REF_FILE_NAME");
    revision = record.GetValueAsString("REVISION");
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  return fileName.IsEmpty() ? E_FAIL : S_OK;
}

long WritePair(unsigned int handle, const KORUnicodeString& fileName, const KORUnicodeString& revision) {
  if (FAILED(AddDataToVtiState(handle, "File Name", fileName))) return E_FAIL;
  return AddDataToVtiState(handle, "Revision", revision);
}

// Whether the open replay block has no value left: a capture where nothing was chosen.
bool NextIsBlockEnd(unsigned int handle) {
  const ReplayBlock* block = FindReplay(handle);
  return block && block->next < block->events.size() &&
         block->events[block->next].kind == RecordEvent::Kind::BlockEnd &&
         block->events[block->next].depth == block->depth;
}

}  // namespace

long WriteVtObjectDataInXML(IVtObject& object, unsigned int handle) {
  TraceScope scope("WriteVtObjectDataInXML");
  KORUnicodeString fileName, revision;
  if (HRESULT hr = ReadFileAndRevision(object, fileName, revision); FAILED(hr)) return scope.Return(hr);
  return scope.Return(WritePair(handle, fileName, revision));
}

// Nothing chosen is captured too, as a block without values: the n-th block start of the replay reads the
// n-th block, so leaving it out would hand every later block to the wrong caller.
void BuildRecordDataFromVtObject(const KORUnicodeString& type, IVtObject& object) {
  TraceScope scope("BuildRecordDataFromVtObject");
  KORVtiRecordBlock block(KORVtiRecordCapture, type.ToKORString());
  if (!block.IsStarted()) return;
  if (!object)
    Trace("== KORVtiRecord::BuildRecordDataFromVtObject: the VtObject to write was NULL !!!");
  else if (FAILED(WriteVtObjectDataInXML(object, block.Handle())))
    Trace("== KORVtiRecord::BuildRecordDataFromVtObject: Unable to write the VtObject in the XML !!!");
  scope.Return(block.End());
}

// "NbFile" counts the objects written, so that one that cannot be read leaves no gap the replay would
// fail at; an empty choice is written as "NbFile" 0.
void BuildRecordDataFromVtObjects(const KORUnicodeString& type, IVtObjects& objects) {
  TraceScope scope("BuildRecordDataFromVtObjects");
  std::vector<std::pair<KORUnicodeString, KORUnicodeString>> pairs;
  long count = 0;
  try {
    count = objects ? objects.GetCount() : 0;
  } catch (const KORAutomationError&) {
    count = 0;
  }
  if (count == 0) Trace("== KORVtiRecord::BuildRecordDataFromVtObjects: no VtObjects to write !!!");
  for (long i = 0; i < count; ++i) {
    IVtObject item;
    try {
      item = objects.GetItem(i);
    } catch (const KORAutomationError&) {
    }
    KORUnicodeString fileName, revision;
    if (!item) {
      Trace("== KORVtiRecord::BuildRecordDataFromVtObject:one item of VtObjects was NULL !!!");
    } else if (FAILED(ReadFileAndRevision(item, fileName, revision))) {
      Trace("== KORVtiRecord::BuildRecordDataFromVtObjects: one VtObject cannot be written in the XML !!!");
    } else {
      pairs.emplace_back(std::move(fileName), std::move(revision));
    }
  }
  KORVtiRecordBlock block(KORVtiRecordCapture, type.ToKORString());
  if (!block.IsStarted()) return;
  if (SUCCEEDED(AddDataToVtiState(block.Handle(), "NbFile", static_cast<int>(pairs.size()))))
    for (const auto& [fileName, revision] : pairs)
      if (FAILED(WritePair(block.Handle(), fileName, revision)))
        Trace("== KORVtiRecord::BuildRecordDataFromVtObjects: Unable to write one VtObject in the XML !!!");
  scope.Return(block.End());
}

void BuildVtObjectFromRecordData(const KORUnicodeString& type, IVtObject& object) {
  TraceScope scope("BuildVtObjectFromRecordData");
  KORUnicodeString fileName, revision;
  {
    KORVtiRecordBlock block(KORVtiRecordReplay, type.ToKORString());
    if (!block.IsStarted()) return;
    if (NextIsBlockEnd(block.Handle())) {
      Trace("== KORVtiRecord::BuildVtObjectFromRecordData: nothing was chosen");
      scope.Return(block.End());
      return;
    }
    if (FAILED(GetDataFromVtiState(block.Handle(), "File Name", fileName)) ||
        FAILED(GetDataFromVtiState(block.Handle(), "Revision", revision)))
      return;
  }
  KORListValKORUnicodeString names, revisions;
  names.Append(fileName);
  revisions.Append(revision);
  KORRawCollint classIds, objectIds;
  IVtObjectStore store;
  if (FAILED(RunQuery(names, revisions, classIds, objectIds, store)) || !store) {
    Trace("<-- KORVtiRecord::BuildVtObjectFromRecordData: Unable to run the query");
    return;
  }
  if (classIds.Size() != 1) {
    Trace("== KORVtiRecord::BuildVtObjectFromRecordData: The query should return only one result !!!");
    return;
  }
  try {
    IVtObject found = store.RetrieveObject(static_cast<short>(classIds[1]), objectIds[1]);
    if (!found) {
      Trace("== KORVtiRecord::BuildVtObjectFromRecordData: the VtObject found cannot be retrieved !!!");
      return;
    }
    object = std::move(found);
  } catch (const KORAutomationError&) {
    Trace("== KORVtiRecord::BuildVtObjectFromRecordData: the VtObject found cannot be retrieved !!!");
    return;
  }
  scope.Return(S_OK);
}

void BuildVtObjectsFromRecordData(const KORUnicodeString& type, IVtObjects& objects) {
  TraceScope scope("BuildVtObjectsFromRecordData");
  KORListValKORUnicodeString names, revisions;
  {
    KORVtiRecordBlock block(KORVtiRecordReplay, type.ToKORString());
    if (!block.IsStarted()) return;
    int count = 0;
    if (FAILED(GetDataFromVtiState(block.Handle(), "NbFile", count))) return;
    for (int i = 0; i < count; ++i) {
      KORUnicodeString name, revision;
      if (FAILED(GetDataFromVtiState(block.Handle(), "File Name", name)) ||
          FAILED(GetDataFromVtiState(block.Handle(), "Revision", revision)))
        return;
      names.Append(name);
      revisions.Append(revision);
    }
    if (FAILED(block.End())) return;
  }
  KORRawCollint classIds, objectIds;
  IVtObjectStore store;
  if (names.IsEmpty()) {
    // Nothing was chosen: an empty collection, as the capture had.
    IVtCADInterface cad;
    IVtSession session;
    if (FAILED(GetVtComponents(cad, store, session))) return;
  } else if (FAILED(RunQuery(names, revisions, classIds, objectIds, store)) || !store) {
    Trace("== KORVtiRecord::BuildVtObjectsFromRecordData: Unable to run the query");
    return;
  }
  try {
    IVtObjects collection = store.NewObjects();
    if (!collection) {
      Trace("== KORVtiRecord::BuildVtObjectsFromRecordData: Unable to create the VtObjects");
      return;
    }
    for (int i = 1; i <= classIds.Size(); ++i) {
      Trace("     VtObject #" + std::to_string(i) + "   ClassID = " + std::to_string(classIds[i]) +
            " | ObjectID = " + std::to_string(objectIds[i]));
      IVtObject found = store.RetrieveObject(static_cast<short>(classIds[i]), objectIds[i]);
      if (!found) {
        Trace("== KORVtiRecord::BuildVtObjectsFromRecordData: one VtObject cannot be retrieved !!!");
        continue;
      }
      collection.Add(found);
    }
    objects = std::move(collection);
  } catch (const KORAutomationError&) {
    Trace("== KORVtiRecord::BuildVtObjectsFromRecordData: the VtObjects cannot be built !!!");
    return;
  }
  scope.Return(S_OK);
}

HRESULT RunQuery(const KORListValKORUnicodeString& fileNames, const KORListValKORUnicodeString& revisions,
                 KORRawCollint& classIds, KORRawCollint& objectIds, IVtObjectStore& objectStore) {
  TraceScope scope("RunQuery");
  IVtRecordList collected;
  if (AttachVtRecordList(collected) != 0) return scope.Return(HRESULT{1});
  IVtCADInterface cad;
  IVtSession session;
  if (FAILED(GetVtComponents(cad, objectStore, session))) return scope.Return(E_FAIL);
  if (fileNames.IsEmpty() || fileNames.Size() != revisions.Size()) return scope.Return(E_FAIL);
  try {
    IVtQuery query = objectStore.NewQuery();
    IVtQueryDefinition definition = query ? query.GetDefinition() : IVtQueryDefinition();
    IVtQueryRoles roles = definition ? definition.GetRoles() : IVtQueryRoles();
    IVtQueryResultAttributes select = definition ? definition.GetSelect() : IVtQueryResultAttributes();
    IVtQueryConditions where = definition ? definition.GetConditions() : IVtQueryConditions();
    IVtQueryOrder order = definition ? definition.GetOrder() : IVtQueryOrder();
    if (!roles || !select || !where || !order) return scope.Return(E_FAIL);
    int16_t documents = 0;
    if (HRESULT hr = KORVantorelServices::RetrieveCommonDocumentsSuperClassID(documents); FAILED(hr))
      return scope.Return(hr);
    const KORUnicodeString alias("RQXX_RELATED_ITEM_ID");
    roles.Add(documents, alias);
    for (const char* column : {"CLASS_ID", "OBJECT_ID", "REVISION"}) select.Add(column, alias, 0);
    for (int i = 1; i <= fileNames.Size(); ++i) {
      where.Add("CAD_REF_FILE_NAME", "=", fileNames[i].ConvertToVariant(), "");
      where.Add("REVISION", "=", revisions[i].ConvertToVariant(), "");
      if (query.Run() != 0) return scope.Return(E_FAIL);
      IVtRecordList result = query.GetResult();
      const long count = result ? result.GetRecordCount() : 0;
      if (count == 0) {
        Trace("== KORVtiRecord::RunQuery : No Records found for this Filename/Revision");
        return scope.Return(E_FAIL);
      }
      if (count > 1) {
        if (HRESULT hr = CleanQueryRecordList(result, objectStore); hr != S_OK) return scope.Return(hr);
        if (result.GetRecordCount() != 1) {
          Trace("== KORVtiRecord::RunQuery : No Records or more than one record found for this Data");
          return scope.Return(E_FAIL);
        }
      }
      collected.Cat(result, 1);
      where.Clear();
    }
    const long rows = collected.GetRecordCount();
    if (rows == 0) {
      Trace("== KORVtiRecord::RunQuery : No Records found");
      return scope.Return(E_FAIL);
    }
    const KORUnicodeString classColumn = collected.GetHeaderName(0), objectColumn = collected.GetHeaderName(1);
    for (long row = 0; row < rows; ++row) {
      long classId = 0, objectId = 0;
      if (collected.GetValueAsInteger(classColumn, row, classId) != 0 ||
          collected.GetValueAsInteger(objectColumn, row, objectId) != 0)
        return scope.Return(E_FAIL);
      classIds.Append(static_cast<short>(classId));
      objectIds.Append(static_cast<int>(objectId));
    }
  } catch (const KORAutomationError&) {
    return scope.Return(E_FAIL);
  }
  return scope.Return(S_OK);
}

HRESULT CleanQueryRecordList(IVtRecordList& result, IVtObjectStore& objectStore) {
  TraceScope scope("CleanQueryRecordList");
  try {
    const long rows = result.GetRecordCount();
    const KORUnicodeString classColumn = result.GetHeaderName(0), objectColumn = result.GetHeaderName(1);
    std::vector<std::pair<long, long>> ids(static_cast<std::size_t>(rows));
    for (long row = 0; row < rows; ++row) {
      if (result.GetValueAsInteger(classColumn, row, ids[row].first) != 0 ||
          result.GetValueAsInteger(objectColumn, row, ids[row].second) != 0)
        return scope.Return(E_FAIL);
    }
    std::vector<bool> isChild(ids.size(), false);
    for (const auto& [classId, objectId] : ids) {
      IVtObject object = objectStore.RetrieveObject(static_cast<short>(classId), objectId);
      if (!object) return scope.Return(HRESULT{1});
      object.AddAllAttributes();
      (void)object.Retrieve();
      IVtClass vtClass = object.GetVtClass();
      if (!vtClass || !vtClass.GetAttributes()) return scope.Return(HRESULT{1});
      IVtObjects revisionsOf = object.RetrieveAllRevisions();
      for (long r = 0, n = revisionsOf ? revisionsOf.GetCount() : 0; r < n; ++r) {
        IVtObject revision = revisionsOf.GetItem(r);
        if (!revision) continue;
        IVtRecordList links;
        if (AttachVtRecordList(links) != 0) return scope.Return(HRESULT{1});
        IVtObjects children = revision.RetrieveChildrenAndLinks(links);
        for (long c = 0, m = children ? children.GetCount() : 0; c < m; ++c) {
          IVtObject child = children.GetItem(c);
          if (!child) continue;
          for (std::size_t row = 0; row < ids.size(); ++row)
            if (ids[row].first == child.GetClassId() && ids[row].second == child.GetObjectId()) isChild[row] = true;
        }
      }
    }
    long kept = -1;
    int left = 0;
    for (std::size_t row = 0; row < ids.size(); ++row)
      if (!isChild[row]) {
        ++left;
        kept = static_cast<long>(row);
      }
    if (left != 1) {
      Trace("== KORVtiRecord::CleanQueryRecordList: There are several VtObjects with this Filename/Revision and we "
            "cannot identify the right one!!!");
      return scope.Return(E_FAIL);
    }
    IVtRecord record = result.GetRecord(kept);
    IVtRecordList single;
    if (!record || AttachVtRecordList(single) != 0 || single.CopyVtRecord(record) != 0) return scope.Return(E_FAIL);
    result.ClearRecords();
    result.Cat(single, 1);
  } catch (const KORAutomationError&) {
    return scope.Return(E_FAIL);
  }
  return scope.Return(S_OK);
}

void KORVtiResetRecordState() { State() = RecordState(); }
