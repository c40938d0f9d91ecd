// Any bytes as a digital primitive's compiled item list with its pin states
// and pin records, through the logic evaluator and the pin-delay evaluators.
// Layout: kind, pin count, new and old state, the pins' state bytes, four
// bytes per pin record, then four bytes per item (16-bit op, 16-bit arg).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "expr/eval/digital_expressions.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  if (size < 4) return 0;
  const int kind = data[0] % 10;
  const int pinCount = data[1] % 16;
  const int newState = data[2] % 8, oldState = data[3] % 8;
  std::size_t at = 4;
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  std::vector<std::uint8_t> pinStates(static_cast<std::size_t>(pinCount));
  for (auto& state : pinStates) state = next();
  std::vector<DigitalPinRecord> pins(static_cast<std::size_t>(pinCount));
  for (auto& pin : pins)
    pin = {static_cast<std::int8_t>(next()), next(), static_cast<std::int8_t>(next()), next()};
  std::vector<DigitalItem> items;
  while (at + 4 <= size) {
    std::uint16_t op, arg;
    std::memcpy(&op, data + at, 2);
    std::memcpy(&arg, data + at + 2, 2);
    at += 4;
    items.push_back({op % 600, static_cast<std::int16_t>(arg)});
  }
  DigitalExpressionRecord record;
  record.kind = kind;
  record.count = static_cast<std::int32_t>(items.size());
  record.items = items.data();
  record.pinStates = pinStates.data();
  record.pins = pins.data();
  record.pinCount = pinCount;
  std::uint8_t state = 0;
  EvaluateDigitalExpression(record, state);
  DigitalDelay delay;
  GetTotalPinDly(record, newState, oldState, &delay, &state);
  EvaluatePinDelayState(record, &state);
  return 0;
}
