// The registry key store: open and create, values, sizes, deletion, enumeration, views and the text file.
#include "WinRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Runs the registry calls and the KORReg helpers against a key store that the fixture empties
// before and after each test, so no test sees another's keys. Keys are opened or created under a
// root, which gives a handle carrying the rights asked for, and values are then read and written
// through that handle. The helpers take a root and a path instead and need no handle from the
// caller. The last tests write the store to a text file and load it again.
struct RegistryTest : ::testing::Test {
  void SetUp() override { KORResetRegistryForTests(); }
  void TearDown() override { KORResetRegistryForTests(); }
};

// Closes a key at the end of the test's scope.
struct Key {
  // Null means that nothing was opened. A failed open leaves it null, so the destructor has
  // nothing to close.
  HKEY h = nullptr;
  ~Key() {
    if (h) RegCloseKey(h);
  }
};

std::string TempPath(const char* name) { return std::string(::testing::TempDir()) + name; }

}  // namespace

TEST_F(RegistryTest, CreateOpenAndReadValues) {
  Key key;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vantorel\\Vantorel\\About Info", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key.h, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  const std::u16string text = u"C:\\Apps\\Host\\MERLO.EXE";
  // A null name stands for the key's default value, read below as an empty name. The size is in
  // bytes and includes the NUL: 22 characters give (22 + 1) * 2 = 46.
  ASSERT_EQ(RegSetValueEx(key.h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD((text.size() + 1) * 2)),
            ERROR_SUCCESS);
  const DWORD number = 517;
  ASSERT_EQ(RegSetValueEx(key.h, u"Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);

  Key read;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"software\\VANTOREL\\vantorel\\about info", 0, KEY_READ, &read.h),
            ERROR_SUCCESS)
      << "names ignore case";
  DWORD type = 0, size = 0;
  // With no data buffer the call reports the type and the size needed and still succeeds.
  ASSERT_EQ(RegQueryValueEx(read.h, u"", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, (text.size() + 1) * 2) << "the size counts the terminating NUL";
  // Room for 4 characters, or 8 bytes, against the 46 needed. The call fails and puts the needed
  // size into smallSize, so a caller can allocate that much and ask again.
  char16_t small[4];
  DWORD smallSize = sizeof small;
  EXPECT_EQ(RegQueryValueEx(read.h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(small), &smallSize),
            ERROR_MORE_DATA);
  EXPECT_EQ(smallSize, size);
  std::u16string value;
  ASSERT_EQ(KORRegGetString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vantorel\\Vantorel\\About Info", u"", &value),
            ERROR_SUCCESS);
  EXPECT_EQ(value, text);
  DWORD got = 0;
  // Value names ignore case as key names do: it was stored as Version and is asked for as version.
  ASSERT_EQ(KORRegGetDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vantorel\\Vantorel\\About Info", u"version", &got),
            ERROR_SUCCESS);
  EXPECT_EQ(got, 517u);
}

TEST_F(RegistryTest, MissingAndRefusedOperations) {
  Key missing;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Nothing", 0, KEY_READ, &missing.h), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing.h, nullptr);
  // The helper creates the missing keys on the path, so no key has to be made first.
  ASSERT_EQ(KORRegSetString(HKEY_CURRENT_USER, u"Software\\Test", u"Name", u"v"), ERROR_SUCCESS);
  Key readOnly;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_READ, &readOnly.h), ERROR_SUCCESS);
  const DWORD n = 1;
  // The rights belong to the handle and not to the key: the same key was written a moment ago
  // through the helper, but a handle opened with KEY_READ can neither set nor delete a value.
  EXPECT_EQ(RegSetValueEx(readOnly.h, u"Other", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValue(readOnly.h, u"Name"), ERROR_ACCESS_DENIED);
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueEx(readOnly.h, u"Absent", nullptr, &type, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  // A REG_DWORD has to be 4 bytes long, so a size of 2 is refused even though the pointer leads to
  // a full DWORD.
  EXPECT_EQ(RegSetValueEx(HKEY_CURRENT_USER, u"Bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 2),
            ERROR_INVALID_PARAMETER);
  // A value that no open call returned, so it has to be recognised as no handle of the store.
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(std::uintptr_t(0x1234))), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS) << "roots need no closing";
}

TEST_F(RegistryTest, DeletionAndHandlesToDeletedKeys) {
  ASSERT_EQ(KORRegSetString(HKEY_CURRENT_USER, u"A\\B", u"x", u"1"), ERROR_SUCCESS);
  Key b;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"A\\B", 0, KEY_ALL_ACCESS, &b.h), ERROR_SUCCESS);
  // A still has the sub-key B. Deletion does not go down the tree, so B must be deleted before A
  // could be.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"A"), ERROR_ACCESS_DENIED) << "a key with sub-keys stays";
  EXPECT_EQ(RegDeleteValue(b.h, u"x"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(b.h, u"x"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"A\\B"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"A\\B"), ERROR_FILE_NOT_FOUND);
  // The same path made again is another key: the old handle does not reach it.
  ASSERT_EQ(KORRegSetString(HKEY_CURRENT_USER, u"A\\B", u"x", u"2"), ERROR_SUCCESS);
  DWORD type = 0;
  // The handle stays tied to the key it was opened on. It reports a deleted key even though the
  // path exists again and holds a value named x.
  EXPECT_EQ(RegQueryValueEx(b.h, u"x", nullptr, &type, nullptr, nullptr), ERROR_KEY_DELETED);
}

