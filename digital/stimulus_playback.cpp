// Stimulus playback: at the start of a run case every generator's commands
// are walked from the present time to the end of the run, and each change
// of an output pin becomes a digital event (timed runs) or an initial node
// state (AC, DC sweep, stability).
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "circuit/attributes.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/utilities/random.h"
#include "digital/digital_network.h"
#include "digital/stimulus.h"
#include "digital/stimulus_internal.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/modes.h"
#include "engine/gen/expansion.h"
#include "engine/run/run_utilities.h"
#include "expr/eval/digital_expressions.h"

namespace orvx {

namespace {

constexpr int kMsgBackwards = 13194, kMsgManyEvents = 13552;
constexpr unsigned kStyleYesNoDefaultNo = 0x124;  // Yes/No, question icon, No as default
constexpr int kAnswerNo = 7;
constexpr int kInitialDelaySteps = 100;
constexpr double kLastStep = 1e9;
constexpr int kEventQuestion = 1000001;
constexpr int kPollEvery = 1000;
// Jumps back from one command at one instant after which a loop counts as
// standing still: more than a 16-bit count takes to run through.
constexpr int kStandingJumps = 1 << 16;
constexpr int kNoLevelYet = -1;

// Random characters: every '?' of a text takes one bit of a fresh 32-bit
// pattern. Three draws of 15 bits fill all 32 bits, so no position is
// fixed; the counting pass draws nothing.
std::uint32_t RandomPattern(CThread& t, bool draw) {
  if (!draw) return 0x00010001u;
  const std::uint32_t a = static_cast<std::uint32_t>(NextRandomInt(&t.random));
  const std::uint32_t b = static_cast<std::uint32_t>(NextRandomInt(&t.random));
  const std::uint32_t c = static_cast<std::uint32_t>(NextRandomInt(&t.random));
  return a | (b << 15) | (c << 30);
}

char RandomBit(std::uint32_t pattern, std::size_t k) { return ((pattern >> (k % 32)) & 1) ? '0' : '1'; }

class Player {
 public:
  Player(CThread& t, DigitalNetwork& n, int pass, bool timed)
      : t_(t), n_(n), pass_(pass), timed_(timed), draw_(pass == 1) {
    if (t.digitalTimeStep > 0) {
      std::uint32_t units = 0;
      t.TimeToUnits(t.time, &units);
      presentStep_ = units;
    }
    const double oneStep = t.digitalTimeStep > 0 ? std::ceil(1e-12 / t.digitalTimeStep) : 0;
    initialDelay_ = static_cast<std::int64_t>(std::max<double>(kInitialDelaySteps, oneStep));
    endLimit_ = t.stopTime * (1 + 1e-6);
  }

  int Run() {
    n_.SettleStable = 1;
    if (pass_ == 1 && timed_ && n_.GateCount > 0)
      if (int rc = Add(presentStep_ + initialDelay_, 0, 0, 0, 0, 0)) return rc;
    std::size_t generator = 0;
    for (int gate = 1; gate <= n_.GateCount; ++gate) {
      const int type = n_.GateComponentType[static_cast<std::size_t>(gate)];
      if ((type == kTypePullup || type == kTypePulldn) && !t_.operatingPoint) {
        const bool up = type == kTypePullup;
        const int drive = up ? n_.GateDriveHigh[static_cast<std::size_t>(gate)]
                             : n_.GateDriveLow[static_cast<std::size_t>(gate)];
        const int word = MakeWord(up ? kLevel1 : kLevel0, drive);
        for (int k = 1; k <= n_.OutputCount(gate); ++k)
          if (int rc = AddEvent(presentStep_ + initialDelay_, gate, n_.OutputNode(gate, k), word)) return rc;
      }
      if (type == kTypeStim || type == kTypeFileStim || type == kTypeDigitalSwitch ||
          type == kTypeDigitalState) {
        if (generator >= n_.Stimuli.generators.size()) break;
        const int rc = Play(n_.Stimuli.generators[generator++], gate, type);
        if (rc == kPassEnds) break;
        if (rc) return rc;
      }
      if (CheckUserBreak(1) == kKeyEscape) return kErrUserStop;
    }
    return 0;
  }

 private:
  static constexpr int kPassEnds = -1;

