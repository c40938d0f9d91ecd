#include "core/numbers/engineering_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

using namespace orvx;

namespace {

struct FormatCase {
  double value;
  int precision;
  char format;
  unsigned flags;
  const char* expected;
};

// Expected texts worked out by hand from the scale table: the value is
// scaled into 1..999 by the row its decade falls in, printed with the
// precision, trailing zeros dropped, suffix appended.
const FormatCase kFormatCases[] = {
    {4700, 3, 0, 0, "4.7K"},
    {1500000, 3, 0, 0, "1.5MEG"},
    {1500000, 3, 0, 0x0001, "1.5M"},
    {0.000001, 3, 0, 0, "1u"},
    {250, 3, 0, 0, "250 "},
    {250, 3, 0, 0x0400, "250"},
    {0, 3, 0, 0, "0 "},
    {1e-16, 3, 0, 0, "0.1f"},
    {1e-25, 3, 0, 0, "1.000E-025"},
    {1e15, 3, 0, 0, "1000T"},
    {1e17, 3, 0, 0, "1.000E+017"},
    {999.9996, 3, 0, 0, "1K"},   // scaled text reaches 1000: next row
    {0.9999996, 3, 0, 0, "1 "},  // the same one row down
    {0.05, 3, 0, 0, "50m"},
    {4700, 3, 0, 0x0004, "4.700K"},
    {4700, 3, 0, 0x0200, "4.7k"},
    {-4700, 3, 0, 0, "-4.7K"},
    {4700, 3, 0, 0x1000, "+4.7K"},
    {4700, 3, 0, 0x0008, " 4.7K"},
    {4700, 3, 0, 0x0020, "4700"},  // no suffix, scale 1
    {2.2e-12, -1, 0, 0, "2.2p"},
    {150000, 2, 'E', 0, "1.50E+005"},
    {150000, 2, 'E', 0x0010, "1.50E+05"},
    {150000, 2, 'E', 0x0810, "1.50E05"},
    {0.00015, 2, 'e', 0x0100, "1.50e-004"},
    {0.00015, 2, 'E', 0x0010, "1.50E-04"},
    {1234567.891, 2, 'F', 0x0001, "1,234,567.89"},
    {-1234.5, 1, 'f', 0x0001, "-1,234.5"},
    {0.5, 3, 'F', 0x0040, ".5"},
    {1.5e-7, 3, 'G', 0, "1.5E-007"},
    {2.5, 4, 'G', 0x0004, "2.5000"},
    {123456789, 3, 'g', 0x0100, "1.23e+008"},
};

}  // namespace

TEST(FormatNumber, TableOfCases) {
  for (const FormatCase& c : kFormatCases) {
    char buffer[64];
    double v = c.value;
    FormatNumber(buffer, sizeof buffer, &v, c.precision, c.format, c.flags);
    EXPECT_STREQ(buffer, c.expected) << c.value << " precision " << c.precision << " format "
                                     << (c.format ? c.format : '-') << " flags " << std::hex << c.flags;
    EXPECT_EQ(FormatNumber(c.value, c.precision, c.format, c.flags), c.expected);
  }
}

// The digits are the C library's: halfway cases of the exact binary value
// go to even, and the extremes of the range keep every digit.
TEST(FormatNumber, DigitsMatchTheCLibrary) {
  const double values[] = {0.5,
                           2.5,
                           0.125,
                           1.0 / 3,
                           9.9999995,
                           1e22,
                           1e-320,
                           5e-324,
                           123456.5,
                           -0.0625,
                           1.7976931348623157e308,
                           2.675,
                           1e15 + 1,
                           4.35e-7,
                           -12345678.875};
  for (double v : values)
    for (int precision = 0; precision <= 17; ++precision) {
      char expected[512];
      if (std::fabs(v) < 1e30) {
        std::snprintf(expected, sizeof expected, "%.*f", precision, v);
        EXPECT_EQ(FormatNumber(v, precision, 'F', 0), expected) << v << " " << precision;
      }
      std::snprintf(expected, sizeof expected, "%.*E", precision, v);
      std::string padded = expected;  // exponents get three digits here
      const std::size_t sign = padded.find('E') + 1;
      if (padded.size() - sign == 3) padded.insert(sign + 1, "0");
      EXPECT_EQ(FormatNumber(v, precision, 'E', 0), padded) << v << " " << precision;
    }
}

TEST(FormatNumber, NonFiniteValuesStayReadable) {
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::infinity(), 3, 0, 0), "INF");
  EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity(), 3, 'E', 0), "-INF");
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN(), 3, 0, 0x0100), "nan");
}

