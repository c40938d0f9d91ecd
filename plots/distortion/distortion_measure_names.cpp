/*
 * Translates distortion measures between a 32-bit code of flag bits and text, in both directions.
 * The parser works on a copy of the name and takes out the words it knows, so the order of its
 * searches is part of the grammar. The formatters put a name together from the same bits. The
 * file-text pair joins the two: a name is written only when parsing it returns the code it came
 * from, otherwise the number is. The last functions read the bits to choose a unit, refuse unfit
 * combinations and match the two axes of a plot.
 */
#include "plots/distortion/distortion_measure_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "catalog/analysis_kinds.h"
#include "plots/numeric_output/waveform_values.h"

namespace orvx {
namespace {

bool Harmonic(int analysis) { return analysis == kAnalysisHmDistortion; }

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

std::size_t FindWord(const std::string& text, std::string_view word, bool ignoreCase = true) {
  if (word.empty() || word.size() > text.size()) return std::string::npos;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    const std::string_view here(text.data() + i, word.size());
    if (ignoreCase ? EqualNoCase(here, word) : here == word) return i;
  }
  return std::string::npos;
}

// Finds the word and blanks it out so later searches do not see it again.
bool TakeWord(std::string& text, std::string_view word, bool ignoreCase = true) {
  // Spaces of the same length keep the neighbours apart: taking IM2 out of "IM2N" leaves three
  // blanks and the N, and no new word can form.
  const std::size_t at = FindWord(text, word, ignoreCase);
  if (at == std::string::npos) return false;
  std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(at), word.size(), ' ');
  return true;
}

struct Word {
  const char* text;
  std::uint32_t bit;
};

// The first word of the list that the text holds (in list order), taken.
std::uint32_t TakeFirst(std::string& text, std::initializer_list<Word> words) {
  for (const Word& w : words)
    if (TakeWord(text, w.text)) return w.bit;
  return 0;
}

std::uint32_t ParseUnit(std::string& text) {
  if (TakeWord(text, "(%)", false)) return kDistPercent;
  if (TakeWord(text, "(dB)")) return kDistDb;
  if (TakeWord(text, "(dBm)")) return kDistDbm;
  return kDistPlain;
}

bool RatioQuantity(int analysis, std::uint32_t code) {
  if (Harmonic(analysis)) return (code & (kDistThd | kDistThdn | kDistSinad | kDistSnr)) != 0;
  return (code & (kDistIm2 | kDistIm3)) != 0;
}

}  // namespace

// Accepts any text: a name without known words still comes back as a plain peak power, which
// NamesQuantity sorts out for the file reader. "IM3_RMSNV(dB)" loses _RMS, IM3 and N in turn, has
// no product or reference, gets the downward shift by default, then voltage from the V and dB from
// the unit.
std::uint32_t ParseDistMeasureName(int analysis, std::string_view name, int* n) {
  if (n) *n = 1;
  std::string text(name.substr(0, 200));
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  text.erase(0, std::min(text.size(), static_cast<std::size_t>(
                                          std::find_if_not(text.begin(), text.end(), blank) - text.begin())));

  std::uint32_t code = TakeWord(text, "_RMS") ? kDistRms : kDistPeak;
  // A lone "F", with or without its unit after it.
  const std::size_t word = std::min(text.find('('), text.size());
  // The word ends at the parenthesis or at the end of the text, so "F" and "F(dB)" match while
  // "F2-F1" goes on. The letter means the frequency in a harmonic run and VIN in the other.
  if (word == 1 && Upper(text[0]) == 'F') {
    text[0] = ' ';
    return code | (Harmonic(analysis) ? kDistFrequency : kDistVin) | ParseUnit(text);
  }
  // Level names return before the search for V below, which VIN and VOUT would satisfy, so their
  // codes carry neither the voltage nor the power bit.
  if (const std::uint32_t level =
          TakeFirst(text, {{"VIN", kDistVin}, {"VOUT", kDistVout}, {"POUT", kDistPout}, {"PIN", kDistPin}}))
    return code | level | ParseUnit(text);

  if (Harmonic(analysis)) {
    if (text.size() >= 2 && Upper(text[0]) == 'H' && std::isdigit(static_cast<unsigned char>(text[1]))) {
      std::size_t end = 1;
      long value = 0;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
        // The cap keeps a long row of digits from overflowing. The clamp then brings the number
        // into 1 to kDistMaxHarmonic, so "H0" reads as 1.
        value = std::min<long>(value * 10 + (text[end] - '0'), 1000000);
        ++end;
      }
      std::fill_n(text.begin(), end, ' ');
      if (n) *n = static_cast<int>(std::clamp<long>(value, 1, kDistMaxHarmonic));
      code |= kDistHarmonic;
    } else {
      // THDN stands before THD because THD would be found inside it.
      code |= TakeFirst(text, {{"THDN", kDistThdn},
                               {"THD", kDistThd},
                               {"SINAD", kDistSinad},
                               {"SNR", kDistSnr},
                               {"GAIN", kDistGain},
                               {"PHASE", kDistPhase}});
    }
  } else {
    code |= TakeFirst(text, {{"H1", kDistH1}, {"IM2", kDistIm2}, {"IM3", kDistIm3}});
    if (TakeWord(text, "N")) code |= kDistWithNoise;
    // These go before the shorter products, since "2F2-F1" contains "F2-F1", and all products go
    // before F2 and 1, which would otherwise be read as references. At most one of the four is
    // taken; DistQuantityFileText notices when a code with more does not come back and writes its
    // number.
    code |= TakeFirst(text, {{"2F2-F1", kDist2F2MinusF1},
                             {"2F2+F1", kDist2F2PlusF1},
                             {"2F1-F2", kDist2F1MinusF2},
                             {"2F1+F2", kDist2F1PlusF2}});
    code |= TakeFirst(text, {{"F1+F2", kDistF1PlusF2}, {"F2-F1", kDistF2MinusF1}});
    if (TakeWord(text, "+FL")) {
      code |= kDistPlusLO;
    } else {
      TakeWord(text, "-FL");
      code |= kDistMinusLO;  // every product not shifted up is shifted down
    }
    if (TakeWord(text, "F2")) code |= kDistRefF2;
    if (TakeWord(text, "1")) code |= kDistRefOne;
  }
  code |= FindWord(text, "V", false) != std::string::npos ? kDistVoltage : kDistPower;
  return code | ParseUnit(text);
}

