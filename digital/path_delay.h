// The propagation paths of a circuit's digital part and their total rising
// and falling delays: a path starts at a stimulus or a flip-flop and runs
// through the combinational gates its outputs feed. The walks are iterative
// and the number of rows is capped, so a wide circuit cannot exhaust the
// stack or the memory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvx {

class CThread;
class DigitalNetwork;

// Most rows a path table holds; enumeration stops there (reported by the
// caller with kMsgPathTableFull).
inline constexpr std::size_t kMaxPathRows = 20000;
inline constexpr int kMsgPathTableFull = 13664;

// The end time the delays are converted with, giving a digital step of
// 1e-15 s, fine enough for any timing model.
inline constexpr double kPathDelayEndTime = 1e-6;

struct DelayPathRow {
  std::vector<int> gates;  // from the start gate onward
  double rise = 0;         // LH-Delay: the last output rises (s)
  double fall = 0;         // HL-Delay (s)
};

struct PathTable {
  std::vector<DelayPathRow> rows;
  bool truncated = false;  // the row cap was reached
};

// A gate a path may start from: a stimulus (STIM, FSTIM, DIGITAL SWITCH,
// DIGITAL STATE) or an edge-triggered or gated flip-flop.
bool IsPathStart(const DigitalNetwork& net, int gate);

// The paths from one gate, appended to the table: one row per output (the
// last first) and one more at every further gate a node feeds; a walk ends
// at a node no combinational gate reads, or where it would take a fan-out
// entry it is already going through (a feedback loop).
void EnumeratePathsFrom(const DigitalNetwork& net, int gate, PathTable& table);

// The table of the dialog: from start to end (paths cut just after their
// first pass through the end gate, those that never reach it and repeats
// dropped), from start only, or (both 0) from every start gate in order.
PathTable BuildPathTable(const DigitalNetwork& net, int startGate, int endGate);

// Sets the context's end time to kPathDelayEndTime and converts every
// gate's timing model into steps of the resulting digital step.
void PreparePathDelayTiming(CThread& t, DigitalNetwork& net);

// The two delay sums of every row, in seconds, looked up with each gate's
// own delay selection in path-delay mode (worst case as maximum).
void ComputePathDelays(DigitalNetwork& net, PathTable& table);

// The texts of a row: "%4.4d" of its index, the gates' scoped part names
// each followed by a blank ("##### " for a gate without one), and the two
// delays formatted in the precision and format given, trimmed.
struct PathRowTexts {
  std::string number, path, rise, fall;
};
PathRowTexts FormatPathRow(CThread& t, const DigitalNetwork& net, const DelayPathRow& row, int index,
                           int precision, char format);

}  // namespace orvx
