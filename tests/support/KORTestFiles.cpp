/*
 * Both functions use a binary stream that closes on return, so written content is flushed before
 * the caller goes on.
 */
#include "KORTestFiles.h"

#include <fstream>
#include <iterator>

std::string KORTestReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void KORTestWriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}
