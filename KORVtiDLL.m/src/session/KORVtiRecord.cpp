// Capture and replay of the PDM choices: the state of the process (counters, open blocks, the mode and the
// file name read once), the blocks' start, values and end, and the trace of the record state manager. The
// file's lines and its reading are KORVtiRecordFile's; the PDM objects' blocks are KORVtiRecordObjects.cpp's.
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
#include "KOREnvironment.h"
#include "KORFile.h"
#include "KORSysLogAbend.h"
#include "session/KORVtiModuleStatics.h"
#include "session/KORVtiRecordFile.h"
#include "session/KORVtiRecordState.h"

namespace {

using RecordEvent = KORVtiRecordFile::Event;
using KORVtiRecordState::Trace;
using KORVtiRecordState::TraceScope;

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

// A fault of the record file: traced and written to the abnormal-end log.
HRESULT Report(const std::string& text) {
  Trace(text);
  KORSysLogAbend(KORString(text));
  return E_FAIL;
}

// The record file's folder and separator come from the test harness; without both there is no file.
bool RecordPath(KORUnicodeString& path) {
  const char* folder = KORGetEnv("PLW_QTR_REC");
  const char* slash = KORGetEnv("PLW_QTR_SLASH");
  if (!folder || !slash) return false;
  path = KORUnicodeString::FromUTF8(std::string(folder) + slash + KORVtiGetRecordFilePath().ToUTF8());
  return true;
}

// The whole file, read as its format says. A fault ends the events where it lies: the blocks before it
// still replay.
void ReadRecordFile(KORFile& file, const std::string& source, ReplayBlock& block) {
  std::string content;
  KORString line;
  while (KORFGets(file, line) == 0) content += line.Std() + "\n";
  KORVtiRecordFile::Content read = KORVtiRecordFile::Read(content, source);
  block.events = std::move(read.events);
  block.fault = std::move(read.fault);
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

bool IsPasswordName(std::string_view name) {
  return name.size() == 8 && std::equal(name.begin(), name.end(), "password", [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

template <class Number>
HRESULT ReadNumber(const unsigned int& handle, const KORString& name, Number& value, const char* operation) {
  TraceScope scope(operation);
  std::string text;
  if (HRESULT hr = ReadValue(handle, name, text); FAILED(hr)) return scope.Return(hr);
  long long number = 0;
  if (!KORString(text).ScanNum(number) || number < static_cast<long long>(std::numeric_limits<Number>::min()) ||
      number > static_cast<long long>(std::numeric_limits<Number>::max()))
    return scope.Return(Report("Invalid Data found! \n  The data named '" + name.Std() + "' is no number" +
                               (IsPasswordName(name.Std()) ? std::string("!") : ": '" + text + "'!")));
  value = static_cast<Number>(number);
  return scope.Return(S_OK, IsPasswordName(name.Std()) ? std::string() : " '" + text + "'");
}


}  // namespace

void KORVtiRecordState::Trace(const std::string& text) {
  if (KORVtiRecordTrace.IsBuilt()) KORVtiRecordTrace->Write(State().depth, KORString(text));
}

KORVtiRecordState::TraceScope::TraceScope(const char* name) : _name(name) {
  Trace("--> KORVtiRecord::" + _name);
  ++State().depth;
}

KORVtiRecordState::TraceScope::~TraceScope() {
  --State().depth;
  Trace("<-- KORVtiRecord::" + _name + _outcome);
}

bool KORVtiRecordState::NextValueIs(unsigned int handle, const char* name) {
  const ReplayBlock* block = FindReplay(handle);
  if (!block || block->next >= block->events.size()) return false;
  const RecordEvent& event = block->events[block->next];
  return event.kind == RecordEvent::Kind::Data && event.named && event.name == name;
}

bool KORVtiRecordState::NextIsBlockEnd(unsigned int handle) {
  const ReplayBlock* block = FindReplay(handle);
  return block && block->next < block->events.size() &&
         block->events[block->next].kind == RecordEvent::Kind::BlockEnd &&
         block->events[block->next].depth == block->depth;
}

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
  std::string start;
  if (type.IsEmpty() || !RecordPath(path)) return scope.Return(E_FAIL);
  if (!KORVtiRecordFile::BlockStartLine(type.Std(), start))
    return scope.Return(E_FAIL, ": the block type cannot be written");
  Trace("Record file: " + path.ToUTF8());
  RecordState& state = State();
  KORFile file;
  // The first block of the process starts the file anew.
  if (KORFOpen(path, state.blocks == 0 ? "w" : "a", file) != 0) return scope.Return(Report("Open File error!"));
  if ((state.blocks == 0 && KORFPuts(file, KORString(KORVtiRecordFile::Declaration())) != 0) ||
      KORFPuts(file, KORString(start)) != 0)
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
  std::string line;
  if (!KORVtiRecordFile::DataLine(name.Std(), value.ToUTF8(), line)) {
    Trace("<-- KORVtiRecord::AddDataToVtiState: Writing to the XML failed !!!");
    return scope.Return(E_FAIL, ": a character the record file cannot hold");
  }
  if (KORFPuts(found->second, KORString(line)) != 0) {
    Trace("<-- KORVtiRecord::AddDataToVtiState: Writing to the XML failed !!!");
    return scope.Return(E_FAIL);
  }
  Trace(line.substr(0, line.size() - 1));
  return scope.Return(S_OK);
}

long EndSaveVtiState(unsigned int handle) {
  TraceScope scope("EndSaveVtiState");
  auto found = State().captures.find(handle);
  if (found == State().captures.end()) return scope.Return(E_FAIL);
  KORFile file = std::move(found->second);
  State().captures.erase(found);
  if (KORFPuts(file, KORString(KORVtiRecordFile::BlockEndLine())) != 0)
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

void KORVtiResetRecordState() { State() = RecordState(); }
