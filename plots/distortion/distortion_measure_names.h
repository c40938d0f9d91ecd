// The distortion measure code: a 32-bit word naming one quantity of a
// harmonic or intermodulation run (a harmonic level, THD, an intermodulation
// product ...), its form (voltage or power, peak or RMS) and its unit; the
// parsing and building of its names, its unit texts and unit class, and the
// validity of a unit on a quantity.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvx {

// Quantity, form and unit bits of a measure code.
inline constexpr std::uint32_t kDistFrequency = 0x1;
inline constexpr std::uint32_t kDistVin = 0x2;
inline constexpr std::uint32_t kDistVout = 0x4;
inline constexpr std::uint32_t kDistPout = 0x8;
inline constexpr std::uint32_t kDistPin = 0x10;
inline constexpr std::uint32_t kDistLevelMask = 0x1f;
inline constexpr std::uint32_t kDistPercent = 0x20;
inline constexpr std::uint32_t kDistDb = 0x40;
inline constexpr std::uint32_t kDistDbm = 0x80;
inline constexpr std::uint32_t kDistPlain = 0x100;
inline constexpr std::uint32_t kDistPeak = 0x200;
inline constexpr std::uint32_t kDistRms = 0x400;
inline constexpr std::uint32_t kDistVoltage = 0x2000;
inline constexpr std::uint32_t kDistPower = 0x4000;
inline constexpr std::uint32_t kDistThd = 0x8000;
inline constexpr std::uint32_t kDistThdn = 0x10000;      // intermodulation: H1, the output at F2
inline constexpr std::uint32_t kDistSinad = 0x20000;     // intermodulation: IM2
inline constexpr std::uint32_t kDistSnr = 0x40000;       // intermodulation: IM3
inline constexpr std::uint32_t kDistHarmonic = 0x80000;  // intermodulation: F1+F2
inline constexpr std::uint32_t kDistGain = 0x100000;     // intermodulation: F2-F1
inline constexpr std::uint32_t kDistPhase = 0x200000;    // intermodulation: 2F2-F1
inline constexpr std::uint32_t kDistH1 = kDistThdn;
inline constexpr std::uint32_t kDistIm2 = kDistSinad;
inline constexpr std::uint32_t kDistIm3 = kDistSnr;
inline constexpr std::uint32_t kDistF1PlusF2 = 0x80000;
inline constexpr std::uint32_t kDistF2MinusF1 = 0x100000;
inline constexpr std::uint32_t kDist2F2MinusF1 = 0x200000;
inline constexpr std::uint32_t kDist2F2PlusF1 = 0x400000;
inline constexpr std::uint32_t kDist2F1MinusF2 = 0x800000;
inline constexpr std::uint32_t kDist2F1PlusF2 = 0x1000000;
inline constexpr std::uint32_t kDistPlusLO = 0x2000000;
inline constexpr std::uint32_t kDistMinusLO = 0x4000000;
inline constexpr std::uint32_t kDistWithNoise = 0x8000000;
inline constexpr std::uint32_t kDistRefF2 = 0x10000000;
inline constexpr std::uint32_t kDistRefOne = 0x20000000;
inline constexpr std::uint32_t kDistUnitMask = kDistPercent | kDistDb | kDistDbm | kDistPlain;

inline constexpr int kDistMaxHarmonic = 16384;

// A measure code; n receives the harmonic number of an "H%d" name (1 when
// none). analysis: 3 harmonic, 4 intermodulation.
std::uint32_t ParseDistMeasureName(int analysis, std::string_view text, int* n);
// The bare name ("THD", "VIN_RMS", "IM3" ...); "" for none.
std::string DistMeasureBaseName(int analysis, std::uint32_t code);

// The scale record of a numeric-output column: the scale factor text
// ("None", "Auto" or a prefix), the unit text ("None", "Auto" or the text
// itself), an explicit unit (empty: none), the unit class and, for "Auto",
// the prefix letter the number format chose for the value (0: none).
struct DistUnitsRecord {
  std::string scaleText = "None";
  std::string unitText = "Auto";
  std::string explicitUnit;
  int unitIndex = -1;
  char autoPrefix = 0;
};

// Display name: form 0 name and unit, 1 the name alone, 2 the long form
// with "=" and the expansion, 3 the expansion without "=", 4 the expansion
// listing every product. units may be null.
std::string FormatDistMeasureName(int analysis, std::uint32_t code, int n, int form,
                                  const DistUnitsRecord* units = nullptr);
std::string FormatDistMeasureUnits(std::uint32_t code, const DistUnitsRecord* units = nullptr);
// The text a circuit file keeps for a quantity: its name with the unit
// ("H3V(dB)", "POUT(dB)"; an intermodulation name lists its products), or,
// when no name gives back the same code (and a harmonic's number n; other
// codes travel as names with n up to 1), the code itself as "0x<hex>" with
// ":<n>" for a number above 1.
std::string DistQuantityFileText(int analysis, std::uint32_t code, int n);
// The code of such a text (either form; case does not matter); n gets the
// number of a harmonic (1 when a code gives none) or the number a code
// gives, and is left alone otherwise; 0 when the text names no quantity.
std::uint32_t ParseDistQuantityFileText(int analysis, std::string_view text, int* n);
// Index in the engineering formatter's unit table, -1 for none.
int DistMeasureUnitKind(int analysis, std::uint32_t code);
// The frequency has no dB or dBm, VIN and VOUT have no dBm.
bool IsDistMeasureCodeValid(std::uint32_t code);

// The X and Y codes of a distortion plot record made to agree: X's peak or
// RMS choice is given to both and, unless the plot kind is 7, an X unit that
// is not exactly dB or dBm gets dB. True when a peak/RMS choice changed.
bool NormalizeDistAxisUnits(std::uint32_t* xCode, std::uint32_t* yCode, int plotKind);

}  // namespace orvx
