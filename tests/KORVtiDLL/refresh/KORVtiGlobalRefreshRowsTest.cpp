// The rows of a global refresh: the catalogue keys of their texts and icons in the proposal and the result,
// the message each state of a row calls for, and the error a row owns.
#include <gtest/gtest.h>

#include <string>

#include "KORTestLabel.h"
#include "refresh/KORVtiGRError.h"
#include "refresh/KORVtiGlobalRefreshInfoNew.h"
#include "refresh/KORVtiGlobalRefreshRows.h"

namespace A = KORVtiReplaceAction;

// Until SetStates is called the state keys end without a number: "VANTORELState" here,
// "VANTORELState3" once the PDM state is 3.
TEST(KORVtiGlobalRefreshInfoNew, ANewRowProposesNothingWithoutStates) {
  KORVtiGlobalRefreshInfoNew row;
  EXPECT_EQ(row.RefreshIconKey().Std(), "RefreshIcon.None");
  EXPECT_EQ(row.ReplaceActionKey(1).Std(), "ReplaceAction.None");
  EXPECT_EQ(row.HostStateIconKey(1).Std(), "KORVAState.Value");
  EXPECT_EQ(row.PdmStateIconKey().Std(), "VANTORELState");
  // The pointer starts with a value that is not null and is never dereferenced, so the null check
  // below proves that GetError wrote to it.
  KORError* error = reinterpret_cast<KORError*>(1);
  EXPECT_EQ(row.GetError(error), S_OK);
  EXPECT_EQ(error, nullptr);
}

// What is set on a row and the three keys it must then give. A proposal of 1 asks for the keys of
// the proposal dialog, 0 for those of the result.
struct KeyCase {
  const char* label;
  int action;
  int notUnloadable;
  unsigned char modified;
  unsigned char proposal;
  const char* revision;
  const char* latest;
  const char* actionKey;
  const char* refreshIcon;
  const char* hostIcon;
};

class KORVtiGlobalRefreshInfoNewKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(KORVtiGlobalRefreshInfoNewKeys, KeysFollowTheActionTheFlagsAndTheDialog) {
  const KeyCase& c = GetParam();
  KORVtiGlobalRefreshInfoNew row;
  row.SetReplaceAction(c.action);
  row.SetNotUnloadableStatus(c.notUnloadable);
  row.SetModified(c.modified);
  row.SetRevisions(KORUnicodeString(c.revision), KORUnicodeString(c.latest));
  // The first number is the host state, which ends the host icon key as Value1; the second is the
  // PDM state, which ends the other key as 3.
  row.SetStates(1, 3);
  EXPECT_EQ(row.ReplaceActionKey(c.proposal).Std(), c.actionKey);
  EXPECT_EQ(row.RefreshIconKey().Std(), c.refreshIcon);
  EXPECT_EQ(row.HostStateIconKey(c.proposal).Std(), c.hostIcon);
  EXPECT_EQ(row.PdmStateIconKey().Std(), "VANTORELState3");
}

// The action key gets ".AfterRefresh" in the result, but Failed has it in the proposal as well,
// and a kept document (status 5) lacks it even in the result. An unknown action such as 7 leaves
// the suffix alone. The refresh icon can end in Modified with the modified flag at 0, when the
// revisions differ, as A and B do. The Status part of the host icon carries the modified flag; it
// appears for Refresh and Failed in the proposal and for the kept document in the result.
INSTANTIATE_TEST_SUITE_P(
    Cases, KORVtiGlobalRefreshInfoNewKeys,
    testing::Values(
        KeyCase{"RefreshResultEqualRevisions", A::Refresh, 0, 0, 0, "A", "A", "ReplaceAction.Refresh.AfterRefresh",
                "RefreshIcon.Unloadable.NotModified", "KORVAState.Value1"},
        KeyCase{"RefreshProposal", A::Refresh, 0, 0, 1, "A", "A", "ReplaceAction.Refresh",
                "RefreshIcon.Unloadable.NotModified", "KORVAState.Status0.Value1"},
        KeyCase{"FailedInTheProposalToo", A::Failed, 0, 0, 1, "A", "B", "ReplaceAction.Failed.AfterRefresh",
                "RefreshIcon.Unloadable.Modified", "KORVAState.Status0.Value1"},
        KeyCase{"KeptModifiedDocument", A::Refresh, 5, 1, 0, "A", "B", "ReplaceAction.Refresh",
                "RefreshIcon.NotUnloadable.Modified", "KORVAState.Status1.Value1"},
        KeyCase{"ActionOutsideTheKnownOnes", 7, 0, 0, 0, "A", "A", ".AfterRefresh", "RefreshIcon.Unloadable.NotModified",
                "KORVAState.Value1"},
        KeyCase{"RemoveProposal", A::Remove, 0, 0, 1, "A", "A", "ReplaceAction.Remove",
                "RefreshIcon.Unloadable.NotModified", "KORVAState.Value1"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.label); });

