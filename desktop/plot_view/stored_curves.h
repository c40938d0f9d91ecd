// What the drawing of stored points shares with the rest of the drawing:
// the abort flag that Esc sets, and the progress text of a long drawing.
#pragma once

#include <atomic>
#include <string>

namespace orvx {

// Set by Esc while stored points are drawn; it ends the walk of a branch,
// the branch loop and the curve loop. Cleared when a drawing starts.
std::atomic<int>& PlotDrawingAborted();

// Progress texts start at max(10000, last / 100) and come every last / 20
// points; Esc is polled every 1000 points, and when drawing from the pixel
// cache at every fifth branch from branch 10 on.
inline constexpr int kProgressFirstPoints = 10000;
inline constexpr int kEscPollPoints = 1000;
inline constexpr int kEscPollBranches = 5;

// "Plotting data points for graph <name> <percent>% complete. Press Esc to
// stop plotting." (the name cut to 100 characters).
std::string PlottingProgressText(const std::string& name, int percent);
// int(done / total x 100); 0 when there is no total.
int ProgressPercent(double done, double total);

}  // namespace orvx
