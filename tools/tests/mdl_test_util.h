// Helpers of the model program's tests: a graph's data points from rows of
// (x, y[, z]).
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "tools/model/fit_engine.h"
#include "tools/model/mdl_document.h"

namespace orvx {

// With markThreeColumns a graph given three columns becomes a three-column
// graph (kind 3), as a user part's DC family is.
inline void SetGraphData(MdlGraph& g, const std::vector<std::vector<double>>& rows,
                         bool markThreeColumns = false) {
  const int old = g.pointCount;
  g.pointCount = static_cast<int>(rows.size());
  if (markThreeColumns && !rows.empty() && rows[0].size() > 2) g.columnKind = 3;
  g.ResizePoints(old);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    g.x[i] = rows[i][0];
    g.y[i] = rows[i][1];
    if (rows[i].size() > 2) g.z[i] = rows[i][2];
  }
}

// Every graph of the part fits with its own settings: least squares
// first, then Powell (which stops at the percent tolerance and alone leaves
// IS and RS of a diode looser than 1 %).
inline void FitByLeastSquaresThenPowell(MdlPart& part) {
  for (MdlGraph& g : part.graphs) {
    g.localSettings = 1;
    g.settings.methods.Clear();
    g.settings.methods.Append(kMethodLevenbergMarquardt);
    g.settings.methods.Append(kMethodPowell);
    g.ResetMethodResults();
  }
}

// A new diode part named name whose forward graph holds the curve of IS,
// N and RS at currents from 1 uA, each `step` times the last, below 0.2 A;
// fitted by least squares, then Powell.
inline MdlPart& AddForwardDiode(MdlFitEngine& engine, const char* name, double is, double n, double rs,
                                double step) {
  MdlPart& d = *engine.doc.Part(engine.SetPartType(kCmdMdlDiode));
  d.name = name;
  std::vector<std::vector<double>> forward;
  for (double i = 1e-6; i < 0.2; i *= step)
    forward.push_back({n * kMdlVt * std::log(i / is + 1) + i * rs, i});
  SetGraphData(d.graphs[0], forward);
  FitByLeastSquaresThenPowell(d);
  return d;
}

}  // namespace orvx
