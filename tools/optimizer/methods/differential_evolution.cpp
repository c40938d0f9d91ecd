// Differential evolution: a population evolved by three kinds of trial
// vector (a Gaussian recombination, a plain difference move and rand/1 with
// exponential crossover), a trial replacing its parent when it is better;
// whole generations are scored in one batch. The random generator has one
// fixed seed, so a run repeats exactly.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/errors/result_codes.h"
#include "engine/run/run_utilities.h"
#include "tools/optimizer/methods/optimizer_methods.h"

namespace orvx {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kStagnation = 1e-8;
constexpr int kSelectionsPerPoll = 10;
// Three donors distinct from each other and from the target.
constexpr int kMinPopulation = 4;

int DrawMember(int np) {
  int k = static_cast<int>(OptimizerRandom() * np);
  return k < np ? k : np - 1;
}

}  // namespace

int DifferentialEvolution(OptimizerFunction& f, int n, double* best, double* population,
                          const OptimizerSettings& s) {
  if (n < 0 || n > kOptimizerVectorSize) return kErrTooManyParameters;
  const double cr = s.dePCros;
  const double factor = s.deFact;
  if (s.deMaxIter < 1) return 0;
  const long long members = static_cast<long long>(s.deMultiplier) * n;
  // A smaller population has no three distinct donors: the draw would never end.
  if (members < kMinPopulation || members > kMaxPopulation) return kErrPopulationSize;
  const int np = static_cast<int>(members);
  constexpr std::size_t kStride = kOptimizerVectorSize;
  std::vector<double> next, trials, cost, trialCost;
  try {
    next.assign(kMaxPopulation * kStride, 0.0);
    trials.assign(kMaxPopulation * kStride, 0.0);
    cost.assign(kMaxPopulation, 0.0);
    trialCost.assign(kMaxPopulation, 0.0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  auto member = [population](int k) { return population + static_cast<std::size_t>(k) * kStride; };
  int err = 0;
  double previousBest = 1e30;
  int polls = 0;
  for (int generation = 1; generation <= s.deMaxIter; ++generation) {
    f.EvaluateBatch(cost.data(), population, n, np, err);
    int imin = 0;
    for (int k = 1; k < np; ++k)
      if (cost[k] < cost[imin]) imin = k;
    const double bestCost = cost[imin];

    for (int i = 0; i < np; ++i) {
      const double* xi = member(i);
      std::memcpy(&next[i * kStride], xi, sizeof(double) * n);
      int r1, r2, r3;
      for (;;) {
        r1 = DrawMember(np);
        r2 = DrawMember(np);
        r3 = DrawMember(np);
        if (r1 != i && r2 != i && r2 != r1 && r3 != i && r3 != r1 && r3 != r2) break;
      }
      const double* x1 = member(r1);
      const double* x2 = member(r2);
      const double* x3 = member(r3);
      double* trial = &trials[i * kStride];
      if (OptimizerRandom() > 0.5) {
        if (OptimizerRandom() <= cr) {
          const double u2 = OptimizerRandom();
          const double u3 = OptimizerRandom();
          const double k = std::sqrt(-2.0 * std::log(u2)) * std::cos(2.0 * kPi * u3);
          for (int j = 0; j < n; ++j) trial[j] = xi[j] + k * (x1[j] + x2[j] - 2.0 * xi[j]);
        } else {
          for (int j = 0; j < n; ++j) trial[j] = xi[j] + x1[j] - x2[j];
        }
      } else {
        const int j0 = static_cast<int>(OptimizerRandom() * n) % n;
        int j = j0;
        for (;;) {
          trial[j] = x1[j] + factor * (x2[j] - x3[j]);
          j = (j + 1) % n;
          if (j == j0) break;
          if (OptimizerRandom() < cr) {
            // The rest, up to j0, comes from the target.
            for (; j != j0; j = (j + 1) % n) trial[j] = xi[j];
            break;
          }
        }
      }
    }

    f.EvaluateBatch(trialCost.data(), trials.data(), n, np, err);
    for (int k = 0; k < np; ++k) {
      if (trialCost[k] < cost[k]) {
        cost[k] = trialCost[k];
        std::memcpy(&next[k * kStride], &trials[k * kStride], sizeof(double) * n);
      }
      if (++polls >= kSelectionsPerPoll || RunKeyboard().stopFlag.load()) {
        polls = 0;
        if (OptimizerUserBreak(f)) {
          err = kErrUserStop;
          break;
        }
      }
    }
    for (int k = 0; k < np; ++k) std::memcpy(member(k), &next[k * kStride], sizeof(double) * n);
    std::memcpy(best, member(imin), sizeof(double) * n);
    f.Progress(best);
    if (generation >= s.deIPrint) {
      if (std::fabs(bestCost - previousBest) < kStagnation) break;
      previousBest = bestCost;
    }
    if (f.abort) break;
  }
  return err;
}

}  // namespace orvx