  int Add(std::int64_t step, int low, int high, int node, int gate, int word) {
    if (pass_ != 1 || !timed_) return 0;
    if (step < 0 || step > 0xffffffffLL) return 0;
    return t_.AddBreakpoint(static_cast<std::uint32_t>(step), static_cast<std::uint8_t>(low),
                            static_cast<std::uint8_t>(high), kBreakDigitalEvent, node, gate, word);
  }
  int AddEvent(std::int64_t step, int gate, int node, int word) {
    ++events_;
    const bool z = LevelOf(word) == kLevelZ;
    const auto g = static_cast<std::size_t>(gate);
    return Add(step, z ? 0 : n_.GateDriveLow[g], z ? 0 : n_.GateDriveHigh[g], node, gate, word);
  }

  void Load(std::string& present, const std::string& value) {
    const std::uint32_t pattern = value.find('?') != std::string::npos ? RandomPattern(t_, draw_) : 0;
    present = value;
    for (std::size_t k = 0; k < present.size(); ++k)
      if (present[k] == '?') present[k] = RandomBit(pattern, k);
  }

  int Play(StimulusGenerator& g, int gate, int type) {
    const int pins = n_.OutputCount(gate);
    std::vector<int> last(static_cast<std::size_t>(pins), kNoLevelYet);
    std::string present;
    double w = 0, v = 0;
    bool resetBase = true, newIteration = false, jumped = false;
    std::int64_t lastStep = -1;
    for (StimulusCommand& c : g.commands) c.remaining = c.count;
    // Where each backward jump last left from, to catch loops whose body
    // never moves time on (and so would never end), and how many times in
    // a row it left at that time.
    std::vector<double> jumpTime(g.commands.size(), -1);
    std::vector<std::string> jumpValue(g.commands.size());
    std::vector<int> jumpsAtTime(g.commands.size(), 0);

    bool seeded = false;
    int previousSeed = 0;
    if (type == kTypeStim)
      if (const AttributeNode* a = FindAttribute(g.component, LookupAttributeIndex("SEED")); a) {
        int seed = 0;
        if (a->value && *a->value) {
          std::string error;
          const double value = EvaluateTextWithResult(a->value, &error, &t_, 0);
          if (!error.empty()) {
            ReportMessage(&t_, 0, "dNMF", static_cast<CMDIView*>(nullptr), g.component,
                          "Attribute:", (std::string("SEED=") + a->value).c_str(), "%s", error.c_str());
            SetErrorLocation(t_, g.component);
            return kErrAlreadyReported;
          }
          seed = ClampToInt(value);
        }
        if (pass_ == 1) {
          previousSeed = SeedRandom(&t_.random, seed, nullptr);
          seeded = true;
        }
      }
    const int code = Walk(g, gate, type, pins, last, present, w, v, resetBase, newIteration, jumped, lastStep,
                          jumpTime, jumpValue, jumpsAtTime);
    if (seeded) SetRandomSeed(&t_.random, previousSeed);
    return code;
  }

  // Warns in the numeric output that a loop stood still.
  void StandingLoop(const StimulusGenerator& g, double w) {
    n_.WriteWarning("\nThe stimulus %s loops without moving time on at T=%g; its playback ends there.\n",
                    PartLabel(g).c_str(), w);
  }
  std::string PartLabel(const StimulusGenerator& g) {
    const char* name = GetAttributeText(g.component, kAttrIdPart);
    return name && *name ? name : "generator";
  }

