// Digital state tables and the two evaluators of digital primitives.
#include "expr/eval/digital_expressions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/errors/result_codes.h"

namespace orvx {
namespace {

// The tables as the state letters "0RF1XZ?" read them, row = left state,
// two spare states at the end of each row.
TEST(DigitalTables, MatchByteForByte) {
  const uint8_t notTable[8] = {3, 2, 1, 0, 4, 4, 4, 0};
  const uint8_t andTable[8][8] = {
      {0, 0, 0, 0, 0, 4, 4, 4}, {0, 1, 1, 1, 4, 4, 4, 4}, {0, 1, 2, 2, 4, 4, 4, 4}, {0, 1, 2, 3, 4, 4, 4, 4},
      {0, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
  const uint8_t orTable[8][8] = {{0, 1, 2, 3, 4, 4, 4, 4}, {1, 1, 2, 3, 4, 4, 4, 4}, {2, 2, 2, 3, 4, 4, 4, 4},
                                 {3, 3, 3, 3, 3, 4, 4, 4}, {4, 4, 4, 3, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4},
                                 {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
  const uint8_t xorTable[8][8] = {
      {0, 2, 1, 3, 4, 4, 4, 4}, {2, 4, 1, 1, 4, 4, 4, 4}, {1, 1, 4, 2, 4, 4, 4, 4}, {3, 1, 2, 0, 4, 4, 4, 4},
      {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(std::memcmp(kDigitalNot, notTable, sizeof notTable), 0);
  EXPECT_EQ(std::memcmp(kDigitalAnd, andTable, sizeof andTable), 0);
  EXPECT_EQ(std::memcmp(kDigitalOr, orTable, sizeof orTable), 0);
  EXPECT_EQ(std::memcmp(kDigitalXor, xorTable, sizeof xorTable), 0);
  EXPECT_STREQ(kDigitalStateLetters, "0RF1XZ?");
}

DigitalExpressionRecord Record(const std::vector<DigitalItem>& items, const std::vector<uint8_t>& pins,
                               int kind = 0, const std::vector<DigitalPinRecord>* records = nullptr) {
  DigitalExpressionRecord r;
  r.kind = kind;
  r.count = static_cast<int32_t>(items.size());
  r.items = items.data();
  r.pinStates = pins.data();
  r.pinCount = static_cast<int32_t>(pins.size());
  r.pins = records ? records->data() : nullptr;
  return r;
}

TEST(DigitalExpressions, LogicExpressionThroughTheTables) {
  // ~(A & B) | C over every state of A, B and C.
  std::vector<DigitalItem> items = {{142, 0}, {142, 1}, {115, 0}, {114, 0}, {143, 2}, {117, 0}, {77, 0}};
  for (uint8_t a = 0; a < 7; ++a)
    for (uint8_t b = 0; b < 7; ++b)
      for (uint8_t c = 0; c < 7; ++c) {
        std::vector<uint8_t> pins = {a, b, c};
        uint8_t state = 99;
        ASSERT_EQ(EvaluateDigitalExpression(Record(items, pins), state), 0);
        EXPECT_EQ(state, kDigitalOr[kDigitalNot[kDigitalAnd[a][b]]][c]);
      }
}

TEST(DigitalExpressions, MalformedListsFailInsteadOfOverrunning) {
  std::vector<uint8_t> pins = {1, 200};  // a pin byte beyond the tables reads as X
  uint8_t state = 0;
  std::vector<DigitalItem> bigState = {{142, 1}, {114, 0}};
  EXPECT_EQ(EvaluateDigitalExpression(Record(bigState, pins), state), 0);
  EXPECT_EQ(state, kDigitalNot[4]);
  std::vector<DigitalItem> missingPin = {{142, 5}};
  EXPECT_EQ(EvaluateDigitalExpression(Record(missingPin, pins), state), kErrAlreadyReported);
  std::vector<DigitalItem> underflow = {{140, 3}, {115, 0}};
  EXPECT_EQ(EvaluateDigitalExpression(Record(underflow, pins), state), kErrAlreadyReported);
  std::vector<DigitalItem> deep(kDigitalStackSize + 1, DigitalItem{140, 3});
  EXPECT_EQ(EvaluateDigitalExpression(Record(deep, pins), state), kErrAlreadyReported);
  EXPECT_EQ(GetTotalPinDly(Record(deep, pins), 3, 0, nullptr, &state), kErrAlreadyReported);
  std::vector<DigitalItem> unknown = {{140, 3}, {999, 0}};
  EXPECT_EQ(GetTotalPinDly(Record(unknown, pins), 3, 0, nullptr, &state), kErrAlreadyReported);
}

TEST(DigitalExpressions, TransitionTests) {
  // TRN_LH alone: 1 for 0 -> 1 and 0 -> R; 0 otherwise.
  std::vector<DigitalItem> lh = {{274, 0}};
  std::vector<uint8_t> pins;
  struct Case {
    int item, oldState, newState, expected;
  } cases[] = {
      {274, 0, 3, 1},
      {274, 0, 1, 1},
      {274, 2, 3, 1},
      {274, 3, 0, 0},
      {274, 0, 4, 1},
      {289, 4, 0, 1},  // X -> 0 counts as a fall
      {289, 3, 2, 1},
      {292, 3, 5, 1},
      {321, 5, 0, 1},
      {328, 5, 3, 1},
      {385, 1, 0, 1},
      {386, 4, 1, 1},
      {386, 0, 4, 1} /* 0 -> X counts as a rise */,
      {388, 0, 5, 1},
      {280, 0, 5, 1},
      {296, 0, 5, 0},
  };
  for (const Case& c : cases) {
    std::vector<DigitalItem> items = {{c.item, 0}};
    uint8_t state = 99;
    ASSERT_EQ(GetTotalPinDly(Record(items, pins, 6), 504 + c.newState, 504 + c.oldState, nullptr, &state), 0);
    EXPECT_EQ(state, c.expected) << c.item << " " << c.oldState << "->" << c.newState;
  }
  // Kind 7 takes values without the marker bits as Z; other kinds see level 0.
  uint8_t state = 99;
  std::vector<DigitalItem> zh = {{322, 0}};
  ASSERT_EQ(GetTotalPinDly(Record(zh, pins, 7), 507, 2, nullptr, &state), 0);
  EXPECT_EQ(state, 1);
  ASSERT_EQ(GetTotalPinDly(Record(lh, pins, 0), 507, 504, nullptr, &state), 0);
  EXPECT_EQ(state, 0);
}

TEST(DigitalExpressions, DelaySelection) {
  std::vector<uint8_t> pins = {3};
  // IF TRN_LH DELAY(1,2,3) ELSE DELAY(4,5,6): items 151 then 134.
  std::vector<DigitalItem> items = {{274, 0}, {140, 1}, {140, 2}, {140, 3}, {151, 0},
                                    {140, 4}, {140, 5}, {140, 6}, {134, 0}};
  DigitalDelay d;
  ASSERT_EQ(GetTotalPinDly(Record(items, pins, 6), 507, 504, &d, nullptr), 0);
  EXPECT_EQ(d.min, 1);
  EXPECT_EQ(d.max, 3);
  ASSERT_EQ(GetTotalPinDly(Record(items, pins, 6), 504, 507, &d, nullptr), 0);
  EXPECT_EQ(d.min, 4);
  EXPECT_EQ(d.typ, 5);
  // DELAY (512) takes the triple and goes on; the state is the top after it.
  std::vector<DigitalItem> plain = {{142, 0}, {140, 7}, {140, 8}, {140, 9}, {512, 0}};
  uint8_t state = 0;
  ASSERT_EQ(GetTotalPinDly(Record(plain, pins), 4, 4, &d, &state), 0);
  EXPECT_EQ(d.typ, 8);
  EXPECT_EQ(state, 3);
  // Equality and bitwise operators work on the integers.
  std::vector<DigitalItem> eq = {{142, 0}, {140, 3}, {108, 0}, {140, 6}, {116, 0}};
  ASSERT_EQ(EvaluatePinDelayState(Record(eq, pins), &state), 0);
  EXPECT_EQ(state, 7);
  // An empty expression gives the state byte 49.
  ASSERT_EQ(EvaluatePinDelayState(Record({}, pins), &state), 0);
  EXPECT_EQ(state, kEmptyPinDelayState);
}

TEST(DigitalExpressions, ChangedTests) {
  std::vector<uint8_t> pins = {0};
  std::vector<DigitalPinRecord> records(1);
  records[0] = {90, kStateRising, 100, kStateHigh};
  struct Case {
    int op, t, state, expected;
  } cases[] = {
      {513, 0, kStateHigh, 1},   {513, 0, kStateUnknown, 0}, {514, 0, kStateRising, 1},
      {515, 0, kStateRising, 0}, {513, 20, kStateHigh, 1},   {514, 20, kStateHigh, 1},
      {514, 5, kStateHigh, 0},   {515, 20, kStateHigh, 0},
  };
  for (const Case& c : cases) {
    records[0].state = c.state;
    std::vector<DigitalItem> items = {{142, 0}, {140, c.t}, {c.op, 0}};
    uint8_t state = 99;
    ASSERT_EQ(EvaluatePinDelayState(Record(items, pins, 0, &records), &state), 0);
    EXPECT_EQ(state, c.expected) << c.op << " t=" << c.t;
  }
  // Times more than 2^31 apart: the change lies far outside the window.
  records[0] = {INT32_MIN + 10, kStateRising, INT32_MAX - 10, kStateHigh};
  std::vector<DigitalItem> window = {{142, 0}, {140, 5}, {514, 0}};
  uint8_t far = 99;
  ASSERT_EQ(EvaluatePinDelayState(Record(window, pins, 0, &records), &far), 0);
  EXPECT_EQ(far, 0);
  // CHANGED of a value that is not a pin fails.
  std::vector<DigitalItem> noPin = {{140, 0}, {140, 0}, {513, 0}};
  uint8_t state = 0;
  EXPECT_EQ(EvaluatePinDelayState(Record(noPin, pins, 0, &records), &state), kErrAlreadyReported);
}

}  // namespace
}  // namespace orvx
