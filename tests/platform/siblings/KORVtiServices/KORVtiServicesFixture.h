// Fixture of the services tests: a fresh headless UI, an empty report, the user interface on.
#pragma once

#include "KORVtiDlgService.h"
#include "KORVtiReportWindowManager.h"

#include <KORApplication.h>
#include <KORUIJournal.h>

#include <gtest/gtest.h>

class KORVtiServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KORApplication::Reset();
    KORVtiSetUI(1);
    ResetReporter();
  }
  void TearDown() override {
    KORVtiSetUI(1);
    ResetReporter();
    KORApplication::Reset();
  }
  static KORUIJournal& Journal() { return KORUIJournal::Instance(); }
  // The journal's entries of one event kind for a window.
  static std::vector<KORUIEntry> Entries(const std::string& window, const std::string& event) {
    std::vector<KORUIEntry> found;
    for (const KORUIEntry& entry : Journal().EntriesFor(window))
      if (entry.event == event) found.push_back(entry);
    return found;
  }
};
