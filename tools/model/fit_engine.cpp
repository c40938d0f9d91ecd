// The common frame of the graph errors, the diode, JFET, core and op-amp
// rules, and the copy of a graph's parameters to and from its part.
#include "tools/model/fit_engine.h"

#include <algorithm>
#include <cmath>

#include "catalog/model_types.h"
#include "core/math/guarded_math.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/mdl_numeric.h"

namespace orvx {

namespace {

// Entries of each graph's vector that hold series resistances (and BR),
// zeroed when tiny before a transfer.
bool IsTinyZeroed(int type, int graph, int entry) {
  switch (type) {
    case kMdlDiode:
    case kMdlJfet:
      return graph == 0 && entry == 2;
    case kMdlBipolar:
      return (graph == 0 && entry == 0) || (graph == 3 && (entry == 0 || entry == 1));
    case kMdlMosfet:
      return (graph == 0 && entry == 1) || (graph == 1 && entry == 0) ||
             (graph == 2 && (entry == 3 || entry == 4)) || (graph == 6 && entry == 0);
    default:
      return false;
  }
}

// An index outside the vector, negative ones included, reads as 0, so a short data column or a
// parameter the part lacks counts as zero.
double At(const std::vector<double>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : 0.0;
}

}  // namespace

// The vector is packed over the active slots while the part's values are addressed by each slot's
// index. With slots 0 and 2 active out of three, vector[0] pairs with slot 0 and vector[1] with
// slot 2.
void MdlPart::TransferParameters(int graph, bool toPart, double* vector, double* partValues) const {
  const MdlGraph* g = GetGraph(graph);
  if (!g || !vector || !partValues) return;
  const int n = std::min(g->paramCount, static_cast<int>(g->slots.size()));
  // The zeroing precedes the copy, so a transfer to the part stores an exact 0 in place of a tiny
  // resistance.
  for (int k = 0; k < n && k < kMdlMaxSlots; ++k)
    if (IsTinyZeroed(type, graph, k)) ZeroIfTiny(vector[k]);
  int used = 0;
  for (int s = 0; s < n && used < kMdlMaxSlots; ++s) {
    if (!IsSlotActive(graph, s)) continue;
    const int index = g->slots[static_cast<std::size_t>(s)].index;
    const int count = IsUser() ? valueCount : static_cast<int>(values.size());
    if (index >= 0 && index < count) {
      if (toPart)
        partValues[index] = vector[used];
      else
        vector[used] = partValues[index];
    }
    // The vector position advances even when the slot's index is out of range, so one unusable
    // slot does not shift the entries after it.
    ++used;
  }
}

MdlFitEngine::MdlFitEngine(CMDLDoc& document) : doc(document) {}

// A missing part or a type outside the table yields graph 0, which keeps the lookup in
// currentGraph within its bounds.
int MdlFitEngine::GraphIndex() const {
  const MdlPart* part = Part();
  if (!part || part->type < 0 || part->type >= kMdlPartTypes) return 0;
  return doc.currentGraph[part->type];
}

// Both limits are inclusive, and without a part or graph nothing is refused. Entries past
// fittedCount are not tested.
bool MdlFitEngine::OutOfLimits(const double* p, int graph) const {
  const MdlPart* part = Part();
  const MdlGraph* g = part ? part->GetGraph(graph) : nullptr;
  if (!g) return false;
  const int n = std::min({g->fittedCount, g->paramCount, static_cast<int>(g->slots.size())});
  for (int s = 0; s < n; ++s) {
    double lo = 0, hi = 0;
    GetParameterLimits(*part, graph, s, &lo, &hi);
    // A NaN candidate is out of every range.
    if (!(p[s] >= lo && p[s] <= hi)) return true;
  }
  return false;
}

double MdlFitEngine::PartValue(const char* name) const {
  const MdlPart* part = Part();
  if (!part) return 0;
  return At(part->values, ModelParamIndex(ModelTypeOfPart(part->type, part->polarity), name));
}

// A name whose index falls outside the part's values changes nothing.
void MdlFitEngine::SetPartValue(const char* name, double v) {
  MdlPart* part = Part();
  if (!part) return;
  const int i = ModelParamIndex(ModelTypeOfPart(part->type, part->polarity), name);
  if (i >= 0 && i < static_cast<int>(part->values.size())) part->values[static_cast<std::size_t>(i)] = v;
}

// The model input of point i: the data column (y when fromY) in fit mode,
// `beyond` past the data; the curve position in curve mode.
double MdlFitEngine::Input(const MdlGraph& g, int graph, int i, bool fromY, double beyond) const {
  if (curveMode) return fromY ? curveY[graph][i] : curveX[graph][i];
  if (i >= g.pointCount) return beyond;
  return fromY ? At(g.y, i) : At(g.x, i);
}

// The error is signed, data minus model, or the difference of their logarithms: data 100 against
// model 10 gives ln 10, about 2.303. A value that has no logarithm scores 1e50, whose square is
// still finite in a double, so the sum of squares stays comparable.
double MdlFitEngine::PointError(const MdlPart& part, bool onY, int point, int graph) {
  const MdlGraph* g = part.GetGraph(graph);
  double e = 0;
  // A point past the data keeps the error 0 and adds nothing to the sum, though the callers still
  // divide by their own point count.
  if (g && point < g->pointCount) {
    const double data = onY ? At(g->y, point) : At(g->x, point);
    const double model = onY ? modelY[graph][point] : modelX[graph][point];
    if (!g->logError)
      e = data - model;
    else if (data > 0 && model > 0)
      e = std::log(data) - std::log(model);
    else
      e = kMdlLogFailed;
  }
  if (pointErrors) pointErrors[point] = e;
  return e;
}

double MdlFitEngine::EvaluatePart(double* p) {
  const MdlPart* part = Part();
  if (!part) return 0;
  // A candidate that makes the model undefined is a failed evaluation, not
  // a number the optimizer could compare.
  if (const MdlGraph* g = part->GetGraph(GraphIndex()))
    for (int k = 0; k < std::min(g->paramCount, kMdlMaxSlots); ++k)
      if (std::isnan(p[k])) return kMdlFailed;
  double e = 0;
  switch (part->type) {
    case kMdlDiode:
      e = DiodeError(p);
      break;
    case kMdlBipolar:
      e = BjtError(p);
      break;
    case kMdlMosfet:
      e = MosfetError(p);
      break;
    case kMdlJfet:
      e = JfetError(p);
      break;
    case kMdlOpamp:
      e = OpampError(p);
      break;
    case kMdlCore:
      e = CoreError(p);
      break;
    default:
      break;
  }
  // NaN compares false with everything, so a graph error that is NaN becomes 1e30, which loses to
  // any ordinary cost.
  return std::isnan(e) ? kMdlFailed : e;
}

// ------------------------------------------------------------------ diode

double MdlFitEngine::DiodeError(double* p) {
  const int gi = GraphIndex();
  // diodeGraph dereferences the part and the graph without a test, so this check has to come
  // first.
  if (!Part() || !Part()->GetGraph(gi)) return 0;
  return diodeGraph(p, gi);
}

// Graph 0 solves for the voltage at a given current and is scored on x; the other graphs compute y
// from x. The return value is the root mean square of the point errors. p is not read-only: the
// single-point estimate and the cap from the leakage graph write into it.
double MdlFitEngine::diodeGraph(double* p, int gi) {
  MdlPart& part = *Part();
  const MdlGraph& g = *part.GetGraph(gi);
  const bool single = singlePointEstimate && g.pointCount == 1;
  const int n = std::min(pointCount, kMdlPositions);
  if (gi == 0) {
    if (curveMode) ZeroIfTiny(p[2]);
    // With p[1] fixed at 1 and p[2] at 0.001, the diode equation has one unknown left. A point of
    // 1 A at 0.7 V gives an exponent of 0.699 * 38.66, about 27.03, and so p[0] of about 1.8e-12.
    if (single) {
      const double i0 = At(g.y, 0), v0 = At(g.x, 0);
      p[1] = 1;
      p[2] = 0.001;
      const double d = std::exp((v0 - 0.001 * i0) * kMdlInvVt) - 1;
      p[0] = d > 0 ? i0 / d : 1e-14;
    }
    // The leakage graph's first current bounds IS from above.
    if (const MdlGraph* leak = part.GetGraph(2); leak && leak->pointCount > 0) {
      const double il = At(leak->y, 0);
      // The cap is written into the candidate itself. In fit mode that evaluation also fails,
      // while curve mode goes on and draws with the capped value.
      if (il > 0 && il < p[0]) {
        p[0] = il;
        if (!curveMode) return kMdlFailed;
      }
    }
  }
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    // One entry outside its limits refuses the whole candidate, not just the point at hand.
    if (limitCheck && OutOfLimits(p, gi)) return kMdlFailed;
    int& bad = Invalid(gi, i);
    bad = 0;
    double m = 0;
    switch (gi) {
      case 0: {
        const double cur = Input(g, gi, i, true, 0);
        if (!(cur > 0 && cur < 1e30) || !(p[0] > 0)) {
          bad = 1;
        } else {
          // This is the diode equation solved for voltage. A current of 1 with p[0] = 1e-14, p[1]
          // = 1 and p[2] = 0.01 gives 0.025864 * 32.24 + 0.01, about 0.844.
          m = p[1] * kMdlVt * SafeLog(cur / p[0] + 1) + cur * p[2];
        }
        modelX[gi][i] = m;
        // An invalid point leaves the old curve position in place; modelX receives 0 for it.
        if (!bad && curveMode) curveX[gi][i] = m;
        break;
      }
      case 1: {
        const double vr = Input(g, gi, i, false, 0);
        // With p[1] and p[2] at 0.5 the estimate makes the curve pass through the point. For x = 4
        // and y = 10, p[0] = 10 * sqrt(9) = 30, and the model below returns 30 / 9^0.5 = 10.
        if (single && i == 0) {
          p[1] = 0.5;
          p[2] = 0.5;
          const double b = 2 * At(g.x, 0) + 1;
          p[0] = At(g.y, 0) * (b > 0 ? std::sqrt(b) : 1.0);
        }
        // A p[2] of 0 is turned into a negative base, so it ends as an invalid point and not as a
        // division by zero.
        const double a = p[2] != 0 ? vr / p[2] + 1 : -1;
        if (a > 0)
          m = p[0] / std::pow(a, p[1]);
        else
          bad = 1;
        break;
      }
      case 2: {
        const double v = Input(g, gi, i, false, 0);
        // The estimate takes the resistance as voltage over current and ignores the IS term that
        // the model adds.
        if (single && i == 0 && At(g.y, 0) > 0) p[0] = At(g.x, 0) / At(g.y, 0);
        if (p[0] != 0)
          m = v / p[0] + PartValue("IS");
        else
          bad = 1;
        break;
      }
      default: {
        double x = Input(g, gi, i, false, 1);
        // A position that is zero or negative is evaluated as 1, because 1 / x has to stay finite
        // and positive.
        if (!(x > 0)) x = 1;
        if (single && i == 0) {
          const double x0 = At(g.x, 0);
          p[0] = x0 > 0 ? At(g.y, 0) / SafeLog(1 / x0 + 1) : 0;
        }
        m = p[0] * SafeLog(1 / x + 1);
        break;
      }
    }
    if (gi != 0) {
      modelY[gi][i] = m;
      if (!bad && curveMode) curveY[gi][i] = m;
    }
    const double e = PointError(part, gi != 0, i, gi);
    sum += e * e;
  }
  // With no points the divisor is 1, so the error is 0 and not NaN.
  return std::sqrt(sum / (n > 0 ? n : 1));
}

