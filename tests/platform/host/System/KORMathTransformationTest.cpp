// The host's transformation: exact coefficient round trip, layout, composition and inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "KORMathTransformation.h"
#include "KORSysLogAbend.h"
#include "KORTraceChannel.h"

namespace {

// Checks the affine transformation, held as twelve doubles, by reading its coefficients back and
// by applying it to points. Values that were merely stored are compared exactly, computed ones
// within 1e-12. The last test covers KORSysLogAbend, which must report its text both to a trace
// channel and to stderr, and then return.
void ExpectNear(const KORMathTransformation& a, const KORMathTransformation& b) {
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(a.Coefficients()[i], b.Coefficients()[i], 1e-12) << "coefficient " << i;
}

TEST(KORMathTransformation, TwelveCoefficientsRoundTripExactly) {
  // The list includes a negative zero, the smallest subnormal double and fractions with no exact
  // binary form, which a detour through text or float could change.
  const double in[12] = {0.1, 1.0 / 3.0, -2e-308, 4.9e-324, 1e300, -0.0, 7, 8, 9, 123.456789012345678, -1, 0.3};
  const KORMathTransformation t(in);
  double out[12] = {};
  ASSERT_EQ(t.GetCoefficients(out, 12), 12);
  for (int i = 0; i < 12; ++i) {
    // Comparing bytes catches a lost sign of zero, since -0.0 == 0.0 holds.
    EXPECT_EQ(std::memcmp(&in[i], &out[i], sizeof(double)), 0) << "bit for bit, coefficient " << i;
  }
  EXPECT_EQ(KORMathTransformation(out), t);
  double few[3] = {};
  // The result is the number of values written, limited by the room the caller states.
  EXPECT_EQ(t.GetCoefficients(few, 3), 3);
  EXPECT_EQ(few[1], in[1]);
  EXPECT_EQ(t.GetCoefficients(nullptr, 12), 0);
}

TEST(KORMathTransformation, CoefficientsAreColumnsThenTranslation) {
  // A11, A21, A31, A12, A22, A32, A13, A23, A33, U1, U2, U3
  const double c[12] = {11, 21, 31, 12, 22, 32, 13, 23, 33, 1, 2, 3};
  const KORMathTransformation t(c);
  EXPECT_EQ(t.Get(2, 1), 21);
  EXPECT_EQ(t.Get(1, 3), 13);
  EXPECT_EQ(t.Get(3, 4), 3);
  // Only three rows are stored, so row 4 gives NaN rather than an implied 0 or 1.
  EXPECT_TRUE(std::isnan(t.Get(4, 1)));
  const double p[3] = {1, 0, 0};
  double q[3];
  t.Apply(p, q);
  EXPECT_EQ(q[0], 12);  // A11 + U1
  EXPECT_EQ(q[1], 23);  // A21 + U2
}

TEST(KORMathTransformation, ComposeThenInverseGivesIdentity) {
  // A rotation of 90 degrees about z with a translation.
  const double r[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30};
  const double s[12] = {2, 0, 0, 0, 2, 0, 0, 0, 2, -1, 0, 5};
  const KORMathTransformation a(r), b(s);
  KORMathTransformation inverse;
  ASSERT_EQ(a.Inverse(inverse), 0);
  ExpectNear(a * inverse, KORMathTransformation::Identity());
  ExpectNear(inverse * a, KORMathTransformation::Identity());
  const double p[3] = {1, 2, 3};
  double viaProduct[3], stepwise[3], inner[3];
  (a * b).Apply(p, viaProduct);
  b.Apply(p, inner);
  a.Apply(inner, stepwise);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(viaProduct[i], stepwise[i], 1e-12) << "a*b applies b first";
  EXPECT_TRUE(KORMathTransformation().IsIdentity());
}

TEST(KORMathTransformation, SingularMatrixHasNoInverse) {
  // Starts as the identity so that a failed Inverse which wrote into it would show.
  KORMathTransformation out(KORMathTransformation::Identity());
  EXPECT_EQ(KORMathTransformation::Zero().Inverse(out), -1);
  EXPECT_TRUE(out.IsIdentity()) << "left unchanged";
}

TEST(KORSysLogAbend, RecordsAndReturns) {
  KORTraceCapture capture("KORAbend");
  // Capturing has to begin before the call, as text already written to stderr cannot be collected
  // afterwards.
  testing::internal::CaptureStderr();
  KORSysLogAbend(KORString("Open File error!"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(capture.Contains("Open File error!"));
  EXPECT_NE(err.find("Open File error!"), std::string::npos);
}

}  // namespace
