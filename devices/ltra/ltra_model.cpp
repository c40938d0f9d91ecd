// Model check, preparation before a run and device values of the lossy
// line family; the DC coefficients of the RG line and the node links.
#include <cmath>

#include "core/errors/result_codes.h"
#include "core/math/guarded_math.h"
#include "core/report/report_message.h"
#include "devices/common/family_load.h"
#include "devices/common/model_walk.h"
#include "devices/ltra/ltra.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/source_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/expression_compile.h"
#include "engine/solve/guarded_load.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

constexpr double kNotGivenValue = 1.232343e18;

// A parameter or switch counts as given when it is neither 0 nor the
// not-given value.
bool Given(const double* m, int slot) { return m[slot] != 0 && m[slot] != kNotGivenValue; }

CLossyLineRecord* FirstDeviceOf(LoadContext& t, const ModelRecord& model) {
  for (CDevice* d = t.families[kFamLossyLine].First(); d; d = CDeviceHeader::Next(d))
    if (d->model == &model) return static_cast<CLossyLineRecord*>(d);
  return nullptr;
}

// The line kind from which of R, L, G, C are non-zero; 0 for a kind that is
// accepted, else the rejection's code.
int Classify(double* m) {
  const bool R = m[kLtraR] != 0, L = m[kLtraL] != 0, G = m[kLtraG] != 0, C = m[kLtraC] != 0;
  if (!R && !G && L && C) {
    m[kLtraKind] = kLtraLc;
  } else if (R && L && C && !G) {
    m[kLtraKind] = kLtraRlc;
  } else if (R && C && !L && !G) {
    m[kLtraKind] = kLtraRc;
  } else if (R && L && !G && !C) {
    m[kLtraKind] = kLtraRl;
    return kLtraUnsupportedKind;
  } else if (R && G && !L && !C) {
    m[kLtraKind] = kLtraRg;
  } else if (G && (L || C)) {
    m[kLtraKind] = 0;
    return kLtraUnsupportedKind;
  } else if (R + L + G + C <= 1) {
    return kLtraTooFewValues;
  }
  return 0;
}

// The largest step over which h2 of an RLC line stays straight enough:
// bisection of (td, 10·td) with at most 51 straight-line tests.
double MaximumSafeStep(const double* m) {
  const double td = m[kLtraTd], alpha = m[kLtraAlpha], beta = m[kLtraBeta];
  const double rel = m[kLtraCompactRel], abs = m[kLtraCompactAbs];
  double xsmall = td, xbig = 10 * td, xmid = (xbig + xsmall) / 2;
  const double ysmall = LtraH2(xsmall, td, alpha, beta);
  double ybig = LtraH2(xbig, td, alpha, beta), ymid = LtraH2(xmid, td, alpha, beta);
  int tests = 1;
  while (!LtraStraightLine(xbig, ybig, xmid, ymid, xsmall, ysmall, rel, abs) && tests < 51) {
    xbig = xmid;
    xmid = (xbig + xsmall) / 2;
    ybig = LtraH2(xbig, td, alpha, beta);
    ymid = LtraH2(xmid, td, alpha, beta);
    ++tests;
  }
  return xbig - td;
}

// The report of a model the check refuses: the message names the model's
// first device (the line the user wrote) and the model; a model no device
// uses has neither to show.
int ReportRefusedModel(LoadContext& t, const ModelRecord& model, int code) {
  CLossyLineRecord* first = FirstDeviceOf(t, model);
  DrawingItem* part = first ? static_cast<DrawingItem*>(first->part) : nullptr;
  if (!model.scopedName.empty())
    ReportMessage(t.owner, 0, "NME", part, "Model:", model.scopedName.c_str(), code);
  else
    ReportMessage(t.owner, 0, "NE", part, code);
  return kErrAlreadyReported;
}

// One of R (4), L (5), C (7), G (6) of a device: an expression on the device
// sets the model's value for every device of the model.
int EvalValue(LoadContext& t, CLossyLineRecord& line, int index, int slot) {
  ModelRecord& model = *line.model;
  LineParameterRecord& parameter = line.parameters[index];
  if (parameter.values[kLineStateSlot] == kLineExpression && parameter.expression.compiled) {
    double value = 0;
    if (const int code = EvaluateRecordExpression(t, &line, parameter.expression, &value)) return code;
    model.ModelValues[static_cast<std::size_t>(slot)] = value;
    line.values[index] = value;
  } else if (model.Given(slot)) {
    line.values[index] = model.ModelValues[static_cast<std::size_t>(slot)];
  }
  return 0;
}

}  // namespace

