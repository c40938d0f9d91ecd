// The 16-bit word a digital node carries (level and drive strength), the
// level tables every gate function uses, and the drive strength a gate gets
// from its output resistances.
#pragma once

#include <cstdint>

namespace orvx {

using DigitalState = std::int16_t;

// Levels (bits 0-2 of a word).
inline constexpr int kLevel0 = 0;
inline constexpr int kLevelRise = 1;  // 'R'
inline constexpr int kLevelFall = 2;  // 'F'
inline constexpr int kLevel1 = 3;
inline constexpr int kLevelX = 4;
inline constexpr int kLevelZ = 5;
inline constexpr int kLevelUnknown = 6;  // '?'
inline constexpr int kNoLevel = 7;

inline constexpr int kWordMask = 0x1ff;      // level and strength
inline constexpr int kStrengthMask = 0x1f8;  // strength bits 3-8
inline constexpr int kStrongestDrive = 63;
inline constexpr char kLevelLetters[] = "0RF1XZ?";

// Full-strength words the case start and forced states use.
inline constexpr int kStrong0Word = 504;
inline constexpr int kStrong1Word = 507;
inline constexpr int kStrongXWord = 508;    // 0x1fc
inline constexpr int kBareUnknownWord = 4;  // 'X' without strength

inline int LevelOf(int word) { return word & 7; }
inline int StrengthOf(int word) { return (word & kStrengthMask) >> 3; }
inline bool IsDriven(int word) { return (word & kStrengthMask) != 0; }
inline int MakeWord(int level, int strength) { return (strength << 3) | level; }

// The letter shown for a word: its level's letter, 'Z' when undriven.
char DigitalStateChar(int word);
// The level a typed state letter names (case ignored); -1 for no letter.
int DigitalStateFromChar(int letter);
// 'R' settles to '1', 'F' to '0'; every other level is its own.
int SettledLevel(int word);
// Levels high-driven: every level whose settled level is not '0'.
inline bool UsesHighDrive(int level) { return level != kLevel0 && level != kLevelFall; }

// Index = level 0-7. Row = first operand (value so far), column = second.
extern const std::uint8_t InvertLevel[8];
extern const std::uint8_t XorTable[8][8];
extern const std::uint8_t OrTable[8][8];
extern const std::uint8_t AndTable[8][8];

// The change of a pin from old to new word: 1 rising, 2 falling, 3 to high
// impedance or unknown, 4 no change of level.
int TransitionKind(int newWord, int oldWord);

// The drive strength of an output resistance against the global limits
// DIGDRVF (strongest) and DIGDRVZ (weakest). The limits are raised to 1e-3
// ohm when smaller (written back); limits that do not leave DIGDRVZ above
// DIGDRVF would divide by zero or invert the scale, so they fall back to
// the defaults 2 and 20K (written back; `fellBack` tells).
int DriveStrength(double resistance, double& digdrvf, double& digdrvz, bool* fellBack = nullptr);

}  // namespace orvx
