// Fixture of the UI tests: every case starts and ends with a fresh session (no windows, no pending work).
#pragma once

#include "KORApplication.h"
#include "KORUIJournal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class KORUITest : public ::testing::Test {
 protected:
  void SetUp() override { KORApplication::Reset(); }
  void TearDown() override { KORApplication::Reset(); }

  static KORUIJournal& Journal() { return KORUIJournal::Instance(); }
  static KORApplication& App() { return *KORApplication::MainApplication(); }

  // The journal's lines of one event kind ("show", "answer"...), as printed.
  static std::vector<std::string> Lines(const std::string& event) {
    std::vector<std::string> lines;
    for (const auto& entry : Journal().Entries()) {
      if (entry.event == event) lines.push_back(entry.ToLine());
    }
    return lines;
  }
};
