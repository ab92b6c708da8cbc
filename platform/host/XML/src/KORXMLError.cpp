// Formatting of XML failures so that callers can show them as they are.
#include "KORXMLError.h"

#include <utility>

std::string KORXMLError::ToString() const {
  std::string text = file.empty() ? std::string("<memory>") : file;
  if (line > 0) {
    // Appended piece by piece: "literal" + string trips a false -Wrestrict of GCC 12 at -O3.
    text.append(":").append(std::to_string(line));
    if (column > 0) text.append(":").append(std::to_string(column));
  }
  text += ": ";
  text += message.empty() ? std::string("unknown XML error") : message;
  return text;
}

KORXMLStatus KORXMLStatus::Failure(KORXMLError error) {
  KORXMLStatus status;
  status._ok = false;
  status._error = std::move(error);
  return status;
}
