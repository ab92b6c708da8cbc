// Names of parameterized cases: a case's text made into a test name (letters, digits and '_' only) that reads
// as the text and differs where the texts differ, so that CTest lists the same readable name on every run.
#pragma once

#include <string>
#include <string_view>

// Letters and digits stay; every other character is spelt out ("../a b" gives "dot_dot_slash_a_space_b");
// the empty text is "empty".
std::string KORTestLabel(std::string_view text);

// A name generator for INSTANTIATE_TEST_SUITE_P over cases with a `name` member.
struct KORTestCaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return KORTestLabel(info.param.name);
  }
};
