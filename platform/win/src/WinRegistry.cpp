// The registry key store: keys and values in memory, handles that notice deleted keys, and the text form
// that an installation or a test publishes.
#include "WinRegistry.h"

#include "WinDetail.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

using namespace kor::win::detail;

// Keeps a registry as three trees of nodes in memory, reached through handles that store a path
// and a node id rather than a pointer into the tree. An operation first turns its key into a Base
// through Resolve, which walks the path again and compares ids, then checks the access the handle
// was opened with and works on the node found. The convenience functions open a key, make one call
// and close it, and the text form is loaded and saved through the same trees. The single store
// holds the roots, the set of live handles and the id counter, so a handle from an open or create
// call must be given back to RegCloseKey.
struct KORRegistryKey {
  std::size_t root;
  std::vector<std::u16string> path;  // folded segment names
  std::uint64_t id;                  // identity of the key opened, to notice deletion and re-creation
  REGSAM access;
};

namespace {

struct Value {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// Children are owned by their parent, so erasing a map entry destroys the whole branch below it
// together with its values.
struct Node {
  std::u16string name;
  std::uint64_t id = 0;
  std::map<std::u16string, std::unique_ptr<Node>> children;  // by folded name, so enumeration is name order
  std::map<std::u16string, Value> values;                    // by folded name
};

const char16_t* const kRootNames[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE"};
constexpr std::size_t kRoots = 3;

// Ids come from one counter that is not reset, so a key deleted and created again under the same
// name gets a different id and old handles to it can be told apart.
struct Store {
  Node roots[kRoots];
  std::set<KORRegistryKey*> handles;
  std::uint64_t nextId = 1;

  Store() {
    // The roots take ids 1, 2 and 3, which leaves 4 for the first key created.
    for (std::size_t i = 0; i < kRoots; ++i) roots[i].name = kRootNames[i], roots[i].id = nextId++;
  }
};

// Held for the whole process on purpose: handles may outlive any static destructor order.
Store& TheStore() {
  static Store* store = new Store;
  return *store;
}

// Maps the predefined handle values to root indices: 0x80000000 gives 0 and 0x80000002 gives 2, in
// the order of kRootNames. These values are not pointers, so callers test for them before treating
// a key as a KORRegistryKey.
std::optional<std::size_t> RootIndex(HKEY key) {
  for (std::size_t i = 0; i < kRoots; ++i)
    if (key == reinterpret_cast<HKEY>(std::uintptr_t(0x80000000u + i))) return i;
  return std::nullopt;
}

// Cuts a path at backslashes and drops empty segments, so leading, doubled and trailing separators
// do not matter: "\A\\B\" gives A and B, and an empty path gives no parts.
std::vector<std::u16string> SplitPath(std::u16string_view path) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    // Once the last segment is taken, end equals the size, so start becomes size + 1 and the loop
    // condition ends the walk.
    start = end + 1;
  }
  return parts;
}

// An open or predefined key resolved to where it starts: root, path, and the node when it still exists.
struct Base {
  std::size_t root;
  std::vector<std::u16string> path;
  REGSAM access;
  Node* node;
};

// Follows names that are already folded and returns null at the first one missing. An empty path
// returns the starting node itself.
Node* Walk(Node& from, const std::vector<std::u16string>& folded) {
  Node* node = &from;
  for (const auto& part : folded) {
    auto it = node->children.find(part);
    if (it == node->children.end()) return nullptr;
    node = it->second.get();
  }
  return node;
}

// Gives the node a key stands for at this moment. The node pointer in the result holds good until
// the tree is changed, so callers resolve again on each call instead of keeping it.
LSTATUS Resolve(HKEY key, Base& out) {
  auto& store = TheStore();
  if (auto root = RootIndex(key)) {
    // A predefined root needs no handle and carries full access, so later Require checks pass on
    // it.
    out = {*root, {}, KEY_ALL_ACCESS | KEY_WOW64_64KEY | KEY_WOW64_32KEY, &store.roots[*root]};
    return ERROR_SUCCESS;
  }
  // The set is searched by pointer value before anything is read through the key, so a handle
  // already closed is refused without touching freed memory.
  if (!key || !store.handles.count(key)) return ERROR_INVALID_HANDLE;
  Node* node = Walk(store.roots[key->root], key->path);
  // A missing node means the key or a parent was deleted, and a different id means another key now
  // has the same path. Both report ERROR_KEY_DELETED.
  if (!node || node->id != key->id) return ERROR_KEY_DELETED;
  out = {key->root, key->path, key->access, node};
  return ERROR_SUCCESS;
}

// The folded path below `base` that `subKey` names, with the 32-bit view's redirection applied.
std::vector<std::pair<std::u16string, std::u16string>> Below(const Base& base, LPCWSTR subKey, REGSAM access) {
  std::vector<std::pair<std::u16string, std::u16string>> parts;  // folded, as written
  // A null subKey counts as an empty path and yields no parts, which makes the callers act on the
  // base key itself.
  for (auto& p : SplitPath(subKey ? std::u16string_view(subKey) : std::u16string_view())) {
    // The fold is taken before p is moved from. The folded form is the lookup key and the written
    // form becomes the name of a node that gets created.
    auto folded = FoldCase(p);
    parts.emplace_back(std::move(folded), std::move(p));
  }
  // Redirection is applied just for paths that start at HKEY_LOCAL_MACHINE. A handle opened below
  // it already has Wow6432Node in its stored path, so inserting it again would nest it twice. With
  // the 32-bit flag, Software\Acme becomes Software\Wow6432Node\Acme, while a path that names
  // Wow6432Node itself stays as it is.
  const bool atMachineRoot = base.root == 2 && base.path.empty();
  if (atMachineRoot && (access & KEY_WOW64_32KEY) && !parts.empty() && parts[0].first == u"software" &&
      (parts.size() < 2 || parts[1].first != u"wow6432node"))
    parts.insert(parts.begin() + 1, {u"wow6432node", u"Wow6432Node"});
  return parts;
}

// Expects node to be the one reached by following below from base, since its id is stored beside
// the joined path and Resolve later requires the two to agree. The caller owns the handle until
// RegCloseKey.
HKEY NewHandle(const Base& base, const std::vector<std::pair<std::u16string, std::u16string>>& below, Node* node,
               REGSAM access) {
  auto* handle = new KORRegistryKey{base.root, base.path, node->id, access};
  for (const auto& p : below) handle->path.push_back(p.first);
  TheStore().handles.insert(handle);
  return handle;
}

LSTATUS Require(const Base& base, REGSAM needed) {
  // The comparison with needed demands that the whole set of bits is present; a plain test for
  // non-zero would accept a partial match.
  return (base.access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

std::u16string_view NameOf(LPCWSTR name) { return name ? std::u16string_view(name) : std::u16string_view(); }

// Produces the stored form of a text, UTF-16 units plus one terminating NUL: "ab" takes 6 bytes
// and an empty text takes 2.
std::vector<BYTE> TextBytes(std::u16string_view text) {
  std::vector<BYTE> data((text.size() + 1) * sizeof(char16_t), 0);
  std::memcpy(data.data(), text.data(), text.size() * sizeof(char16_t));
  return data;
}

// Reverses TextBytes. An odd last byte is dropped by the division, and trailing NULs are removed
// however many there are, while a NUL inside the text stays.
std::u16string BytesText(const std::vector<BYTE>& data) {
  std::u16string text(data.size() / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

}  // namespace

// An empty or null subKey opens the same key a second time, which is how a caller gets another
// handle with different access. The access asked for is stored in the new handle and checked by
// the later calls.
LSTATUS RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Base base;
  if (LSTATUS s = Resolve(key, base); s != ERROR_SUCCESS) return s;
  const auto below = Below(base, subKey, access);
  Node* node = base.node;
  for (const auto& p : below) {
    auto it = node->children.find(p.first);
    if (it == node->children.end()) return ERROR_FILE_NOT_FOUND;
    node = it->second.get();
  }
  *result = NewHandle(base, below, node, access);
  return ERROR_SUCCESS;
}

// Walks the path like RegOpenKeyEx but fills in missing segments on the way, so one call can
// create several levels. The disposition says created if at least one segment was new.
LSTATUS RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, void*, PHKEY result,
                       DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Base base;
  if (LSTATUS s = Resolve(key, base); s != ERROR_SUCCESS) return s;
  const auto below = Below(base, subKey, access);
  Node* node = base.node;
  bool created = false;
  for (const auto& p : below) {
    auto it = node->children.find(p.first);
    if (it == node->children.end()) {
      // The right is needed just when something is missing, so opening an existing path passes
      // without it. It is tested on the base key, whose access does not change during the walk, so
      // a refusal comes at the first missing segment, before a node has been added.
      if (LSTATUS s = Require(base, KEY_CREATE_SUB_KEY); s != ERROR_SUCCESS) return s;
      auto child = std::make_unique<Node>();
      child->name = p.second;
      child->id = TheStore().nextId++;
      // The map key is the folded name while the node keeps the spelling of whoever created it
      // first; later calls with other capitals find the same node.
      it = node->children.emplace(p.first, std::move(child)).first;
      created = true;
    }
    node = it->second.get();
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(base, below, node, access);
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  // Closing a predefined root succeeds and does nothing, because no handle object stands behind
  // it.
  if (RootIndex(key)) return ERROR_SUCCESS;
  auto& handles = TheStore().handles;
  // Erasing from the set doubles as the validity check, so a second close returns
  // ERROR_INVALID_HANDLE and the delete below runs once per handle.
  if (!handles.erase(key)) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}

// Supports the usual two calls: with null data it reports the type and size, and with a buffer it
// copies the bytes. A null or empty valueName selects the key's default value, stored under the
// empty name.
LSTATUS RegQueryValueEx(HKEY key, LPCWSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
  Base base;
  if (LSTATUS s = Resolve(key, base); s != ERROR_SUCCESS) return s;
  if (LSTATUS s = Require(base, KEY_QUERY_VALUE); s != ERROR_SUCCESS) return s;
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  auto it = base.node->values.find(FoldCase(NameOf(valueName)));
  if (it == base.node->values.end()) return ERROR_FILE_NOT_FOUND;
  const Value& value = it->second;
  // The type is written before the size is checked, so a caller that gets ERROR_MORE_DATA still
  // learns it along with the size needed.
  if (type) *type = value.type;
  if (!dataSize) return ERROR_SUCCESS;
  const DWORD needed = static_cast<DWORD>(value.data.size());
  if (data && *dataSize < needed) {
    *dataSize = needed;
    return ERROR_MORE_DATA;
  }
  if (data) std::memcpy(data, value.data.data(), needed);
  *dataSize = needed;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  Base base;
  if (LSTATUS s = Resolve(key, base); s != ERROR_SUCCESS) return s;
  if (LSTATUS s = Require(base, KEY_SET_VALUE); s != ERROR_SUCCESS) return s;
  if (dataSize && !data) return ERROR_INVALID_PARAMETER;
  // SaveNode copies four bytes out of a REG_DWORD without looking at its length, so this check is
  // what keeps that copy within the data.
  if (type == REG_DWORD && dataSize != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
  // With dataSize 0 the range is empty, so a null data pointer is accepted here and stores a value
  // without bytes.
  Value value{std::u16string(NameOf(valueName)), type, std::vector<BYTE>(data, data + dataSize)};
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    // Texts are kept whole and terminated even when the caller counted the NUL out.
    value.data = TextBytes(BytesText(value.data));
  }
  // The name is folded for the map key before the assignment moves value away. An existing value
  // with the same folded name is replaced, including its spelling and type.
  base.node->values[FoldCase(value.name)] = std::move(value);
  return ERROR_SUCCESS;
}

// Removes a key and its values but refuses one that still has subkeys, so a tree has to be deleted
// from the leaves up. Handles to the deleted key stay registered and must still be closed; their
// other uses report ERROR_KEY_DELETED.
LSTATUS RegDeleteKey(HKEY key, LPCWSTR subKey) {
  Base base;
  if (LSTATUS s = Resolve(key, base); s != ERROR_SUCCESS) return s;
  // Access 0 carries no 32-bit flag, so the path is taken as written and Wow6432Node has to be
  // named to be reached.
  const auto below = Below(base, subKey, 0);
  // An empty path would mean the key itself, and the code below needs a last segment to look up in
  // a parent.
  if (below.empty()) return ERROR_INVALID_PARAMETER;
  Node* parent = base.node;
  // Stops one segment short, because the erase has to happen in the parent's map: for A\B\C it
  // walks A and B and leaves C for the lookup below.
  for (std::size_t i = 0; i + 1 < below.size(); ++i) {
    auto it = parent->children.find(below[i].first);
    if (it == parent->children.end()) return ERROR_FILE_NOT_FOUND;
    parent = it->second.get();
  }
  auto it = parent->children.find(below.back().first);
  if (it == parent->children.end()) return ERROR_FILE_NOT_FOUND;
  if (!it->second->children.empty()) return ERROR_ACCESS_DENIED;
  parent->children.erase(it);
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteValue(HKEY key, LPCWSTR valueName) {
  Base base;
  if (LSTATUS s = Resolve(key, base); s != ERROR_SUCCESS) return s;
  if (LSTATUS s = Require(base, KEY_SET_VALUE); s != ERROR_SUCCESS) return s;
  return base.node->values.erase(FoldCase(NameOf(valueName))) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Returns the subkey at a position in folded name order. Adding or deleting subkeys between calls
// shifts the positions, so a loop that deletes as it goes should keep asking for index 0.
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, DWORD* nameSize, DWORD*, LPWSTR, DWORD*, FILETIME* lastWrite) {
  Base base;
  if (LSTATUS s = Resolve(key, base); s != ERROR_SUCCESS) return s;
  if (LSTATUS s = Require(base, KEY_ENUMERATE_SUB_KEYS); s != ERROR_SUCCESS) return s;
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  if (index >= base.node->children.size()) return ERROR_NO_MORE_ITEMS;
  // Map iterators move one step at a time, so a call costs as many steps as its index.
  const Node& child = *std::next(base.node->children.begin(), index)->second;
  // nameSize counts characters and must leave room for the NUL on the way in, but comes back
  // without it: a key named Acme needs at least 5 and reports 4.
  if (child.name.size() + 1 > *nameSize) return ERROR_MORE_DATA;
  std::memcpy(name, child.name.data(), child.name.size() * sizeof(char16_t));
  name[child.name.size()] = u'\0';
  *nameSize = static_cast<DWORD>(child.name.size());
  if (lastWrite) *lastWrite = FILETIME{0, 0};  // the store keeps no times
  return ERROR_SUCCESS;
}

// ---- convenience ----

namespace {

// Opens (creating when asked) root\subKey for one operation and closes it after.
class ScopedKey {
 public:
  ScopedKey(HKEY root, std::u16string_view subKey, bool create, REGSAM access) {
    // The copy supplies the terminating NUL that a string_view does not promise and that the calls
    // below rely on.
    const std::u16string path(subKey);
    _status = create ? RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, access, nullptr, &_key, nullptr)
                     : RegOpenKeyEx(root, path.c_str(), 0, access, &_key);
  }
  // Copying is ruled out because two objects would close the same handle.
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  ~ScopedKey() {
    // Open and create set the key to null before they can fail for another reason, so a failed
    // open leaves nothing to close.
    if (_key) RegCloseKey(_key);
  }
  LSTATUS Status() const { return _status; }
  HKEY Get() const { return _key; }

 private:
  HKEY _key = nullptr;
  LSTATUS _status;
};

}  // namespace

// Creates the key and missing parents, then stores the text as REG_SZ with its NUL counted in the
// size. A failure to open is returned as it is.
LSTATUS KORRegSetString(HKEY root, std::u16string_view subKey, std::u16string_view valueName,
                        std::u16string_view value) {
  ScopedKey key(root, subKey, true, KEY_WRITE);
  if (key.Status() != ERROR_SUCCESS) return key.Status();
  const auto data = TextBytes(value);
  const std::u16string name(valueName);
  return RegSetValueEx(key.Get(), name.c_str(), 0, REG_SZ, data.data(), static_cast<DWORD>(data.size()));
}

LSTATUS KORRegSetDword(HKEY root, std::u16string_view subKey, std::u16string_view valueName, DWORD value) {
  ScopedKey key(root, subKey, true, KEY_WRITE);
  if (key.Status() != ERROR_SUCCESS) return key.Status();
  const std::u16string name(valueName);
  return RegSetValueEx(key.Get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Asks for the type and size first, then reads into a buffer of that size. Both REG_SZ and
// REG_EXPAND_SZ are accepted, and an expandable text comes back with its variables unexpanded. The
// output is untouched on failure.
LSTATUS KORRegGetString(HKEY root, std::u16string_view subKey, std::u16string_view valueName, std::u16string* value) {
  if (!value) return ERROR_INVALID_PARAMETER;
  ScopedKey key(root, subKey, false, KEY_READ);
  if (key.Status() != ERROR_SUCCESS) return key.Status();
  const std::u16string name(valueName);
  DWORD type = 0, size = 0;
  if (LSTATUS s = RegQueryValueEx(key.Get(), name.c_str(), nullptr, &type, nullptr, &size); s != ERROR_SUCCESS)
    return s;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> data(size);
  if (LSTATUS s = RegQueryValueEx(key.Get(), name.c_str(), nullptr, &type, data.data(), &size); s != ERROR_SUCCESS)
    return s;
  *value = BytesText(data);
  return ERROR_SUCCESS;
}

LSTATUS KORRegGetDword(HKEY root, std::u16string_view subKey, std::u16string_view valueName, DWORD* value) {
  if (!value) return ERROR_INVALID_PARAMETER;
  ScopedKey key(root, subKey, false, KEY_READ);
  if (key.Status() != ERROR_SUCCESS) return key.Status();
  const std::u16string name(valueName);
  DWORD type = 0, size = sizeof(DWORD);
  // The type is checked before value is passed on, so a value of another type leaves the caller's
  // DWORD unchanged.
  if (LSTATUS s = RegQueryValueEx(key.Get(), name.c_str(), nullptr, &type, nullptr, nullptr); s != ERROR_SUCCESS)
    return s;
  if (type != REG_DWORD) return ERROR_INVALID_PARAMETER;
  return RegQueryValueEx(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
}

// ---- text form ----

namespace {

// Keeps a text on one line and its quotes unambiguous, in the form Quoted undoes: a"b becomes
// a\"b, and a newline becomes a backslash followed by n.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// Writes the node's own section, then its subkeys with the path extended. A key that has subkeys
// but no values gets no section of its own, since loading a subkey creates its parents again.
void SaveNode(std::ostream& out, const Node& node, const std::string& path, bool isRoot) {
  // A key is written when it has values, or when it is a leaf that would otherwise be lost.
  if (!node.values.empty() || (!isRoot && node.children.empty())) {
    out << '[' << path << "]\n";
    for (const auto& [folded, value] : node.values) {
      // The default value has an empty name and is written as @, which ParseValueLine turns back
      // into the empty name.
      if (value.name.empty())
        out << '@';
      else
        out << '"' << Escape(KORWinUtf16ToUtf8(value.name)) << '"';
      out << '=';
      char buf[16];
      switch (value.type) {
        case REG_DWORD: {
          DWORD n = 0;
          std::memcpy(&n, value.data.data(), sizeof n);
          std::snprintf(buf, sizeof buf, "%08x", n);
          out << "dword:" << buf;
          break;
        }
        case REG_SZ: out << '"' << Escape(KORWinUtf16ToUtf8(BytesText(value.data))) << '"'; break;
        case REG_EXPAND_SZ: out << "expand:\"" << Escape(KORWinUtf16ToUtf8(BytesText(value.data))) << '"'; break;
        default: {
          // Other types are written as their number in hexadecimal and their raw bytes: type 3
          // with bytes 1 and 255 gives hex(3):01,ff. The longest prefix, with eight digits, takes
          // 14 characters and a NUL, which fits buf.
          std::snprintf(buf, sizeof buf, "hex(%x):", unsigned(value.type));
          out << buf;
          for (std::size_t i = 0; i < value.data.size(); ++i) {
            std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", value.data[i]);
            out << buf;
          }
          break;
        }
      }
      out << '\n';
    }
    out << '\n';
  }
  // The path uses the names as created, not the folded ones, so the capitals survive saving and
  // loading.
  for (const auto& [folded, child] : node.children) SaveNode(out, *child, path + "\\" + KORWinUtf16ToUtf8(child->name), false);
}

// A quoted text at `pos` (the opening quote), unescaped; `pos` moves past the closing quote.
std::optional<std::string> Quoted(std::string_view line, std::size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c == '\\') {
      if (++pos >= line.size()) return std::nullopt;
      // A backslash before n stands for a newline; before another character it stands for that
      // character, which covers the escaped quote and backslash.
      c = line[pos] == 'n' ? '\n' : line[pos];
    }
    out.push_back(c);
  }
  return std::nullopt;
}

struct ParsedValue {
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
};
struct ParsedKey {
  std::size_t root;
  std::u16string path;
  std::vector<ParsedValue> values;
};

// Reads one name=data line into the type and bytes RegSetValueEx takes. The line must not be
// empty, because its first character is read at once; KORRegistryLoad skips empty lines before
// calling.
std::optional<ParsedValue> ParseValueLine(std::string_view line) {
  ParsedValue value;
  std::size_t pos = 0;
  if (line[0] == '@') {
    pos = 1;
  } else {
    auto name = Quoted(line, pos);
    if (!name) return std::nullopt;
    value.name = KORWinUtf8ToUtf16(*name);
  }
  if (pos >= line.size() || line[pos] != '=') return std::nullopt;
  std::string_view data = line.substr(pos + 1);
  const bool expand = data.starts_with("expand:");
  if (expand || (!data.empty() && data[0] == '"')) {
    // The quoted text begins after the 7 characters of expand: or at once for a plain string.
    // Requiring p to reach the end rejects lines with something after the closing quote.
    std::size_t p = expand ? 7 : 0;
    auto text = Quoted(data, p);
    if (!text || p != data.size()) return std::nullopt;
    value.type = expand ? REG_EXPAND_SZ : REG_SZ;
    value.data = TextBytes(KORWinUtf8ToUtf16(*text));
  } else if (data.starts_with("dword:")) {
    const std::string digits(data.substr(6));
    // Up to eight hexadecimal digits are accepted, so the number fits a DWORD; dword:10 means 16.
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return std::nullopt;
    const DWORD n = static_cast<DWORD>(std::stoul(digits, nullptr, 16));
    value.type = REG_DWORD;
    value.data.resize(sizeof n);
    std::memcpy(value.data.data(), &n, sizeof n);
  } else if (data.starts_with("hex(")) {
    const auto close = data.find("):");
    if (close == std::string_view::npos) return std::nullopt;
    const std::string type(data.substr(4, close - 4));
    if (type.empty() || type.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
    value.type = static_cast<DWORD>(std::stoul(type, nullptr, 16));
    std::string_view bytes = data.substr(close + 2);
    // Takes two digits and then either the end or a comma with more to follow, so 01,ff gives two
    // bytes and a trailing comma is refused. No digits at all gives a value without bytes.
    while (!bytes.empty()) {
      if (bytes.size() < 2 || std::string_view("0123456789abcdefABCDEF").find(bytes[0]) == std::string_view::npos ||
          std::string_view("0123456789abcdefABCDEF").find(bytes[1]) == std::string_view::npos)
        return std::nullopt;
      value.data.push_back(static_cast<BYTE>(std::stoul(std::string(bytes.substr(0, 2)), nullptr, 16)));
      bytes.remove_prefix(2);
      if (!bytes.empty()) {
        if (bytes[0] != ',') return std::nullopt;
        bytes.remove_prefix(1);
        if (bytes.empty()) return std::nullopt;
      }
    }
  } else {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Adds the file's keys and values to what the store holds: values with the same name are replaced
// and others stay. The file is parsed into a list first and applied through the ordinary registry
// calls.
bool KORRegistryLoad(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  std::vector<ParsedKey> keys;
  std::string line;
  int number = 0;
  auto fail = [&](const char* what) {
    if (error) *error = path + ":" + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // The file is opened in binary mode, so the carriage return of a CRLF ending is still there
    // and would spoil the checks on the last character.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A UTF-8 byte order mark is removed from the first line before the tests on its first
    // character, which would otherwise not see the bracket or comment sign.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return fail("unterminated key name");
      const std::u16string full = KORWinUtf8ToUtf16(std::string_view(line).substr(1, line.size() - 2));
      const auto slash = full.find(u'\\');
      const std::u16string rootName = full.substr(0, slash);
      std::optional<std::size_t> root;
      for (std::size_t i = 0; i < kRoots; ++i)
        if (EqualsIgnoreCase(rootName, kRootNames[i])) root = i;
      if (!root) return fail("unknown root key");
      // A header with just a root name has no backslash and gives an empty path, which later opens
      // the root itself. A key without values is kept too, so that it gets created.
      keys.push_back({*root, slash == std::u16string::npos ? u"" : full.substr(slash + 1), {}});
      continue;
    }
    if (keys.empty()) return fail("value outside a key");
    auto value = ParseValueLine(line);
    if (!value) return fail("malformed value");
    keys.back().values.push_back(std::move(*value));
  }
  // Parsed whole: now apply, so that a bad file changes nothing.
  for (const auto& k : keys) {
    const HKEY root = reinterpret_cast<HKEY>(std::uintptr_t(0x80000000u + k.root));
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, k.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return fail("cannot create key");
    for (const auto& v : k.values)
      RegSetValueEx(key, v.name.c_str(), 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
    RegCloseKey(key);
  }
  return true;
}

// Builds the whole text in memory before opening a file. The first line starts with a semicolon,
// which KORRegistryLoad skips as a comment.
bool KORRegistrySave(const std::string& path, std::string* error) {
  std::ostringstream out;
  out << "; registry of the Windows stand-in\n\n";
  for (std::size_t i = 0; i < kRoots; ++i) {
    const Node& root = TheStore().roots[i];
    SaveNode(out, root, KORWinUtf16ToUtf8(root.name), true);
  }
  // Written aside and renamed, so that a failed write leaves the previous file whole.
  const std::string temp = path + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) {
      if (error) *error = "cannot write " + temp;
      std::remove(temp.c_str());
      return false;
    }
  }
  // The inner block has closed the file by now, so the rename moves a finished file into place.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot replace " + path;
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

void KORClearRegistryRoot(HKEY root) {
  // The root node and its id stay, so the predefined key keeps working, while open handles to keys
  // below it report ERROR_KEY_DELETED. A key that is not a predefined root is ignored.
  if (auto index = RootIndex(root)) TheStore().roots[*index].children.clear(), TheStore().roots[*index].values.clear();
}

void KORResetRegistryForTests() {
  for (std::size_t i = 0; i < kRoots; ++i) KORClearRegistryRoot(reinterpret_cast<HKEY>(std::uintptr_t(0x80000000u + i)));
}
