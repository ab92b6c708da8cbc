// The flat name index against a plain map: entering, refusing a name twice, forgetting and rebuilding, with
// enough names that probes collide, wrap around the table and shift back on removal.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KORNameIndex.h"

namespace {

// Runs KORNameIndex beside a std::map and expects the same answers from both. The names live in
// the fixture's vector; the index works with positions and asks for a name through the function
// that NameAt supplies. Positions must therefore match the vector whenever the index is used, and
// Rebuild is what restores this after elements have moved.
class KORNameIndexTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3000; ++i) names.push_back("name" + std::to_string(i));
  }
  auto NameAt() const {
    // Captures the fixture, not a copy of the names, so later changes to the list are seen. A
    // position outside the list throws from at() instead of reading stray memory.
    return [this](std::size_t i) -> const std::string& { return names.at(i); };
  }
  // Every name of the list found at its position, except those forgotten.
  void ExpectAgrees(const std::map<std::string, std::size_t>& entered) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      auto at = entered.find(names[i]);
      // Stops at the first mismatch, which avoids thousands of repeated failures.
      ASSERT_EQ(index.Find(names[i], NameAt()), at == entered.end() ? KORNameIndex::npos : at->second) << names[i];
    }
    EXPECT_EQ(index.Size(), entered.size());
    EXPECT_EQ(index.Find("absent", NameAt()), KORNameIndex::npos);
  }

  std::vector<std::string> names;
  KORNameIndex index;
};

TEST_F(KORNameIndexTest, FindsEachNameAtItsPositionAndRefusesItTwice) {
  EXPECT_EQ(index.Find("name0", NameAt()), KORNameIndex::npos) << "an empty index finds nothing";
  std::map<std::string, std::size_t> entered;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Insert returns the position held for the name and whether it was entered by this call.
    ASSERT_EQ(index.Insert(names[i], i, NameAt()), std::make_pair(i, true));
    entered[names[i]] = i;
  }
  ExpectAgrees(entered);
  // The position 99999 lies outside the list and must be dropped, with the known position 17
  // returned.
  EXPECT_EQ(index.Insert("name17", 99999, NameAt()), std::make_pair(std::size_t{17}, false))
      << "a name already there keeps its position";
  EXPECT_EQ(index.Size(), names.size());
}

TEST_F(KORNameIndexTest, ForgottenNamesLeaveTheOthersFoundAndCanComeBack) {
  std::map<std::string, std::size_t> entered;
  for (std::size_t i = 0; i < names.size(); ++i) {
    index.Insert(names[i], i, NameAt());
    entered[names[i]] = i;
  }
  // Forgets 1000 of the 3000 names, spread over the whole list, so that many of the remaining ones
  // were entered next to a removed one in order.
  for (std::size_t i = 0; i < names.size(); i += 3) {
    index.Erase(names[i], i);
    entered.erase(names[i]);
  }
  index.Erase("name1", 2);  // not at that position: nothing
  index.Erase("absent", 0);
  ExpectAgrees(entered);
  for (std::size_t i = 0; i < names.size(); i += 3) {
    ASSERT_TRUE(index.Insert(names[i], i, NameAt()).second);
    entered[names[i]] = i;
  }
  ExpectAgrees(entered);
}

TEST_F(KORNameIndexTest, RebuildFollowsTheListAfterEntriesMoved) {
  for (std::size_t i = 0; i < names.size(); ++i) index.Insert(names[i], i, NameAt());
  // Every later name moves down by one, for example name11 from 11 to 10, so the positions held in
  // the index are out of date until Rebuild.
  names.erase(names.begin() + 10);
  index.Rebuild(names.size(), NameAt());
  std::map<std::string, std::size_t> entered;
  for (std::size_t i = 0; i < names.size(); ++i) entered[names[i]] = i;
  ExpectAgrees(entered);
  EXPECT_EQ(index.Find("name10", NameAt()), KORNameIndex::npos);
  index.Clear();
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_EQ(index.Find("name11", NameAt()), KORNameIndex::npos);
}

}  // namespace