// The bits are tested in a fixed order, so a code with several quantities is named by the first
// that matches. H%d is returned as a pattern for FormatDistMeasureName to fill in. The _RMS
// ending, added when the peak bit is missing, goes only to names made with form.
std::string DistMeasureBaseName(int analysis, std::uint32_t code) {
  const bool peak = (code & kDistPeak) != 0;
  const auto form = [peak](const char* name) { return std::string(name) + (peak ? "" : "_RMS"); };
  if (code & kDistFrequency) return "F";
  if (code & kDistVin) return form("VIN");
  if (code & kDistVout) return form("VOUT");
  if (code & kDistPout) return form("POUT");
  if (code & kDistPin) return form("PIN");
  if (Harmonic(analysis)) {
    if (code & kDistThd) return "THD";
    if (code & kDistThdn) return "THDN";
    if (code & kDistSinad) return "SINAD";
    if (code & kDistSnr) return "SNR";
    if (code & kDistHarmonic) return form("H%d");
    if (code & kDistGain) return "GAIN";
    if (code & kDistPhase) return "PHASE";
    return {};
  }
  if (code & kDistH1) return form("H1");
  if (code & kDistIm2) return form("IM2");
  if (code & kDistIm3) return form("IM3");
  return {};
}

std::string FormatDistMeasureUnits(std::uint32_t code, const DistUnitsRecord* units) {
  const char* byBits = (code & kDistPercent) ? "%" : (code & kDistDb) ? "dB" : (code & kDistDbm) ? "dBm" : "";
  if (!units) return byBits;
  std::string text;
  if (EqualNoCase(units->scaleText, "Auto")) {
    // In SPICE number notation a lone M means milli, so mega is spelled MEG.
    if (units->autoPrefix == 'M')
      text = "MEG";
    else if (units->autoPrefix)
      text = std::string(1, units->autoPrefix);
  } else if (!EqualNoCase(units->scaleText, "None")) {
    text = units->scaleText;
  }
  const bool autoUnit = EqualNoCase(units->unitText, "Auto");
  if (autoUnit && !units->explicitUnit.empty()) return text + units->explicitUnit;
  // For these unit settings the code has the last word: a record set to dB with a percent code
  // shows %. When the code has none of the three, a record set to dB adds its own text at the end.
  if ((autoUnit || EqualNoCase(units->unitText, "%") || EqualNoCase(units->unitText, "dB") ||
       EqualNoCase(units->unitText, "dBm")) &&
      *byBits)
    return text + byBits;
  if (EqualNoCase(units->unitText, "None")) return text;
  if (autoUnit) {
    // The formatter's unit table, by the index the unit class gives.
    static const std::uint64_t kBits[] = {0x1,        0x2,        0x4,        0x8,        0x10,      0x20,
                                          0x40,       0x80,       0x100,      0x200,      0x400,     0x800,
                                          0x1000,     0x2000,     0x4000,     0x8000,     0x10000,   0x20000,
                                          1ull << 36, 1ull << 37, 1ull << 42, 1ull << 46, 1ull << 47};
    // The index is a place in the table, not a bit number: place 18 holds bit 36. An index outside
    // the table adds no unit.
    if (units->unitIndex >= 0 && units->unitIndex < static_cast<int>(std::size(kBits)))
      text += UnitNameOfBit(kBits[units->unitIndex]);
    return text;
  }
  return text + units->unitText;
}

