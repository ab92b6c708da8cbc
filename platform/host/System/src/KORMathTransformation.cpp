// The host's rigid-body position: composition and inversion over the column-major coefficient layout.
#include "KORMathTransformation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Element (r, c), 0-based, of the matrix stored column by column.
constexpr int At(int r, int c) { return c * 3 + r; }
}  // namespace

// The identity. Coefficients 0 to 8 are the matrix columns and 9 to 11 the translation.
KORMathTransformation::KORMathTransformation() : _c{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0} {}

KORMathTransformation::KORMathTransformation(const double coefficients[12]) { SetCoefficients(coefficients); }

KORMathTransformation::KORMathTransformation(const std::array<double, 12>& coefficients) : _c(coefficients) {}

KORMathTransformation KORMathTransformation::Zero() { return KORMathTransformation(std::array<double, 12>{}); }

// Returns how many values were copied, at most 12, and 0 for a null buffer.
int KORMathTransformation::GetCoefficients(double* out, int count) const {
  if (!out || count <= 0) return 0;
  const int n = std::min(count, 12);
  std::copy_n(_c.begin(), n, out);
  return n;
}

void KORMathTransformation::SetCoefficients(const double coefficients[12]) {
  std::copy_n(coefficients, 12, _c.begin());
}

// Row and column count from 1, column 4 being the translation: Get(2, 3) reads _c[7] and Get(2, 4)
// reads _c[10].
double KORMathTransformation::Get(int row, int column) const {
  if (row < 1 || row > 3 || column < 1 || column > 4) return std::numeric_limits<double>::quiet_NaN();
  return column == 4 ? _c[9 + row - 1] : _c[At(row - 1, column - 1)];
}

bool KORMathTransformation::IsIdentity() const { return *this == KORMathTransformation(); }

// The product applies `o` first and then this one, so its translation is this matrix times o's
// translation, plus this translation.
KORMathTransformation KORMathTransformation::operator*(const KORMathTransformation& o) const {
  std::array<double, 12> r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += _c[At(i, k)] * o._c[At(k, j)];
      r[At(i, j)] = s;
    }
    double t = _c[9 + i];
    for (int k = 0; k < 3; ++k) t += _c[At(i, k)] * o._c[9 + k];
    r[9 + i] = t;
  }
  return KORMathTransformation(r);
}

int KORMathTransformation::Inverse(KORMathTransformation& out) const {
  const auto m = [&](int r, int c) { return _c[At(r, c)]; };
  const double det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                     m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                     m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
  // A singular matrix, such as that of Zero(), or one with infinite or NaN terms has no usable
  // inverse; `out` stays unchanged.
  if (!std::isfinite(det) || std::fabs(det) < 1e-300) return -1;
  std::array<double, 12> r{};
  // Adjugate over the determinant, then the translation moved back: -A^-1 * U.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Taking the indices cyclically builds the cofactor signs in, and deriving rows from j and
      // columns from i transposes. For i = 0, j = 1 the term is m(2,1)*m(0,2) - m(2,2)*m(0,1),
      // already negated.
      const int r1 = (j + 1) % 3, r2 = (j + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
      r[At(i, j)] = (m(r1, c1) * m(r2, c2) - m(r1, c2) * m(r2, c1)) / det;
    }
  }
  for (int i = 0; i < 3; ++i) {
    double t = 0;
    for (int k = 0; k < 3; ++k) t -= r[At(i, k)] * _c[9 + k];
    r[9 + i] = t;
  }
  // Written last, so `out` may be this very object.
  out = KORMathTransformation(r);
  return 0;
}

void KORMathTransformation::Apply(const double p[3], double out[3]) const {
  // A local result lets `p` and `out` be the same array.
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = _c[At(i, 0)] * p[0] + _c[At(i, 1)] * p[1] + _c[At(i, 2)] * p[2] + _c[9 + i];
  std::copy_n(r, 3, out);
}