// ------------------------------------------------------------------- JFET

double MdlFitEngine::JfetError(double* p) {
  const int gi = GraphIndex();
  if (!Part() || !Part()->GetGraph(gi)) return 0;
  return jfetGraph(p, gi);
}

// This follows the scheme of diodeGraph: graph 0 is scored on x, the others on y, and a
// single-point estimate overwrites p before the model uses it.
double MdlFitEngine::jfetGraph(double* p, int gi) {
  MdlPart& part = *Part();
  MdlGraph& g = *part.GetGraph(gi);
  const bool single = singlePointEstimate && g.pointCount == 1;
  const int n = std::min(pointCount, kMdlPositions);
  const double lambda = PartValue("LAMBDA");
  const double mj = PartValue("M"), fc = PartValue("FC");
  if (gi == 0) {
    if (curveMode) ZeroIfTiny(p[2]);
    // The replacement is stored in the graph, so the condition remains 15 after the evaluation.
    if (g.conditions[0] == 0) g.conditions[0] = 15;
  }
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    if (limitCheck && OutOfLimits(p, gi)) return kMdlFailed;
    int& bad = Invalid(gi, i);
    bad = 0;
    double m = 0;
    const double vds = std::fabs(g.conditions[0]);
    switch (gi) {
      case 0: {
        if (single && i == 0) {
          p[2] = 0;
          p[1] = PartValue("VTO");
          // The column holds the gate voltage with the sign the model
          // gives it: the gate voltage itself is its negation.
          const double d = -At(g.x, 0) - p[1];
          p[0] = d * d != 0 ? At(g.y, 0) / (d * d) : 0.002;
        }
        const double id = Input(g, gi, i, true, 0);
        // The square law id = k * (vgs - p[1])^2 is solved for the gate voltage, the drop across
        // p[2] is added, and the sign is flipped to match the column. With p[1] = -2, id = k and
        // p[2] = 0 the gate is at -1 and m is 1.
        const double k = p[0] * (1 + lambda * vds);
        if (id < 0 || id >= 1e30 || p[0] <= 0 || !(k > 0))
          bad = 1;
        else
          m = -(p[1] + std::sqrt(id / k) + std::fabs(id) * p[2]);
        modelX[gi][i] = m;
        if (!bad && curveMode) curveX[gi][i] = m;
        break;
      }
      case 1: {
        const double id = Input(g, gi, i, false, 0);
        if (single && i == 0 && At(g.x, 0) != 0) p[0] = At(g.y, 0) / At(g.x, 0);
        m = id * p[0];
        break;
      }
      case 2: {
        const bool beyond = !curveMode && i >= g.pointCount;
        const double vgs = Input(g, gi, i, false, 0);
        // The bias must stay below zero, since the test further down rejects vgd >= 0. The tiny
        // negative number stands for zero bias and passes that test.
        const double vgd = beyond || vds == 0 ? -1e-30 : -vgs - vds;
        if (single && i == 0) {
          p[1] = 1;
          p[2] = 0.5;
          const double v0 = vds == 0 ? -1e-30 : -At(g.x, 0) - vds;
          // The estimate uses p[1] = 1 and a square root. For x = 2 and a drain voltage of 5, v0
          // is -7, so p[0] is the measured value times sqrt(8).
          p[0] = 1 - v0 > 0 ? At(g.y, 0) * std::sqrt(1 - v0) : 1e-12;
        }
        if (p[1] <= 0 || vgd >= 0)
          bad = 1;
        else
          m = JunctionCapacitance(vgd, p[0], p[1], mj, fc);
        break;
      }
      case 3: {
        const bool beyond = !curveMode && i >= g.pointCount;
        const double vgs = Input(g, gi, i, false, 0);
        // The modelled value is the sum of two junctions. Only the gate-source part depends on
        // p[0]; the gate-drain part comes from values the part already holds.
        double vgsr = -vgs, vgdr = -vds - vgs;
        if (beyond || vgs == 0) {
          vgsr = -1e-30;
          if (beyond) vgdr = 0;
        }
        double pb = PartValue("PB");
        if (!(pb > 0)) pb = 1;
        const double cgd = JunctionCapacitance(vgdr, PartValue("CGD"), pb, mj, fc);
        if (single && i == 0) {
          // What remains after the gate-drain share belongs to p[0]. When that share exceeds the
          // reading, the whole reading is used so that the estimate does not turn negative.
          double c = At(g.y, 0) - cgd;
          if (c < 0) c = At(g.y, 0);
          const double v0 = At(g.x, 0) == 0 ? -1e-30 : -At(g.x, 0);
          p[0] = c * guarded_pow(1 - v0 / pb, mj);
        }
        if (vgsr < 0)
          m = JunctionCapacitance(vgsr, p[0], pb, mj, fc) + cgd;
        else
          bad = 1;
        break;
      }
      default: {
        const double id = std::fabs(g.conditions[0]);
        const double beta = PartValue("BETA");
        const double rs = PartValue("RS");
        const double root = beta > 0 ? std::sqrt(id / beta) : 0;
        // The slope of the square law is 2 * sqrt(beta * id) when rs is 0: beta 0.001 and id 0.004
        // give 0.004. The floor of 1e-30 keeps the division by gm defined when beta is 0.
        const double gm = std::max(1e-30, 2 * beta * (root + id * rs));
        const double f = std::max(Input(g, gi, i, false, 0), 1e-6);
        m = std::sqrt(std::max(1e-30, p[0] * guarded_pow(id, p[1]) / f + gm * 3.312e-20 / 3)) / gm;
        break;
      }
    }
    if (gi != 0) {
      modelY[gi][i] = m;
      if (!bad && curveMode) curveY[gi][i] = m;
    }
    const double e = PointError(part, gi != 0, i, gi);
    sum += e * e;
  }
  return std::sqrt(sum / (n > 0 ? n : 1));
}