  int Walk(StimulusGenerator& g, int gate, int type, int pins, std::vector<int>& last, std::string& present,
           double& w, double& v, bool& resetBase, bool& newIteration, bool& jumped, std::int64_t& lastStep,
           std::vector<double>& jumpTime, std::vector<std::string>& jumpValue, std::vector<int>& jumpsAtTime) {
    const int count = static_cast<int>(g.commands.size());
    int i = 0;
    // A backward jump from command `from`; false when the loop stood still
    // since the last jump from there: neither the time (to the resolution
    // of a digital step) nor the value moved on. A loop whose value keeps
    // changing at one time (a count that wraps before its UNTIL holds)
    // stands still as well once it has jumped kStandingJumps times there:
    // every pass would only add another event at the same instant.
    auto loopMoves = [&](int from) {
      const auto f = static_cast<std::size_t>(from);
      const double at = t_.digitalTimeStep > 0 ? std::floor(w / t_.digitalTimeStep + 0.5) : w;
      if (jumpTime[f] == at && (jumpValue[f] == present || ++jumpsAtTime[f] >= kStandingJumps)) return false;
      if (jumpTime[f] != at) jumpsAtTime[f] = 0;
      jumpTime[f] = at;
      jumpValue[f] = present;
      return true;
    };
    while (i >= 0 && i < count) {
      StimulusCommand& c = g.commands[static_cast<std::size_t>(i)];
      std::string value = c.value;
      if (type == kTypeDigitalSwitch && c.IsValueCommand() && !c.value.empty())
        value.assign(1, GetStateAttribute(static_cast<ComponentItem*>(g.component)) ? '1' : '0');
      if (newIteration) v = w;
      if (jumped) {
        v = w - c.firedAt;
      } else {
        if (resetBase) v = 0;
        if (c.flags & kStimRelative) w += c.time;
        if (c.flags & kStimAbsolute) w = v + c.time;
        if (timed_ && w > endLimit_) return 0;
        c.firedAt = w;
      }
      resetBase = newIteration = jumped = false;

      bool output = false;
      int next = i + 1;
      if (c.flags & (kStimIncr | kStimDecr)) {
        if (IsBinaryPattern(present) && IsBinaryPattern(value)) {
          const std::uint32_t a = StimulusBitsValue(t_, present, g.width, draw_);
          const std::uint32_t b = StimulusBitsValue(t_, value, g.width, draw_);
          present = StoreStimulusBits((c.flags & kStimIncr) ? a + b : a - b, g.width);
        }
        output = true;
      } else if (c.flags & kStimRepeat) {
        if (c.remaining != 0) {
          if (c.remaining != c.count) newIteration = true;
          if (c.remaining != -1) --c.remaining;
        } else {
          c.remaining = c.count;
          next = c.target + 1;
          resetBase = true;
        }
      } else if (c.flags & kStimEndRepeat) {
        if (w == 0) return 0;  // no loop at time 0
        StimulusCommand& repeat = g.commands[static_cast<std::size_t>(c.target)];
        next = c.target;
        if (!loopMoves(i)) {
          // The body came back to the same time and value: every further
          // pass would repeat it unchanged. A counted block is left as if
          // its count had run out; a block repeated forever ends the walk.
          if (repeat.count == -1) return StandingLoop(g, w), 0;
          repeat.remaining = repeat.count;
          resetBase = true;
          next = i + 1;
        }
      } else if ((c.flags & kStimGoto) && !(c.flags & kStimUntilMask)) {
        if (w == 0) return 0;
        if (c.remaining != 0 && !loopMoves(i)) {
          if (c.count == -1) return StandingLoop(g, w), 0;
          c.remaining = 0;  // as if the count had run out
        }
        if (c.remaining != 0) {
          if (c.remaining != -1) --c.remaining;
          next = c.target;
          jumped = true;
        } else {
          c.remaining = c.count;
          resetBase = true;
        }
      } else if (c.flags & kStimGoto) {
        const std::uint32_t a = StimulusBitsValue(t_, present, g.width, draw_);
        const std::uint32_t b = StimulusBitsValue(t_, value, g.width, draw_);
        const bool holds = (c.flags & kStimUntilGt)   ? a > b
                           : (c.flags & kStimUntilGe) ? a >= b
                           : (c.flags & kStimUntilLt) ? a < b
                                                      : a <= b;
        if (!holds) {
          if (!loopMoves(i)) return StandingLoop(g, w), 0;
          next = c.target;
          jumped = true;
        }
        output = true;
      } else {
        Load(present, value);
        output = true;
      }

      if (output) {
        // Times are finite when read; the clamp keeps a sum of many of them
        // inside the integer range (it then fails the order check or ends).
        const double steps = t_.digitalTimeStep > 0 ? w / t_.digitalTimeStep + 0.5 : 0;
        const std::int64_t s =
            static_cast<std::int64_t>(std::clamp(std::isnan(steps) ? -4e18 : steps, -4e18, 4e18));
        if (int rc = OutputStep(g, gate, pins, last, present, s)) return rc;
        if (CheckUserBreak(kPollEvery) == kKeyEscape) return kErrUserStop;
        if (s < lastStep) {
          ReportStimulusError(t_, g.component, kMsgBackwards);
          return kErrAlreadyReported;
        }
        if (!jumped) lastStep = s;
        if (!((timed_ || w < t_.time) && w <= endLimit_)) return 0;
        if (pass_ == 0 && events_ >= kEventQuestion) return AskToGoOn(g);
      }
      i = next;
    }
    return 0;
  }

