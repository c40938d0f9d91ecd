// The propagation delay of an output change: by the transition, by the
// path that caused it (flip-flops and latches) and by the gate's delay
// selector (minimum, typical, maximum, or worst case: an ambiguity level at
// the minimum delay and the final level at the maximum).
#include <cstddef>

#include "digital/digital_network.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/thread.h"

namespace orvx {

namespace {

constexpr int kOwnDelayNone = 18;  // use the array's first value

// Delay-array index by old level (row) and new level (column).
constexpr std::uint8_t kTransitionIndex[8][8] = {
    {18, 0, 18, 0, 0, 6, 18, 18}, {3, 18, 18, 0, 0, 9, 18, 18},  {3, 18, 18, 0, 0, 6, 18, 18},
    {3, 18, 3, 18, 3, 9, 18, 18}, {3, 18, 18, 0, 18, 9, 18, 18}, {12, 18, 18, 15, 12, 18, 18, 18},
    {0, 0, 0, 0, 0, 0, 0, 0},     {0, 0, 0, 0, 0, 0, 0, 0}};

int DelayAt(const std::vector<std::int32_t>& delays, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= delays.size()) return 0;
  return delays[static_cast<std::size_t>(index)];
}

bool LowSide(int level) { return level == kLevel0 || level == kLevelRise || level == kLevelFall; }

// The ambiguity level of a worst-case change and whether pending changes
// are cancelled first; -1: no ambiguity level.
struct WorstCase {
  int ambiguity;
  bool cancel;
};

WorstCase WorstCaseLevels(int g, int p) {
  switch (g) {
    case kLevel0:
      if (p == kLevelRise || p == kLevelX) return {-1, true};
      return {kLevelFall, false};
    case kLevelRise:
      if (p == kLevelX || p == kLevelFall) return {kLevelX, true};
      return {kLevelRise, false};
    case kLevelFall:
      if (p == kLevelRise || p == kLevelX) return {kLevelX, true};
      return {kLevelFall, false};
    case kLevel1:
      if (p == kLevelX || p == kLevelFall) return {-1, true};
      return {kLevelRise, false};
    default:
      return {g, false};
  }
}

}  // namespace

int DigitalNetwork::TransitionDelay(int gate, int oldWord, int newLevel, int offset, int low,
                                    int high) const {
  const auto g = static_cast<std::size_t>(gate);
  int row = LevelOf(oldWord), column = newLevel & 7;
  if (GateModelKind[g] == kKindTristate) {
    if (!IsDriven(oldWord)) row = kLevelZ;
    const int strength = SettledLevel(newLevel) != kLevel0 ? high : low;
    if (strength == 0) column = kLevelZ;
  }
  const std::vector<std::int32_t>& delays = GateDelays[g];
  const int index = kTransitionIndex[row][column];
  // An index past a short array (a plain gate reaching 'Z') has no delay
  // of its own either.
  if (index == kOwnDelayNone || static_cast<std::size_t>(index + offset) >= delays.size())
    return DelayAt(delays, 0);
  return DelayAt(delays, index + offset);
}

void DigitalNetwork::CancelForWorstCase(int node, int gate) {
  if (!TimingActive) return;
  SetOutputEventTime(node, gate, DigitalTime);
  NodeProjected[static_cast<std::size_t>(node)] = NodeState[static_cast<std::size_t>(node)];
  // The events stay: their times still end analog steps; the settle skips
  // an event whose node is 0.
  for (TimeBreakpoint* b = context.breakpoints.First(); b; b = BreakpointList::Next(b))
    if (b->breakKind == kBreakDigitalEvent && b->firstId == node && b->secondId == gate) b->firstId = 0;
}

int DigitalNetwork::GateDelaySchedule(int now, int low, int high, int node, int gate, int word) {
  const auto g = static_cast<std::size_t>(gate);
  const std::vector<std::int32_t>& delays = GateDelays[g];
  const bool delayLine = GateModelKind[g] == kKindDelayLine;
  const int level = LevelOf(word);
  // The transition starts from the word this output was last set to reach:
  // while a change of it is still pending (an input pulse shorter than the
  // delay) that is the pending word, not the one it drives now, so the
  // return edge takes its own delay.
  const bool pending = TimingActive && now < GetOutputEventTime(gate, node);
  int old = pending ? GetOutputProjected(gate, node) : GetOutputDriven(gate, node);
  if (PathDelayMode) {
    if (DelaySelectInEffect == 4) DelaySelectInEffect = 3;
    old = InvertLevel[level];
  }
  const int sel = DelaySelectInEffect;
  auto schedule = [&](int t, int w) {
    ScheduleResult = ScheduleOutputChange(t, low, high, node, gate, w);
    return t;
  };
  if (sel >= 1 && sel <= 3) {
    const int delay =
        delayLine ? DelayAt(delays, sel - 1) : TransitionDelay(gate, old, level, sel - 1, low, high);
    return schedule(now + delay, word);
  }
  if (sel != 4) return 0;
  const int p = Level(node);
  const WorstCase wc = WorstCaseLevels(level, p);
  if (wc.cancel) CancelForWorstCase(node, gate);
  int last = 0;
  if (wc.ambiguity >= 0 && (DelayAt(delays, 0) != 0 || DelayAt(delays, 2) != 0)) {
    const int delay = delayLine ? DelayAt(delays, 0) : TransitionDelay(gate, p, wc.ambiguity, 0, low, high);
    last = schedule(now + delay, (word & kStrengthMask) | wc.ambiguity);
    if (ScheduleResult) return last;
  }
  if (level == kLevel0 || level == kLevel1 || level == kLevelX) {
    const int to = level == kLevel0 ? kLevel0 : kLevel1;
    const int delay = delayLine ? DelayAt(delays, 2) : TransitionDelay(gate, p, to, 2, low, high);
    last = schedule(now + delay, word);
  }
  return last;
}

