// The host's environment access over the C library's setenv/getenv, which copy their arguments.
#include "KOREnvironment.h"

#include <cstdlib>
#include <cstring>
#include <string>

const char* KORGetEnv(const char* name) {
  if (!name || !*name) return nullptr;
  return std::getenv(name);
}

int KORPutEnv(const char* assignment) {
  if (!assignment) return -1;
  const char* eq = std::strchr(assignment, '=');
  if (!eq || eq == assignment) return -1;
  const std::string name(assignment, eq);
  // setenv copies name and value; putenv would keep the caller's buffer alive inside the environment.
  return setenv(name.c_str(), eq + 1, 1) == 0 ? 0 : -1;
}

int KORUnsetEnv(const char* name) {
  if (!name || !*name || std::strchr(name, '=')) return -1;
  return unsetenv(name) == 0 ? 0 : -1;
}

KORListValKORUnicodeString KORGetEnvPathList(const char* name) {
  KORListValKORUnicodeString folders;
  const char* value = KORGetEnv(name);
  if (!value) return folders;
  std::string_view rest(value);
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view part = rest.substr(0, colon);
    if (!part.empty()) folders.Append(KORUnicodeString::FromUTF8(part));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return folders;
}
