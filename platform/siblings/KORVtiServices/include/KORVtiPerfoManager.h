// Performance probes: KORVtiPerfoInstance times its scope under a category and a label while the
// KORVtiPerfoManager measures; the manager sums them and writes them to a text file. Never changes behaviour.
#pragma once

#include <KORString.h>
#include <KORUnicodeString.h>

#include <chrono>
#include <string>
#include <vector>

struct KORVtiPerfoResult {
  std::string category;
  std::string label;
  int calls = 0;
  double totalSeconds = 0;
};

class KORVtiPerfoManager {
 public:
  static void Start();
  static void Stop();
  static bool IsStarted();
  // Forgets the results; measuring goes on if it was on.
  static void Reset();
  // In the order each (category, label) was first met.
  static const std::vector<KORVtiPerfoResult>& Results();
  // One line per result, "category<TAB>label<TAB>calls<TAB>seconds"; E_FAIL when the file cannot be written.
  static HRESULT WriteResults(const KORUnicodeString& path);

  static void Record(const std::string& category, const std::string& label, double seconds);
};

class KORVtiPerfoInstance {
 public:
  KORVtiPerfoInstance(const KORString& category, const KORString& label);
  ~KORVtiPerfoInstance();
  KORVtiPerfoInstance(const KORVtiPerfoInstance&) = delete;
  KORVtiPerfoInstance& operator=(const KORVtiPerfoInstance&) = delete;

 private:
  std::string _category;
  std::string _label;
  bool _measuring;
  std::chrono::steady_clock::time_point _start;
};