namespace {

// The LH and HL triples of a flip-flop or latch path (index of MN).
struct PathTriples {
  int lh, hl;
};

}  // namespace

int DigitalNetwork::EdgeFlipFlopDelay(int now, int low, int high, int node, int gate, int word, int path) {
  const PathTriples tri = path == kPathClock ? PathTriples{9, 12} : PathTriples{0, 3};
  return FlipFlopSchedule(now, low, high, node, gate, word, path, tri.lh, tri.hl, false);
}

int DigitalNetwork::GatedLatchDelay(int now, int low, int high, int node, int gate, int word, int path) {
  PathTriples tri{15, 18};  // the data path
  if (path == kPathClock) tri = {9, 12};
  if (path == kPathPreset || path == kPathClear) tri = {0, 3};
  return FlipFlopSchedule(now, low, high, node, gate, word, path, tri.lh, tri.hl, true);
}

int DigitalNetwork::FlipFlopSchedule(int now, int low, int high, int node, int gate, int word, int path,
                                     int lh, int hl, bool latch) {
  const std::vector<std::int32_t>& d = GateDelays[static_cast<std::size_t>(gate)];
  const int level = LevelOf(word), p = Level(node), sel = DelaySelectInEffect;
  auto schedule = [&](int t, int w) {
    ScheduleResult = ScheduleOutputChange(t, low, high, node, gate, w);
    return t;
  };
  if (level == kLevelZ || level == kLevelUnknown || level == kNoLevel) return schedule(0, word);
  if (sel >= 1 && sel <= 3) {
    int triple = hl;
    if (level == kLevelRise || level == kLevel1 || (level == kLevelX && LowSide(p))) triple = lh;
    return schedule(now + DelayAt(d, triple + sel - 1), word);
  }
  if (sel != 4) return 0;
  auto mn = [&](int t) { return DelayAt(d, t); };
  auto mx = [&](int t) { return DelayAt(d, t + 2); };
  auto ambiguity = [&](int triple, int ambLevel) {
    if (mn(triple) == mx(triple)) return 0;
    return schedule(now + mn(triple), (word & kStrengthMask) | ambLevel);
  };
  int last = 0;
  switch (level) {
    case kLevel0:
      if (p == kLevelRise || p == kLevelX)
        CancelForWorstCase(node, gate);
      else if ((last = ambiguity(hl, kLevelFall)), ScheduleResult)
        return last;
      return schedule(now + mx(hl), word);
    case kLevel1:
      if (p == kLevelFall || p == kLevelX)
        CancelForWorstCase(node, gate);
      else if ((last = ambiguity(lh, kLevelRise)), ScheduleResult)
        return last;
      return schedule(now + mx(lh), word);
    case kLevelRise: {
      if (!latch && path != kPathClock) return 0;
      int amb = kLevelRise;
      if (p == kLevelFall || p == kLevelX) {
        CancelForWorstCase(node, gate);
        amb = kLevelX;
      }
      return ambiguity(lh, amb);
    }
    case kLevelFall: {
      int amb = kLevelFall;
      if (p == kLevelRise || p == kLevelX) {
        CancelForWorstCase(node, gate);
        amb = kLevelX;
      }
      return ambiguity(hl, amb);
    }
    default: {  // 'X'
      int ambTriple = LowSide(p) ? lh : hl;
      int finalTriple = LowSide(p) ? 0 : 3;  // the preset/clear triples
      if (latch) {
        finalTriple = ambTriple;
        if (path != kPathClock && path != kPathPreset && path != kPathClear) ambTriple = finalTriple = 15;
      }
      last = ambiguity(ambTriple, kLevelX);
      if (ScheduleResult) return last;
      return schedule(now + mx(finalTriple), word);
    }
  }
}

int DigitalNetwork::PinDelaySchedule(int now, int low, int high, int node, int gate, int word) {
  const PinDelayRecord::Output* out = PinDelayOutput(gate, node);
  const std::int32_t none[3] = {0, 0, 0};
  const std::int32_t* d = out ? out->delay : none;
  const int level = LevelOf(word), sel = DelaySelectInEffect;
  auto schedule = [&](int t, int w) {
    ScheduleResult = ScheduleOutputChange(t, low, high, node, gate, w);
    return t;
  };
  if (sel >= 1 && sel <= 3) return schedule(now + d[sel - 1], word);
  if (sel != 4) return 0;
  int last = 0;
  if (d[0] != d[2]) {
    const WorstCase wc = WorstCaseLevels(level, Level(node));
    if (wc.cancel) CancelForWorstCase(node, gate);
    if (wc.ambiguity >= 0) {
      last = schedule(now + d[0], (word & kStrengthMask) | wc.ambiguity);
      if (ScheduleResult) return last;
    }
  }
  if (level == kLevel0 || level == kLevel1 || level == kLevelX) last = schedule(now + d[2], word);
  return last;
}

}  // namespace orvx
