// The host's 1-based lists: positions, look-ups, edits, out-of-range use and ownership.
#include <gtest/gtest.h>

#include <stdexcept>

#include "KORListPtr.h"
#include "KORListVal.h"
#include "KORRawColl.h"

namespace {

// Checks the value and pointer lists, whose positions run from 1 to Size(), which leaves 0 free to
// mean "not found" in Locate and RemoveValue. Edits shift the later elements, so the tests compare
// whole lists after a series of steps.
KORListValKORUnicodeString Names(std::initializer_list<const char*> names) {
  KORListValKORUnicodeString list;
  for (const char* n : names) list.Append(KORUnicodeString(n));
  return list;
}

TEST(KORList, PositionsRunFromOne) {
  KORListValKORUnicodeString list = Names({"a", "b", "c"});
  EXPECT_EQ(list.Size(), 3);
  EXPECT_EQ(list[1], KORUnicodeString("a"));
  EXPECT_EQ(list[3], KORUnicodeString("c"));
  EXPECT_EQ(list.Locate(KORUnicodeString("c")), 3);
  EXPECT_EQ(list.Locate(KORUnicodeString("z")), 0);
}

TEST(KORList, OutOfRangePositionsThrowAndChangeNothing) {
  KORRawCollint list{10, 20};
  for (int pos : {0, -1, 3, 100}) {
    // With two elements, 0 and 3 are the nearest positions outside the range; -1 and 100 lie
    // further out.
    EXPECT_THROW(list[pos], std::out_of_range) << pos;
    EXPECT_THROW(list.RemovePosition(pos), std::out_of_range) << pos;
    EXPECT_THROW(list.Swap(1, pos), std::out_of_range) << pos;
  }
  EXPECT_THROW(list.InsertAt(0, 5), std::out_of_range);
  // Insertion allows one position more than access does: with two elements 3 would append, and 4
  // is the first one refused.
  EXPECT_THROW(list.InsertAt(4, 5), std::out_of_range);
  EXPECT_EQ(list, (KORRawCollint{10, 20}));
  EXPECT_THROW(KORRawCollint()[1], std::out_of_range);
}

TEST(KORList, InsertAtBothEndsAndInside) {
  KORRawCollint list{2};
  list.InsertAt(1, 1);  // front
  list.InsertAt(3, 4);  // Size()+1 appends
  // The list is 1, 2, 4 by now, so inserting at 3 pushes the 4 to the end.
  list.InsertAt(3, 3);
  EXPECT_EQ(list, (KORRawCollint{1, 2, 3, 4}));
}

TEST(KORList, RemoveValueTakesTheFirstOccurrenceOnly) {
  KORRawCollint list{5, 7, 5};
  EXPECT_EQ(list.RemoveValue(5), 1);
  EXPECT_EQ(list, (KORRawCollint{7, 5}));
  EXPECT_EQ(list.RemoveValue(9), 0);
  // The second argument is where the search starts, but the result still counts from the front of
  // the list: 2, not 1.
  EXPECT_EQ(list.Locate(5, 2), 2);
  EXPECT_EQ(list.Locate(7, 2), 0) << "search starts at the given position";
  list.RemovePosition(1);
  EXPECT_EQ(list, (KORRawCollint{5}));
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
}

TEST(KORList, SwapSortAndDuplicates) {
  KORListValKORUnicodeString list = Names({"c", "a", "b", "a"});
  list.Swap(1, 2);
  EXPECT_EQ(list, Names({"a", "c", "b", "a"}));
  // The first "a" stays and the one at position 4 goes, with no sorting needed beforehand.
  list.RemoveDuplicates();
  EXPECT_EQ(list, Names({"a", "c", "b"}));
  list.Sort();
  EXPECT_EQ(list, Names({"a", "b", "c"}));
  // Stable: equal keys keep their order.
  KORListValKORUnicodeString mixed = Names({"b2", "a1", "b1", "a2"});
  // Only the first character is compared, so "b2" and "b1" are equal here and must stay in that
  // order.
  mixed.Sort([](const KORUnicodeString& x, const KORUnicodeString& y) { return x.CharAt(0) < y.CharAt(0); });
  EXPECT_EQ(mixed, Names({"a1", "a2", "b2", "b1"}));
}

TEST(KORList, PointerListsOwnNothing) {
  int a = 1, b = 2;
  {
    KORListPtr<int> list;
    list.Append(&a);
    list.Append(&b);
    EXPECT_EQ(list.Locate(&b), 2);
    *list[1] = 10;
  }  // the list goes, the objects stay
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 2);
  KORRawCollPV raw;
  raw.Append(&a);
  EXPECT_EQ(raw.Locate(&a), 1);
}

}  // namespace
