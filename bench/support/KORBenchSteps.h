// What the document benchmarks share: numbered names and a step that stops the run when it fails.
#pragma once

#include <KORDocumentServices.h>

#include <stdexcept>
#include <string>

namespace KORBench {

// Built by append: "literal" + string trips a false -Wrestrict of GCC 12 at -O3.
inline std::string Named(const char* prefix, int i) {
  std::string name(prefix);
  name.append(std::to_string(i));
  return name;
}

inline void Check(HRESULT hr) {
  if (FAILED(hr)) throw std::runtime_error("benchmark step failed: " + KORDocumentServices::GetLastError());
}

}  // namespace KORBench
