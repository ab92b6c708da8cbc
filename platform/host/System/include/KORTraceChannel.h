// The host's named trace channels, switchable at run time or from KOR_TRACE, and a capture for tests.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "KORString.h"
#include "KORUnicodeString.h"

// Construction and destruction are safe as statics of a library being loaded or unloaded: the channel
// registry is never destroyed, and a channel leaves it (after flushing) when it is destroyed.
class KORTraceChannel {
 public:
  // `output` is "STDERR" or a file path (appended to); `bufferSize` bytes are held before they are written.
  // KOR_TRACE="name1,name2" (or "*") forces the named channels on, whatever their default.
  KORTraceChannel(const char* name, const char* description, int defaultOn, const char* output = "STDERR",
                  int bufferSize = 1024);
  ~KORTraceChannel();
  KORTraceChannel(const KORTraceChannel&) = delete;
  KORTraceChannel& operator=(const KORTraceChannel&) = delete;

  const KORString& GetName() const { return _name; }
  const KORString& GetDescription() const { return _description; }
  const KORString& GetOutput() const { return _output; }
  int GetBufferSize() const { return _bufferSize; }
  bool IsOn() const { return _on; }
  void SetOn(bool on) { _on = on; }

  // One line "name(level): text"; nothing when the channel is off.
  void Write(int level, const KORString& text);
  void Write(int level, const KORUnicodeString& text) { Write(level, text.ToKORString()); }
  void Write(int level, const char* text) { Write(level, KORString(text)); }
  void Flush();

  // The live channel of that name, null when none.
  static KORTraceChannel* Find(const KORString& name);
  // Every live channel in construction order.
  static std::vector<KORTraceChannel*> List();
  static void FlushAll();
  // Reads KOR_TRACE again and switches on the live channels it names (none is switched off).
  static void ApplyEnvironment();

 private:
  void Emit(const std::string& bytes);

  KORString _name;
  KORString _description;
  KORString _output;
  int _bufferSize;
  bool _on;
  std::string _buffer;
  std::FILE* _file = nullptr;
  bool _fileFailed = false;
};

// While alive, records every line written to any channel (or to the one named); the lines still go to
// their outputs, so capturing changes nothing a user would see.
class KORTraceCapture {
 public:
  struct Line {
    KORString channel;
    int level;
    KORString text;
  };

  KORTraceCapture();
  explicit KORTraceCapture(const KORString& channel);
  ~KORTraceCapture();
  KORTraceCapture(const KORTraceCapture&) = delete;
  KORTraceCapture& operator=(const KORTraceCapture&) = delete;

  const std::vector<Line>& Lines() const { return _lines; }
  std::vector<KORString> Texts() const;
  // Whether a captured line contains `fragment`.
  bool Contains(const KORString& fragment) const;
  void Clear() { _lines.clear(); }

 private:
  friend class KORTraceChannel;
  void Record(const KORString& channel, int level, const KORString& text);

  KORString _filter;
  std::vector<Line> _lines;
};
