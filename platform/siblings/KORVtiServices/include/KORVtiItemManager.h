// KORVtiItemManager: the process-wide store of the items that stand for files rather than documents in
// session (file descriptors, document descriptors and unreachable items), one per name, so a file keeps one item between calls.
#pragma once

#include <KORIDBItemInt.h>

#include <map>
#include <string>

class KORVtiItemManager {
 public:
  // The file-descriptor item of that path, if one was made. Flag 0 compares paths exactly; 1 compares them
  // ignoring letter case and "/" against "\". E_FAIL with a null item when there is none.
  static HRESULT GetFileDescriptor(const KORUnicodeString& path, KORIDBItemInt_var& item, int flag);
  // The file-descriptor item of that path, made on first request.
  static KORIDBItemInt_var MakeFileDescriptor(const std::string& path);
  // The unreachable item of that path, made on first request.
  static KORIDBItemInt_var MakeUnreachable(const std::string& path);
  static HRESULT GetUnreachable(const KORUnicodeString& path, KORIDBItemInt_var& item);
  // The item of a document known by its environment's name (a storage name) but not loaded, whose file
  // lies at `path`; made on first request. The flag of GetDocDescriptor is GetFileDescriptor's.
  static KORIDBItemInt_var MakeDocDescriptor(const std::string& storageName, const std::string& path);
  static HRESULT GetDocDescriptor(const KORUnicodeString& storageName, KORIDBItemInt_var& item, int flag);
  // Forgets that item wherever the manager holds it; E_FAIL when it held it nowhere.
  static HRESULT DeleteItem(const KORIDBItemInt_var& item);
  // Forgets the items of that path; E_FAIL when there were none.
  static HRESULT Delete(const KORUnicodeString& path);
  static void DeleteAll();
  static int Count();

 private:
  static std::map<std::string, KORIDBItemInt_var>& FileDescriptors();
  static std::map<std::string, KORIDBItemInt_var>& Unreachables();
  static std::map<std::string, KORIDBItemInt_var>& DocDescriptors();
};
