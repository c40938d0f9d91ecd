// The model-parameter record: one per parameter a .MODEL card can carry. The
// records of one device model form its parameter array; a record's index in
// the array is the parameter's number everywhere (value slot, given-flag).
#pragma once

#include <bit>
#include <cstdint>

namespace orvx {

// A value or default equal to this double (compared exactly) means "not
// given": it passes every check and is never written into .MODEL text.
inline constexpr double kNotGiven = 1.232343e18;

inline bool IsNotGiven(double value) { return value == kNotGiven; }

// Value types of a record.
inline constexpr std::uint8_t kValueNumber = 1;
inline constexpr std::uint8_t kValueStateChar = 2;  // state character in the low byte of the slot
inline constexpr std::uint8_t kValueText = 3;       // subcircuit name

// Flag bits of a record.
inline constexpr std::uint32_t kParamWritten = 0x00001;
inline constexpr std::uint32_t kParamSpice2G = 0x00002;
inline constexpr std::uint32_t kParamPspice = 0x00004;
inline constexpr std::uint32_t kParamSpice3 = 0x00008;
inline constexpr std::uint32_t kParamAlwaysWritten = 0x00010;
inline constexpr std::uint32_t kParamResistanceMark = 0x00020;
inline constexpr std::uint32_t kParamBinning = 0x00040;
inline constexpr std::uint32_t kParamStepDefault = 0x00100;
inline constexpr std::uint32_t kParamStepRestricted = 0x00200;
inline constexpr std::uint32_t kParamNeverStepped = 0x00400;
inline constexpr std::uint32_t kParamKitInstance = 0x00800;
inline constexpr std::uint32_t kParamLevel = 0x01000;
inline constexpr std::uint32_t kParamNoTolerance = 0x02000;
inline constexpr std::uint32_t kParamExtendedDiode = 0x04000;
inline constexpr std::uint32_t kParamAddedMark = 0x08000;
inline constexpr std::uint32_t kParamFitted = 0xf0000;

// Largest array the alphabetical index supports.
inline constexpr int kMaxParamsPerArray = 1000;

struct ModelParameter {
  const char* Name;
  double DefaultN;             // default of N-type models and of models without polarity
  double DefaultP;             // default of P-type models
  double LowN, StartN, HighN;  // fitting triple, N-type
  double LowP, StartP, HighP;  // fitting triple, P-type
  std::uint8_t ValueType;
  char Kind;  // value check letter: A + G 1 3 L D 4
  std::uint32_t Flags;
  const char* Description;
  std::int32_t SortIndex;  // record i holds the index of the i-th record in alphabetical order
  // Default text of a text-valued record (value type 3), set by PrepareModelTables.
  const char* DefaultText = nullptr;

  double Default(int polarity) const { return polarity == 1 ? DefaultP : DefaultN; }
  double Low(int polarity) const { return polarity == 1 ? LowP : LowN; }
  double Start(int polarity) const { return polarity == 1 ? StartP : StartN; }
  double High(int polarity) const { return polarity == 1 ? HighP : HighN; }
};

// A state-character value keeps the character in the low byte of the 8-byte
// slot (bit pattern, not a numeric value), so these never use arithmetic.
inline double StateCharSlot(unsigned char c) { return std::bit_cast<double>(static_cast<std::uint64_t>(c)); }
inline unsigned char StateCharOf(double slot) {
  return static_cast<unsigned char>(std::bit_cast<std::uint64_t>(slot) & 0xffu);
}

}  // namespace orvx
