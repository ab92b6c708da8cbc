// KORVtiReadIniFile: one section of an INI file ("[SECTION]", then "key=value" lines), read when made, so
// that settings kept in plain files beside the installation can be listed.
#pragma once

#include <KORListVal.h>
#include <KORUnicodeString.h>

#include <string>
#include <utility>
#include <vector>

class KORVtiReadIniFile {
 public:
  // Reads the section (its name compared ignoring case) of the file; a missing file or section reads as
  // empty. Lines starting with ";" or "#" are comments; a line without "=" is a key with an empty value.
  KORVtiReadIniFile(const KORUnicodeString& path, const KORUnicodeString& section);

  // The section's key names in file order, each once (the first spelling kept); appended to `keys`.
  void ReadKeyNames(KORListValKORUnicodeString& keys) const;
  // The value of the key (compared ignoring case); E_FAIL (empty) when the section has no such key.
  HRESULT ReadValue(const KORUnicodeString& key, KORUnicodeString& value) const;
  bool IsFound() const { return _found; }

 private:
  std::vector<std::pair<KORUnicodeString, KORUnicodeString>> _entries;
  bool _found = false;
};
