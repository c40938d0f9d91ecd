#include "digital/digital_state.h"

#include <algorithm>
#include <cmath>

namespace orvx {

namespace {
constexpr std::uint8_t O = kLevel0, R = kLevelRise, F = kLevelFall, I = kLevel1, X = kLevelX;
constexpr double kSmallestLimit = 0.001;
constexpr double kDefaultDrvf = 2, kDefaultDrvz = 20000;
}  // namespace

const std::uint8_t InvertLevel[8] = {3, 2, 1, 0, 4, 4, 4, 0};

const std::uint8_t XorTable[8][8] = {
    {O, F, R, I, X, X, X, X}, {F, X, R, R, X, X, X, X}, {R, R, X, F, X, X, X, X}, {I, R, F, O, X, X, X, X},
    {X, X, X, X, X, X, X, X}, {X, X, X, X, X, X, X, X}, {X, X, X, X, X, X, X, X}, {X, X, X, X, X, X, X, X}};

const std::uint8_t OrTable[8][8] = {
    {O, R, F, I, X, X, X, X}, {R, R, F, I, X, X, X, X}, {F, F, F, I, X, X, X, X}, {I, I, I, I, I, X, X, X},
    {X, X, X, I, X, X, X, X}, {X, X, X, X, X, X, X, X}, {X, X, X, X, X, X, X, X}, {X, X, X, X, X, X, X, X}};

const std::uint8_t AndTable[8][8] = {
    {O, O, O, O, O, X, X, X}, {O, R, R, R, X, X, X, X}, {O, R, F, F, X, X, X, X}, {O, R, F, I, X, X, X, X},
    {O, X, X, X, X, X, X, X}, {X, X, X, X, X, X, X, X}, {X, X, X, X, X, X, X, X}, {X, X, X, X, X, X, X, X}};

char DigitalStateChar(int word) { return IsDriven(word) ? kLevelLetters[std::min(LevelOf(word), 6)] : 'Z'; }

int DigitalStateFromChar(int letter) {
  const int upper = letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter;
  for (int level = 0; kLevelLetters[level]; ++level)
    if (kLevelLetters[level] == upper) return level;
  return -1;
}

int SettledLevel(int word) {
  const int level = LevelOf(word);
  if (level == kLevelRise) return kLevel1;
  if (level == kLevelFall) return kLevel0;
  return level;
}

int TransitionKind(int newWord, int oldWord) {
  const int g = LevelOf(newWord), p = LevelOf(oldWord);
  if (g == p) return 4;
  switch (g) {
    case kLevelRise:
    case kLevel1:
      return 1;
    case kLevelX:
      return (p == kLevel0 || p == kLevelRise || p == kLevelFall) ? 1 : 2;
    case kLevel0:
    case kLevelFall:
      return 2;
    default:  // 'Z', '?' and no level
      return 3;
  }
}

int DriveStrength(double resistance, double& digdrvf, double& digdrvz, bool* fellBack) {
  if (digdrvz < kSmallestLimit) digdrvz = kSmallestLimit;
  if (digdrvf < kSmallestLimit) digdrvf = kSmallestLimit;
  const bool bad = !(digdrvz > digdrvf);
  if (fellBack) *fellBack = bad;
  if (bad) {
    digdrvf = kDefaultDrvf;
    digdrvz = kDefaultDrvz;
  }
  const double r = std::clamp(std::isnan(resistance) ? digdrvz : resistance, digdrvf, digdrvz);
  // The log difference is cut toward zero before it is scaled: the
  // strengths of existing circuits depend on it (50 ohm gives 34).
  const double inner = std::trunc(std::log(r) - std::log(digdrvz));
  const double s = std::trunc(inner * 63 / (std::log(digdrvf) - std::log(digdrvz)));
  return static_cast<int>(std::clamp(s, 0.0, 63.0));
}

}  // namespace orvx
