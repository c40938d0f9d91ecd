#include <algorithm>
#include <cmath>

#include "core/report/report_message.h"
#include "devices/bsim4/bsim4.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// End and interior diffusions of each side for the finger counts of
// GEOMOD 0 to 8. The parity is that of the whole number of fingers; the
// counts take NF as it stands.
struct DiffusionCounts {
  double endSource = 0, interiorSource = 0, endDrain = 0, interiorDrain = 0;
};

DiffusionCounts CountDiffusions(double nf, int minSD) {
  DiffusionCounts c;
  if (std::fmod(std::trunc(nf), 2.0) != 0.0) {
    c.endSource = c.endDrain = 1.0;
    c.interiorSource = c.interiorDrain = 2.0 * std::max((nf - 1.0) / 2.0, 0.0);
    return c;
  }
  const double inner = 2.0 * std::max(nf / 2.0 - 1.0, 0.0);
  if (minSD == 1) {
    c.endDrain = 2.0;
    c.interiorDrain = inner;
    c.endSource = 0.0;
    c.interiorSource = nf;
  } else {
    c.endDrain = 0.0;
    c.interiorDrain = nf;
    c.endSource = 2.0;
    c.interiorSource = inner;
  }
  return c;
}

enum class EndKind { Isolated, Shared, Merged };

// The end kinds of source and drain for GEOMOD 0 to 8.
constexpr EndKind kEndKinds[9][2] = {
    {EndKind::Isolated, EndKind::Isolated}, {EndKind::Isolated, EndKind::Shared},
    {EndKind::Shared, EndKind::Isolated},   {EndKind::Shared, EndKind::Shared},
    {EndKind::Isolated, EndKind::Merged},   {EndKind::Shared, EndKind::Merged},
    {EndKind::Merged, EndKind::Isolated},   {EndKind::Merged, EndKind::Shared},
    {EndKind::Merged, EndKind::Merged},
};

DrawingItem* PartOf(const CBSim4Device* device) { return device ? device->part : nullptr; }

bool IsSource(int side) { return side == 1; }

}  // namespace

int PerimAreaGeo(LoadContext& context, double nf, int geo, int minSD, double Weffcj, double DMCG, double DMCI,
                 double DMDG, double* Ps, double* Pd, double* As, double* Ad) {
  const double S = DMCG + DMCI;
  const double perimeter[3] = {2.0 * S + Weffcj, 2.0 * DMCG, 2.0 * DMDG};
  const double area[3] = {S * Weffcj, DMCG * Weffcj, DMDG * Weffcj};
  constexpr int kIsolated = 0, kShared = 1;
  if (geo >= 0 && geo <= 8) {
    const DiffusionCounts c = CountDiffusions(nf, minSD);
    const int source = static_cast<int>(kEndKinds[geo][0]), drain = static_cast<int>(kEndKinds[geo][1]);
    *Ps = c.endSource * perimeter[source] + c.interiorSource * perimeter[kShared];
    *Pd = c.endDrain * perimeter[drain] + c.interiorDrain * perimeter[kShared];
    *As = c.endSource * area[source] + c.interiorSource * area[kShared];
    *Ad = c.endDrain * area[drain] + c.interiorDrain * area[kShared];
    return 0;
  }
  if (geo == 9 || geo == 10) {
    // The source (GEOMOD 9) or the drain (GEOMOD 10) ends at an isolation
    // edge; the other side shares all its diffusions.
    const double endP = perimeter[kIsolated] + (nf - 1.0) * perimeter[kShared];
    const double endA = area[kIsolated] + (nf - 1.0) * area[kShared];
    const double sharedP = nf * perimeter[kShared], sharedA = nf * area[kShared];
    *Ps = geo == 9 ? endP : sharedP;
    *As = geo == 9 ? endA : sharedA;
    *Pd = geo == 9 ? sharedP : endP;
    *Ad = geo == 9 ? sharedA : endA;
    return 0;
  }
  ReportText(context.owner, 0, "Warning: Specified GEO = %d not matched", geo);
  return 0;
}