TEST(KORVtiGlobalRefreshInfoNew, ANewErrorReleasesTheOneHeldAndTheTextFollowsTheDialog) {
  KORVtiGlobalRefreshInfoNew row;
  KORError* first = nullptr;
  ASSERT_EQ(KORVtiCreateGRError("ERR_110", KORUnicodeString("/work/parts/Plate.KORPart"), KORVtiGRErrorType::Failed, first),
            S_OK);
  // The row takes over the error here, so the test does not release it itself.
  row.SetError(first);
  // SetError has to compare the pointers first: releasing the held error before storing the same
  // one would leave the row with a freed object.
  row.SetError(first);  // the same error again changes nothing
  KORError* second = nullptr;
  ASSERT_EQ(KORVtiCreateGRError("INF_101", KORUnicodeString("Pin.KORPart"), KORVtiGRErrorType::Information, second), S_OK);
  row.SetError(second);  // the first is released here (the sanitizer tells of a double release)
  KORUnicodeString text;
  row.GetMessageText(text, 1);
  EXPECT_TRUE(text.IsEmpty()) << "information is not shown in the proposal";
  KORError* held = nullptr;
  row.GetError(held);
  // Although the proposal shows no text for it, the row still holds the information and hands back
  // the very pointer it was given.
  ASSERT_EQ(held, second);
  // The text given at creation is the error's single parameter, found at index 1.
  ASSERT_EQ(held->GetParameters().Size(), 1);
  EXPECT_EQ(held->GetParameters()[1], KORUnicodeString("Pin.KORPart"));
  EXPECT_EQ(KORVtiGRError::TypeOf(*held), KORVtiGRErrorType::Information);
}

// The state of a row and the message expected for it. A null key stands for a state without a
// message, and its type is then not compared.
struct MessageCase {
  const char* label;
  int action, notUnloadable, modified, unloadCode;
  const char* key;
  int type;
};

class KORVtiGlobalRefreshMessages : public testing::TestWithParam<MessageCase> {};

TEST_P(KORVtiGlobalRefreshMessages, EachStateOfARowHasItsMessage) {
  const MessageCase& c = GetParam();
  const KORVtiGlobalRefreshRows::Message m =
      KORVtiGlobalRefreshRows::MessageOf(c.action, c.notUnloadable, c.modified, c.unloadCode);
  // The null key is dealt with first, because building a std::string from a null pointer, as the
  // comparison below would do, is undefined.
  if (!c.key) {
    EXPECT_EQ(m.key, nullptr);
    return;
  }
  ASSERT_NE(m.key, nullptr);
  EXPECT_EQ(std::string(m.key), c.key);
  EXPECT_EQ(m.type, c.type);
}

// For a document that is kept (status other than 0) the modified flag turns WRN_103 into ERR_103,
// and unload code 0x20 turns that into ERR_111. A failed row that is modified also gets ERR_103,
// not ERR_110. The type does not follow from the prefix: WRN_103 has type 2 like ERR_103, while
// WRN_102 has type 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, KORVtiGlobalRefreshMessages,
    testing::Values(MessageCase{"NoneHasNoMessage", A::None, 0, 0, 0, nullptr, 0},
                    MessageCase{"RefreshUnloadable", A::Refresh, 0, 0, 0, "INF_101", 4},
                    MessageCase{"RefreshModifiedUnloadable", A::RefreshModified, 0, 1, 0, "WRN_102", 3},
                    MessageCase{"RefreshKept", A::Refresh, 2, 0, 0, "WRN_103", 2},
                    MessageCase{"RefreshKeptModified", A::Refresh, 5, 1, 0, "ERR_103", 2},
                    MessageCase{"RefreshKeptModifiedCode20", A::Refresh, 2, 1, 0x20, "ERR_111", 2},
                    MessageCase{"Insert", A::Insert, 0, 0, 0, "WRN_104", 3},
                    MessageCase{"Remove", A::Remove, 0, 0, 0, "WRN_105", 3},
                    MessageCase{"FailedModified", A::Failed, 0, 1, 0, "ERR_103", 2},
                    MessageCase{"Failed", A::Failed, 0, 0, 0, "ERR_110", 1}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.label); });
