#pragma once

#include <cstdint>
#include <string>

#include "json/value.hpp"

namespace stylvane::text {

/// Decimal digits of an integer, "-" first when negative.
std::string number_text(std::int64_t value);
/// Shortest round-trip digits: fixed notation for decimal exponents -4 < e <= 16
/// ("1.0", "0.0001", "1000000000000000.0"), else exponent notation ("1e-05", "1e+16");
/// "nan", "inf", "-inf"; "-0.0".
std::string number_text(double value);
/// number_text of a JSON number: integers (any size) as integers, reals as reals,
/// booleans as 1 or 0. Requires value.is_number().
std::string number_text(const json::Value& value);

/// A CIM size in points (integer, real or boolean) as pixels: times 4, then divided by 3.
double points_to_pixels(const json::Value& points);
double points_to_pixels(double points);

/// a + b, or a - b when `subtract`, with the number kinds kept: two integers (booleans
/// count as 1 or 0) give their exact integer result of any size; anything with a real gives
/// a real. Requires is_number() of both.
json::Value add_numbers(const json::Value& a, const json::Value& b, bool subtract = false);

/// True when two numbers have the same value: 5 equals 5.0, true equals 1, and an integer
/// beyond 2^53 equals a real only when the real is exactly that integer. NaN equals
/// nothing. Requires is_number() of both.
bool numbers_equal(const json::Value& a, const json::Value& b);

/// Orders two numbers by their exact values: negative when a < b, zero when equal, positive
/// when a > b. An integer beyond 2^53 compares exactly with a real (2^53 + 1 is greater than
/// 2^53 as a real). Requires is_number() of both and neither NaN.
int compare_numbers(const json::Value& a, const json::Value& b);

/// The remainder of floored division: the remainder of truncated division, plus `divisor`
/// when it is non-zero and its sign differs from the divisor's; a zero remainder takes the
/// divisor's sign (5 mod -3 is -1, -0.0 mod 2 is 0.0).
double floored_mod(double value, double divisor);

/// Rounds half to even ("banker's rounding"): 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
double round_half_even(double value);

}  // namespace stylvane::text