// A precision past every digit a double has (the smallest denormal has
// 1074 after the point) shows what that many digits show, in every form.
TEST(FormatNumber, HugePrecisionsAreClampedToWhatADoubleShows) {
  for (char format : {'E', 'F', 'G', 'X'})
    for (double value : {1.5, 4.9406564584124654e-324, 1e300}) {
      const std::string huge = FormatNumber(value, std::numeric_limits<int>::max(), format, kNumKeepZeros);
      EXPECT_EQ(huge, FormatNumber(value, 1100, format, kNumKeepZeros)) << format << " " << value;
      EXPECT_LT(huge.size(), 1500u);
    }
  double scale = 0;
  EXPECT_STREQ(GetEngSuffix(1.5e3, &scale, 0, std::numeric_limits<int>::max()), GetEngSuffix(1.5e3, &scale, 0, 1100));
}

TEST(FormatNumber, ShortBufferGetsTheWholeTextOrNothing) {
  const struct {
    double value;
    std::size_t size;
    const char* text;
  } cases[] = {
      {1500000, 7, "1.5MEG"}, {1500000, 6, ""}, {1500000, 5, ""},  {1500000, 4, ""},
      {1500000, 3, ""},       {4700, 4, ""},    {4700, 5, "4.7K"},
  };
  for (const auto& c : cases) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_STREQ(FormatNumber(buffer, c.size, &c.value, 3, 0, 0), c.text) << c.value << " in " << c.size;
    // Whatever fits reads back as the value, or as no number at all.
    int error = 0;
    const double back = ParseNumber(buffer, &error);
    if (!error) {
      EXPECT_DOUBLE_EQ(back, c.value);
    }
  }
}

TEST(GetEngSuffix, RowsAndScales) {
  double scale = 0;
  EXPECT_STREQ(GetEngSuffix(4700, &scale, 0, 3), "K");
  EXPECT_DOUBLE_EQ(scale, 1e-3);
  EXPECT_STREQ(GetEngSuffix(-2e6, &scale, 0x0001, 3), "M");
  EXPECT_DOUBLE_EQ(scale, 1e-6);
  EXPECT_STREQ(GetEngSuffix(1e-25, &scale, 0, 3), " ");
  EXPECT_EQ(scale, 1);
  EXPECT_STREQ(GetEngSuffix(0, &scale, 0, 3), " ");
}

namespace {

struct ParseCase {
  const char* text;
  double value;
  int error;
  int trailingC;
};

const ParseCase kParseCases[] = {
    {"10u", 1e-5, 0, 0},
    {"10uF", 1e-5, 0, 0},
    {"1M", 1e-3, 0, 0},
    {"1MEG", 1e6, 0, 0},
    {"1meg", 1e6, 0, 0},
    {"4K7", 4700, 0, 0},
    {"4R7", 4.7, 0, 0},
    {"2V5", 2.5, 0, 0},
    {"R5", 0.5, 0, 0},
    {"27C", 27, 0, 1},
    {"27c", 27, 0, 1},
    {" 5 ", 5, 0, 0},
    {"-2.5e-3", -2.5e-3, 0, 0},
    {"+.5", 0.5, 0, 0},
    {"1e300", 1e300, 0, 0},
    {"1e301", 0, 1, 0},
    {"1e-301", 0, 1, 0},
    {"1000000000e300", 0, 1, 0},  // mantissa and exponent together too large
    {"1000000000e-300", 1e-291, 0, 0},
    {"0.000000000000000000000000000001e-300", 0, 0, 0},  // too small reads as 0
    {"1000000000e300K", 0, 1, 0},

    {"abc", 0, 1, 0},
    {"", 0, 1, 0},
    {"-", 0, 1, 0},
    {"R", 0, 1, 0},
    {"5 x", 5, 0, 0},
    {"5 4", 5.4, 0, 0} /* blank row: like 4K7 */,
    {"3.3kohm", 3300, 0, 0},
    {"1f", 1e-15, 0, 0},
    {"2T", 2e12, 0, 0},
    {"1e300T", 0, 1, 0},
    {"5V", 5, 0, 0},
    {"1.5*2", 1.5, 1, 0},
};

}  // namespace