// Forms 0 and 1 give the short name, 1 without its unit; 2 adds "=" and the formula, 3 the formula
// alone, 4 the formula with every product bit named. A peak IM2 voltage in dB with F2-F1, the
// downward shift and reference F2 gives "IM2V(dB)(F2-F1-FL) / F2" in form 3. Harmonic measures
// have no formula, and level codes return the bare name in any form.
std::string FormatDistMeasureName(int analysis, std::uint32_t code, int n, int form,
                                  const DistUnitsRecord* units) {
  if (code & kDistLevelMask) return DistMeasureBaseName(analysis, code);
  const char letter = (code & kDistVoltage) ? 'V' : 'P';
  const std::string unit = FormatDistMeasureUnits(code, units);
  std::string text;
  if (Harmonic(analysis)) {
    if (code & kDistHarmonic) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, (code & kDistRms) ? "H%d_RMS" : "H%d",
                    std::clamp(n, 1, kDistMaxHarmonic));
      text = buffer;
    } else {
      text = DistMeasureBaseName(analysis, code);
    }
    text += letter;
    if (form != 1 && !unit.empty()) text += "(" + unit + ")";
    return text;
  }
  text = DistMeasureBaseName(analysis, code);
  if (code & kDistWithNoise) text += 'N';
  text += letter;
  if (form != 1 && !unit.empty()) text += "(" + unit + ")";
  if (form < 2) return text;
  if (form == 2) text += '=';
  if (code & kDistH1) {
    if (form == 2) text += "Magnitude of First Harmonic (F2)";
    if (form != 4) return text;
  }
  text += '(';
  bool first = true;
  const auto product = [&](std::uint32_t bit, const char* name) {
    if (!(code & bit)) return;
    if (!first) text += " + ";
    text += name;
    first = false;
  };
  if (form == 4 || (code & kDistIm2)) {
    product(kDistF1PlusF2, "F1+F2");
    product(kDistF2MinusF1, "F2-F1");
  }
  if (form == 4 || (code & kDistIm3)) {
    product(kDist2F2MinusF1, "2F2-F1");
    product(kDist2F2PlusF1, "2F2+F1");
    product(kDist2F1MinusF2, "2F1-F2");
    product(kDist2F1PlusF2, "2F1+F2");
  }
  if (code & kDistPlusLO)
    text += "+FL";
  else if (code & kDistMinusLO)
    text += "-FL";
  text += ") / ";
  const bool f2 = (code & kDistRefF2) != 0, one = (code & kDistRefOne) != 0;
  if (f2 && one)
    text += "(F2 + 1)";
  else if (f2)
    text += "F2";
  else if (one)
    text += "1";
  return text;
}

namespace {

// Whether a parsed name held a quantity word at all (the name parser gives
// a word it does not know the plain peak power).
bool NamesQuantity(int analysis, std::uint32_t code) {
  constexpr std::uint32_t kHarmonicWords =
      kDistThd | kDistThdn | kDistSinad | kDistSnr | kDistHarmonic | kDistGain | kDistPhase;
  constexpr std::uint32_t kIntermodulationWords = kDistH1 | kDistIm2 | kDistIm3 | kDistF1PlusF2 | kDistF2MinusF1 |
                                                  kDist2F2MinusF1 | kDist2F2PlusF1 | kDist2F1MinusF2 |
                                                  kDist2F1PlusF2;
  // The oscillator shift, the unit and the voltage or power bit are left out of the masks because
  // the parser can set them without finding any known word.
  return (code & (kDistLevelMask | (Harmonic(analysis) ? kHarmonicWords : kIntermodulationWords))) != 0;
}

std::string CodeText(std::uint32_t code, int n) {
  char text[32];
  if (n > 1)
    std::snprintf(text, sizeof text, "0x%X:%d", code, n);
  else
    std::snprintf(text, sizeof text, "0x%X", code);
  return text;
}

}  // namespace

