/*
 * Runs compiled postfix item lists over digital states on a fixed-size stack. One evaluator
 * combines pin states through the lookup tables and yields a logic state. The other works on
 * 32-bit integers and turns a transition between two states into a delay triple, a state byte or
 * both. Both check the stack depth and pin index before each access, and return
 * kErrAlreadyReported when a check fails.
 */
#include "expr/eval/digital_expressions.h"

#include <array>

#include "core/errors/result_codes.h"

namespace orvx {

int DigitalStateFromChar(char c) {
  const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  // The bound of 7 leaves out the string's terminator, so a zero character gives -1 and not 7. For
  // example, 'z' is folded to 'Z' and gives 5.
  for (int i = 0; i < 7; ++i)
    if (kDigitalStateLetters[i] == upper) return i;
  return -1;
}

const uint8_t kDigitalNot[8] = {3, 2, 1, 0, 4, 4, 4, 0};

// Among codes 0 to 3 the result is the smaller code, so rising AND falling (1, 2) gives 1. A low
// input forces low even against unknown, but against high impedance the result is unknown.
const uint8_t kDigitalAnd[8][8] = {
    {0, 0, 0, 0, 0, 4, 4, 4}, {0, 1, 1, 1, 4, 4, 4, 4}, {0, 1, 2, 2, 4, 4, 4, 4}, {0, 1, 2, 3, 4, 4, 4, 4},
    {0, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
};

// Among codes 0 to 3 the result is the larger code. High against unknown stays high, while high
// against high impedance gives unknown.
const uint8_t kDigitalOr[8][8] = {
    {0, 1, 2, 3, 4, 4, 4, 4}, {1, 1, 2, 3, 4, 4, 4, 4}, {2, 2, 2, 3, 4, 4, 4, 4}, {3, 3, 3, 3, 3, 4, 4, 4},
    {4, 4, 4, 3, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
};

const uint8_t kDigitalXor[8][8] = {
    {0, 2, 1, 3, 4, 4, 4, 4}, {2, 4, 1, 1, 4, 4, 4, 4}, {1, 1, 4, 2, 4, 4, 4, 4}, {3, 1, 2, 0, 4, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
};

namespace {

// States above 7 (from a corrupt list or pin byte) read as X instead of
// indexing past the tables.
int TableIndex(int state) { return state >= 0 && state <= 7 ? state : kStateUnknown; }

// Only Push checks its bound. Top and Drop trust the caller, so test Has with the number of values
// needed before using either.
template <typename T>
class BoundedStack {
 public:
  bool Push(T v) {
    if (size_ >= kDigitalStackSize) return false;
    values_[size_++] = v;
    return true;
  }
  bool Has(int n) const { return size_ >= n; }
  T& Top(int below = 0) { return values_[size_ - 1 - below]; }
  void Drop(int n) { size_ -= n; }
  bool Empty() const { return size_ == 0; }

 private:
  std::array<T, kDigitalStackSize> values_{};
  int size_ = 0;
};

}  // namespace

// Masking lets plain and 504-based codes share one path: 505 & 7 is 1, rising, which becomes 3.
int TransitionLevel(int state) {
  int s = state & 7;
  if (s == kStateFalling) return kStateLow;
  if (s == kStateRising) return kStateHigh;
  return s;
}

int EvaluateDigitalExpression(const DigitalExpressionRecord& r, uint8_t& state) {
  BoundedStack<uint8_t> stack;
  for (int i = 0; i < r.count; ++i) {
    const DigitalItem& item = r.items[i];
    switch (item.op) {
      case 1:
      case 140:
        if (!stack.Push(static_cast<uint8_t>(item.arg))) return kErrAlreadyReported;
        break;
      case 142:
      case 143:
        if (item.arg < 0 || item.arg >= r.pinCount || !r.pinStates) return kErrAlreadyReported;
        if (!stack.Push(r.pinStates[item.arg])) return kErrAlreadyReported;
        break;
      case 114:
        if (!stack.Has(1)) return kErrAlreadyReported;
        stack.Top() = kDigitalNot[TableIndex(stack.Top())];
        break;
      case 115:
      case 116:
      case 117: {
        if (!stack.Has(2)) return kErrAlreadyReported;
        int b = TableIndex(stack.Top()), a = TableIndex(stack.Top(1));
        const auto& table = item.op == 115 ? kDigitalAnd : item.op == 116 ? kDigitalXor : kDigitalOr;
        // Both operands were read above, so dropping one leaves the left operand's slot to take
        // the result. With a = 1 and b = 3, AND stores 1 there.
        stack.Drop(1);
        stack.Top() = table[a][b];
        break;
      }
      default:
        break;
    }
  }
  // Values left below the top are ignored. On every error return the caller's state is left
  // unwritten.
  if (stack.Empty()) return kErrAlreadyReported;
  state = stack.Top();
  return 0;
}

int GetTotalPinDly(const DigitalExpressionRecord& r, int newState, int oldState, DigitalDelay* delay,
                   uint8_t* state) {
  if (r.count == 0) {
    if (state) *state = kEmptyPinDelayState;
    return 0;
  }
  int newLevel = 0, oldLevel = 0;
  if (r.kind == 6 || r.kind == 7) {
    if (r.kind == 7) {
      // For kind 7, a state with none of the bits 0x1f8 set counts as high impedance: a bare 3
      // becomes 5, while 507 passes and reads as level 3.
      if (!(newState & 0x1f8)) newState = kStateHighZ;
      if (!(oldState & 0x1f8)) oldState = kStateHighZ;
    }
    newLevel = TransitionLevel(newState);
    // Reduction comes before the unknown rule so that edges count as firm levels. For kind 6, old
    // 4 and new 2 become 4 and 0, then 3 and 0, and TRN_HL holds.
    oldLevel = TransitionLevel(oldState);
    // An unknown side opposite a firm level is taken as the other level.
    if (oldLevel == kStateUnknown && (newLevel == kStateLow || newLevel == kStateHigh))
      oldLevel = newLevel == kStateLow ? kStateHigh : kStateLow;
    else if (newLevel == kStateUnknown && (oldLevel == kStateLow || oldLevel == kStateHigh))
      newLevel = oldLevel == kStateLow ? kStateHigh : kStateLow;
  }
  // The pin index travels with the value because ops 513 to 515 need the pin's record, not its
  // state. Computed results carry -1, so those ops reject them.
  struct Value {
    int32_t v;
    int32_t pin;  // pin index of a pushed pin state, -1 otherwise
  };
  BoundedStack<Value> stack;
  auto push = [&](int32_t v, int32_t pin = -1) { return stack.Push({v, pin}); };
  // Needs three values on the stack, pushed in the order min, typ, max. They are dropped even when
  // no delay is wanted, so the stack evolves the same way.
  auto takeDelay = [&]() {
    if (delay) *delay = {stack.Top(2).v, stack.Top(1).v, stack.Top().v};
    stack.Drop(3);
  };
  for (int i = 0; i < r.count; ++i) {
    const DigitalItem& item = r.items[i];
    bool ok = true;
    switch (item.op) {
      case 1:
      case 8:
      case 140:
        ok = push(item.arg);
        break;
      case 142:
      case 143:
        if (item.arg < 0 || item.arg >= r.pinCount || !r.pinStates) return kErrAlreadyReported;
        ok = push(r.pinStates[item.arg], item.arg);
        break;
      case 107:
      case 108: {
        if (!stack.Has(2)) return kErrAlreadyReported;
        bool equal = stack.Top(1).v == stack.Top().v;
        stack.Drop(1);
        // Op 107 tests for inequality and 108 for equality: with 3 and 3, 107 gives 0 and 108
        // gives 1.
        stack.Top() = {(item.op == 107) != equal ? 1 : 0, -1};
        break;
      }
      case 114:
        if (!stack.Has(1)) return kErrAlreadyReported;
        // Here 114 is a bitwise complement, so 0 becomes -1; the state table is reached through
        // 118 instead.
        stack.Top() = {~stack.Top().v, -1};
        break;
      case 115:
      case 116:
      case 117: {
        if (!stack.Has(2)) return kErrAlreadyReported;
        int32_t b = stack.Top().v, a = stack.Top(1).v;
        stack.Drop(1);
        // These are bitwise too, unlike the same ops in EvaluateDigitalExpression: 1 AND 2 gives 0
        // here but 1 through the table.
        stack.Top() = {item.op == 115 ? (a & b) : item.op == 116 ? (a ^ b) : (a | b), -1};
        break;
      }
      case 118:
        if (!stack.Has(1)) return kErrAlreadyReported;
        stack.Top() = {kDigitalNot[TableIndex(stack.Top().v)], -1};
        break;
      case 274:
        ok = push(oldLevel == 0 && newLevel == 3);
        break;  // TRN_LH
      case 276:
        ok = push(oldLevel == 0 && newLevel == 5);
        break;  // TRN_LZ
      case 280:
        ok = push(oldLevel == 0);
        break;  // TRN_L$
      case 289:
        ok = push(oldLevel == 3 && newLevel == 0);
        break;  // TRN_HL
      case 292:
        ok = push(oldLevel == 3 && newLevel == 5);
        break;  // TRN_HZ
      case 296:
        ok = push(oldLevel == 3);
        break;  // TRN_H$
      case 321:
        ok = push(oldLevel == 5 && newLevel == 0);
        break;  // TRN_ZL
      case 322:
        ok = push(oldLevel == 5 && newLevel == 3);
        break;  // TRN_ZH
      case 328:
        ok = push(oldLevel == 5);
        break;  // TRN_Z$
      case 385:
        ok = push(newLevel == 0);
        break;  // TRN_$L
      case 386:
        ok = push(newLevel == 3);
        break;  // TRN_$H
      case 388:
        ok = push(newLevel == 5);
        break;  // TRN_$Z
      case 513:
      case 514:
      case 515: {
        if (!stack.Has(2)) return kErrAlreadyReported;
        int32_t t = stack.Top().v, pin = stack.Top(1).pin;
        if (pin < 0 || pin >= r.pinCount || !r.pins) return kErrAlreadyReported;
        const DigitalPinRecord& p = r.pins[pin];
        int want = item.op == 514 ? kStateRising : item.op == 515 ? kStateFalling : -1;
        auto matches = [&](int s) { return want < 0 ? s != kStateUnknown : s == want; };
        // The elapsed time is taken in 64 bits: the two times may lie more
        // than 2^31 apart.
        int64_t elapsed = static_cast<int64_t>(p.now) - p.changeTime;
        // A zero time tests the current state; otherwise the last change must be strictly more
        // recent than t. With now 120 and changeTime 100, t = 20 fails and t = 21 passes.
        bool result = t == 0 ? matches(p.state) : (elapsed < t && matches(p.changeState));
        stack.Drop(1);
        stack.Top() = {result ? 1 : 0, -1};
        break;
      }
      case 512:
        if (!stack.Has(3)) return kErrAlreadyReported;
        takeDelay();
        break;
      case 151:
        if (!stack.Has(4)) return kErrAlreadyReported;
        // The condition lies beneath the triple. The first nonzero one ends the evaluation with
        // its delay and leaves *state unwritten; a zero one discards all four values so the next
        // case starts clear.
        if (stack.Top(3).v != 0) {
          takeDelay();
          return 0;
        }
        stack.Drop(4);
        break;
      case 134:
        if (!stack.Has(3)) return kErrAlreadyReported;
        takeDelay();
        return 0;
      default:
        return kErrAlreadyReported;
    }
    if (!ok) return kErrAlreadyReported;
  }
  // Reached only when no 151 or 134 item ended the list. An empty stack is an error only if a
  // state was asked for.
  if (state) {
    if (stack.Empty()) return kErrAlreadyReported;
    *state = static_cast<uint8_t>(stack.Top().v & 0xff);
  }
  return 0;
}

// With kind 6, unknown on both sides stays unknown, so every TRN_ test gives 0.
int EvaluatePinDelayState(const DigitalExpressionRecord& record, uint8_t* state) {
  return GetTotalPinDly(record, kStateUnknown, kStateUnknown, nullptr, state);
}

}  // namespace orvx
