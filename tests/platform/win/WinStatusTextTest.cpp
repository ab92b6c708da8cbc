// The words a person reads for a status: an outcome, never a number where the status has a meaning.
#include <gtest/gtest.h>

#include "WinCom.h"
#include "WinStatusText.h"
#include "WinVariant.h"

namespace {

// Checks the wording of two functions over HRESULTs. A table of label, code and expected words
// runs through one parameterised test of KORResultText. A separate test covers KORStatusText,
// which gives the bare meaning of a failure and an empty string where KORResultText would say
// succeeded or fall back to the number.
struct Outcome {
  const char* label;
  HRESULT code;
  const char* words;
};

class WinResultTextTest : public ::testing::TestWithParam<Outcome> {};

TEST_P(WinResultTextTest, SaysTheOutcomeInWords) { EXPECT_EQ(KORResultText(GetParam().code), GetParam().words); }

// The empty first argument gives the suite no prefix. The labels become test names, so they must
// be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    , WinResultTextTest,
    ::testing::Values(Outcome{"Success", S_OK, "succeeded"}, Outcome{"FalseIsStillASuccess", S_FALSE, "succeeded (S_FALSE)"},
                      Outcome{"OtherSuccess", 0x00040000, "succeeded with status 0x00040000"},
                      Outcome{"Abort", E_ABORT, "cancelled"}, Outcome{"Failure", E_FAIL, "failed: unspecified failure"},
                      Outcome{"Refusal", E_ACCESSDENIED, "failed: access denied"},
                      Outcome{"DispatchStatus", DISP_E_MEMBERNOTFOUND, "failed: member not found"},
                      Outcome{"ComStatus", REGDB_E_CLASSNOTREG, "failed: class not registered"},
                      Outcome{"UnknownFailure", static_cast<HRESULT>(0x80040200u), "failed with status 0x80040200"}),
    [](const ::testing::TestParamInfo<Outcome>& info) { return std::string(info.param.label); });

TEST(WinStatusTextTest, KnowsNoWordsForSuccessesOrUnknownStatuses) {
  EXPECT_EQ(KORStatusText(S_OK), "");
  EXPECT_EQ(KORStatusText(static_cast<HRESULT>(0x80040200u)), "");
  EXPECT_EQ(KORStatusText(E_INVALIDARG), "invalid argument");
}

}  // namespace