// Tries the readable name first and keeps it only if it parses back to the same code and, for a
// harmonic, the same number. Otherwise the hexadecimal form is written, such as "0x50:3" for code
// 0x50 and n 3.
std::string DistQuantityFileText(int analysis, std::uint32_t code, int n) {
  std::string name;
  // FormatDistMeasureName leaves the unit off level names, so it is added here; without it the
  // unit bit would be lost on reading.
  if (code & kDistLevelMask) {
    name = DistMeasureBaseName(analysis, code);
    const std::string unit = FormatDistMeasureUnits(code);
    if (!name.empty() && !unit.empty()) name += "(" + unit + ")";
  } else {
    // Every product of an intermodulation code is named, not only those of
    // its kind, so that all of them come back.
    name = FormatDistMeasureName(analysis, code, std::max(n, 1), Harmonic(analysis) ? 3 : 4);
  }
  // Only the number of a harmonic travels with its name; another code keeps
  // a number above 1 (a product's place in a list) in the code form.
  const bool numbered = Harmonic(analysis) && (code & kDistHarmonic);
  if (!numbered && n > 1) return CodeText(code, n);
  std::string upper = name;
  for (char& c : upper) c = Upper(c);
  for (const std::string& text : {name, upper}) {
    int back = 0;
    if (name.empty() || ParseDistQuantityFileText(analysis, text, &back) != code ||
        (numbered && back != std::clamp(n, 1, kDistMaxHarmonic)))
      return CodeText(code, n);
  }
  return name;
}

// Gives 0 for text that names nothing. n is written for a harmonic or when a number follows a
// hexadecimal code; otherwise the caller's value stays.
std::uint32_t ParseDistQuantityFileText(int analysis, std::string_view text, int* n) {
  std::size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
  text.remove_prefix(first);
  if (text.size() > 2 && text[0] == '0' && Upper(text[1]) == 'X') {
    std::uint32_t code = 0;
    std::size_t at = 2;
    // At most eight digits are read, places 2 to 9, which just fills 32 bits.
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])) && at < 10; ++at)
      code = code * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(text[at]))
                                                        ? text[at] - '0'
                                                        : Upper(text[at]) - 'A' + 10);
    if (at == 2) return 0;
    if (at < text.size() && text[at] == ':') {
      long number = 0;
      for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        number = std::min<long>(number * 10 + (text[at] - '0'), 1000000);
      if (n) *n = static_cast<int>(number);
    } else if (n && (code & kDistHarmonic)) {
      *n = 1;  // the writer leaves out the first harmonic's number
    }
    return code;
  }
  int number = 1;
  const std::uint32_t code = ParseDistMeasureName(analysis, text, &number);
  if (!NamesQuantity(analysis, code)) return 0;
  if (n && Harmonic(analysis) && (code & kDistHarmonic)) *n = number;
  return code;
}

// Gives -1 where no unit applies, as for a ratio in decibels. A plain THD of voltages gets the
// voltage ratio, a plain IM3 of voltages stays in volts, and IM3 in percent gets the ratio again.
int DistMeasureUnitKind(int analysis, std::uint32_t code) {
  static const int kWatt = UnitIndexOfBit(0x20000), kVolt = UnitIndexOfBit(0x1),
                   kHertz = UnitIndexOfBit(0x2000), kWattRatio = UnitIndexOfBit(1ull << 46),
                   kVoltRatio = UnitIndexOfBit(1ull << 47);
  const bool ratio = RatioQuantity(analysis, code);
  if (ratio && (code & (kDistDb | kDistDbm))) return -1;
  int unit = -1;
  if (code & (kDistPower | kDistPin | kDistPout))
    unit = kWatt;
  else if (code & (kDistVoltage | kDistVout | kDistVin))
    unit = kVolt;
  else if (code & kDistFrequency)
    unit = kHertz;
  const bool asRatio = (code & kDistPercent) || (Harmonic(analysis) && ratio && (code & kDistPlain));
  if (asRatio && unit == kWatt)
    unit = kWattRatio;
  else if (asRatio && unit == kVolt)
    unit = kVoltRatio;
  return unit;
}

bool IsDistMeasureCodeValid(std::uint32_t code) {
  if ((code & kDistFrequency) && (code & (kDistDb | kDistDbm))) return false;
  // dBm is a power level relative to 1 mW, so a voltage may be in dB but not in dBm.
  if ((code & (kDistVin | kDistVout)) && (code & kDistDbm)) return false;
  return true;
}

// The x axis decides: with its RMS bit set y becomes RMS too, otherwise both become peak. The
// result reports a change of that form only, not a dB bit added to x. Outside plot kind 7, a plain
// RMS x with a peak y ends as RMS on both, x in dB, and true.
bool NormalizeDistAxisUnits(std::uint32_t* xCode, std::uint32_t* yCode, int plotKind) {
  const std::uint32_t form = (*xCode & kDistRms) ? kDistRms : kDistPeak;
  const std::uint32_t formBits = kDistRms | kDistPeak;
  const bool changed = (*xCode & formBits) != form || (*yCode & formBits) != form;
  *xCode = (*xCode & ~formBits) | form;
  *yCode = (*yCode & ~formBits) | form;
  const std::uint32_t unit = *xCode & (kDistDb | kDistDbm);
  if (plotKind != 7 && unit != kDistDb && unit != kDistDbm) *xCode |= kDistDb;
  return changed;
}

}  // namespace orvx
