// Noise analysis of the AC run. With a noise function in the curves the
// point's system is solved transposed, excited by a unit current at the
// noise output; the solution then holds the transfer from every node to
// the output, and each device noise source (a current density between two
// nodes) adds |transfer x density|^2 to the output noise power.
//
// The device families add their sources through routines registered here;
// the run reaches this code through its noise hooks (InstallNoiseAnalysis).
#pragma once

#include <functional>
#include <string>

namespace orvx {

class CThread;
struct SmallSignalContext;

// Physical constants of the noise models (older values, kept as they are).
inline constexpr double kNoiseFourK = 5.5224904e-23;  // 4k, J/K
inline constexpr double kNoiseTwoQ = 3.2043836e-19;   // 2q, C
inline constexpr double kNoiseEightKThird = 1.10449808e-22 * (1.0 / 3.0);
inline constexpr double kNoiseOxidePermittivity = 3.453133e-11;  // F/m
inline constexpr double kNoiseKelvin = 273.15;

inline constexpr int kMsgNoiseInputNotSource = 13530;
inline constexpr int kMsgNoiseOutputNotNode = 13561;
// Characters of the output text that are read.
inline constexpr std::size_t kNoiseOutputTextLimit = 90;

// Part kinds accepted as the noise input: 11 and 30 are the SPICE current
// and voltage sources (their AC magnitude scales the gain); 13, 16, 17 and
// 154 excite with a unit value.
inline constexpr int kNoiseInputKinds[] = {11, 13, 16, 17, 30, 154};

// A family's noise sources at frequency f (clamped), through AddNoiseSource.
using NoiseFamilyRoutine = int (*)(SmallSignalContext& context, double f);
void RegisterNoiseRoutine(int family, NoiseFamilyRoutine routine);

// The noise input part found by its name: its kind, its two nodes and, for
// a voltage source, its branch. False when the name names no part.
struct NoiseInputPart {
  int kind = 0;
  int nodes[2] = {0, 0};
  int branch = 0;
};
using NoiseInputLookup = std::function<bool(CThread&, const std::string& name, NoiseInputPart& part)>;
// Replaces the lookup (empty: the default, the top-level part of that name
// among the generated independent sources).
void SetNoiseInputLookup(NoiseInputLookup lookup);

// The noise input (limit field 4) and output (limit field 5) of the run's
// plot document; 0, or 15055 after message 13530 or 13561. Nothing is
// read while the document's noise flag is off.
int ResolveNoiseNodesOf(CThread& context);
// Sizes the table from the device counts; 0 or 15002.
int AllocateNoiseTables(CThread& context);
// -1 when a equals b (no source), otherwise the new source's index.
int AddNoiseSource(SmallSignalContext& context, int nodeA, int nodeB, double density);
// Rebuilds the table at the present frequency; the math-error code of the
// run, 15002, or a family's code.
int SetupNoiseSources(CThread& context);
// Output noise power of one source from the adjoint solution.
double NoiseContribution(const SmallSignalContext& context, int index);
// ONOISE, gain and INOISE of the point (also into the expression context).
int ComputeNoiseTotals(CThread& context);
// Releases the table and empties the context's breakpoint list.
void FreeNoiseTables(CThread& context);

// Sets the run's noise hooks to the routines above.
void InstallNoiseAnalysis();

// Shared by the family routines: the flicker power KF x X / (COX x A x
// f^E) of the MOSFET noise rule; 0 when COX or A is not above 0 or NLEV is
// outside 0 to 3 (nlev < 0: not given).
double MosfetFlickerPower(int nlev, double kf, double af, double id, double gm, double cox, double weff,
                          double leff, double f);

}  // namespace orvx
