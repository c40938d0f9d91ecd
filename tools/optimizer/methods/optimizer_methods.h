// The four optimization methods, free functions over an OptimizerFunction:
// Powell's direction-set method with golden bracketing and Brent line
// searches, the Hooke-Jeeves pattern search, Levenberg-Marquardt least
// squares and differential evolution. Each returns 0 (finished), 15056
// (stopped by the user), 15002 (out of memory), a refusal of
// optimizer_function.h, or the code a failed evaluation wrote.
#pragma once

#include <cstdint>

#include "tools/optimizer/methods/optimizer_function.h"
#include "tools/optimizer/methods/optimizer_settings.h"

namespace orvx {

// ---- Powell. The caller fills f.directions before the first call of a run
// (usually the start values on the diagonal); later calls continue with the
// set the previous one left. percentMode: the progress measure is a percent
// error that may stop the method.
int PowellMinimize(OptimizerFunction& f, double* x, int n, const OptimizerSettings& s,
                   std::int32_t& iterations, int percentMode);
// Minimises along xi from p: p becomes the minimum, xi the displacement
// applied, fret the value there.
void LineMinimize(OptimizerFunction& f, double* p, double* xi, int n, double& fret);
void BracketMinimum(OptimizerFunction& f, double& ax, double& bx, double& cx, double& fa, double& fb,
                    double& fc);
double BrentMinimize(OptimizerFunction& f, double ax, double bx, double cx, double tol, double& xmin);
// The objective at linePoint + t * lineDirection.
double EvaluateAlongLine(OptimizerFunction& f, double t);

// ---- Hooke-Jeeves. start is left as it is; end receives the last base
// point (not written when the first evaluation fails).
int HookeJeevesMinimize(OptimizerFunction& f, int n, const double* start, double* end,
                        const OptimizerSettings& s, int percentMode);
// One exploratory move around point (changed to the best point found);
// returns the best value, stops at an evaluation error (left in err).
double BestNearby(OptimizerFunction& f, double* delta, double* point, double prevBest, int n, int& err);

// ---- Levenberg-Marquardt on m residuals (filled by Evaluate through
// f.residuals) of n parameters; x is the start in and the result out.
int LevenbergMarquardtFit(OptimizerFunction& f, int m, int n, double* x);
// One residual evaluation: f.residuals points to fvec during Evaluate.
int LMResidualCallback(OptimizerFunction& f, double* x, double* fvec);

// ---- Differential evolution over a population of deMultiplier * n
// members (member k at population + 100 k), spread over the bounds by the
// caller with ResetOptimizerRandom and OptimizerRandom. best receives the
// best member of the last generation.
int DifferentialEvolution(OptimizerFunction& f, int n, double* best, double* population,
                          const OptimizerSettings& s);
// The largest population the method's work arrays hold.
inline constexpr int kMaxPopulation = 5000;

}  // namespace orvx
