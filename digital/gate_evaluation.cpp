// The new word of one output of a combinational gate, a tri-state gate, a
// delay line, programmable logic or a logic expression.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/errors/math_error.h"
#include "digital/digital_network.h"
#include "engine/context/thread.h"

namespace orvx {

namespace {

// Reads a pin entry: its node's word and level (a negative entry, used by
// programmable logic, is the complement of the node at its magnitude).
struct PinRead {
  bool driven;
  int level;
};

// Reads and combines the input pins of one gate. It holds a reference to the network and keeps no
// levels of its own, so each read sees the present NodeState.
class GateInputs {
 public:
  GateInputs(const DigitalNetwork& net, bool programmable) : net_(net), programmable_(programmable) {}

  PinRead Read(int entry) const {
    // In programmable logic the sign is a flag and the magnitude the node: entry -7 gives the
    // inverted level of node 7. Without the flag a negative entry is no node, and its word is
    // taken as 0.
    const int node = programmable_ ? std::abs(entry) : entry;
    const int word =
        (node > 0 && node <= net_.NodeCount) ? net_.NodeState[static_cast<std::size_t>(node)] : 0;
    int level = LevelOf(word);
    if (programmable_ && entry < 0) level = InvertLevel[level];
    return {IsDriven(word), level};
  }

  // AND over pins [from, to]; the programmable form turns a rise and a
  // fall in either order into 'F'.
  int And(const std::int16_t* pins, int count) const {
    // The level 1 is neutral for AND, so a gate without inputs yields 1. The edge flags remember
    // what earlier pins did, because the running result alone cannot tell a rise met before a fall
    // from the reverse.
    int result = kLevel1;
    bool sawRise = false, sawFall = false;
    for (int i = 0; i < count; ++i) {
      const PinRead in = Read(pins[i]);
      if (!in.driven || in.level == kLevelZ || in.level == kLevelX) {
        // The loop goes on after an X because a later 0 still decides the gate: X, 0 gives 0,
        // while X, 1 gives X.
        result = kLevelX;
        continue;
      }
      if (in.level == kLevel0) return kLevel0;
      // Without this skip, the minimum below could replace an X by a lower level.
      if (result == kLevelX) continue;
      result = std::min(result, in.level);
      if (in.level == kLevelRise && sawFall) result = kLevelFall;
      // With two pins, a plain gate keeps the edge it met first: rise then fall gives a rise, fall
      // then rise gives a fall. The programmable form gives a fall for both orders.
      if (in.level == kLevelFall && sawRise) result = programmable_ ? kLevelFall : kLevelRise;
      sawRise |= in.level == kLevelRise;
      sawFall |= in.level == kLevelFall;
    }
    return result;
  }

  // The mirror of And: a 1 on a later pin overrides an X. No skip is needed after an X, since the
  // maximum keeps it as long as the code of X lies above those of the edges. Mixed edges give the
  // higher code in either order.
  int Or(const std::int16_t* pins, int count) const {
    int result = kLevel0;
    for (int i = 0; i < count; ++i) {
      const PinRead in = Read(pins[i]);
      if (!in.driven || in.level == kLevelZ || in.level == kLevelX) {
        result = kLevelX;
        continue;
      }
      if (in.level == kLevel1) return kLevel1;
      result = std::max(result, in.level);
    }
    return result;
  }

