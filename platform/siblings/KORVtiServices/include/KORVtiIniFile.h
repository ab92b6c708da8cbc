// KORVtiReadIniFile: one section of an INI file ("[SECTION]", then "key=value" lines), read when made, so
// that the names a settings file lists can be taken.
#pragma once

#include <KORListVal.h>
#include <KORUnicodeString.h>

#include <vector>

class KORVtiReadIniFile {
 public:
  // Reads the section (its name compared ignoring case) of the file; a missing file or section reads as
  // empty. Lines starting with ";" or "#" are comments; a line without "=" is a key with an empty value.
  KORVtiReadIniFile(const KORUnicodeString& path, const KORUnicodeString& section);

  // The section's key names in file order, each once (the first spelling kept); appended to `keys`.
  void ReadKeyNames(KORListValKORUnicodeString& keys) const;

 private:
  std::vector<KORUnicodeString> _keys;
};
