#include "text/numbers.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace stylvane::text {
namespace {

// Below this magnitude 4x is exact in a double, so one double division rounds correctly.
constexpr double EXACT_LIMIT = 9007199254740992.0;  // 2^53

// The nearest double to 4x/3 for an integer given by its decimal digits ("-" first when
// negative): the product and the quotient are exact in decimal, and from_chars rounds the
// quotient once. Beyond the double range the result is an infinity.
double exact_points_to_pixels(std::string_view digits) {
  bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  std::string product(digits.size() + 1, '0');
  unsigned carry = 0;
  for (std::size_t i = digits.size(); i-- > 0;) {
    unsigned d = static_cast<unsigned>(digits[i] - '0') * 4 + carry;
    product[i + 1] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  product[0] = static_cast<char>('0' + carry);
  std::string quotient = negative ? "-" : "";
  quotient.reserve(product.size() + 24);
  unsigned remainder = 0;
  for (char c : product) {
    unsigned d = remainder * 10 + static_cast<unsigned>(c - '0');
    if (d / 3 != 0 || quotient.size() > (negative ? 1u : 0u)) {
      quotient.push_back(static_cast<char>('0' + d / 3));
    }
    remainder = d % 3;
  }
  if (quotient.size() == (negative ? 1u : 0u)) quotient.push_back('0');
  // The quotient here exceeds 2^51, where every double midpoint is a multiple of 1/4, so
  // a fraction cut after 22 digits rounds the same way as the exact thirds.
  if (remainder == 1) quotient += ".3333333333333333333333";
  if (remainder == 2) quotient += ".6666666666666666666667";
  double result = 0;
  auto [end, error] = std::from_chars(quotient.data(), quotient.data() + quotient.size(), result);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  return result;
}

using SmallDigits = std::array<char, 24>;

// Decimal digits of an integer-kind value ("-" first when negative, no leading zeros),
// without copying a big integer's digits: `buffer` holds those of a small one.
std::string_view integer_view(const json::Value& value, SmallDigits& buffer) {
  if (value.is_boolean()) return value.boolean() ? "1" : "0";
  if (value.is_small_integer()) {
    auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value.integer());
    (void)error;
    return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
  }
  return value.big_integer().digits;
}

std::string integer_digits(const json::Value& value) {
  SmallDigits buffer;
  return std::string(integer_view(value, buffer));
}

// Orders two magnitudes given as digits without leading zeros.
int compare_magnitudes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string add_magnitudes(std::string_view a, std::string_view b) {
  std::string sum(std::max(a.size(), b.size()) + 1, '0');
  unsigned carry = 0;
  for (std::size_t i = 0; i < sum.size(); ++i) {
    unsigned d = carry;
    if (i < a.size()) d += static_cast<unsigned>(a[a.size() - 1 - i] - '0');
    if (i < b.size()) d += static_cast<unsigned>(b[b.size() - 1 - i] - '0');
    sum[sum.size() - 1 - i] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  std::size_t first = sum.find_first_not_of('0');
  return first == std::string::npos ? "0" : sum.substr(first);
}

// a - b for magnitudes with a >= b.
std::string subtract_magnitudes(std::string_view a, std::string_view b) {
  std::string difference(a);
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int d = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    borrow = d < 0 ? 1 : 0;
    difference[a.size() - 1 - i] = static_cast<char>('0' + (d + 10) % 10);
  }
  std::size_t first = difference.find_first_not_of('0');
  return first == std::string::npos ? "0" : difference.substr(first);
}

// The value of signed digits: a 64-bit integer when it fits, else a big integer.
json::Value integer_value(std::string digits) {
  std::int64_t small = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), small);
  if (error == std::errc() && end == digits.data() + digits.size()) return json::Value(small);
  return json::Value(json::BigInteger{std::move(digits)});
}

