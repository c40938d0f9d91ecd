// Passes over the device families after every component has produced its
// devices: what single components cannot finish. Capacitors and inductors
// whose values depend on circuit quantities become function sources,
// magnetic cores ("K" parts) become pairwise mutual inductances with leak
// resistors, switches and W devices are bound to what controls them, and a
// few consistency checks and warnings run. All return 0, 15055 after a
// report, or 15002.
#pragma once

#include <string>
#include <string_view>

namespace orvx {

class CThread;

inline constexpr int kMsgNotAnInductor = 10802;
inline constexpr int kMsgInductorTwice = 10803;
inline constexpr int kMsgTooManyInductors = 10804;
inline constexpr int kMsgSingleInductorNeedsModel = 10808;
inline constexpr int kMsgSharedCoreModels = 10809;
inline constexpr int kMsgPairCoupledTwice = 10810;
inline constexpr int kMsgNoInductors = 10811;
inline constexpr int kMsgBadSwitchReference = 10826;
inline constexpr int kMsgCoupledExpressionInductor = 10829;
inline constexpr int kMsgCoreTurns = 10848;
inline constexpr int kMsgNoSwitchReference = 10854;
inline constexpr int kMsgNoSensingInductor = 10865;
inline constexpr int kMsgPartNamesNode = 10866;
inline constexpr int kMsgNoAcSource = 11891;

// A magnetic core couples at most this many inductors.
inline constexpr int kMaxCoreInductors = 50;

// Not in AC-type analyses: an inductor whose value (or FLUX) reads circuit
// quantities becomes a function voltage source "(L)*DDT(I(part))" (or
// "DDT(flux)") between its nodes, linked both ways.
int ConvertExpressionInductors(CThread& context);
// Each K part's INDUCTORS become mutual-inductance records (every pair, or
// the one inductor of a modelled core) with leak resistors "RPM", "RP" and
// "RM" of 1/GMIN; with a core model the inductors wind on the core.
int ResolveCouplings(CThread& context);
// A capacitor whose value is an expression: C(name) of a part and values
// of time alone stay with the capacitor; any other becomes a function
// current source "(C)*DDT(V(part))" across it. Not in AC-type analyses,
// where every expression capacitance stays with its capacitor.
int ConvertExpressionCapacitors(CThread& context);
// Current-controlled switches read the inductor between their control
// nodes (10865 when there is none).
int BindCurrentSwitches(CThread& context);
// Lossy lines of one model are chained in family order.
int LinkLossyLines(CThread& context);
// W devices read the branch of the source their REF names (10854, 10826).
int BindWDevices(CThread& context);
// Windings on a core take their value as turns, at least 1 (10848).
int CheckCoreInductors(CThread& context);
// A coupled inductor cannot have a value or flux expression (10829).
int CheckCoupledInductors(CThread& context);
// Warning 10866 for the first part whose name is also a node name. 0.
int WarnPartNodeNames(CThread& context);
// AC-type analyses without any AC source: warning 11891 and a line in the
// generation notes.
void WarnNoACSource(CThread& context);

// The text with every whole token equal to `from` (compared without regard
// to case) replaced by `to`.
std::string ReplaceWholeToken(std::string_view text, std::string_view from, std::string_view to);

}  // namespace orvx
