// The record file's format: the lines capture writes, and a whole file read back as the sequence of what it
// holds. Capture escapes its values as XML text, so any text round-trips; a file in the original line format
// (values as they are, as another installation may have written it) reads back too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace KORVtiRecordFile {

inline constexpr const char* kBlock = "KORVtiRecordBloc";
inline constexpr const char* kData = "KORVtiRecordData";

// What the reader found in the file, in order. Depth is the nesting of blocks, 1 for a block of the file.
struct Event {
  enum class Kind { BlockStart, Data, BlockEnd, Other };
  Kind kind = Kind::Other;
  int depth = 0;
  bool named = false;  // the block's "type" or the value's "name" is present
  std::string name;
  std::string value;
};

struct Content {
  std::vector<Event> events;
  std::string fault;  // why the file's reading stopped early; empty for a well-formed file
};

// The first line of a file.
std::string Declaration();
// A block's start, a value and a block's end, each a whole line; false for a text the file cannot hold.
bool BlockStartLine(std::string_view type, std::string& line);
bool DataLine(std::string_view name, std::string_view value, std::string& line);
std::string BlockEndLine();

// The whole text of a record file. An escaped file goes through the host's XML parser, its faults ending the
// events where they lie (the blocks before still replay); a file that is no XML but whose every line is a
// whole line of the original format is read line by line as that format reads. `source` names the file in
// the parser's messages.
Content Read(const std::string& text, const std::string& source);

}  // namespace KORVtiRecordFile
