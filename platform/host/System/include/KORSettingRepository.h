// The host's setting repositories: named sets of typed keys kept in files under the settings folder.
//
// Files lie in KOR_SETTINGS_DIR as it is when a repository is first opened (default
// "<temporary folder>/KORSettings"): "<name>.KORSettings" holds the
// user's values; "<name>.KORAdminSettings" beside it holds the administrator's values and locks and is only
// written by a repository opened at the administrator level. Both are UTF-8 text: a first line
// "KORSettings 1", then one key per line, "key<TAB>type<TAB>flags<TAB>value[<TAB>value...]", type one of
// text, int, bool, double, list; flags "L" for a locked key, "-" otherwise; in values \\ \t \n \r are
// escapes. Saving writes a temporary file and renames it into place.
//
// Reading a key answers, in order: the administrator's value when the key is locked, the user's value,
// the administrator's value as a default. A locked key refuses writes at the user level.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "KORListVal.h"
#include "KORString.h"
#include "KORUnicodeString.h"

class KORSettingRepository;
using KORSettingRepositoryHandle = std::shared_ptr<KORSettingRepository>;

enum class KORSettingType { Text, Int, Bool, Double, List };

class KORSettingRepository {
 public:
  enum Level : int { User = 0, Administrator = 1 };

  // One instance per name and level in the process. `create` 1 gives an empty repository when no file
  // exists yet; 0 gives null then. Null too for a name that is not a plain file name.
  static KORSettingRepositoryHandle GetRepository(const KORString& name, int level = User, int create = 1);
  // Forgets every instance, so the next GetRepository reads the files as a new process would. Handles
  // still held keep working on their own copy.
  static void ReleaseAll();
  // $KOR_SETTINGS_DIR, else the account's own folder: $XDG_CONFIG_HOME/KORSettings, $HOME/.config/KORSettings,
  // or, with neither, "KORSettings-<uid>" in the temporary folder. Folders made for it are the user's alone.
  static KORUnicodeString GetSettingsDirectory();

  // 0 and the value; -1 when the key is absent, -2 when it holds another type (`value` unchanged).
  int ReadSetting(const KORString& key, KORUnicodeString& value) const;
  int ReadSetting(const KORString& key, int& value) const;
  int ReadSetting(const KORString& key, bool& value) const;
  int ReadSetting(const KORString& key, double& value) const;
  int ReadSetting(const KORString& key, KORListValKORUnicodeString& value) const;

  // 0 when written; -1 when refused: the key is locked by the administrator, the key is empty or holds a
  // tab or line end, or `lock` is asked at the user level. At the administrator level `lock` sets the
  // key's lock (1 locked, 0 not).
  int WriteSetting(const KORString& key, const KORUnicodeString& value, int lock = 0);
  int WriteSetting(const KORString& key, const char* value, int lock = 0);
  int WriteSetting(const KORString& key, int value, int lock = 0);
  int WriteSetting(const KORString& key, bool value, int lock = 0);
  int WriteSetting(const KORString& key, double value, int lock = 0);
  int WriteSetting(const KORString& key, const KORListValKORUnicodeString& value, int lock = 0);
  // 0 when removed, -1 when absent or locked.
  int RemoveSetting(const KORString& key);

  // 1 when the administrator locked the key, else 0.
  int GetLock(const KORString& key) const;
  bool HasSetting(const KORString& key) const;
  // Keys with a value at this level, sorted.
  KORListValKORString ListKeys() const;

  // The current values become the point Rollback returns to. Always 0.
  int Commit(int flag = 0);
  // Back to the values of the last Commit (or of the last load). Always 0.
  int Rollback();
  // Writes the current values of this level to its file. 0, or -1 when the file cannot be written.
  int SaveRepository();
  // Drops the user's values so that the administrator's apply; -1 (nothing changed) when there are none.
  int ResetToAdminValues();
  // Reads the files again, dropping changes not saved. 0, or -1 when a file exists but cannot be read.
  int Reload();

  const KORString& GetName() const { return _name; }
  int GetLevel() const { return _level; }
  KORUnicodeString GetFilePath() const;

  struct Value {
    KORSettingType type = KORSettingType::Text;
    KORListValKORUnicodeString items;  // one item for the scalar types, their text form
    bool locked = false;
  };
  using Values = std::map<std::string, Value>;

  // Only GetRepository makes instances, so there is one per name and level.
  class Key {
    friend class KORSettingRepository;
    Key() = default;
  };
  KORSettingRepository(Key, const KORString& name, int level);

 private:
  int Write(const KORString& key, Value value, int lock);
  const Value* Find(const KORString& key) const;
  int ReadScalar(const KORString& key, KORSettingType type, KORUnicodeString& text) const;

  KORString _name;
  int _level;
  KORUnicodeString _folder;  // the settings folder when the repository was opened
  Values _admin;      // the administrator's file (at the administrator level: the values being edited)
  Values _current;    // this level's values
  Values _committed;  // the rollback point
  bool _damaged = false;  // the file had lines that could not be read; the original is kept on save
};