// ---------------------------------------------------------------- op-amp

double MdlFitEngine::OpampError(double* p) {
  // No curve is computed here. The part's stored values are loaded into p and the error is 0,
  // whatever the candidate held.
  MdlPart* part = Part();
  if (!part) return 0;
  part->TransferParameters(GraphIndex(), false, p, part->values.data());
  return 0;
}

// ------------------------------------------------------------------ core

void MdlFitEngine::BuildLoopTable(const double* p) {
  // The table follows one magnetising sweep in 300 rows: region 1 rises from zero, region 2 falls
  // to the negative peak and region 3 rises again. The step is a sixtieth of the peak field, and
  // all arithmetic is in amperes per metre whatever the units of the part.
  const MdlPart& part = *Part();
  const MdlGraph* g = part.GetGraph(0);
  // The floors keep the divisors built from a and k above zero; c may be exactly 0, which removes
  // the reversible term.
  const double ms = std::max(p[0], 1e-10), a = std::max(p[1], 1e-10), c = std::max(p[2], 0.0),
               k = std::max(p[3], 1e-10);
  const bool si = part.coreUnits != 0;
  double hmax = -1e30;
  if (g)
    for (int i = 0; i < g->pointCount; ++i) hmax = std::max(hmax, At(g->x, i));
  if (!si) hmax *= kMdlAmperePerOersted;
  // No data or no positive field: sweep to 5 oersted.
  if (!(hmax > 0)) hmax = 5 * kMdlAmperePerOersted;
  double h = 0, m = 0, dh = hmax / 60;
  int region = 1;
  for (int i = 0; i < 300; ++i) {
    const double d = std::fabs(h) + a;
    // w takes the sign of the sweep direction, so the lag always works against the change of
    // field.
    const double w = (dh < 0 ? -1 : 1) * k * (c + 1);
    const double slope = ms * c / (c + 1) * (1 / d - std::fabs(h) / (d * d));
    // This is the curve without hysteresis. It reaches half of ms at h = a and approaches ms for
    // large fields.
    const double man = ms * h / d;
    // The step solves mnew - m = slope * dh + (man - mnew) * dh / w for mnew, so the new
    // magnetisation stands on both sides. If the divisor vanishes, only the reversible part is
    // applied.
    double mnew = w + dh != 0 ? ((slope * w + man) * dh + w * m) / (w + dh) : m + slope * dh;
    // When mnew has already passed man in the direction of the sweep, the irreversible term would
    // pull it backwards, so the step falls back to the reversible part.
    if ((man - mnew) / w < 0) mnew = m + slope * dh;
    const double b = kMdlMu0 * (h + mnew);
    loopH[i] = si ? h : h / kMdlAmperePerOersted;
    loopB[i] = si ? b : b * kMdlGaussPerTesla;
    loopRegion[i] = region;
    // The row is stored before the direction changes, so the turning point still carries the
    // number of the branch it ends.
    if (region == 1 && h >= hmax + 1e-4) {
      dh = -dh;
      region = 2;
    } else if (region == 2 && h <= -(hmax + 1e-4)) {
      dh = -dh;
      region = 3;
    }
    h += dh;
    m = mnew;
  }
}