json::Value add_integers(const json::Value& a, const json::Value& b, bool subtract) {
  if (!a.is_boolean() && !b.is_boolean() && a.is_small_integer() && b.is_small_integer()) {
    std::int64_t result = 0;
    bool overflow = subtract ? __builtin_sub_overflow(a.integer(), b.integer(), &result)
                             : __builtin_add_overflow(a.integer(), b.integer(), &result);
    if (!overflow) return json::Value(result);
  }
  std::string x = integer_digits(a);
  std::string y = integer_digits(b);
  bool x_negative = x.front() == '-';
  bool y_negative = (y.front() == '-') != subtract;
  std::string_view mx = std::string_view(x).substr(x.front() == '-' ? 1 : 0);
  std::string_view my = std::string_view(y).substr(y.front() == '-' ? 1 : 0);
  std::string magnitude;
  bool negative = false;
  if (x_negative == y_negative) {
    magnitude = add_magnitudes(mx, my);
    negative = x_negative;
  } else if (compare_magnitudes(mx, my) >= 0) {
    magnitude = subtract_magnitudes(mx, my);
    negative = x_negative;
  } else {
    magnitude = subtract_magnitudes(my, mx);
    negative = y_negative;
  }
  if (magnitude == "0") negative = false;
  return integer_value(negative ? "-" + magnitude : magnitude);
}

bool is_integer_kind(const json::Value& value) {
  return value.is_integer() || value.is_boolean();
}

std::string multiply_magnitudes(std::string_view a, std::string_view b) {
  std::string product(a.size() + b.size(), '0');
  for (std::size_t i = a.size(); i-- > 0;) {
    unsigned carry = 0;
    for (std::size_t j = b.size(); j-- > 0;) {
      unsigned d = static_cast<unsigned>(product[i + j + 1] - '0') +
                   static_cast<unsigned>(a[i] - '0') * static_cast<unsigned>(b[j] - '0') + carry;
      product[i + j + 1] = static_cast<char>('0' + d % 10);
      carry = d / 10;
    }
    product[i] = static_cast<char>(product[i] + carry);
  }
  std::size_t first = product.find_first_not_of('0');
  return first == std::string::npos ? "0" : product.substr(first);
}

// Orders two integers given as digits, "-" first when negative.
int compare_integers(std::string_view a, std::string_view b) {
  bool a_negative = a.front() == '-';
  bool b_negative = b.front() == '-';
  if (a_negative != b_negative) return a_negative ? -1 : 1;
  int order = compare_magnitudes(a.substr(a_negative ? 1 : 0), b.substr(b_negative ? 1 : 0));
  return a_negative ? -order : order;
}

// The exact decimal digits of a finite whole double; negative zero gives "0".
std::string whole_digits(double whole) {
  char buffer[400];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
  (void)error;
  std::string digits(buffer, end);
  return digits == "-0" ? "0" : digits;
}

}  // namespace

json::Value add_numbers(const json::Value& a, const json::Value& b, bool subtract) {
  if (!a.is_number() || !b.is_number()) {
    throw std::invalid_argument("add_numbers of a value that is not a number");
  }
  if (is_integer_kind(a) && is_integer_kind(b)) return add_integers(a, b, subtract);
  return json::Value(subtract ? a.as_double() - b.as_double() : a.as_double() + b.as_double());
}

bool numbers_equal(const json::Value& a, const json::Value& b) {
  if (!a.is_number() || !b.is_number()) {
    throw std::invalid_argument("numbers_equal of a value that is not a number");
  }
  if ((a.is_real() && std::isnan(a.real())) || (b.is_real() && std::isnan(b.real()))) return false;
  return compare_numbers(a, b) == 0;
}

json::Value multiply_numbers(const json::Value& a, const json::Value& b) {
  if (!a.is_number() || !b.is_number()) {
    throw std::invalid_argument("multiply_numbers of a value that is not a number");
  }
  if (!is_integer_kind(a) || !is_integer_kind(b)) return json::Value(a.as_double() * b.as_double());
  std::string x = integer_digits(a);
  std::string y = integer_digits(b);
  bool x_negative = x.front() == '-';
  bool y_negative = y.front() == '-';
  std::string magnitude = multiply_magnitudes(std::string_view(x).substr(x_negative ? 1 : 0),
                                              std::string_view(y).substr(y_negative ? 1 : 0));
  bool negative = x_negative != y_negative && magnitude != "0";
  return integer_value(negative ? "-" + magnitude : magnitude);
}

