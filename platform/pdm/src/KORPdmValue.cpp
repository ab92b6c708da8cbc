// Values of the PDM's attribute types and the conversions between them.
#include "KORPdmValue.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "KORPdmText.h"

// Maps type codes to attribute types and converts values between those types. ConvertedTo picks
// the conversion by target type and goes through AsString, AsDouble, AsBoolean or AsInteger;
// AsBoolean itself builds on AsInteger, so both share the same words and rounding. A conversion
// that cannot be made answers nullopt, which is distinct from an empty value.
std::optional<KORPdmType> KORPdmTypeFromCode(int code) {
  switch (code) {
    case 1: return KORPdmType::Text;
    case 2: return KORPdmType::SmallInt;
    case 3: return KORPdmType::Integer;
    case 4: return KORPdmType::Double;
    case 7: return KORPdmType::Date;
    case 8: return KORPdmType::Time;
    case 10: return KORPdmType::Reference;
    case 13: return KORPdmType::Timestamp;
    case 15: return KORPdmType::YesNo;
    default: return std::nullopt;
  }
}

int16_t KORPdmDefaultSize(KORPdmType type) {
  switch (type) {
    case KORPdmType::Text: return 257;
    case KORPdmType::SmallInt: return 2;
    case KORPdmType::Integer: return 4;
    case KORPdmType::Double: return 8;
    case KORPdmType::Date: return 4;
    case KORPdmType::Time: return 4;
    case KORPdmType::Reference: return 4;
    case KORPdmType::Timestamp: return 8;
    case KORPdmType::YesNo: return 2;
  }
  return 0;
}

std::string KORPdmValue::AsString() const {
  if (auto* text = std::get_if<std::string>(&_value)) return *text;
  if (auto* number = std::get_if<int64_t>(&_value)) return std::to_string(*number);
  if (auto* number = std::get_if<double>(&_value)) {
    char buffer[64];
    // Writes the shortest text that reads back as the same double, whatever the locale. No
    // terminating zero is written, so the string is built up to result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, *number);
    return std::string(buffer, result.ptr);
  }
  return {};
}

std::optional<int64_t> KORPdmValue::AsInteger() const {
  if (auto* number = std::get_if<int64_t>(&_value)) return *number;
  if (auto* number = std::get_if<double>(&_value)) {
    // The bound lies just under the int64_t limit of about 9.22e18, so llround cannot overflow;
    // NaN and infinities are refused as well.
    if (!std::isfinite(*number) || std::fabs(*number) > 9.0e18) return std::nullopt;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int64_t>(std::llround(*number));
  }
  if (auto* text = std::get_if<std::string>(&_value)) {
    std::string_view trimmed = KORPdmText::Trim(*text);
    if (trimmed.empty()) return std::nullopt;
    if (KORPdmText::EqualNoCase(trimmed, "TRUE") || KORPdmText::EqualNoCase(trimmed, "YES")) return 1;
    if (KORPdmText::EqualNoCase(trimmed, "FALSE") || KORPdmText::EqualNoCase(trimmed, "NO")) return 0;
    int64_t parsed = 0;
    auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), parsed);
    // The whole text must be used up: "12" gives 12, while "12.5" stops at the point and gives
    // nullopt, although the double 12.5 would give 13.
    if (result.ec == std::errc() && result.ptr == trimmed.data() + trimmed.size()) return parsed;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<double> KORPdmValue::AsDouble() const {
  if (auto* number = std::get_if<double>(&_value)) return *number;
  if (auto* number = std::get_if<int64_t>(&_value)) return static_cast<double>(*number);
  if (auto* text = std::get_if<std::string>(&_value)) {
    std::string_view trimmed = KORPdmText::Trim(*text);
    double parsed = 0;
    auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), parsed);
    // Trailing characters are refused here too, and the yes/no words that AsInteger knows are not
    // numbers here.
    if (!trimmed.empty() && result.ec == std::errc() && result.ptr == trimmed.data() + trimmed.size()) return parsed;
  }
  return std::nullopt;
}

// Rounding comes first, so the double 0.4 becomes 0 and answers false.
std::optional<bool> KORPdmValue::AsBoolean() const {
  auto number = AsInteger();
  if (!number) return std::nullopt;
  return *number != 0;
}

std::optional<KORPdmValue> KORPdmValue::ConvertedTo(KORPdmType type) const {
  // An empty value stays empty for every target; the numeric cases would otherwise report it as a
  // failed conversion.
  if (IsEmpty()) return KORPdmValue();
  switch (type) {
    case KORPdmType::Text: return KORPdmValue(AsString());
    case KORPdmType::Double: {
      auto number = AsDouble();
      if (!number) return std::nullopt;
      return KORPdmValue(*number);
    }
    case KORPdmType::YesNo: {
      auto yes = AsBoolean();
      if (!yes) return std::nullopt;
      return Boolean(*yes);
    }
    case KORPdmType::SmallInt:
    case KORPdmType::Integer:
    case KORPdmType::Reference:
    case KORPdmType::Date:
    case KORPdmType::Time:
    case KORPdmType::Timestamp: {
      auto number = AsInteger();
      if (!number) return std::nullopt;
      // A small integer keeps its 16 bits; values that only fit as unsigned 16-bit (such as 32769) are
      // accepted and read back as the PDM stores them.
      if (type == KORPdmType::SmallInt && (*number < std::numeric_limits<int16_t>::min() || *number > 65535))
        return std::nullopt;
      // Signed and unsigned 32-bit values both pass: 4294967295 is accepted, 4294967296 is not.
      // Dates, times and timestamps get no range check.
      if ((type == KORPdmType::Integer || type == KORPdmType::Reference) &&
          (*number < std::numeric_limits<int32_t>::min() || *number > std::numeric_limits<uint32_t>::max()))
        return std::nullopt;
      // The number is kept as it is, not wrapped: 32769 as a small integer stays 32769.
      return KORPdmValue(*number);
    }
  }
  return std::nullopt;
}