TEST_F(RegistryTest, EnumeratesSubKeysInNameOrder) {
  // Created out of order, with beta first, so the order expected below cannot come from the order
  // of creation.
  for (const char16_t* name : {u"Root\\beta", u"Root\\Alpha", u"Root\\gamma"})
    ASSERT_EQ(KORRegSetDword(HKEY_LOCAL_MACHINE, name, u"n", 1), ERROR_SUCCESS);
  Key root;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Root", 0, KEY_READ, &root.h), ERROR_SUCCESS);
  std::vector<std::u16string> names;
  char16_t buffer[64];
  for (DWORD i = 0;; ++i) {
    // Set again on each turn, because the call takes the room in characters and overwrites it with
    // the length of the name, which does not count the NUL.
    DWORD size = 64;
    const LSTATUS s = RegEnumKeyEx(root.h, i, buffer, &size, nullptr, nullptr, nullptr, nullptr);
    if (s == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(s, ERROR_SUCCESS);
    names.emplace_back(buffer, size);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));
  // Alpha needs 5 characters and a NUL, so room for 3 is too little and the call fails instead of
  // cutting the name.
  DWORD tiny = 3;
  EXPECT_EQ(RegEnumKeyEx(root.h, 0, buffer, &tiny, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
}

TEST_F(RegistryTest, ThirtyTwoBitViewGoesThroughWow6432Node) {
  // Written through the full path that contains Wow6432Node, which is where the 32-bit view of
  // SOFTWARE leads.
  ASSERT_EQ(KORRegSetString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Wow6432Node\\Vantorel\\Vantorel\\About Info", u"", u"32"),
            ERROR_SUCCESS);
  Key native, view32;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vantorel\\Vantorel\\About Info", 0,
                         KEY_READ | KEY_WOW64_64KEY, &native.h),
            ERROR_FILE_NOT_FOUND)
      << "only a 32-bit client is installed";
  // The same path with KEY_WOW64_32KEY finds the key, because the view puts Wow6432Node after
  // SOFTWARE.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vantorel\\Vantorel\\About Info", 0,
                         KEY_READ | KEY_WOW64_32KEY, &view32.h),
            ERROR_SUCCESS);
}

TEST_F(RegistryTest, TextFileRoundTrip) {
  // Backslashes, quotes and a character outside ASCII are what the file's quoting and encoding
  // could damage, so one value holds all three.
  ASSERT_EQ(KORRegSetString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test", u"Path", u"C:\\dir \"quoted\" \u00e9"),
            ERROR_SUCCESS);
  ASSERT_EQ(KORRegSetString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test", u"", u"default"), ERROR_SUCCESS);
  ASSERT_EQ(KORRegSetDword(HKEY_CURRENT_USER, u"Software\\Test\\Numbers", u"Count", 0xABCDu), ERROR_SUCCESS);
  // A value directly under a root has no sub-key path, a case of its own for the writer and the
  // reader.
  ASSERT_EQ(KORRegSetString(HKEY_CURRENT_USER, u"", u"AtRoot", u"kept too"), ERROR_SUCCESS);
  // A key without values must have an entry of its own in the file, or it would be lost.
  Key empty;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, u"Empty.Key", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &empty.h, nullptr),
            ERROR_SUCCESS);
  const std::string path = TempPath("kor_registry_roundtrip.reg");
  std::string error;
  ASSERT_TRUE(KORRegistrySave(path, &error)) << error;

  // Empties the store, so whatever is found below can have come only from the file.
  KORResetRegistryForTests();
  ASSERT_TRUE(KORRegistryLoad(path, &error)) << error;
  std::u16string text;
  ASSERT_EQ(KORRegGetString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test", u"Path", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, u"C:\\dir \"quoted\" \u00e9");
  ASSERT_EQ(KORRegGetString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test", u"", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, u"default");
  DWORD n = 0;
  ASSERT_EQ(KORRegGetDword(HKEY_CURRENT_USER, u"Software\\Test\\Numbers", u"Count", &n), ERROR_SUCCESS);
  EXPECT_EQ(n, 0xABCDu);
  ASSERT_EQ(KORRegGetString(HKEY_CURRENT_USER, u"", u"AtRoot", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, u"kept too");
  Key reopened;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, u"Empty.Key", 0, KEY_READ, &reopened.h), ERROR_SUCCESS);
  std::remove(path.c_str());
}

TEST_F(RegistryTest, MalformedFileChangesNothing) {
  const std::string path = TempPath("kor_registry_bad.reg");
  // In four of the texts a well-formed key or key line comes before or with the error, the first
  // even with a complete value. A loader that stored entries as it read them would leave A behind.
  const char* bad[] = {
      "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"1\"\n[HKEY_NOWHERE\\B]\n",
      "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"unterminated\n",
      "\"x\"=\"outside a key\"\n",
      "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:xyz\n",
      "[HKEY_LOCAL_MACHINE\\A\n",
  };
  for (const char* content : bad) {
    std::ofstream(path) << content;
    std::string error;
    EXPECT_FALSE(KORRegistryLoad(path, &error)) << content;
    EXPECT_FALSE(error.empty());
    Key a;
    // A must be absent after each failed load, so a file has to be read to its end before any of
    // it is applied.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"A", 0, KEY_READ, &a.h), ERROR_FILE_NOT_FOUND) << content;
  }
  std::remove(path.c_str());
  // The file is gone by now, and a missing file fails as well. The error text may be left out.
  EXPECT_FALSE(KORRegistryLoad(path));
}
