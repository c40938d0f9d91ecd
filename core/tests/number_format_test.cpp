#include "core/profile/number_format.h"

#include <gtest/gtest.h>

#include <string>

namespace orvx {
namespace {

TEST(FormatSpecParse, NormalisesTextAndReportsChanges) {
  struct Case {
    const char* typed;
    const char* text;
    int digits;
    char letter;
    bool changed;
  };
  const Case cases[] = {
      {"", "3", 3, 0, false},        {"5", "5", 5, 0, false},       {"20", "16", 16, 0, true},
      {"1234", "16", 16, 0, true},   {"17G", "16G", 16, 'G', true}, {"E", "3E", 3, 'E', true},
      {"5 E", "5E", 5, 'E', true},   {"5Ex", "5E", 5, 'E', true},   {"4eg", "4e", 4, 'E', true},
      {" 6F ", "6F", 6, 'F', false}, {"7g", "7g", 7, 'G', false},   {"12x", "12", 12, 0, true},
      {"x", "3", 3, 0, true},        {"-5", "3", 3, 0, true},       {"99999G", "16G", 16, 'G', true},
      {"0E", "0E", 0, 'E', false},
  };
  for (const Case& c : cases) {
    FormatSpec spec;
    EXPECT_EQ(SetFormatSpec(&spec, c.typed), c.changed) << c.typed;
    EXPECT_STREQ(spec.text, c.text) << c.typed;
    EXPECT_EQ(spec.digits, c.digits) << c.typed;
    EXPECT_EQ(spec.letter, c.letter) << c.typed;
  }
}

TEST(FormatSpecParse, LongTextIsCutToTheRecord) {
  FormatSpec spec;
  EXPECT_TRUE(SetFormatSpec(&spec, "  123456789012345 G"));
  EXPECT_STREQ(spec.text, "16");  // the G lies beyond the nine characters kept
}

TEST(FormatSpecFromNumberText, DecimalsAndStyleOfATypedNumber) {
  struct Case {
    const char* typed;
    const char* text;
    char letter;
  };
  const Case cases[] = {{"1.25", "4G", 'G'},
                        {"0.000125", "6G", 'G'},
                        {"3.3k", "4", 0},
                        {"1.5e-3", "4e", 'E'},
                        {" -2.5MEG", "4", 0},
                        {"abc", "4", 0},
                        {"1.00000000000000000000001", "16G", 'G'}};
  for (const Case& c : cases) {
    FormatSpec spec;
    spec.FromNumberText(c.typed);
    EXPECT_STREQ(spec.text, c.text) << c.typed;
    EXPECT_EQ(spec.letter, c.letter) << c.typed;
  }
}

TEST(FormatSpecLabel, TextOfTheLetterWithTheDigits) {
  FormatSpec spec;
  SetFormatSpec(&spec, "5e");
  EXPECT_EQ(spec.GetLabel(), "Exponent, 5 digits");
  SetFormatSpec(&spec, "7");
  EXPECT_EQ(spec.GetLabel(), "Engineering, 7 digits");
  SetFormatSpec(&spec, "2f");
  EXPECT_EQ(spec.GetLabel(), "Fixed, 2 decimals");
  SetFormatSpec(&spec, "16G");
  EXPECT_EQ(spec.GetLabel(), "General, 16 digits");
}

TEST(ValueFormatFromText, ScaleSuffixAndUnitOfATypedValue) {
  struct Case {
    const char* typed;
    char letter;
    char suffix;
    double scale;
    const char* unit;
    unsigned flags;
  };
  const Case cases[] = {
      {"2.5", 'G', 0, 1.0, "", 256},       {"2.5k", 0, 'k', 1e-3, "", 256}, {"5mA", 0, 'm', 1e3, "A", 256},
      {"1MEGHz", 0, 'M', 1e-6, "Hz", 256}, {"1e-3", 'E', 0, 1.0, "", 256},  {"1E-3", 'E', 0, 1.0, "", 0},
      {"none", 'E', 0, 1.0, "", 256},  // not a number: plain layout, then the e of "none"
      {"", 'G', 0, 1.0, "", 256},          {"5V", 0, 'V', 1.0, "V", 256},  // no scale suffix: the letter and
                                                                           // the unit stay
  };
  for (const Case& c : cases) {
    ValueFormat f;
    f.FromText(c.typed);
    EXPECT_EQ(f.digits, 6) << c.typed;
    EXPECT_EQ(f.letter, c.letter) << c.typed;
    EXPECT_EQ(f.suffixLetter, c.suffix) << c.typed;
    EXPECT_DOUBLE_EQ(f.scale, c.scale) << c.typed;
    EXPECT_EQ(f.unitText, c.unit) << c.typed;
    EXPECT_EQ(f.formatFlags, c.flags) << c.typed;
  }
}

TEST(ValueFormatFormat, ModesScalesAndAutoExponent) {
  ValueFormat f;
  f.Clear();
  SetFormatSpec(&f, "4");
  f.SetScaleFromValue(2.5e-6);
  EXPECT_EQ(f.suffixLetter, 'u');
  EXPECT_DOUBLE_EQ(f.scale, 1e6);
  EXPECT_EQ(f.autoExponent, 0);
  char buffer[64];
  EXPECT_STREQ(f.Format(buffer, sizeof buffer, 3.25e-6, 1, 0), "3.2500u");
  EXPECT_STREQ(f.Format(buffer, sizeof buffer, 3.25e-6, 3, 0), "3.2500");  // mode 2: no suffix letter

  f.SetScaleFromValue(4.7e6);
  EXPECT_EQ(f.suffixLetter, 'M');
  EXPECT_STREQ(f.Format(buffer, sizeof buffer, 4.7e6, 1, 2), "4.7000MEG");  // flags exactly 2
  EXPECT_STREQ(f.Format(buffer, sizeof buffer, 4.7e6, 1, 0), "4.7000M");

  // Outside the suffix range the value is written in E notation whatever
  // the letter and mode.
  for (double reference : {2e-16, -3e16}) {
    f.SetScaleFromValue(reference);
    EXPECT_EQ(f.autoExponent, 1) << reference;
    const std::string text = f.Format(buffer, sizeof buffer, reference, 1, 0);
    EXPECT_NE(text.find('E'), std::string::npos) << text;
  }
  f.SetScaleFromValue(0);
  EXPECT_EQ(f.autoExponent, 0);

  // E and F formats never scale.
  SetFormatSpec(&f, "3F");
  f.SetScaleFromValue(2.5e-6);
  EXPECT_EQ(f.suffixLetter, 0);
  EXPECT_DOUBLE_EQ(f.scale, 1.0);
}

TEST(ValueFormatFormat, ScaledWithUnitTextStaysInTheBuffer) {
  ValueFormat f;
  f.FromText("2.5kOhm");
  f.formatFlags |= 0x20;
  char buffer[64];
  EXPECT_STREQ(f.FormatScaled(buffer, sizeof buffer, 4700), "4.7kOhm");
  char tiny[4];
  f.FormatScaled(tiny, sizeof tiny, 4700);
  EXPECT_LT(std::string(tiny).size(), sizeof tiny);
}

TEST(SpinEdit, RadiosDigitsAndSample) {
  FormatSpec spec;
  for (const auto& [text, radio] : {std::pair{"5e", kSpinRadioE}, std::pair{"4G", kSpinRadioG},
                                    std::pair{"2f", kSpinRadioF}, std::pair{"6", kSpinRadioEngineering}}) {
    SetFormatSpec(&spec, text);
    EXPECT_EQ(SpinEditRadioFor(spec), radio) << text;
  }
  SpinEditReadSpec(&spec, 40, kSpinRadioF);
  EXPECT_STREQ(spec.text, "16F");
  SpinEditReadSpec(&spec, -3, kSpinRadioE);
  EXPECT_STREQ(spec.text, "0E");
  SpinEditReadSpec(&spec, 5, kSpinRadioEngineering);
  EXPECT_STREQ(spec.text, "5");
  SpinEditReadSpec(&spec, 3, 0);  // no radio checked: general
  EXPECT_STREQ(spec.text, "3G");
  SpinEditReadSpec(&spec, 3, kSpinRadioF);
  EXPECT_EQ(SpinEditSampleText(spec), "123,456.123");  // flag 1: thousands separators
}

}  // namespace
}  // namespace orvx