 private:
  const DigitalNetwork& net_;
  bool programmable_;
};

// Types whose result is inverted after the switch in newstate_ugate, where they share a case with
// their non-inverting form. A new inverting type must be entered in both places, or it will behave
// as its plain counterpart.
bool Inverts(int type) {
  switch (type) {
    case kTypeInv:
    case kTypeInv3:
    case kTypeNand:
    case kTypeNand3:
    case kTypeNor:
    case kTypeNor3:
    case kTypeNxor:
    case kTypeNxor3:
    case kTypeAoi:
    case kTypeOai:
    case kTypePlnand:
    case kTypePlnandc:
    case kTypePlnor:
    case kTypePlnorc:
    case kTypePlnxor:
    case kTypePlnxorc:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Computes the word of one output without storing it in the node. The strengths go out through
// outLow and outHigh. outNode is written only for a pin-delay gate, so the caller must set it
// beforehand. Outputs of a logic expression or pin-delay gate must be asked for from index 0 up,
// since index 0 does the work for the others.
int DigitalNetwork::newstate_ugate(int kind, int node, int gate, int type, int outputIndex, int outputCount,
                                   int time, int* outNode, int* outLow, int* outHigh) {
  try {
    const auto g = static_cast<std::size_t>(gate);
    const int first = PinStart(gate);
    const int end = PinEnd(gate) - 1;  // the output count entry
    // Pins are laid out as inputs, outputs, output count. With two inputs from pin 10 and one
    // output, the output is pin 12 and the count pin 13, so PinEnd is 14, end is 13 and lastInput
    // is 11.
    const int lastInput = end - outputCount - 1;
    const std::int16_t* pins = GatePins.data();

    // Strengths: a tri-state gate drives only while its enable is '1'.
    int low = GateDriveLow[g], high = GateDriveHigh[g];
    int lastData = lastInput;
    if (kind == kKindTristate) {
      // The enable is the last input and is taken out of the data pins, or it would be combined
      // with them. An enable that is X or undriven turns the output off just as a 0 does; the
      // level is still computed, with zero strength.
      const int enable = pins[lastInput];
      const int word = enable > 0 && enable <= NodeCount ? NodeState[static_cast<std::size_t>(enable)] : 0;
      if (!(IsDriven(word) && LevelOf(word) == kLevel1)) low = high = 0;
      lastData = lastInput - 1;
    }

    int level = kLevelUnknown;
    const int inputs = std::max(0, lastData - first + 1);
    // A delay line passes on the level of its first pin whatever its strength; the type is not
    // looked at.
    if (kind == kKindDelayLine) {
      level =
          inputs > 0 ? LevelOf(NodeState[static_cast<std::size_t>(std::max<int>(0, pins[first]))]) : kLevelX;
    } else {
      const bool programmable = type >= kTypePland && type <= kTypePlnxorc;
      const GateInputs in(*this, programmable);
      switch (type) {
        case kTypeBuf:
        case kTypeBuf3:
        case kTypeInv:
        case kTypeInv3: {
          const PinRead a = inputs > 0 ? in.Read(pins[first]) : PinRead{false, kLevelX};
          // An undriven input gives X, not the level left in its word.
          level = (!a.driven || a.level == kLevelX) ? kLevelX : a.level;
          break;
        }
        case kTypeAnd:
        case kTypeNand:
        case kTypeAnd3:
        case kTypeNand3:
        case kTypePland:
        case kTypePlnand:
        case kTypePlandc:
        case kTypePlnandc:
          level = in.And(pins + first, inputs);
          break;
        case kTypeOr:
        case kTypeNor:
        case kTypeOr3:
        case kTypeNor3:
        case kTypePlor:
        case kTypePlnor:
        case kTypePlorc:
        case kTypePlnorc:
          level = in.Or(pins + first, inputs);
          break;
        case kTypeXor:
        case kTypeNxor:
        case kTypeXor3:
        case kTypeNxor3: {
          // Only the levels of the first two inputs count, driven or not.
          const int a = inputs > 0 ? in.Read(pins[first]).level : kLevelX;
          const int b = inputs > 1 ? in.Read(pins[first + 1]).level : kLevelX;
          level = XorTable[a][b];
          break;
        }
        case kTypePlxor:
        case kTypePlnxor:
        case kTypePlxorc:
        case kTypePlnxorc: {
          // Unlike the plain XOR above, an undriven input counts as X here, as does a missing one.
          auto read = [&](int i) {
            if (i >= inputs) return kLevelX;
            const PinRead r = in.Read(pins[first + i]);
            return r.driven ? r.level : kLevelX;
          };
          level = XorTable[read(0)][read(1)];
          break;
        }
        case kTypeAo:
        case kTypeAoi:
        case kTypeOa:
        case kTypeOai: {
          // The group size and count stand before the outputs.
          const int size = pins[lastInput - 1], count = pins[lastInput];
          const bool andOr = type == kTypeAo || type == kTypeAoi;
          // The start value is neutral for the outer operation, so the first group passes through
          // unchanged. Without a usable group it is itself the result, before any inversion.
          int u = andOr ? kLevel0 : kLevel1;
          for (int k = 0; k < count && size > 0; ++k) {
            const int from = first + k * size;
            if (from + size > lastInput - 1) break;  // a group past the inputs
            u = andOr ? OrTable[u][in.And(pins + from, size)] : AndTable[u][in.Or(pins + from, size)];
          }
          level = u;
          break;
        }
        case kTypePullup:
          level = kLevel1;
          break;
        case kTypePulldn:
          level = kLevel0;
          break;
        case kTypeLogicexp: {
          auto* logic = dynamic_cast<LogicRecord*>(GateObject[g].get());
          // A gate without its record keeps kLevelUnknown.
          if (!logic) break;
          const int nIn = std::max(0, lastInput - first + 1);
          const std::size_t need = static_cast<std::size_t>(nIn + outputCount);
          if (logic->data.size() < need) logic->data.resize(need, kLevelX);
          // Inputs are loaded and expressions run once per gate, at output 0. Later outputs only
          // read the slots filled then.
          if (outputIndex == 0) {
            for (int k = 0; k < nIn; ++k) {
              const int node = pins[first + k];
              const int word = node > 0 && node <= NodeCount ? NodeState[static_cast<std::size_t>(node)] : 0;
              logic->data[static_cast<std::size_t>(k)] =
                  static_cast<std::uint8_t>(IsDriven(word) ? LevelOf(word) : kLevelZ);
            }
            // Assignments run in list order on the shared array, so an expression can use the
            // result of an earlier one. The mask keeps the three bits of the level.
            for (const LogicRecord::Assignment& a : logic->assignments)
              if (a.expression && a.target >= 0 && static_cast<std::size_t>(a.target) < logic->data.size())
                logic->data[static_cast<std::size_t>(a.target)] =
                    static_cast<std::uint8_t>(a.expression->Evaluate(logic->data.data()) & 7);
          }
          // Output slots follow the inputs in reverse order: with 3 inputs and 2 outputs, output 0
          // is slot 4 and output 1 is slot 3.
          const int at = nIn + outputCount - 1 - outputIndex;
          level = at >= 0 ? logic->data[static_cast<std::size_t>(at)] & 7 : kLevelX;
          break;
        }
        case kTypePindly:
          // Returns at once because PinDelayNext has already set the strengths and built the word;
          // the code after the switch would overwrite them.
          return PinDelayNext(node, gate, outputIndex, time, outNode, outLow, outHigh);
        case kTypeConstraint:
          ConstraintChecks(node, gate, time);
          level = kLevel1;  // its private node, which is never scheduled
          break;
        default:
          level = kLevelUnknown;
          break;
      }
      if (Inverts(type)) level = InvertLevel[level];
    }
    *outLow = low;
    *outHigh = high;
    // The strength follows the level the output settles to: the low drive if that is 0, the high
    // drive otherwise. It must be chosen after the inversion.
    const int strength = SettledLevel(level) != kLevel0 ? high : low;
    return MakeWord(level, strength);
  } catch (std::exception& e) {
    char text[48];
    std::snprintf(text, sizeof text, "%s %d", "CThread::newstate_ugate", type);
    AppendErrorStack(e, text);
    // A bare throw keeps the exception's own type; only the function name and gate type are added
    // on the way.
    throw;
  }
}

// ---- pin-delay and constraint primitives

bool DigitalNetwork::ChecksOn() {
  // Timing checks need an accepted point of a timed run. The warning test stands last, so it is
  // made only when the others hold.
  return Accepted() && !context.operatingPoint && TimingActive && MayReportDigitalWarning();
}

// Slot k receives the level of pin first + k, with Z for an undriven node. The array grows but
// does not shrink, and slots from count on keep what earlier assignments left there.
void DigitalNetwork::LoadLevels(std::vector<std::uint8_t>& data, int first, int count) const {
  if (data.size() < static_cast<std::size_t>(count)) data.resize(static_cast<std::size_t>(count), kLevelX);
  for (int k = 0; k < count; ++k) {
    const int node = GatePins[static_cast<std::size_t>(first + k)];
    const int word = node > 0 && node <= NodeCount ? NodeState[static_cast<std::size_t>(node)] : 0;
    data[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(IsDriven(word) ? LevelOf(word) : kLevelZ);
  }
}

namespace {
// Relies on the order of the rule types: kSetupHold and whatever follows it are checks. A new type
// that is no check must be placed before it.
bool IsCheck(int type) { return type >= PrimitiveRule::kSetupHold; }
// A rule without an expression, or with a target outside the array, changes nothing.
void Assign(std::vector<std::uint8_t>& data, const PrimitiveRule& rule) {
  if (rule.expression && rule.target >= 0 && static_cast<std::size_t>(rule.target) < data.size())
    data[static_cast<std::size_t>(rule.target)] =
        static_cast<std::uint8_t>(rule.expression->Evaluate(data.data()) & 7);
}
}  // namespace

// Output 0 runs the rules and fills the records of the outputs they name; a call for another
// output reads its record back. Calling for output 1 first would return the word of the preceding
// evaluation.
int DigitalNetwork::PinDelayNext(int node, int gate, int outputIndex, int time, int* outNode, int* outLow,
                                 int* outHigh) {
  const auto g = static_cast<std::size_t>(gate);
  auto* rec = dynamic_cast<PinDelayRecord*>(GateObject[g].get());
  const int first = PinStart(gate);
  // Without a usable record the output is an X of zero strength, and outNode stays as the caller
  // set it.
  if (!rec || outputIndex < 0 || static_cast<std::size_t>(outputIndex) >= rec->outputs.size()) {
    *outLow = *outHigh = 0;
    return kLevelX;
  }
  const DigitalServices& hooks = DigitalHooks();
  bool ranRule = false;
  if (outputIndex == 0) {
    const bool checks = ChecksOn();
    // Levels are loaded before the rules run, because Boolean rules write into the same array and
    // later expressions read it.
    LoadLevels(rec->data, first, rec->paths + rec->enables + rec->references);
    if (hooks.updatePinRecords) hooks.updatePinRecords(*this, gate, time);
    for (PrimitiveRule& rule : rec->rules) {
      // An exhausted rule ends the walk; the rules after it are not run either.
      if (rule.Exhausted()) break;
      if (rule.type == PrimitiveRule::kBoolean) {
        Assign(rec->data, rule);
      } else if (IsCheck(rule.type)) {
        if (checks && hooks.runCheck) hooks.runCheck(*this, rule, first, node, gate, time);
      } else {
        bool enabled = rule.type == PrimitiveRule::kPinDelay;
        // Rules other than a plain pin delay drive only while their enable pin has the active
        // level. With no enable pin they stay off, which gives zero strengths.
        if (!enabled && rule.enablePin >= 0)
          enabled = Level(GatePins[static_cast<std::size_t>(first + rule.enablePin)]) ==
                    (rule.enableHigh ? kLevel1 : kLevel0);
        for (int k : rule.outputs) {
          // k serves twice, as output index and as the pin of the path input that feeds the
          // output, so both bounds are needed.
          if (k < 0 || static_cast<std::size_t>(k) >= rec->outputs.size() || k >= rec->paths) continue;
          PinDelayRecord::Output& out = rec->outputs[static_cast<std::size_t>(k)];
          const int low = enabled ? GateDriveLow[g] : 0, high = enabled ? GateDriveHigh[g] : 0;
          const int level = Level(GatePins[static_cast<std::size_t>(first + k)]);
          const int word = MakeWord(level, SettledLevel(level) != kLevel0 ? high : low);
          if (TimingActive) {
            out.word = static_cast<std::int16_t>(word);
            out.low = static_cast<std::uint8_t>(low);
            out.high = static_cast<std::uint8_t>(high);
          }
          // The held word must be read before it is overwritten, since the transition kind
          // compares the two.
          const int held = out.transition.word;
          out.transition.word = static_cast<std::int16_t>(word);
          out.transition.time = time;
          out.transition.kind = static_cast<std::int16_t>(TransitionKind(word, held));
          // The delay is chosen for the change from the word accepted at the
          // last time point: evaluating the same point again must not see
          // the change it has just made and choose another delay.
          if (!context.operatingPoint && hooks.pinDelay)
            hooks.pinDelay(*this, *rec, rule, k, word, out.transition.previousWord, time, out.delay);
        }
        ranRule = true;
      }
    }
  }
  const PinDelayRecord::Output& out = rec->outputs[static_cast<std::size_t>(outputIndex)];
  // Output pins follow the paths, enables and references: with 2, 1 and 1 of these, output 0 is
  // pin first + 4.
  const int pin = first + rec->paths + rec->enables + rec->references + outputIndex;
  if (pin < PinEnd(gate) - 1) *outNode = GatePins[static_cast<std::size_t>(pin)];
  *outLow = out.low;
  *outHigh = out.high;
  MultiDriverOutput = DriverSlots(*outNode) > 1;
  if (ranRule) return out.word;
  // No delay rule ran in this call, so the word is rebuilt from the stored level and strengths.
  const int level = LevelOf(out.word);
  return MakeWord(level, SettledLevel(level) != kLevel0 ? out.high : out.low);
}

void DigitalNetwork::ConstraintChecks(int node, int gate, int time) {
  auto* rec = dynamic_cast<ConstraintRecord*>(GateObject[static_cast<std::size_t>(gate)].get());
  if (!rec || context.operatingPoint || !TimingActive || !MayReportDigitalWarning()) return;
  const DigitalServices& hooks = DigitalHooks();
  const int first = PinStart(gate);
  LoadLevels(rec->data, first, static_cast<int>(rec->pins.size()));
  if (hooks.updatePinRecords) hooks.updatePinRecords(*this, gate, time);
  // Boolean rules and pin records are kept up at trial points too, but the checks run at accepted
  // points, so a rejected step reports no violation.
  const bool checks = Accepted();
  for (PrimitiveRule& rule : rec->rules) {
    if (rule.Exhausted()) break;
    if (rule.type == PrimitiveRule::kBoolean)
      Assign(rec->data, rule);
    else if (IsCheck(rule.type) && checks && hooks.runCheck)
      hooks.runCheck(*this, rule, first, node, gate, time);
  }
}

}  // namespace orvx