  int OutputStep(const StimulusGenerator& g, int gate, int pins, std::vector<int>& last,
                 const std::string& present, std::int64_t s) {
    for (int j = 0; j < pins; ++j) {
      const int bit = j < static_cast<int>(g.pinBit.size()) ? g.pinBit[static_cast<std::size_t>(j)] : j;
      if (bit < 0 || bit >= static_cast<int>(present.size())) continue;  // no value yet
      const int level = DigitalStateFromChar(present[static_cast<std::size_t>(bit)]);
      if (level < 0 || level == last[static_cast<std::size_t>(j)]) continue;
      if (s > kLastStep) break;
      const auto gi = static_cast<std::size_t>(gate);
      const int strength = level == kLevelZ       ? 0
                           : UsesHighDrive(level) ? n_.GateDriveHigh[gi]
                                                  : n_.GateDriveLow[gi];
      int word = MakeWord(level, strength);
      // Pins in order: the first pin is the first output.
      const int k = pins - j;
      const int node = n_.OutputNode(gate, k);
      const auto nd = static_cast<std::size_t>(node);
      if (last[static_cast<std::size_t>(j)] == kNoLevelYet || s == 0 || s == presentStep_) {
        const bool first = last[static_cast<std::size_t>(j)] == kNoLevelYet;
        if (first && t_.stateVariablesMode == kStatesRetrace && t_.runPlotDocument &&
            t_.runPlotDocument->casesFinished > 0)
          word = n_.NodeState[nd];
        n_.NodeProjected[nd] = static_cast<std::int16_t>(word);
        if (!timed_) n_.NodeState[nd] = static_cast<std::int16_t>(word);
        const std::int64_t at =
            (s == presentStep_ && !t_.operatingPoint) ? presentStep_ + initialDelay_ : presentStep_;
        if (int rc = AddEvent(at, gate, node, word)) return rc;
      } else {
        const int slot = n_.OutputSlot(gate, k);
        const auto sl = static_cast<std::size_t>(slot);
        const std::int64_t delay =
            UsesHighDrive(level) ? n_.OutputRiseLoadDelay[sl] : n_.OutputFallLoadDelay[sl];
        if (s + delay >= presentStep_)
          if (int rc = AddEvent(s + delay, gate, node, word)) return rc;
        n_.NodeProjected[nd] = static_cast<std::int16_t>(word);
        if (!timed_) n_.NodeState[nd] = static_cast<std::int16_t>(word);
      }
      last[static_cast<std::size_t>(j)] = level;
    }
    return 0;
  }

  int AskToGoOn(const StimulusGenerator& g) {
    BreakpointSettings& prefs = BreakpointPreferences();
    if (prefs.excessiveSourcePointsWarning) {
      int showAgain = prefs.excessiveSourcePointsWarning;
      const int answer =
          ReportMessage(&t_, 0, "NESC", g.component, kMsgManyEvents, kStyleYesNoDefaultNo, &showAgain);
      prefs.excessiveSourcePointsWarning = showAgain;
      if (answer == kAnswerNo) return kErrUserStop;
    }
    return kPassEnds;
  }

  CThread& t_;
  DigitalNetwork& n_;
  int pass_;
  bool timed_;
  bool draw_;
  std::int64_t presentStep_ = 0;
  std::int64_t initialDelay_ = kInitialDelaySteps;
  double endLimit_ = 0;
  int events_ = 0;
};

}  // namespace

bool IsBinaryPattern(std::string_view text) {
  for (char c : text)
    if (c != '0' && c != '1' && c != '?') return false;
  return true;
}

std::uint32_t StimulusBitsValue(CThread& context, std::string_view bits, int width, bool draw) {
  const std::uint32_t pattern = bits.find('?') != std::string_view::npos ? RandomPattern(context, draw) : 0;
  std::uint32_t value = 0;
  const std::size_t n = std::min<std::size_t>(bits.size(), static_cast<std::size_t>(std::max(width, 0)));
  for (std::size_t k = 0; k < n; ++k) {
    const char c = bits[k];
    const bool one = c == '1' || (c == '?' && RandomBit(pattern, k) == '1');
    if (one && n - 1 - k < 32) value |= 1u << (n - 1 - k);
  }
  return value;
}

std::string StoreStimulusBits(std::uint32_t number, int width) {
  std::string bits;
  for (int b = width - 1; b >= 0; --b) bits += (b < 32 && ((number >> b) & 1)) ? '1' : '0';
  return bits;
}

int DoStim(CThread& context) {
  DigitalNetwork* net = NetworkOf(context);
  if (!net) return 0;
  try {
    const bool timed = !(context.analysisKind == kAnalysisAC || context.analysisKind == kAnalysisDC ||
                         context.analysisKind == kAnalysisStability);
    const bool count = BreakpointPreferences().excessiveSourcePointsWarning && context.currentBranch == 0;
    for (int pass = count ? 0 : 1; pass <= 1; ++pass) {
      Player player(context, *net, pass, timed);
      if (int rc = player.Run()) return rc;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  } catch (CMathErrorStr& e) {
    AppendErrorStack(e, "CThread::DoStim");
    throw;
  }
}

}  // namespace orvx
