#include "text/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace stylvane::text {
namespace {

struct RealCase {
  double value;
  const char* text;
};

TEST(NumberText, RealsUseShortestDigitsInFixedOrExponentForm) {
  const RealCase cases[] = {
      {1.0, "1.0"},
      {100.0, "100.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {0.1, "0.1"},
      {0.05, "0.05"},
      {0.35, "0.35"},
      {0.995, "0.995"},
      {13.333333333333334, "13.333333333333334"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00001, "1e-05"},
      {-0.00001, "-1e-05"},
      {1.5e-7, "1.5e-07"},
      {1.5e+20, "1.5e+20"},
      {123456789012345678.0, "1.2345678901234568e+17"},
      {1e+100, "1e+100"},
      {1e-100, "1e-100"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.1 + 0.2, "0.30000000000000004"},
      {4.0 / 3.0, "1.3333333333333333"},
      {123456.789, "123456.789"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_text(c.value), c.text);
  }
}

TEST(NumberText, IntegersAreTheirDigits) {
  EXPECT_EQ(number_text(std::int64_t{0}), "0");
  EXPECT_EQ(number_text(std::int64_t{100}), "100");
  EXPECT_EQ(number_text(std::int64_t{-42}), "-42");
  EXPECT_EQ(number_text(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
  EXPECT_EQ(number_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(NumberText, JsonValuesKeepTheirKind) {
  struct Case {
    json::Value value;
    const char* text;
  };
  const Case cases[] = {
      {json::Value(100), "100"},
      {json::Value(100.0), "100.0"},
      {json::Value(std::int64_t{-7}), "-7"},
      {json::Value(0.75), "0.75"},
      {json::Value(true), "1"},
      {json::Value(false), "0"},
      {json::Value(json::BigInteger{"123456789012345678901234567890"}),
       "123456789012345678901234567890"},
      {json::Value(json::BigInteger{"-99999999999999999999"}), "-99999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_text(c.value), c.text);
  }
}

TEST(PointsToPixels, MultipliesByFourThenDividesByThree) {
  struct Case {
    json::Value points;
    const char* text;
  };
  const Case cases[] = {
      {json::Value(1), "1.3333333333333333"},
      {json::Value(2), "2.6666666666666665"},
      {json::Value(0.75), "1.0"},
      {json::Value(6), "8.0"},
      {json::Value(1.2), "1.5999999999999999"},
      {json::Value(2.5), "3.3333333333333335"},
      {json::Value(7), "9.333333333333334"},
      {json::Value(7.0), "9.333333333333334"},
      {json::Value(0), "0.0"},
      {json::Value(-3), "-4.0"},
      {json::Value(true), "1.3333333333333333"},
      {json::Value(false), "0.0"},
      {json::Value(std::int64_t{2251799813685248}), "3002399751580330.5"},
      {json::Value(std::int64_t{2251799813685249}), "3002399751580332.0"},
      // 4x exceeds 2^53 here: the exact product divided once, not a rounded product.
      {json::Value(std::int64_t{5258986265376043509}), "7.011981687168058e+18"},
      {json::Value(std::int64_t{591064915700530116}), "7.880865542673734e+17"},
      {json::Value(std::int64_t{-7084787478466709893}), "-9.44638330462228e+18"},
      {json::Value(std::numeric_limits<std::int64_t>::min()), "-1.2297829382473034e+19"},
      {json::Value(json::BigInteger{"12345678901234567890123"}), "1.646090520164609e+22"},
      {json::Value(json::BigInteger{"-12345678901234567890123"}), "-1.646090520164609e+22"},
      {json::Value(json::BigInteger{std::string(400, '9')}), "inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_text(points_to_pixels(c.points)), c.text);
  }
}

TEST(PointsToPixels, RealsAreScaledInDoublePrecision) {
  EXPECT_EQ(number_text(points_to_pixels(7.0)), "9.333333333333334");
  EXPECT_EQ(number_text(points_to_pixels(1.2)), "1.5999999999999999");
  EXPECT_NE(points_to_pixels(7.0), 7.0 * (4.0 / 3.0));
}

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    double rounded;
  };
  const Case cases[] = {
      {0.5, 0},       {1.5, 2},
      {2.5, 2},       {3.5, 4},
      {127.5, 128},   {254.5, 254},
      {-0.5, 0},      {-1.5, -2},
      {-2.5, -2},     {0.49999999999999994, 0},
      {0.4, 0},       {0.6, 1},
      {-0.6, -1},     {78.4, 78},
      {78.6, 79},     {255, 255},
      {1e300, 1e300}, {4503599627370497.0, 4503599627370497.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(number_text(c.value));
    EXPECT_EQ(round_half_even(c.value), c.rounded);
  }
  EXPECT_TRUE(std::isnan(round_half_even(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(round_half_even(-std::numeric_limits<double>::infinity()),
            -std::numeric_limits<double>::infinity());
}

json::Value big(const char* digits) {
  return json::Value(json::BigInteger{digits});
}

TEST(Numbers, SumsKeepTheNumberKind) {
  struct Case {
    json::Value a, b;
    bool subtract;
    std::string text;
  };
  const Case cases[] = {
      {5, -5, true, "10"},
      {json::Value(5.5), 5, false, "10.5"},
      {json::Value(-5.5), json::Value(5.5), false, "0.0"},
      {0, json::Value(true), true, "-1"},
      {0, 90, true, "-90"},
      {0, json::Value(30.0), true, "-30.0"},
      {json::Value(INT64_MAX), 1, false, "9223372036854775808"},
      {json::Value(INT64_MIN), 1, true, "-9223372036854775809"},
      {big("9223372036854775808"), 1, true, "9223372036854775807"},
      {big("-100000000000000000000"), big("-100000000000000000000"), true, "0"},
      {big("99999999999999999999"), 1, false, "100000000000000000000"},
      {3, big("100000000000000000000"), true, "-99999999999999999997"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    json::Value sum = add_numbers(c.a, c.b, c.subtract);
    EXPECT_EQ(number_text(sum), c.text);
    EXPECT_EQ(sum.is_real(), c.text.find('.') != std::string::npos);
  }
}

TEST(Numbers, EqualityAcrossKinds) {
  EXPECT_TRUE(numbers_equal(90, json::Value(90.0)));
  EXPECT_TRUE(numbers_equal(json::Value(true), 1));
  EXPECT_TRUE(numbers_equal(json::Value(-0.0), 0));
  EXPECT_FALSE(numbers_equal(90, json::Value(90.5)));
  EXPECT_FALSE(numbers_equal(json::Value(std::nan("")), json::Value(std::nan(""))));
  EXPECT_TRUE(numbers_equal(big("18446744073709551616"), json::Value(18446744073709551616.0)));
  EXPECT_FALSE(numbers_equal(big("18446744073709551617"), json::Value(18446744073709551616.0)));
  EXPECT_FALSE(numbers_equal(json::Value(INT64_MAX), json::Value(9223372036854775807.0)));
}

TEST(Numbers, ProductsKeepTheNumberKind) {
  struct Case {
    json::Value a, b;
    std::string text;
  };
  const Case cases[] = {
      {15, 10, "150"},
      {json::Value(12.5), 9, "112.5"},
      {json::Value(true), 10, "10"},
      {-4, 0, "0"},
      {-4, 3, "-12"},
      {json::Value(INT64_MAX), 2, "18446744073709551614"},
      {json::Value(INT64_MIN), -1, "9223372036854775808"},
      {big("-100000000000000000000"), big("-3"), "300000000000000000000"},
      {big("99999999999999999999"), 0, "0"},
      {json::Value(0.1), 3, "0.30000000000000004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    json::Value product = multiply_numbers(c.a, c.b);
    EXPECT_EQ(number_text(product), c.text);
    EXPECT_EQ(product.is_real(), c.text.find('.') != std::string::npos);
  }
}

TEST(Numbers, OrderAcrossKinds) {
  struct Case {
    json::Value a, b;
    int order;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {1, 2, -1},
      {2, json::Value(2.0), 0},
      {json::Value(1.5), 2, -1},
      {json::Value(true), 1, 0},
      {json::Value(false), json::Value(-0.5), 1},
      {json::Value(-0.0), 0, 0},
      {json::Value(-0.5), 0, -1},
      {json::Value(-1.5), -1, -1},
      {json::Value(std::int64_t{9007199254740993}), json::Value(9007199254740992.0), 1},
      {json::Value(INT64_MAX), json::Value(9223372036854775808.0), -1},
      {big("18446744073709551617"), json::Value(18446744073709551616.0), 1},
      {big("-18446744073709551617"), big("-18446744073709551616"), -1},
      {big("100000000000000000000"), json::Value(inf), -1},
      {json::Value(-inf), big("-100000000000000000000"), -1},
      {json::Value(2.5), json::Value(2.25), 1},
      {100, json::Value(100.0), 0},
      {100, 500, -1},
      {json::Value(500.5), 500, 1},
      {json::Value(-0.5), 0, -1},
      {-1, json::Value(-0.5), -1},
      {json::Value(-0.0), 0, 0},
      {json::Value(true), json::Value(0.5), 1},
      {json::Value(-3.0), -3, 0},
      {json::Value(std::int64_t{9007199254740993}), json::Value(9007199254740992.0), 1},
      {json::Value(INT64_MAX), json::Value(9223372036854775807.0), -1},
      {big("-100000000000000000000"), json::Value(INT64_MIN), -1},
      {big("100000000000000000001"), big("100000000000000000000"), 1},
      {big("-100000000000000000001"), big("-100000000000000000000"), -1},
      {big("100000000000000000000"), json::Value(1e20), 0},
      {big("99999999999999999999"), json::Value(1e20), -1},
      {json::Value(1e300), big("100000000000000000000"), 1},
      {json::Value(json::BigInteger{"1" + std::string(400, '0')}),
       json::Value(1.7976931348623157e308), 1},
      {json::Value(1e-300), 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(number_text(c.a) + " vs " + number_text(c.b));
    int order = compare_numbers(c.a, c.b);
    EXPECT_EQ((order > 0) - (order < 0), c.order);
    int reverse = compare_numbers(c.b, c.a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order);
  }
}

TEST(Numbers, RoundsToThreeDecimalsByTheExactValue) {
  const RealCase cases[] = {
      {21.333333333333332, "21.333"},
      {2.0, "2.0"},
      {18.666666666666668, "18.667"},
      // Exact ties go to the even last digit.
      {0.0625, "0.062"},
      {0.1875, "0.188"},
      // Stored just below 1.0005 and 2.675, just above 0.0015.
      {1.0005, "1.0"},
      {2.675, "2.675"},
      {2.6755, "2.675"},
      {0.0015, "0.002"},
      {-0.0004, "-0.0"},
      {-1.0666666666666667, "-1.067"},
      {1e300, "1e+300"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_text(round_3_decimals(c.value)), c.text);
  }
}

TEST(Numbers, FlooredModulo) {
  EXPECT_EQ(number_text(floored_mod(30.666666666666668, 26.666666666666668)), "4.0");
  EXPECT_EQ(number_text(floored_mod(-1.0, 3.0)), "2.0");
  EXPECT_EQ(number_text(floored_mod(5.0, -3.0)), "-1.0");
  EXPECT_EQ(number_text(floored_mod(-6.0, 3.0)), "0.0");
  EXPECT_EQ(number_text(floored_mod(6.0, -3.0)), "-0.0");
}

}  // namespace
}  // namespace stylvane::text
