// The searches for PDM client processes that automated tests of a whole installation ask for around a
// disconnect, to see whether the client outlives its session: the process listings, the lines that name the
// client, and after the disconnect the file "VTProcessSearch.txt" in the host's temporary folder.
#pragma once

#include "KORVtiDBConnection.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class KORVtiProcessSearch : public KORVtiDisconnectHooks {
 public:
  // The wait before the search after a disconnect, which gives the client time to end.
  using Wait = std::function<void(std::chrono::seconds)>;
  static constexpr std::chrono::seconds kWaitAfterDisconnect{20};

  // `wait` empty: the calling thread sleeps.
  explicit KORVtiProcessSearch(Wait wait = {});

  // Whether the searches run: the variables PLW_QTR_OUT and IN_QTR_MKPUtility both set (each read once for
  // the process) and no user interface.
  static bool IsActive();
  void Before() override;
  void After() override;

  // The lines of a listing that name the PDM client, in any letter case, in order.
  static std::vector<std::string> ClientLines(const std::string& listing);
  // "<host temporary folder>/VTProcessSearch.txt".
  static std::string ResultFile();

 private:
  Wait _wait;
};
