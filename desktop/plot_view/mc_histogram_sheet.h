// Pieces of the Monte Carlo histogram's property sheet that do not need a
// window: the colour page's names and hints, the grid step an empty step
// text gets, and the colour preview drawn on a device.
#pragma once

#include "desktop/gui/draw_context.h"

namespace orvx {

inline constexpr int kMcHistogramColors = 9;
// String ids of the colour names, in list order.
inline constexpr int kMcColorNameFirst = 13930;
// The status-bar hint of each colour entry, in the same order.
inline constexpr int kMcColorHints[kMcHistogramColors] = {19178, 19179, 19180, 19181, 19182,
                                                          19156, 19113, 19122, 19116};
// The hint of a colour-list entry; 0 for entries outside the list.
int McColorHint(int entry);

// The grid step of an axis whose step text is empty: span / 11 on axis 0
// (the percentage axis), span * 0.2 on axis 1 (the data axis).
double McHistogramGridStep(int axis, double from, double to);

// The preview of the nine colours (index 0 is the text font's colour):
// the background in colour 6, the plot area in colour 5, the grid and
// axes with a pen of colour 2, six three-dimensional bars faced in colour 3
// with their depth in colour 4.
void DrawMcColorPreview(CDC& dc, const RectI& rect, const ColorValue (&colours)[kMcHistogramColors]);

}  // namespace orvx
