// The floor of a save shared by the benchmarks: a file's bytes, and the same bytes written again as one
// durable batch.
#pragma once

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The floor of a save: the same bytes, each to a temporary beside its file (its folder made when missing),
// written a group at a time and the group flushed, then all renamed and every folder flushed once.
inline void WriteDurableBatch(const std::vector<std::pair<std::string, std::string>>& files) {
  constexpr std::size_t group = 256;
  std::vector<std::string> temporaries;
  std::set<std::string> folders;
  for (std::size_t first = 0; first < files.size(); first += group) {
    std::vector<int> open;
    for (std::size_t i = first; i < std::min(files.size(), first + group); ++i) {
      const std::string folder = std::filesystem::path(files[i].first).parent_path().string();
      if (folders.insert(folder).second) std::filesystem::create_directories(folder);
      std::string temporary = folder + "/.floorXXXXXX";
      const int fd = ::mkstemp(temporary.data());
      const std::string& bytes = files[i].second;
      if (fd < 0 || ::fchmod(fd, 0644) != 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("floor write failed");
      open.push_back(fd);
      temporaries.push_back(std::move(temporary));
    }
    for (int fd : open)
      if (::fsync(fd) != 0 || ::close(fd) != 0) throw std::runtime_error("floor flush failed");
  }
  for (std::size_t i = 0; i < files.size(); ++i)
    if (::rename(temporaries[i].c_str(), files[i].first.c_str()) != 0) throw std::runtime_error("floor rename failed");
  for (const std::string& folder : folders) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("floor folder flush failed");
    ::close(fd);
  }
}