TEST(ParseNumber, TableOfCases) {
  for (const ParseCase& c : kParseCases) {
    int error = -1, trailingC = -1;
    double v = ParseNumber(c.text, &error, nullptr, &trailingC);
    EXPECT_EQ(error, c.error) << '"' << c.text << '"';
    EXPECT_EQ(trailingC, c.trailingC) << '"' << c.text << '"';
    EXPECT_NEAR(v, c.value, std::fabs(c.value) * 1e-15) << '"' << c.text << '"';
    EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(ParseNumber, MantissasTooLargeForADoubleAreErrors) {
  const std::string ones = "1" + std::string(400, '0');
  for (const std::string& text : {ones, ones + "K", "4K" + std::string(400, '7'), "0." + ones + "e-300"}) {
    int error = 0;
    const double v = ParseNumber(text.c_str(), &error);
    const bool fits = text[0] == '4' || text[0] == '0';  // the suffix's decimals, or a small value
    EXPECT_EQ(error, fits ? 0 : 1) << text.substr(0, 20);
    if (fits) {
      EXPECT_GT(v, 0) << text.substr(0, 20);
    }
  }
}

TEST(ParseNumber, SuffixPositionAndNullOutputs) {
  const char* text = "4.7KOhm";
  const char* suffix = nullptr;
  EXPECT_DOUBLE_EQ(ParseNumber(text, nullptr, &suffix, nullptr), 4700);
  EXPECT_EQ(suffix, text + 3);
  int error = 5;
  EXPECT_EQ(ParseNumber(nullptr, &error), 0);
  EXPECT_EQ(error, 0);
}

TEST(ParseNumber, RoundTripsFormattedValues) {
  for (double v : {4.7e3, 1.5e6, 2.2e-12, 1e-16, 33e-9, 0.05, 7.5e10, -3.3e-6}) {
    std::string text = FormatNumber(v, 6, 0, 0);
    int error = 0;
    EXPECT_NEAR(ParseNumber(text.c_str(), &error), v, std::fabs(v) * 1e-12) << text;
    EXPECT_EQ(error, 0) << text;
  }
}

TEST(ParseEngSuffix, MilliMegaAndNoMatch) {
  double scale = 0;
  EXPECT_EQ(ParseEngSuffix(&scale, "m"), 1);
  EXPECT_EQ(scale, 1e-3);
  EXPECT_EQ(ParseEngSuffix(&scale, "Meg"), 3);
  EXPECT_EQ(scale, 1e6);
  EXPECT_EQ(ParseEngSuffix(&scale, " "), 1);
  EXPECT_EQ(scale, 1);
  EXPECT_EQ(ParseEngSuffix(&scale, "x"), 0);
  EXPECT_EQ(scale, 1);
}

TEST(NumberTexts, CompactTrimAndThousands) {
  struct Case {
    const char* in;
    unsigned flags;
    const char* out;
  };
  for (const Case& c :
       {Case{"1.5E+005", 0x0010, "1.5E+05"}, Case{"1.5E+005", 0x0800, "1.5E05"},
        Case{"1.5E+5", 0x0800, "1.5E5"}, Case{"1.5e-005", 0x0010, "1.5e-05"}, Case{"1.5", 0x0010, "1.5"}}) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", c.in);
    EXPECT_STREQ(CompactExponent(buffer, c.flags), c.out) << c.in;
  }
  char compact[] = "1.0e+005";
  EXPECT_STREQ(CompactExponentText(compact), "1.0e+5");
  char compactMinus[] = "2e-010";
  EXPECT_STREQ(CompactExponentText(compactMinus), "2e-10");

  for (auto [in, out] : {std::pair{"0.500", ".5"},
                         {"-0", "0"},
                         {"1.000e+005", "1e+005"},
                         {"007", "7"},
                         {"  12.50  ", "12.5"},
                         {"0.0", "0"},
                         {"-0.250", "-.25"},
                         {"100", "100"}}) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", in);
    EXPECT_STREQ(TrimNumberText(buffer, sizeof buffer), out) << in;
  }

  for (auto [in, out] : {std::pair{"1234567", "1,234,567"},
                         {"-1234", "-1,234"},
                         {"-123", "-123"},
                         {"1234.5678", "1,234.5678"},
                         {"999", "999"}}) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", in);
    InsertThousandsSeparators(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, out) << in;
  }
  char tight[9] = "1234567";  // 7 + 2 is not below 9: no room for a separator
  InsertThousandsSeparators(tight, sizeof tight);
  EXPECT_STREQ(tight, "1234567");
}

TEST(NumberTexts, ClampsAndIntegerTexts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(ClampToInt(3e9), 2147483647);
  EXPECT_EQ(ClampToInt(-3e9), -2147483647 - 1);
  EXPECT_EQ(ClampToInt(-0.5), 0);
  EXPECT_EQ(ClampToInt(-7.9), -7);
  EXPECT_EQ(ClampToInt(nan), -2147483647 - 1);
  EXPECT_EQ(ClampToUInt(-1), 0u);
  EXPECT_EQ(ClampToUInt(nan), 0u);
  EXPECT_EQ(ClampToUInt(5e9), 4294967295u);
  EXPECT_EQ(ClampToUInt(7.9), 7u);

  char buffer[40];
  EXPECT_STREQ(IntToStr(buffer, sizeof buffer, -2147483647 - 1), "-2147483648");
  EXPECT_STREQ(IntToStrRadix(255, buffer, sizeof buffer, 16), "ff");
  EXPECT_STREQ(IntToStrRadix(-1, buffer, sizeof buffer, 16), "ffffffff");
  EXPECT_STREQ(IntToStrRadix(5, buffer, sizeof buffer, 2), "101");
  char small[3];
  EXPECT_STREQ(IntToStr(small, sizeof small, 12345), "12");
  EXPECT_STREQ(NumberSuffixLetters(), "FPNUMKMGTRV");
}
