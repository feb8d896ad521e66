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

/// Rounds half to even ("banker's rounding"): 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
double round_half_even(double value);

}  // namespace stylvane::text