namespace {

// Where a side's end diffusions are contacted, by RGEOMOD: along the gate
// (the first form of the end resistance) or at the diffusion's end (the
// second); which values select each depends on the side.
enum class Contact { AlongGate, AtEnd, None };

Contact ContactOf(int rgeo, int side) {
  const bool source = IsSource(side);
  if (source ? (rgeo == 1 || rgeo == 2 || rgeo == 5) : (rgeo == 1 || rgeo == 3 || rgeo == 7))
    return Contact::AlongGate;
  if (source ? (rgeo == 3 || rgeo == 4 || rgeo == 6) : (rgeo == 2 || rgeo == 4 || rgeo == 8))
    return Contact::AtEnd;
  return Contact::None;
}

// The end resistance of nuEnd end diffusions: along the gate each has
// RSH DMCG / W; contacted at its end, RSH W over divisor times nuEnd times
// the length, after the message when that length is 0.
void EndResistance(LoadContext& context, const CBSim4Device* device, double Weffcj, double Rsh, double DMCG,
                   double nuEnd, int rgeo, int side, double divisor, double length, const char* zeroLength,
                   double* Rend) {
  *Rend = 0.0;
  switch (ContactOf(rgeo, side)) {
    case Contact::AlongGate:
      if (nuEnd != 0.0) *Rend = Rsh * DMCG / (Weffcj * nuEnd);
      break;
    case Contact::AtEnd:
      if (length == 0.0) ReportPartText(context.owner, 0, PartOf(device), "%s", zeroLength);
      if (nuEnd != 0.0 && length != 0.0) *Rend = Rsh * Weffcj / (divisor * nuEnd * length);
      break;
    case Contact::None:
      ReportPartText(context.owner, 0, PartOf(device), "Warning: Specified RGEO = %d not matched\n", rgeo);
  }
}

// The end resistance of a side whose end diffusions are shared with a
// neighbouring device.
void SharedEndResistance(LoadContext& context, const CBSim4Device* device, double Weffcj, double Rsh,
                         double DMCG, double nuEnd, int rgeo, int side, double* Rend) {
  EndResistance(context, device, Weffcj, Rsh, DMCG, nuEnd, rgeo, side, 6.0, DMCG,
                "DMCG can not be equal to zero", Rend);
}

}  // namespace

int IsolatedEndResistance(LoadContext& context, const CBSim4Device* device, double Weffcj, double Rsh,
                          double DMCG, double DMCI, double DMDG, double nuEnd, int rgeo, int side,
                          double* Rend) {
  (void)DMDG;  // the merged distance has no part in an isolated end
  EndResistance(context, device, Weffcj, Rsh, DMCG, nuEnd, rgeo, side, 3.0, DMCG + DMCI,
                "(DMCG + DMCI) can not be equal to zero", Rend);
  return 0;
}

int RdseffGeo(LoadContext& context, const CBSim4Device* device, double nf, int geo, int rgeo, int minSD,
              double Weffcj, double Rsh, double DMCG, double DMCI, double DMDG, int side, double* Rtot) {
  const bool source = IsSource(side);
  double nuEnd = 0.0, Rint = 0.0;
  if (geo < 9) {
    const DiffusionCounts c = CountDiffusions(nf, minSD);
    nuEnd = source ? c.endSource : c.endDrain;
    const double nuInt = source ? c.interiorSource : c.interiorDrain;
    if (nuInt != 0.0) Rint = Rsh * DMCG / (Weffcj * nuInt);
  }

  double Rend = 0.0;
  // A merged end: the whole width (GEOMOD 4, 6, 8) or split over the end
  // diffusions (GEOMOD 5, 7).
  const auto merged = [&](bool split) {
    if (!split)
      Rend = Rsh * DMDG / Weffcj;
    else if (nuEnd != 0.0)
      Rend = Rsh * DMDG / (Weffcj * nuEnd);
  };
  const auto isolated = [&] {
    IsolatedEndResistance(context, device, Weffcj, Rsh, DMCG, DMCI, DMDG, nuEnd, rgeo, side, &Rend);
  };
  const auto shared = [&] {
    SharedEndResistance(context, device, Weffcj, Rsh, DMCG, nuEnd, rgeo, side, &Rend);
  };
  // GEOMOD 9 and 10: the side ending at the isolation edge has half a
  // contact's end resistance and NF - 2 interior contacts; the other side
  // NF interior ones.
  const auto halfEnd = [&](bool isEnd) {
    if (isEnd) {
      Rend = 0.5 * Rsh * DMCG / Weffcj;
      Rint = nf == 2.0 ? 0.0 : Rsh * DMCG / (Weffcj * (nf - 2.0));
    } else {
      Rend = 0.0;
      Rint = Rsh * DMCG / (Weffcj * nf);
    }
  };
  switch (geo) {
    case 0:
      isolated();
      break;
    case 1:
      source ? isolated() : shared();
      break;
    case 2:
      source ? shared() : isolated();
      break;
    case 3:
      shared();
      break;
    case 4:
      source ? isolated() : merged(false);
      break;
    case 5:
      source ? shared() : merged(true);
      break;
    case 6:
      source ? merged(false) : isolated();
      break;
    case 7:
      source ? merged(true) : shared();
      break;
    case 8:
      merged(false);
      break;
    case 9:
      halfEnd(source);
      break;
    case 10:
      halfEnd(!source);
      break;
    default:
      ReportPartText(context.owner, 0, PartOf(device), "Warning: Specified GEO = %d not matched", geo);
  }

  if (Rint <= 0.0)
    *Rtot = Rend;
  else if (Rend <= 0.0)
    *Rtot = Rint;
  else
    *Rtot = Rint * Rend / (Rint + Rend);
  if (*Rtot == 0.0)
    ReportPartText(context.owner, 0, PartOf(device), "Warning: Zero resistance returned from RdseffGeo");
  return 0;
}

}  // namespace orvx
