// The geometry of the model program's graphs: axis ranges from a graph's
// data and defaults, axis limits on whole steps, the axis transform a
// drawing stores in the graph, the range texts it writes back, and the cells
// of up to ten graphs in the window's plot area. Headless arithmetic; the
// window paints with what these give.
#pragma once

#include "tools/model/mdl_document.h"

namespace orvx {

struct MdlRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

// A value in plotting coordinates: log10 of max(v, 1e-50) on a logarithmic
// axis, v itself otherwise.
double PlotCoordinate(double v, bool logarithmic);

// Rounds x to its leading digit, down or up (0.001 tolerances); 1 for a
// non-positive value or result.
double RoundToOneDigit(bool down, double x);

// Limits lo..hi spread over d divisions of whole steps (1, 2, 5 times a
// power of ten; decades on a logarithmic axis). 0, or 1 for limits that are
// not numbers (the outputs then untouched).
int NiceAxisLimits(bool logarithmic, double lo, double hi, int divisions, double* outLow, double* outHigh);

// The axis ranges of a graph in plotting coordinates, from its manual
// range texts, its default ranges and its points. The caller presets the
// outputs (minimums 1e30, maximums -1e30); what no rule sets stays.
void GetGraphRanges(const MdlPart& part, const MdlGraph& graph, double* xMin, double* yMin, double* xMax,
                    double* yMax);

// The sign multiplier of a graph's axis (0 x, 1 y) for the part's polarity.
int AxisSign(const MdlPart& part, const MdlGraph& graph, int axis);

// Stores the axis mapping of one axis (0 x, 1 y) of extent pixels whose
// high end lies at highPixel: low, high, origin and scale in the graph's
// axis transform (x origin, y origin, x scale, y scale, x low, y low,
// x high, y high).
void SetAxisTransform(MdlGraph& graph, double low, double high, int axis, double extent, double highPixel);

// An axis limit as range text i (x min, x max, y min, y max): two digits
// of the program's number form, at most 19 characters.
void SetRangeText(MdlGraph& graph, double value, int index);

// Cell n of count graph cells laid over area, filled column by column;
// false (out untouched) for a count below 1.
bool GetGraphCellRect(const MdlRect& area, MdlRect* out, int count, int n);

}  // namespace orvx
