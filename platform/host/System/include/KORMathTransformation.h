// The host's rigid-body position: a 3x3 matrix and a translation vector, twelve coefficients in all.
#pragma once

#include <array>

// Coefficient order (GetCoefficients, the twelve-number constructor): the matrix column by column
// (A11, A21, A31, A12, A22, A32, A13, A23, A33), then the translation (U1, U2, U3). A point p maps to A*p + U.
class KORMathTransformation {
 public:
  // The identity.
  KORMathTransformation();
  explicit KORMathTransformation(const double coefficients[12]);
  explicit KORMathTransformation(const std::array<double, 12>& coefficients);
  static KORMathTransformation Identity() { return KORMathTransformation(); }
  static KORMathTransformation Zero();

  // Copies min(count, 12) coefficients; answers how many were copied.
  int GetCoefficients(double* out, int count = 12) const;
  void SetCoefficients(const double coefficients[12]);
  const std::array<double, 12>& Coefficients() const { return _c; }

  // Matrix element at 1-based row and column (1..3); the translation at column 4.
  double Get(int row, int column) const;
  bool IsIdentity() const;

  // (this * other)(p) = this(other(p)).
  KORMathTransformation operator*(const KORMathTransformation& other) const;
  // 0 and `out` the inverse; -1 when the matrix is singular (`out` unchanged).
  int Inverse(KORMathTransformation& out) const;
  void Apply(const double point[3], double out[3]) const;

  friend bool operator==(const KORMathTransformation& a, const KORMathTransformation& b) { return a._c == b._c; }

 private:
  std::array<double, 12> _c;
};
