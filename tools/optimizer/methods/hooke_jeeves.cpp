// The Hooke-Jeeves pattern search: exploratory moves of one step per
// coordinate, pattern moves along the improvement, steps shrunk by rho when
// nothing improves. Pattern points are kept inside the bounds.
#include <cmath>
#include <cstring>

#include "core/errors/result_codes.h"
#include "core/sys/tick.h"
#include "tools/optimizer/methods/optimizer_methods.h"

namespace orvx {
namespace {

// Long pattern runs refresh the display at most this often.
constexpr std::uint64_t kRefreshMilliseconds = 1000;

}  // namespace

// Tries point + delta and then point - delta for each coordinate in turn, keeping the first that
// improves, so later coordinates build on earlier gains. With point 3 and delta 0.5 it tries 3.5,
// then 2.5, and otherwise returns to 3. On an error the point may hold an untested trial value, so
// the caller must not use it.
double BestNearby(OptimizerFunction& f, double* delta, double* point, double prevBest, int n, int& err) {
  double z[kOptimizerVectorSize];
  std::memcpy(z, point, sizeof(double) * static_cast<std::size_t>(n));
  double best = prevBest;
  for (int i = 0; i < n; ++i) {
    z[i] = point[i] + delta[i];
    double v = f.Evaluate(z, err);
    if (err) break;
    if (v < best) {
      best = v;
      continue;
    }
    // The flipped sign stays in delta for the next call, which then starts in that direction.
    delta[i] = -delta[i];
    z[i] = point[i] + delta[i];
    v = f.Evaluate(z, err);
    if (err) break;
    if (v < best)
      best = v;
    else
      z[i] = point[i];
  }
  std::memcpy(point, z, sizeof(double) * static_cast<std::size_t>(n));
  return best;
}

int HookeJeevesMinimize(OptimizerFunction& f, int n, const double* start, double* end,
                        const OptimizerSettings& s, int percentMode) {
  if (n < 0 || n > kOptimizerVectorSize) return kErrTooManyParameters;
  const double rho = s.hookeRho;
  double xbefore[kOptimizerVectorSize], newx[kOptimizerVectorSize], delta[kOptimizerVectorSize];
  for (int i = 0; i < n; ++i) {
    xbefore[i] = newx[i] = start[i];
    // The first step is relative to the start value: 10 with rho 0.5 gives 5. A zero start would
    // give a zero step that never moves, so rho itself is used.
    delta[i] = std::fabs(start[i] * rho);
    if (delta[i] == 0) delta[i] = rho;
  }
  int err = 0;
  double fbefore = f.Evaluate(newx, err);
  // This return leaves end unwritten; later exits copy the base point to it.
  if (err) return err;
  int result = 0;
  if (s.hookeIterMax > 0) {
    // Only measures how far the steps have shrunk; the real steps are in delta. With rho 0.5 and
    // epsilon 0.1 the search ends after three reductions, at 0.0625.
    double steplength = rho;
    std::int32_t iters = 0;
    while (steplength > s.hookeEpsilon) {
      ++iters;
      std::memcpy(newx, xbefore, sizeof(double) * static_cast<std::size_t>(n));
      double newf = BestNearby(f, delta, newx, fbefore, n, err);
      if (err) break;
      std::uint64_t t0 = sys::TickMilliseconds();
      bool keep = true;
      bool finished = false;
      while (newf < fbefore && keep) {
        if (OptimizerUserBreak(f)) {
          result = kErrUserStop;
          finished = true;
          break;
        }
        // The result is then the base point, not the slightly better newx.
        if (2.0 * std::fabs(newf - fbefore) <= (std::fabs(newf) + std::fabs(fbefore)) * s.hookeTol) {
          finished = true;
          break;
        }
        for (int i = 0; i < n; ++i) {
          // The next exploration first tries the direction that just helped.
          delta[i] = newx[i] > xbefore[i] ? std::fabs(delta[i]) : -std::fabs(delta[i]);
          const double old = xbefore[i];
          xbefore[i] = newx[i];
          // The pattern move repeats the last gain: from base 1 to 1.5 makes 1.5 the new base and
          // 2 the next trial point.
          newx[i] = 2.0 * newx[i] - old;
        }
        f.ClampToBounds(newx);
        fbefore = newf;
        newf = BestNearby(f, delta, newx, fbefore, n, err);
        // The overshoot is dropped while the base keeps its gain; the steps shrink below.
        if (err || newf >= fbefore) break;
        // Go on only while the move is real, not round-off.
        keep = false;
        for (int i = 0; i < n; ++i)
          if (std::fabs(newx[i] - xbefore[i]) > 0.5 * std::fabs(delta[i])) keep = true;
        const std::uint64_t now = sys::TickMilliseconds();
        if (now > t0 + kRefreshMilliseconds) {
          t0 = now;
          f.Refresh();
        }
      }
      if (finished || err) break;
      if (newf >= fbefore) {
        steplength *= rho;
        for (int i = 0; i < n; ++i) delta[i] *= rho;
      }
      if (f.abort) {
        result = kErrUserStop;
        break;
      }
      const double h = f.Progress(xbefore);
      if (percentMode && h < s.hookePercentTol) break;
      if (iters >= s.hookeIterMax) break;
    }
  }
  // The base point is the last accepted one, so it is valid even after an error or a user stop.
  std::memcpy(end, xbefore, sizeof(double) * static_cast<std::size_t>(n));
  return err ? err : result;
}

}  // namespace orvx