bool IsLossyModel(ModelRecord& model) {
  if (model.ModelValues.size() < kLtraSlotCount) model.ModelValues.resize(kLtraSlotCount, 0.0);
  return model.ModelValues[kLtraLosslessMarker] != 1;
}

int LtraCheck(LoadContext& t) {
  int result = 0;
  for (CNode* node = t.modelLists[kModelTrn].head; node && !result; node = node->next) {
    ModelRecord& model = *static_cast<ModelRecord*>(node);
    if (!IsLossyModel(model)) continue;
    double* m = model.ModelValues.data();
    if (!Given(m, kLtraRel)) m[kLtraRel] = 1;
    if (!Given(m, kLtraAbs)) m[kLtraAbs] = 1;
    // The compaction tolerances as given on the model, else the run's
    // (taken afresh at every check: a run with other options gets its own).
    m[kLtraCompactRel] = Given(m, kLtraCompactRelGiven) ? m[kLtraCompactRelGiven] : t.options.RELTOL;
    m[kLtraCompactAbs] = Given(m, kLtraCompactAbsGiven) ? m[kLtraCompactAbsGiven] : t.options.ABSTOL;
    if (Given(m, kLtraQuadraticSwitch)) m[kLtraInterpolation] = kLtraQuadratic;
    if (Given(m, kLtraLinearSwitch)) m[kLtraInterpolation] = kLtraLinear;
    if (Given(m, kLtraMixedSwitch)) m[kLtraInterpolation] = kLtraMixed;
    m[kLtraControlKind] = Given(m, kLtraNoControlSwitch) ? kLtraControlOff : kLtraControlOn;
    m[kLtraStepLimitKind] = Given(m, kLtraNoStepLimitSwitch) ? kLtraStepLimitNone : kLtraStepLimitDelay;
    if (Given(m, kLtraNewtonSwitch)) m[kLtraNewtonSwitch] = 1;
    if (Given(m, kLtraNoCutSwitch)) m[kLtraNoCutSwitch] = 1;
    // The coefficient series run over every stored point. The responses'
    // tails fall only as t^-3/2, so a relative cut that saves work drops
    // several per cent of a line's response once a run is long against
    // 1/beta (or R·C·LEN²): the series are never chopped.
    m[kLtraChopTolerance] = 0;
    const double kind = m[kLtraInterpolation];
    if (kind != kLtraLinear && kind != kLtraQuadratic && kind != kLtraMixed)
      m[kLtraInterpolation] = t.options.TRYTOCOMPACT ? kLtraLinear : kLtraQuadratic;
    for (int slot : {kLtraR, kLtraL, kLtraG, kLtraC})
      if (m[slot] == kNotGivenValue) m[slot] = 0;
    if (!Given(m, kLtraLen)) {
      // Reported at the model's statement when it stands on a line of the
      // circuit's text, else for the model's first device; a model with
      // neither gets the message alone.
      ModelList& list = t.services.CurrentModels();
      const ModelListEntry* entry = model.entryIndex >= 0 && model.entryIndex < list.Count()
                                        ? &list.entries[static_cast<std::size_t>(model.entryIndex)]
                                        : nullptr;
      CLossyLineRecord* first = FirstDeviceOf(t, model);
      if (entry && entry->place.placeKind == kModelPlaceText)
        ReportMessage(t.owner, 0, "dWE", static_cast<CMDIView*>(nullptr), &entry->place, kLtraNoLength);
      else if (first && first->part)
        ReportMessage(t.owner, 0, "dNE", static_cast<CMDIView*>(nullptr),
                      static_cast<DrawingItem*>(first->part), kLtraNoLength);
      else
        ReportMessage(t.owner, 0, "dE", static_cast<CMDIView*>(nullptr), kLtraNoLength);
      return kErrAlreadyReported;
    }
    if (const int code = Classify(m)) return ReportRefusedModel(t, model, code);
  }
  return result;
}

int LtraDeviceValues(LoadContext& t) {
  CDeviceHeader& header = t.families[kFamLossyLine];
  if (const int code = LtraCalcRPN(header)) return code;
  // Lines that share a model share its R, L, G and C: a quantity that one
  // of them gives by an expression must be given so by all of them, with
  // one value, or the lines would take each other's values.
  constexpr const char* kNames[4] = {"R", "L", "G", "C"};
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto& line = *static_cast<CLossyLineRecord*>(d);
    if (!line.model) continue;
    CLossyLineRecord* first = FirstDeviceOf(t, *line.model);
    if (!first || first == &line) continue;
    for (int i = 0; i < 4; ++i) {
      const auto own = [i](const CLossyLineRecord& l) {
        return l.parameters[i].values[kLineStateSlot] == kLineExpression &&
               l.parameters[i].expression.compiled;
      };
      if (!own(line) && !own(*first)) continue;
      if (own(line) && own(*first) && line.values[i] == first->values[i]) continue;
      ReportMessage(t.owner, 0, "NE", static_cast<DrawingItem*>(line.part), kLtraSharedModelValues,
                    kNames[i]);
      return kErrAlreadyReported;
    }
  }
  return 0;
}