// Fields beyond the swept range return the largest flux density of the table with the sign of x.
// Inside it, the branch number decides, because the same field occurs on several branches with
// different flux.
double MdlFitEngine::LoopLookup(double x, int region) const {
  double hm = 0, bm = 0;
  for (int i = 0; i < 300; ++i) {
    hm = std::max(hm, std::fabs(loopH[i]));
    bm = std::max(bm, std::fabs(loopB[i]));
  }
  if (x < -hm) return -bm;
  if (x > hm) return bm;
  auto interp = [&](int k) {
    const double h0 = loopH[k - 1], h1 = loopH[k];
    // Two rows with the same field would divide by zero, so their mean is taken.
    if (h0 == h1) return (loopB[k - 1] + loopB[k]) / 2;
    return loopB[k - 1] + (x - h0) * (loopB[k] - loopB[k - 1]) / (h1 - h0);
  };
  for (int k = 1; k < 300; ++k) {
    const double lo = std::min(loopH[k - 1], loopH[k]), hi = std::max(loopH[k - 1], loopH[k]);
    if (x >= lo && x <= hi && loopRegion[k] == region) return interp(k);
  }
  // If no segment of the requested branch contains x, the line through the last two rows is used,
  // which may extrapolate.
  return interp(299);
}

double MdlFitEngine::CoreError(double* p) {
  MdlPart* part = Part();
  const MdlGraph* g = part ? part->GetGraph(0) : nullptr;
  if (!g) return 0;
  const int n = std::min(pointCount, kMdlPositions);
  // Outside a fit the table is kept between evaluations, so new parameters show up only after
  // rebuildTables has been set.
  if (rebuildTables && !limitCheck) {
    BuildLoopTable(p);
    rebuildTables = false;
  }
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    // During a fit the table must follow each candidate. The limits are tested first, so refused
    // values never reach the sweep.
    if (limitCheck) {
      if (OutOfLimits(p, 0)) return kMdlFailed;
      BuildLoopTable(p);
    }
    const double h = Input(*g, 0, i, false, 0);
    // The third data column holds the branch number in fit mode; points past the data use branch
    // 1.
    const double region = curveMode ? curveFamily[0][i] : (i < g->pointCount ? At(g->z, i) : 1);
    Invalid(0, i) = 0;
    const double b = LoopLookup(h, static_cast<int>(region));
    modelY[0][i] = b;
    curveY[0][i] = b;
    const double e = PointError(*part, true, i, 0);
    sum += e * e;
  }
  return std::sqrt(sum / (n > 0 ? n : 1));
}

}  // namespace orvx
