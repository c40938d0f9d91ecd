// Digital states of the expression language ("0RF1XZ?", carried as 504 +
// state), their NOT/AND/OR/XOR tables, and the two small evaluators of the
// postfix item lists that digital primitives compile their logic and
// pin-delay expressions into.
#pragma once

#include <cstdint>

namespace orvx {

inline constexpr char kDigitalStateLetters[] = "0RF1XZ?";
inline constexpr int kStateLow = 0, kStateRising = 1, kStateFalling = 2, kStateHigh = 3, kStateUnknown = 4,
                     kStateHighZ = 5;

// Index of a state letter, either case; -1 for anything else.
int DigitalStateFromChar(char c);

extern const uint8_t kDigitalNot[8];
extern const uint8_t kDigitalAnd[8][8];
extern const uint8_t kDigitalOr[8][8];
extern const uint8_t kDigitalXor[8][8];

struct DigitalItem {
  int32_t op = 0;
  int32_t arg = 0;
};

struct DigitalPinRecord {
  int32_t changeTime = 0;   // time of the pin's last change
  int32_t changeState = 0;  // state of that change
  int32_t now = 0;          // the current time
  int32_t state = 0;        // the pin's current state
};

struct DigitalDelay {
  int32_t min = 0, typ = 0, max = 0;
};

// A primitive's expression with the states and records of its pins.
struct DigitalExpressionRecord {
  int32_t kind = 0;  // kinds 6 and 7 evaluate transitions
  int32_t count = 0;
  const DigitalItem* items = nullptr;
  const uint8_t* pinStates = nullptr;
  const DigitalPinRecord* pins = nullptr;
  int32_t pinCount = 0;
};

inline constexpr int kDigitalStackSize = 1050;
inline constexpr uint8_t kEmptyPinDelayState = 49;

// Computes the state left on top of the logic expression; items with other
// ops are skipped. 0, or 15055 when the list needs more stack than there is,
// takes values that are not there or names a pin the primitive lacks.
int EvaluateDigitalExpression(const DigitalExpressionRecord& record, uint8_t& state);

// Evaluates a pin-delay expression for the transition from oldState to
// newState; the chosen delay triple goes to delay, the final top value's low
// byte to state (each when given). 0, or 15055 for an op it does not handle
// or a malformed list. An empty list gives the state byte 49.
int GetTotalPinDly(const DigitalExpressionRecord& record, int newState, int oldState, DigitalDelay* delay,
                   uint8_t* state);
int EvaluatePinDelayState(const DigitalExpressionRecord& record, uint8_t* state);

// Level of a state for the transition tests: the low three bits, falling
// taken as low and rising as high.
int TransitionLevel(int state);

}  // namespace orvx