void LtraRGCoefficients(double* m) {
  const double R = m[kLtraR], G = m[kLtraG], len = m[kLtraLen];
  const double d = std::min(std::sqrt(G * R) * len, 700.0);
  const double em = std::min(limited_exp(-d), 1e31), ep = std::min(limited_exp(d), 1e31);
  m[kLtraRgCosh] = (em + ep) / 2;
  m[kLtraRgR] = G > 1e-10 ? std::sqrt(R / G) * (ep - em) / 2 : R * len;
  m[kLtraRgG] = R > 1e-10 ? std::sqrt(G / R) * (ep - em) / 2 : G * len;
}

int LtraPrepare(LoadContext& t) {
  for (CNode* node = t.modelLists[kModelTrn].head; node; node = node->next) {
    ModelRecord& model = *static_cast<ModelRecord*>(node);
    if (!IsLossyModel(model)) continue;
    double* m = model.ModelValues.data();
    for (CDevice* d = t.families[kFamLossyLine].First(); d; d = CDeviceHeader::Next(d)) {
      if (d->model != &model) continue;
      const double R = m[kLtraR], L = m[kLtraL], C = m[kLtraC], len = m[kLtraLen];
      switch (static_cast<int>(m[kLtraKind])) {
        case kLtraLc:
          m[kLtraAttenuation] = 1;
          m[kLtraZ0] = std::sqrt(L / C);
          m[kLtraTd] = std::sqrt(L * C) * len;
          m[kLtraY0] = 1 / m[kLtraZ0];
          break;
        case kLtraRg:
          LtraRGCoefficients(m);
          break;
        case kLtraRc:
          m[kLtraH1Integral] = 0;
          m[kLtraH2Integral] = 1;
          m[kLtraH3Integral] = 0;
          m[kLtraCByR] = C / R;
          m[kLtraRclsq] = R * C * len * len;
          break;
        case kLtraRlc: {
          m[kLtraZ0] = std::sqrt(L / C);
          m[kLtraY0] = 1 / m[kLtraZ0];
          m[kLtraTd] = std::sqrt(L * C) * len;
          m[kLtraAlpha] = m[kLtraBeta] = 0.5 * R / L;
          m[kLtraAttenuation] = limited_exp(-m[kLtraAlpha] * m[kLtraTd]);
          if (m[kLtraAlpha] > 0) {
            m[kLtraH1Integral] = -1;
            m[kLtraH2Integral] = 1 - m[kLtraAttenuation];
            m[kLtraH3Integral] = -m[kLtraAttenuation];
          } else if (m[kLtraAlpha] == 0) {
            m[kLtraH1Integral] = m[kLtraH2Integral] = m[kLtraH3Integral] = 0;
          }
          if (!Given(m, kLtraNoCutSwitch)) m[kLtraMaxSafeStep] = MaximumSafeStep(m);
          break;
        }
        default:
          return kLtraUnsupportedKind;
      }
      // A run never sees the histories of the run before.
      auto* line = static_cast<CLossyLineRecord*>(d);
      for (std::vector<double>* h : {&line->v1, &line->i1, &line->v2, &line->i2})
        std::vector<double>().swap(*h);
      line->historyCapacity = 0;
    }
  }
  return 0;
}

int LtraCalcRPN(CDeviceHeader& header) {
  return GuardedFamilyLoadWith(header, "CltraHeader::CalcRPN", [](LoadContext& t, CDevice* device) {
    auto& line = *static_cast<CLossyLineRecord*>(device);
    if (!line.model) return 0;
    IsLossyModel(*line.model);
    for (auto [index, slot] :
         {std::pair{kLineR, kLtraR}, {kLineL, kLtraL}, {kLineC, kLtraC}, {kLineG, kLtraG}})
      if (const int code = EvalValue(t, line, index, slot)) return code;
    return 0;
  });
}

void LtraDeclareNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const auto& line = *static_cast<CLossyLineRecord*>(d);
    AddNodeLink(*header.owner, pass, line.pins[0], line.pins[1]);
    AddNodeLink(*header.owner, pass, line.pins[2], line.pins[3]);
  }
}

}  // namespace orvx
