// Automatic scaling of plot axes: readable ranges and tick steps for a span
// of data (the members of CG2DDoc that use it are in auto_scale.cpp).
#pragma once

namespace orvx {

// Plot view commands that scale the cursor's plot group.
inline constexpr int kCmdAutoScale = 17172;
inline constexpr int kCmdAutoScaleX = 17178;
inline constexpr int kCmdNormalizeMax = 17280;
inline constexpr int kCmdNormalizeMin = 17282;
inline constexpr int kCmdSameYScales = 20218;

// A readable range over a and b for about `divisions` divisions: outA gets
// the end that corresponds to a, outB the one for b, outStep the tick step.
// 0, or -1 when no step of the table fits (or the ends are not finite).
int NiceAxisRange(double a, double b, int divisions, double* outA, double* outB, double* outStep);

}  // namespace orvx