int compare_numbers(const json::Value& a, const json::Value& b) {
  if (!a.is_number() || !b.is_number()) {
    throw std::invalid_argument("compare_numbers of a value that is not a number");
  }
  bool a_integer = is_integer_kind(a);
  bool b_integer = is_integer_kind(b);
  if (!a_integer && !b_integer) return (a.real() > b.real()) - (a.real() < b.real());
  SmallDigits x, y;
  if (a_integer && b_integer) return compare_integers(integer_view(a, x), integer_view(b, y));
  const json::Value& integer = a_integer ? a : b;
  double real = a_integer ? b.real() : a.real();
  // The order of the integer against the real: the real's whole part decides unless it
  // equals the integer, then the real's fraction does.
  int order = 0;
  if (std::isinf(real)) {
    order = real > 0 ? -1 : 1;
  } else {
    double whole = std::trunc(real);
    order = compare_integers(integer_view(integer, x), whole_digits(whole));
    if (order == 0) order = (whole > real) - (whole < real);
  }
  return a_integer ? order : -order;
}

std::string number_text(std::int64_t value) {
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;
  return std::string(buffer, end);
}

std::string number_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[32];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  (void)error;
  // The shortest round-trip form, e.g. "-1.2345e+17": sign, digits with a point after the
  // first, exponent.
  std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  std::size_t e_pos = scientific.find('e');
  int exponent = 0;
  std::from_chars(scientific.data() + e_pos + (scientific[e_pos + 1] == '+' ? 2 : 1),
                  scientific.data() + scientific.size(), exponent);
  // Exponent of the form 0.d1d2... x 10^e.
  int e = exponent + 1;
  if (e <= -4 || e > 16) return std::string(scientific);

  bool negative = scientific.front() == '-';
  std::string digits;
  for (char c : scientific.substr(negative ? 1 : 0, e_pos - (negative ? 1 : 0))) {
    if (c != '.') digits.push_back(c);
  }
  auto n = static_cast<int>(digits.size());
  std::string out;
  out.reserve(digits.size() + 24);
  if (negative) out.push_back('-');
  if (e <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e), '0');
    out += digits;
  } else if (e < n) {
    out.append(digits, 0, static_cast<std::size_t>(e));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(e));
  } else {
    out += digits;
    out.append(static_cast<std::size_t>(e - n), '0');
    out += ".0";
  }
  return out;
}

std::string number_text(const json::Value& value) {
  if (value.is_boolean()) return value.boolean() ? "1" : "0";
  if (value.is_small_integer()) return number_text(value.integer());
  if (value.is_integer()) return value.big_integer().digits;
  if (value.is_real()) return number_text(value.real());
  throw std::invalid_argument("number_text of a value that is not a number");
}

double points_to_pixels(const json::Value& points) {
  if (points.is_boolean()) return points.boolean() ? 4.0 / 3.0 : 0.0;
  if (points.is_real()) return points_to_pixels(points.real());
  if (points.is_small_integer()) {
    std::int64_t value = points.integer();
    auto magnitude = static_cast<double>(value);
    if (std::fabs(magnitude) * 4 < EXACT_LIMIT) return magnitude * 4 / 3;
    return exact_points_to_pixels(number_text(value));
  }
  if (points.is_integer()) return exact_points_to_pixels(points.big_integer().digits);
  throw std::invalid_argument("points_to_pixels of a value that is not a number");
}

// Times 4, then divided by 3: a precomputed 4/3 rounds differently.
double points_to_pixels(double points) {
  return points * 4 / 3;
}

double floored_mod(double value, double divisor) {
  double remainder = std::fmod(value, divisor);
  if (remainder != 0) {
    if ((divisor < 0) != (remainder < 0)) remainder += divisor;
  } else {
    remainder = std::copysign(0.0, divisor);
  }
  return remainder;
}

double round_half_even(double value) {
  if (!std::isfinite(value)) return value;
  double floor = std::floor(value);
  // Exact: below 2^52 the fraction is representable, above it every double is whole.
  double fraction = value - floor;
  if (fraction < 0.5) return floor;
  if (fraction > 0.5) return floor + 1;
  return std::fmod(floor, 2) == 0 ? floor : floor + 1;
}

double round_3_decimals(double value) {
  if (!std::isfinite(value)) return value;
  // Fixed notation formats the exact value of the double, rounded once at the third
  // decimal; reading the text back rounds once more, to the nearest double.
  char buffer[330];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  (void)error;
  double result = 0;
  std::from_chars(buffer, end, result);
  return result;
}

}  // namespace stylvane::text
