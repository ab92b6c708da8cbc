// Whole files as the tests read and write them: bytes as they are, no line-end translation.
#pragma once

#include <filesystem>
#include <string>

// The file's content; empty when it cannot be read.
std::string KORTestReadFile(const std::filesystem::path& path);
// Writes (or replaces) the file with `content`; the folder must exist.
void KORTestWriteFile(const std::filesystem::path& path, const std::string& content);
