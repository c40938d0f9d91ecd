// The settings a generated filter circuit is simulated with: the plotted
// frequency range, the AC plot rows, the requirement mask drawn on the
// AC plot and the text that describes the design.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/plot_graphic_object.h"
#include "tools/filters/design_file.h"
#include "tools/filters/filter_design.h"

namespace orvx {

namespace {

std::string Printf(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

const char* const kIdealResponseNames[5] = {"LP", "HP", "BP", "BR", "AP"};

}  // namespace

double CFilter::GetPlotRange(double* fmax, double* fmin) const {
  const FilterSpec& s = spec;
  const double f = designFrequency;
  double hi = 0, lo = 0;
  if (s.filterType == kLowPass || s.filterType == kHighPass) {
    hi = 100 * f;
    lo = 0.1 * f;
  } else if (s.filterType == kDelay) {
    hi = 2 * f;
    lo = 0.01 * f;
  } else {
    const double q = s.bnQ;
    const bool byOrder = s.mode[s.filterType] != 1;
    double c = f, d = c / q;
    if (!byOrder) {
      if (s.filterType == kBandPass) {
        d = s.bandPass.stopWidth;
        c = s.bandPass.center;
      } else {
        d = s.notch.passWidth;
        c = s.notch.center;
      }
    }
    if (q > 2) {
      if (byOrder) {
        hi = (2 / q + 1) * c;
        lo = (1 - 2 / q) * c;
      } else {
        hi = d + c;
        lo = c - d;
      }
      if (lo <= 0.001) lo = 0.001;
    } else {
      const double x = (std::sqrt(4 * q * q + 1) - 1) * c / (2 * q);
      hi = RoundToOneDigit(2 * (x + c / q), 1);
      lo = RoundToOneDigit(x / 2, 0);
      if (!(lo > 0)) lo = 1;
    }
  }
  if (fmax) *fmax = hi;
  if (fmin) *fmin = lo;
  return hi;
}

std::vector<CFilter::PlotRow> CFilter::AcPlotRows() const {
  double fmax = 0, fmin = 0;
  GetPlotRange(&fmax, &fmin);
  const std::string xRange = Printf("%g,%g", fmax, fmin);
  const char* prefix = active ? "" : "2*";
  std::vector<PlotRow> rows;
  int group = 1;
  if (options.plotGain) {
    rows.push_back({"f", Printf("DB(%sV(OUT))", prefix), xRange, "Auto", 1});
    if (options.savePolynomialText) {
      const int type = spec.filterType >= 0 && spec.filterType < 5 ? spec.filterType : 0;
      rows.push_back({"f", Printf("DB(%s)", kIdealResponseNames[type]), xRange, "Auto", 1});
      if (options.separatePlots) group = 2;
    }
  }
  if (options.plotPhase) {
    rows.push_back({"f", Printf("PH(%sV(OUT))", prefix), xRange, "Auto", group});
    if (options.separatePlots) ++group;
  }
  if (options.plotGroupDelay) rows.push_back({"f", Printf("GD(%sV(OUT))", prefix), xRange, "Auto", group});
  return rows;
}

std::string CFilter::AcRangeText() const {
  double fmax = 0, fmin = 0;
  GetPlotRange(&fmax, &fmin);
  return Printf("%.10g,%.10g", fmax, fmin);
}

std::string CFilter::AcPointsText() const { return Printf("%d", options.dataPoints); }

std::vector<CFilter::PlotRow> CFilter::TransientPlotRows() const {
  return {{"T", "V(IN)", "Auto", "Auto", 1}, {"T", "V(OUT)", "Auto", "Auto", 1}};
}

std::string CFilter::TransientRangeText() const { return Printf("%g", 10 / designFrequency); }

std::string CFilter::TransientStepText() const { return Printf("%g", 10 / designFrequency * 0.001); }

std::vector<CFilter::MaskPoint> CFilter::SpecificationMask() const {
  const FilterSpec& s = spec;
  const int type = s.filterType;
  if (type < kLowPass || type > kNotch || s.mode[type] != 1) return {};
  const double a = 20 * std::log10(s.linearGain);
  const bool rippleAtZero = (s.response == kChebyshev || s.response == kElliptic) && order % 2 == 0;
  std::vector<MaskPoint> p;
  if (type == kLowPass || type == kHighPass) {
    const EdgeSpec& e = type == kLowPass ? s.lowPass : s.highPass;
    const double rp = e.ripple, as = e.stopAtten, fc = e.passEdge, fs = e.stopEdge;
    const double t = a + (rippleAtZero ? rp : 0);
    if (type == kLowPass) {
      const double b = a - (rippleAtZero ? 0 : rp);
      p = {{0, t}, {fs, t}, {fs, t - as}, {0, t - as, 2}, {0, 0, 2, 1}, {fc, 0, 0, 1}, {fc, b}, {0, b, 1}};
    } else {
      p = {{0, t - as},    {fs, t - as}, {fs, t},       {0, t, 2},
           {0, t - rp, 2}, {fc, t - rp}, {fc, 0, 0, 1}, {0, 0, 1, 1}};
    }
  } else {
    const BandSpec& e = type == kBandPass ? s.bandPass : s.notch;
    const double rp = e.ripple, as = e.stopAtten;
    const double t = a + (rippleAtZero ? rp : 0);
    if (type == kBandPass) {
      const double st = t - as;
      p = {{0, st},
           {e.lowerStop, st},
           {e.lowerStop, t},
           {e.upperStop, t},
           {e.upperStop, st},
           {0, st, 2},
           {0, 0, 2, 1},
           {e.upperPass, 0, 0, 1},
           {e.upperPass, t - rp},
           {e.lowerPass, t - rp},
           {e.lowerPass, 0, 0, 1},
           {0, 0, 1, 1}};
    } else {
      p = {{0, t},
           {e.lowerStop, t},
           {e.lowerStop, t - as},
           {e.upperStop, t - as},
           {e.upperStop, t},
           {0, t, 2},
           {0, t - rp, 2},
           {e.upperPass, t - rp},
           {e.upperPass, 0, 0, 1},
           {e.lowerPass, 0, 0, 1},
           {e.lowerPass, t - rp},
           {0, t - rp, 1}};
    }
  }
  p.push_back(p.front());
  return p;
}

std::string CFilter::BuildDescription() const {
  const FilterSpec& s = spec;
  std::string topology;
  if (active) {
    const int first = GetStageTopology(1);
    topology = first >= 0 && first < 8 ? kTopologyNames[first] : "Mixed";
    const int stages = GetStageCount();
    for (int i = 2; i <= stages; ++i)
      if (GetStageTopology(i) != first) topology = "Mixed";
  } else {
    topology = s.ladderForm == 1 ? "Dual" : "Standard";
  }
  std::string text = Printf("%s %s %s\r\n", s.typeLabel, s.responseLabel, topology.c_str());
  const int type = s.filterType;
  const bool edges = type == kLowPass || type == kHighPass;
  if (type < 0 || type > 4 || s.mode[type] != 1) {
    if (edges) {
      const double ripple = s.response != kButterworth ? s.lhRipple : kHalfPowerDb;
      text = Printf("%sGain=%gdB Cutoff Frequency=%gHz Ripple=%gdB Order=%d\r\n", text.c_str(), s.lhGain,
                    s.lhCutoff, ripple, s.lhOrder);
    } else {
      const double ripple = s.response != kButterworth ? s.bnRipple : kHalfPowerDb;
      text = Printf("%sGain=%gdB Center Frequency=%gHz Ripple=%gdB Order=%d Q=%g\r\n", text.c_str(), s.bnGain,
                    s.bnCenter, ripple, s.bnOrder, s.bnQ);
    }
  } else if (edges) {
    const EdgeSpec& e = type == kLowPass ? s.lowPass : s.highPass;
    const double ripple = s.response != kButterworth ? e.ripple : kHalfPowerDb;
    text = Printf(
        "%sPassband Gain = %g dB  Passband Ripple (R) = %g dB  Passband Frequency (Fc) = %gHz \r\n"
        "Stopband Attenuation (A) = %g dB  Stopband Frequency (Fs) = %g Hz\r\n",
        text.c_str(), e.gain, ripple, e.passEdge, e.stopAtten, e.stopEdge);
  } else {
    const BandSpec& e = type == kBandPass ? s.bandPass : s.notch;
    const double ripple = s.response != kButterworth ? e.ripple : kHalfPowerDb;
    text = Printf(
        "%sCenter Frequency=%gHz Passband Gain=%gdB Passband Ripple (Kp) = %g dB at Passband (PB) = %g Hz  "
        "Stopband Attenuation (Ks) = %g dB at Stopband (SB) = %g Hz\r\n",
        text.c_str(), e.center, e.gain, ripple, e.passWidth, e.stopAtten, e.stopWidth);
  }
  if (active)
    text = Printf("%sImpedance Scale Factor=%g, and OPAMP model=%s", text.c_str(), s.impedanceScale,
                  s.opampModel);
  else
    text = Printf("%sImpedance Scale Factor=%g", text.c_str(), s.impedanceScale);
  return text;
}

namespace {
FilterAnalysisWriter analysisWriter = nullptr;
FilterTransientRunner transientRunner = nullptr;
}  // namespace

void SetFilterAnalysisWriter(FilterAnalysisWriter writer) { analysisWriter = writer; }

void SetFilterTransientRunner(FilterTransientRunner runner) { transientRunner = runner; }

int RunFilterTransient(CCTDoc& circuit) { return transientRunner ? transientRunner(circuit) : 15972; }

namespace {
// The mask's outline: a polygon without fill over the gain plot.
constexpr std::uint32_t kMaskFlag = 0x10;
constexpr std::uint32_t kMaskLineColour = 0, kMaskFillColour = 0xFFFF;
constexpr std::uint8_t kMaskWeight = 1, kMaskPattern = 1;
}  // namespace

int CFilter::AddSpecificationMask(CAPDoc& plot, const std::vector<MaskPoint>& mask) {
  if (mask.empty()) return 0;
  PlotGraphicObject* object = plot.NewGraphicObject();
  if (!object) return kErrOutOfMemory;
  const std::uint64_t n = mask.size();
  object->objectKind = kObjPolygon;
  object->points = static_cast<double*>(MyMalloc(n * 2 * sizeof(double)));
  object->pointEdges = static_cast<std::uint8_t*>(MyMalloc(n * 2));
  if (!object->points || !object->pointEdges) {
    plot.graphicObjects.RemoveAndFree(object);
    return kErrOutOfMemory;
  }
  object->pointCount = static_cast<std::int32_t>(n);
  for (std::size_t i = 0; i < mask.size(); ++i) {
    object->points[2 * i] = mask[i].x;
    object->points[2 * i + 1] = mask[i].y;
    object->pointEdges[2 * i] = static_cast<std::uint8_t>(mask[i].xWord);
    object->pointEdges[2 * i + 1] = static_cast<std::uint8_t>(mask[i].yWord);
  }
  object->flags |= kMaskFlag;
  object->lineColour = kMaskLineColour;
  object->fillColour = kMaskFillColour;
  object->width = kMaskWeight;
  object->style[1] = kMaskPattern;  // its pen style
  // The filled mask would hide the response it is checked against.
  object->behindCurves = 1;
  return 0;
}

CFilter::AnalysisSetup CFilter::MakeAnalysisSetup() const {
  AnalysisSetup setup;
  setup.acRange = AcRangeText();
  setup.acPoints = AcPointsText();
  setup.acRows = AcPlotRows();
  // The plot windows' own circuit goes without the mask: it is drawn again
  // for every design and the windows show the requirements themselves.
  if (options.plotGain && !buildingDialogCircuit) setup.mask = SpecificationMask();
  setup.transientRange = TransientRangeText();
  setup.transientStep = TransientStepText();
  setup.transientRows = TransientPlotRows();
  return setup;
}

int CFilter::SetupAnalyses(CCTDoc* document) {
  generatedAnalyses = MakeAnalysisSetup();
  return analysisWriter && document ? analysisWriter(*document, generatedAnalyses) : 0;
}

}  // namespace orvx
