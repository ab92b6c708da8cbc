// Setting repositories: typed values in memory with a rollback point, kept in line-format files.
#include "KORSettingRepository.h"

#include <cerrno>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "KOREnvironment.h"
#include "KORFile.h"
#include "KORPath.h"
#include "KORStringFormat.h"
#include "KORTraceChannel.h"

namespace {

// Keeps named settings at user and administrator level. GetRepository loads a repository once and
// shares it; reads go through Find, which weighs the administrator's values against the user's
// own, and writes go through Write, which enforces the locks. Changes stay in memory: Commit and
// Rollback move between _current and _committed, and SaveRepository alone writes the file. A file
// is this header followed by one tab-separated line per setting.
constexpr const char* kHeader = "KORSettings 1";

// Made at load so that it can be listed and switched on before the first repository is opened.
KORTraceChannel gSettingsTrace("KORSettings", "Setting repositories", 0);
KORTraceChannel& SettingsTrace() { return gSettingsTrace; }

// Built on first use, so it does not depend on the order in which static objects are made. The
// handles here keep each repository alive until ReleaseAll.
std::map<std::string, KORSettingRepositoryHandle>& Instances() {
  static std::map<std::string, KORSettingRepositoryHandle> instances;
  return instances;
}

// A repository name becomes a file name: it must not reach outside the settings folder.
bool IsPlainName(const KORString& name) {
  if (name.IsNull() || name == KORString(".") || name == KORString("..")) return false;
  for (char c : name.Std()) {
    if (c == '/' || c == '\\' || c == '\0' || c == '\t' || c == '\n' || c == '\r') return false;
  }
  return true;
}

// Applied on writing; other characters, the backslash included, are allowed because Escape covers
// them.
bool IsValidKey(const KORString& key) {
  if (key.IsNull()) return false;
  for (char c : key.Std()) {
    if (c == '\t' || c == '\n' || c == '\r') return false;
  }
  return true;
}

const char* TypeName(KORSettingType type) {
  switch (type) {
    case KORSettingType::Text:
      return "text";
    case KORSettingType::Int:
      return "int";
    case KORSettingType::Bool:
      return "bool";
    case KORSettingType::Double:
      return "double";
    case KORSettingType::List:
      return "list";
  }
  return "text";
}

// Compares with TypeName, so reading and writing share one set of names. A new type must be added
// to this list as well as to that switch.
bool TypeFromName(std::string_view name, KORSettingType& type) {
  for (auto t : {KORSettingType::Text, KORSettingType::Int, KORSettingType::Bool, KORSettingType::Double,
                 KORSettingType::List}) {
    if (name == TypeName(t)) {
      type = t;
      return true;
    }
  }
  return false;
}

// Tabs separate fields and line breaks end a setting, so neither may appear raw. The backslash is
// doubled so that Unescape can tell an escape from plain text.
std::string Escape(const std::string& raw) {
  std::string out;
  for (char c : raw) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Fails on an unknown escape or a backslash at the very end; `out` then holds only the part read
// so far.
bool Unescape(std::string_view escaped, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\') {
      out += escaped[i];
      continue;
    }
    if (++i == escaped.size()) return false;
    switch (escaped[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

// Empty fields are kept: a line ending in a tab after its lock mark has four fields, the last one
// empty, which is how an empty text is stored. The views point into the caller's line, which must
// outlive them.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// A scalar's stored text must read back as its type, or the line is not trusted.
bool ScalarIsValid(KORSettingType type, const std::string& text) {
  int i = 0;
  double d = 0;
  switch (type) {
    case KORSettingType::Int: return kor::detail::ScanWhole(text, i);
    case KORSettingType::Bool: return text == "0" || text == "1";
    case KORSettingType::Double: return kor::detail::ScanWhole(text, d);
    default: return true;
  }
}

// 64 MiB, that is 67108864 bytes.
constexpr std::size_t kMaxSettingsFile = 64u << 20;

// Missing and Damaged still leave a usable, perhaps empty, set of values. Unreadable makes Reload
// fail, so that a later save cannot replace content that was never seen.
enum class LoadResult { Missing, Loaded, Damaged, Unreadable };

LoadResult LoadFile(const std::string& path, KORSettingRepository::Values& values) {
  values.clear();
  // Only a regular file of a settings file's size is read: a pipe or a device put in its place would block
  // the session or never end.
  std::string content, error;
  if (KORReadRegularFile(path, kMaxSettingsFile, content, error) != 0) {
    // Tells a file that is not there, which is normal for a new repository, from one that exists
    // but cannot be read.
    if (access(path.c_str(), F_OK) != 0) return LoadResult::Missing;
    SettingsTrace().Write(1, KORString::Format("%s: exists but cannot be read (%s)", path.c_str(), error.c_str()));
    return LoadResult::Unreadable;
  }
  std::istringstream in(std::move(content));
  std::string line;
  if (!std::getline(in, line) || line != kHeader) {
    SettingsTrace().Write(1, KORString::Format("%s: not a settings file (first line is not \"%s\")", path.c_str(),
                                               kHeader));
    return LoadResult::Damaged;
  }
  bool damaged = false;
  for (int number = 2; std::getline(in, line); ++number) {
    if (line.empty()) continue;
    const auto fields = SplitTabs(line);
    KORSettingRepository::Value value;
    std::string key;
    // A line is key, type, lock mark and then the items. The size test must come first, as the
    // later tests index fields 1 and 2.
    bool ok = fields.size() >= 3 && Unescape(fields[0], key) && !key.empty() && TypeFromName(fields[1], value.type) &&
              (fields[2] == "L" || fields[2] == "-");
    if (ok) {
      value.locked = fields[2] == "L";
      for (std::size_t i = 3; ok && i < fields.size(); ++i) {
        std::string item;
        ok = Unescape(fields[i], item);
        value.items.Append(KORUnicodeString::FromUTF8(item));
      }
      const bool scalar = value.type != KORSettingType::List;
      // A scalar must have exactly one item. ReadScalar relies on this when it takes items[1], the
      // first, without checking. A list may have none.
      ok = ok && (!scalar || (value.items.Size() == 1 && ScalarIsValid(value.type, value.items[1].ToUTF8())));
    }
    if (!ok) {
      SettingsTrace().Write(1, KORString::Format("%s:%d: unreadable setting line, skipped", path.c_str(), number));
      damaged = true;
      continue;
    }
    // When a key is repeated, the last valid line wins.
    values[key] = std::move(value);
  }
  return damaged ? LoadResult::Damaged : LoadResult::Loaded;
}

// The counterpart of LoadFile: a locked integer 5 under key "k" becomes the fields k, int, L and
// 5.
std::string Serialize(const KORSettingRepository::Values& values) {
  std::ostringstream out;
  out << kHeader << '\n';
  for (const auto& [key, value] : values) {
    out << Escape(key) << '\t' << TypeName(value.type) << '\t' << (value.locked ? "L" : "-");
    for (const auto& item : value.items) out << '\t' << Escape(item.ToUTF8());
    out << '\n';
  }
  return out.str();
}

bool MakeFolders(const std::string& path) {
  std::string partial;
  std::size_t at = 0;
  while (at != std::string::npos) {
    // Searching from at + 1 steps over a leading slash: "/a/b" makes "/a" and then "/a/b". A
    // folder that already exists is not an error.
    at = path.find('/', at + 1);
    partial = path.substr(0, at);
    // A user's settings are his own: the folders made for them are his alone.
    if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

KORUnicodeString FileIn(const KORUnicodeString& folder, const KORString& name, const char* suffix) {
  KORUnicodeString path;
  KORMakePath(folder, KORUnicodeString(name + KORString(suffix)), path);
  return path;
}

KORUnicodeString AdminFile(const KORUnicodeString& folder, const KORString& name) {
  return FileIn(folder, name, ".KORAdminSettings");
}
KORUnicodeString UserFile(const KORUnicodeString& folder, const KORString& name) {
  return FileIn(folder, name, ".KORSettings");
}

}  // namespace

// The order is KOR_SETTINGS_DIR, XDG_CONFIG_HOME, HOME and last the temporary folder, where the
// user id in the name separates accounts.
KORUnicodeString KORSettingRepository::GetSettingsDirectory() {
  const char* dir = KORGetEnv("KOR_SETTINGS_DIR");
  if (dir && *dir) return KORUnicodeString(dir);
  // Each account has its own folder: one shared by every account would let one user's settings steer
  // another's session.
  KORUnicodeString path;
  const char* config = KORGetEnv("XDG_CONFIG_HOME");
  const char* home = KORGetEnv("HOME");
  // Only an absolute path counts here and for HOME; a relative one would change with the working
  // directory.
  if (config && *config == '/') {
    KORMakePath(KORUnicodeString(config), KORUnicodeString("KORSettings"), path);
  } else if (home && *home == '/') {
    KORMakePath(KORUnicodeString(home), KORUnicodeString(".config/KORSettings"), path);
  } else {
    KORMakePath(KORGetTempDirectory(), KORUnicodeString(("KORSettings-" + std::to_string(getuid())).c_str()), path);
  }
  return path;
}

// Returns null for a bad name or level, for a file that exists but cannot be read, and, with
// create 0, when there is no file. A nonzero `create` makes no file by itself; that waits for
// SaveRepository.
KORSettingRepositoryHandle KORSettingRepository::GetRepository(const KORString& name, int level, int create) {
  if (!IsPlainName(name) || (level != User && level != Administrator)) return nullptr;
  const std::string id = name.Std() + (level == Administrator ? "#admin" : "#user");
  auto& instances = Instances();
  // This comes before the file test, so a repository already open is returned even when it was
  // never saved.
  if (const auto found = instances.find(id); found != instances.end()) return found->second;
  const KORUnicodeString folder = GetSettingsDirectory();
  const KORUnicodeString own = level == Administrator ? AdminFile(folder, name) : UserFile(folder, name);
  if (!create && KORFileAccess(own, KORFileExists) != 0) return nullptr;
  auto repository = std::make_shared<KORSettingRepository>(Key(), name, level);
  if (repository->Reload() != 0) return nullptr;
  // Registered only after a successful load, so a failed one is tried afresh on the next call.
  instances.emplace(id, repository);
  return repository;
}

void KORSettingRepository::ReleaseAll() { Instances().clear(); }

// The folder is fixed here, so later changes to the environment do not move this repository's
// files.
KORSettingRepository::KORSettingRepository(Key, const KORString& name, int level)
    : _name(name), _level(level), _folder(GetSettingsDirectory()) {}

KORUnicodeString KORSettingRepository::GetFilePath() const {
  return _level == Administrator ? AdminFile(_folder, _name) : UserFile(_folder, _name);
}

// Both files are loaded into locals first, so a failure leaves the repository as it was. Success
// discards unsaved changes and sets a new rollback point. At administrator level _admin stays
// empty.
int KORSettingRepository::Reload() {
  Values admin, current;
  const LoadResult own = LoadFile(GetFilePath().ToUTF8(), current);
  if (own == LoadResult::Unreadable) return -1;
  if (_level == User && LoadFile(AdminFile(_folder, _name).ToUTF8(), admin) == LoadResult::Unreadable) return -1;
  _admin = std::move(admin);
  _current = std::move(current);
  _committed = _current;
  // Only damage in the repository's own file counts, since that is the file a save rewrites.
  _damaged = own == LoadResult::Damaged;
  return 0;
}

// A locked administrator value comes first, then the repository's own, then an unlocked
// administrator value as default. The pointer leads into the maps, so it must not be kept across a
// change to them.
const KORSettingRepository::Value* KORSettingRepository::Find(const KORString& key) const {
  const auto admin = _admin.find(key.Std());
  if (admin != _admin.end() && admin->second.locked) return &admin->second;
  if (const auto own = _current.find(key.Std()); own != _current.end()) return &own->second;
  return admin != _admin.end() ? &admin->second : nullptr;
}

// Returns -1 when the key is missing and -2 when it holds another type; no conversion is tried,
// and `text` is then untouched.
int KORSettingRepository::ReadScalar(const KORString& key, KORSettingType type, KORUnicodeString& text) const {
  const Value* value = Find(key);
  if (!value) return -1;
  if (value->type != type) return -2;
  text = value->items[1];
  return 0;
}

int KORSettingRepository::ReadSetting(const KORString& key, KORUnicodeString& value) const {
  return ReadScalar(key, KORSettingType::Text, value);
}

int KORSettingRepository::ReadSetting(const KORString& key, int& value) const {
  KORUnicodeString text;
  const int rc = ReadScalar(key, KORSettingType::Int, text);
  // A stored text that does not scan as a number is reported like a wrong type.
  return rc == 0 && !text.ScanNum(value) ? -2 : rc;
}

int KORSettingRepository::ReadSetting(const KORString& key, bool& value) const {
  KORUnicodeString text;
  const int rc = ReadScalar(key, KORSettingType::Bool, text);
  if (rc == 0) value = text == KORUnicodeString("1");
  return rc;
}

int KORSettingRepository::ReadSetting(const KORString& key, double& value) const {
  KORUnicodeString text;
  const int rc = ReadScalar(key, KORSettingType::Double, text);
  return rc == 0 && !text.ScanNum(value) ? -2 : rc;
}

int KORSettingRepository::ReadSetting(const KORString& key, KORListValKORUnicodeString& value) const {
  const Value* found = Find(key);
  if (!found) return -1;
  if (found->type != KORSettingType::List) return -2;
  value = found->items;
  return 0;
}

// The common path of the WriteSetting overloads. At user level it refuses both setting a lock and
// writing a key the administrator has locked.
int KORSettingRepository::Write(const KORString& key, Value value, int lock) {
  if (!IsValidKey(key)) return -1;
  if (_level == User) {
    if (lock != 0) return -1;
    if (GetLock(key)) {
      SettingsTrace().Write(2, KORString::Format("%s: write of locked key %s refused", _name.ConvertToChar(),
                                                 key.ConvertToChar()));
      return -1;
    }
  }
  // The lock mark is set anew on each write, so an administrator's write with lock 0 also takes an
  // existing lock off.
  value.locked = _level == Administrator && lock != 0;
  _current[key.Std()] = std::move(value);
  return 0;
}

int KORSettingRepository::WriteSetting(const KORString& key, const KORUnicodeString& value, int lock) {
  // The false is only a placeholder; Write decides the lock mark.
  Value v{KORSettingType::Text, {value}, false};
  return Write(key, std::move(v), lock);
}

// Without this overload a string literal would choose the bool version, because pointer to bool is
// a built-in conversion and is preferred to constructing a string.
int KORSettingRepository::WriteSetting(const KORString& key, const char* value, int lock) {
  return WriteSetting(key, KORUnicodeString(value), lock);
}

int KORSettingRepository::WriteSetting(const KORString& key, int value, int lock) {
  return Write(key, Value{KORSettingType::Int, {KORUnicodeString::BuildFromNum(value)}, false}, lock);
}

int KORSettingRepository::WriteSetting(const KORString& key, bool value, int lock) {
  return Write(key, Value{KORSettingType::Bool, {KORUnicodeString(value ? "1" : "0")}, false}, lock);
}

int KORSettingRepository::WriteSetting(const KORString& key, double value, int lock) {
  return Write(key, Value{KORSettingType::Double, {KORUnicodeString::BuildFromNum(value)}, false}, lock);
}

int KORSettingRepository::WriteSetting(const KORString& key, const KORListValKORUnicodeString& value, int lock) {
  return Write(key, Value{KORSettingType::List, value, false}, lock);
}

// Removes only the repository's own value. An unlocked administrator value for the key then shows
// through again.
int KORSettingRepository::RemoveSetting(const KORString& key) {
  if (_level == User && GetLock(key)) return -1;
  return _current.erase(key.Std()) ? 0 : -1;
}

// An administrator repository holds its locks among its own values, a user repository in the
// administrator's. A lock mark in a user's own file therefore has no effect.
int KORSettingRepository::GetLock(const KORString& key) const {
  const Values& holder = _level == Administrator ? _current : _admin;
  const auto found = holder.find(key.Std());
  return found != holder.end() && found->second.locked ? 1 : 0;
}

bool KORSettingRepository::HasSetting(const KORString& key) const { return Find(key) != nullptr; }

// Lists the repository's own keys only, so HasSetting can be true for an administrator's key that
// is not listed.
KORListValKORString KORSettingRepository::ListKeys() const {
  KORListValKORString keys;
  for (const auto& entry : _current) keys.Append(KORString(entry.first));
  return keys;
}

// Moves the rollback point in memory; nothing reaches the disk.
int KORSettingRepository::Commit(int) {
  _committed = _current;
  return 0;
}

int KORSettingRepository::Rollback() {
  _current = _committed;
  return 0;
}

// Writes _current whether committed or not, and leaves the rollback point where it is.
int KORSettingRepository::SaveRepository() {
  const std::string path = GetFilePath().ToUTF8();
  if (!MakeFolders(_folder.ToUTF8())) return -1;
  // The copy must come before the rewrite below, and a failed copy stops the save, since the
  // damaged lines exist only in the old file.
  if (_damaged) {
    // Lines this version could not read are kept in a copy rather than silently dropped.
    if (KORFCopy(GetFilePath(), KORUnicodeString::FromUTF8(path + ".bad"), 1) != 0) return -1;
    SettingsTrace().Write(1, KORString::Format("%s: unreadable content kept in %s.bad", path.c_str(), path.c_str()));
  }
  if (KORWriteFileAtomically(GetFilePath(), Serialize(_current)) != 0) return -1;
  // Cleared only after the write succeeded, so a save tried again makes the copy again.
  _damaged = false;
  return 0;
}

// Drops the user's own values so that Find falls through to the administrator's. It fails when
// there are none to fall back on. Only _current is cleared, so Rollback can bring back the
// committed values.
int KORSettingRepository::ResetToAdminValues() {
  if (_level == Administrator || _admin.empty()) return -1;
  _current.clear();
  return 0;
}
