// One attribute or record-list value with the PDM's type codes, and the conversions between them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The PDM's attribute type codes, as the record lists and class attributes declare them. Dates, times and
// time stamps are whole seconds; a reference holds the object or look-up identifier it points to.
enum class KORPdmType : int16_t {
  Text = 1,
  SmallInt = 2,
  Integer = 3,
  Double = 4,
  Date = 7,
  Time = 8,
  Reference = 10,
  Timestamp = 13,
  YesNo = 15
};

// The reference value that points to nothing.
inline constexpr int32_t KORPdmNoReference = -2147483647;

// A type code read from outside (a record-list header, a schema row) is checked here.
std::optional<KORPdmType> KORPdmTypeFromCode(int code);
// Size a column of this type gets when the caller does not say (text 257, small 2, integer 4, double 8...).
int16_t KORPdmDefaultSize(KORPdmType type);

// Empty, a whole number (small, integer, date as seconds, yes/no as 0/1), a floating-point number or a text.
class KORPdmValue {
 public:
  KORPdmValue() = default;
  KORPdmValue(std::string text) : _value(std::move(text)) {}
  KORPdmValue(const char* text) : _value(std::string(text)) {}
  KORPdmValue(int64_t number) : _value(number) {}
  KORPdmValue(int number) : _value(int64_t{number}) {}
  KORPdmValue(double number) : _value(number) {}
  static KORPdmValue Boolean(bool yes) { return KORPdmValue(int64_t{yes ? 1 : 0}); }

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(_value); }
  bool IsText() const { return std::holds_alternative<std::string>(_value); }
  bool IsInteger() const { return std::holds_alternative<int64_t>(_value); }
  bool IsDouble() const { return std::holds_alternative<double>(_value); }

  // Readings in another type: a text that is not a number reads as nothing.
  std::string AsString() const;
  std::optional<int64_t> AsInteger() const;
  std::optional<double> AsDouble() const;
  std::optional<bool> AsBoolean() const;

  // The value as a column of this type holds it, or nothing when it does not fit (a text that is no
  // number in a number column, 40000 in a small integer).
  std::optional<KORPdmValue> ConvertedTo(KORPdmType type) const;

  bool operator==(const KORPdmValue&) const = default;

 private:
  std::variant<std::monostate, int64_t, double, std::string> _value;
};
