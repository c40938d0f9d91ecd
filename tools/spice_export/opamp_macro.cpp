/*
 * Turns the op-amp models used by a circuit's parts into five-pin .SUBCKT blocks made of plain
 * SPICE elements. ExportOpAmpModels walks the enabled op-amp parts and hands each to
 * ExportOpAmpModel, which binds the part's model, checks its values, lets the writer for the
 * model's level add the elements and closes the block. The line list remembers the models already
 * written, so parts that share a model share one block. A model that cannot be used is reported
 * with its part and ends the walk with a result code.
 */
#include "tools/spice_export/opamp_macro.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>

#include "catalog/component_type.h"
#include "catalog/model_parameter.h"
#include "catalog/param_arrays.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/report/report_message.h"
#include "engine/context/thread.h"
#include "engine/devices/opamp_level3.h"
#include "engine/devices/opamp_record.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "tools/spice_export/export_lines.h"

namespace orvx {

namespace {

constexpr int kOpampRow = 19;
constexpr int kJfetVtoIndex = 0;
constexpr int kBipolarIsIndex = 1;
// The Boyle values are those of 27 degrees C: kT/q there.
constexpr double kThermalVoltage27 = 1.3806226e-23 * (27 + 273.15) / 1.6021918e-19;

void Line(ExportLineList& list, int group, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Line(ExportLineList& list, int group, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // vsnprintf cuts the text at 511 characters, newline included, so a format used here has to stay
  // below that. The finished text goes on through "%s", which keeps a percent sign in a model name
  // from being read as a format.
  char buffer[512];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // The elements keep the order they are written in.
  if (ExportLine* record = AppendExportLine(list, group, "%s", buffer)) record->sortable = false;
}

// Returns the code for an error the user has already been shown, so callers pass it up without a
// second message.
int Refuse(CThread& context, ComponentItem& part, int message, const char* text) {
  ReportMessage(&context, 0, "NE", &part, message, text ? text : "");
  return kErrAlreadyReported;
}

// Levels 1 and 2 divide by A, GBW and the output resistance, level 3 by GBW
// and C: a value that is not positive cannot make a working subcircuit.
bool Degenerate(int level, const double* v) {
  // The tests are negated comparisons so that a NaN is refused as well; written as "<= 0" they
  // would let it through.
  const double R = v[kOpaRoutAC] + v[kOpaRoutDC];
  if (!(v[kOpaA] > 0)) return true;
  if (level == 1) return !(R > 0);
  if (level == 2) return !(R > 0) || !(v[kOpaGbw] > 0);
  if (level == 3) return !(v[kOpaGbw] > 0) || !(v[kOpaC] > 0);
  return false;
}

// One stage: GOUT drives A/R times the input voltage into ROUT, so the open-circuit gain is A and
// the output resistance is R. With A = 100000 and R = 50, GOUT is 2000.
void WriteLevel1(ExportLineList& list, int group, const double* v) {
  const double R = v[kOpaRoutAC] + v[kOpaRoutDC];
  Line(list, group, "RSUPPLUS 5 0 1\n");
  Line(list, group, "RSUPMIN  3 0 1\n");
  Line(list, group, "ROUT 4 0 %.16g\n", R);
  Line(list, group, "GOUT 0 4 1 2 %.16g\n", v[kOpaA] / R);
  Line(list, group, "RIN 1 2 1G\n");
}

// Three equal transconductance stages, each loaded with R. C1 sets the first pole and C2 the
// second, while the output stage has no capacitor. All checks come before the first element line,
// so a refused model adds no elements.
int WriteLevel2(CThread& context, ExportLineList& list, int group, ComponentItem& part, const double* v,
                const char* modelName, int dialect) {
  const double R = v[kOpaRoutAC] + v[kOpaRoutDC], A = v[kOpaA], GBW = v[kOpaGbw];
  // The first pole lies where a single-pole gain A falls to 1 at GBW: A = 200000 and GBW = 1 MHz
  // give 5 Hz.
  const double fp = GBW / A;
  // At GBW the first pole has used up atan(A) of phase, and the second may use what is left of 180
  // degrees after the margin. That angle's tangent is GBW/f2: a 60 degree margin leaves about 30
  // degrees, so k is about 0.577 and f2 about 1.73 MHz.
  const double k = std::tan(std::numbers::pi - std::atan(A) - v[kOpaPm] * std::numbers::pi / 180);
  const double f2 = GBW / k;
  // Each stage gains g * R = cbrt(A), so the three together give A.
  const double g = std::cbrt(A) / R;
  const double C1 = 1 / (2 * std::numbers::pi * fp * R), C2 = 1 / (2 * std::numbers::pi * f2 * R);
  // A phase margin of 90 degrees or more leaves no second pole above zero
  // (at 90 only the finite gain keeps it from infinity): no capacitor can
  // give it.
  if (!(v[kOpaPm] < 90) || !(C2 > 0) || !std::isfinite(C2))
    return Refuse(context, part, kMsgOpampSecondCap, modelName);
  // Slewing is limited by the current that charges C1, and the two later stages multiply that ramp
  // by A^(2/3). With A = 1e6, C1 = 1 mF and a rate of 1e6 V/s, Ip is 0.1 A: node 6 ramps at 100
  // V/s and the output at 1e6 V/s.
  const double A23 = std::pow(A, 2.0 / 3.0);
  const double Ip = C1 * v[kOpaSrp] / A23, In = C1 * v[kOpaSrn] / A23;
  Line(list, group, "RSUPPLUS 5 0 1\n");
  Line(list, group, "RSUPMIN  3 0 1\n");
  Line(list, group, "C1 6 0 %.16g\n", C1);
  Line(list, group, "R1 6 0 %.16g\n", R);
  // SPICE2G gets a linear first stage with no slew limit. The TABLE form has the same slope g
  // between its end points and holds the current at -In and Ip beyond them.
  if (dialect == kSpice2G)
    Line(list, group, "G1 0 6 1 2 %.16g\n", g);
  else
    Line(list, group, "G1 0 6 TABLE {V(1,2)} = (-%.16g,-%.16g) (%.16g,%.16g)\n", In / g, In, Ip / g, Ip);
  Line(list, group, "C2 7 0 %.16g\n", C2);
  Line(list, group, "R2 7 0 %.16g\n", R);
  Line(list, group, "G2 0 7 6 0 %.16g\n", g);
  Line(list, group, "ROUT 4 0 %.16g\n", R);
  Line(list, group, "GOUT 0 4 7 0 %.16g\n", g);
  Line(list, group, "RIN 1 2 1G\n");
  return 0;
}

// The values come from ComputeOpampLevel3; this code only lays out the elements. The bipolar NPN
// pair is fed from the negative supply, the PNP and JFET pairs from the positive one, which is why
// the tail source and the load resistors change supply pins with the type.
int WriteLevel3(CThread& context, ExportLineList& list, int group, ComponentItem& part, const ModelRecord& model,
                const double* v) {
  const int type = v[kOpaType] == 2 || v[kOpaType] == 3 ? static_cast<int>(v[kOpaType]) : 1;
  // QINN is written without IS, so the calculation is given the parameter table's default for the
  // same polarity.
  const double inputIs = g_bipolarParams[kBipolarIsIndex].Default(type == 2 ? 1 : 0);
  const OpampLevel3Values r = ComputeOpampLevel3(v, kThermalVoltage27, inputIs, context.options.GMIN);
  if (r.message) {
    const char* name = GetAttributeText(&part, kAttrIdPart);
    ReportMessage(&context, 0, "NE", &part, r.message, name ? name : "", r.detail.c_str());
    return kErrAlreadyReported;
  }
  const bool npn = type == 1;
  if (type == 1) Line(list, group, "IEE 10 3 %.16g\n", r.IEE);
  else if (type == 2) Line(list, group, "IEE 5 10 %.16g\n", std::fabs(r.IEE));
  else Line(list, group, "ISS 5 10 %.16g\n", std::fabs(r.IEE));
  Line(list, group, "VS1 11 0 0\n");
  Line(list, group, "VC 5 16 %.16g\n", r.VC);
  Line(list, group, "VE 17 3 %.16g\n", r.VE);
  Line(list, group, "VLP 19 0 %.16g\n", std::fabs(r.VLP));
  Line(list, group, "VLN 0 20 %.16g\n", std::fabs(r.VLN));
  Line(list, group, "VS2 13 15 0\n");
  // The five coefficients after the constant 0 belong to the controlling sources in the order
  // named, so both lists must change together. VS1 and VS2 are zero-volt sources that serve only
  // to measure current.
  Line(list, group, "F1 13 14 POLY(5) VS1 VC VE VLP VLN 0 %.16g %.16g %.16g %.16g %.16g\n", r.K, -r.K, r.K, r.K,
       -r.K);
  Line(list, group, npn ? "E1 14 0 POLY(2) 5 0 3 0   0 0.5 0.5\n" : "E1 14 0 POLY(2) 3 0 5 0   0 0.5 0.5\n");
  // Turns the output current into a voltage of 1 V per mA, which D1 and D2 compare with VLP and
  // VLN: at 20 mA node 18 stands at 20 V.
  Line(list, group, "H1 18 0 VS2 1000\n");
  Line(list, group, "GCM 0 12 10 0   %.16g\n", r.Gcm);
  Line(list, group, "GA 12 0 6 7   %.16g\n", r.Ga);
  Line(list, group, "C1 6 7 %.16g\n", r.C1);
  Line(list, group, "CE 10 14 %.16g\n", r.Ce);
  Line(list, group, "C2 12 13 %.16g\n", r.C3);
  Line(list, group, npn ? "RC1 5 6 %.16g\n" : "RC1 3 6 %.16g\n", r.Rc);
  Line(list, group, npn ? "RC2 5 7 %.16g\n" : "RC2 3 7 %.16g\n", r.Rc);
  Line(list, group, "RE1 8 10 %.16g\n", r.Re1);
  Line(list, group, "RE2 9 10 %.16g\n", r.Re1);
  Line(list, group, "RE 10 14 %.16g\n", r.Re);
  Line(list, group, npn ? "RP 5 3 %.16g\n" : "RP 3 5 %.16g\n", r.Rp);
  Line(list, group, "R2 12 11 %.16g\n", r.R2);
  Line(list, group, "RO2 13 14 %.16g\n", r.Ro2);
  Line(list, group, "ROUTAC 15 4 %.16g\n", r.RoutAC);
  Line(list, group, "D5 3 5 D\n");
  Line(list, group, "D3 4 16 D\n");
  Line(list, group, "D4 17 4 D\n");
  Line(list, group, "D1 18 19 D\n");
  Line(list, group, "D2 20 18 D\n");
  if (type != 3) {
    Line(list, group, "Q1 6 2 8 QINN\n");
    Line(list, group, "Q2 7 1 9 QINP\n");
  } else {
    Line(list, group, "J1 6 2 8 J1\n");
    Line(list, group, "J2 7 1 9 J2\n");
  }
  Line(list, group, "*\n");
  const std::string T = FormatTemperatureKeys(model);
  Line(list, group, ".MODEL D D (%s)\n", T.c_str());
  if (type != 3) {
    const char* kind = type == 2 ? "PNP" : "NPN";
    Line(list, group, ".MODEL QINN %s (BF=%.16g%s)\n", kind, r.beta1, T.c_str());
    Line(list, group, ".MODEL QINP %s (BF=%.16g IS=%.16g%s)\n", kind, r.beta2, r.IS, T.c_str());
  } else {
    const double ibias = v[kOpaIbias], ioff2 = v[kOpaIoff] / 2;
    // The p-channel input pair starts from the JFET table's threshold.
    const double vto = v[kOpaVoff] + g_jfetParams[kJfetVtoIndex].Default(1);
    // A JFET has two gate junctions, so each gets half of its gate's current. With a bias of 30 pA
    // and an offset of 4 pA, J1 gets 16 pA and J2 14 pA; the gates then draw 32 and 28 pA, 4 pA
    // apart.
    Line(list, group, ".MODEL J1 PJF (BETA=%.16g IS=%.16g%s)\n", r.beta1, (ioff2 + ibias) / 2, T.c_str());
    Line(list, group, ".MODEL J2 PJF (BETA=%.16g IS=%.16g VTO=%.16g%s)\n", r.beta2, (ibias - ioff2) / 2, vto,
         T.c_str());
  }
  return 0;
}

}  // namespace

std::string FormatTemperatureKeys(const ModelRecord& model) {
  static constexpr struct {
    int slot;
    const char* format;
  } kKeys[] = {{kOpaTMeasured, " T_MEASURED=%.16g"},
               {kOpaTAbs, " T_ABS=%.16g"},
               {kOpaTRelGlobal, " T_REL_GLOBAL=%.16g"},
               {kOpaTRelLocal, " T_REL_LOCAL=%.16g"}};
  std::string text;
  for (const auto& key : kKeys) {
    // A value list too short to hold a slot counts as not having that key.
    if (static_cast<std::size_t>(key.slot) >= model.ModelValues.size()) continue;
    const double value = model.ModelValues[static_cast<std::size_t>(key.slot)];
    if (value == kNotGiven) continue;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, key.format, value);
    text += buffer;
  }
  return text;
}

int ExportOpAmpModel(CThread& context, ExportLineList& list, ComponentItem& part, int group, int dialect) {
  const int entry = AttachPartModel(context, &part, kAttrIdModel);
  if (entry < 0) return kErrAlreadyReported;
  auto& written = list.writtenOpAmpModels;
  if (std::find(written.begin(), written.end(), entry) != written.end()) return 0;
  // Noted before the model is bound, so a model that fails below is not tried again in this
  // export.
  written.push_back(entry);
  int rc = 0;
  ModelRecord* model = BindTemporaryModel(context, entry, &rc);
  if (!model) return rc != 0 ? rc : kErrAlreadyReported;
  if (model->ModelValues.size() <= static_cast<std::size_t>(kOpaTRelLocal)) {
    FreeTemporaryModel(model);
    return kErrAlreadyReported;
  }
  // Copied because the .ENDS line still needs the name after the temporary model is freed; v
  // points into that model and must not be used past that point.
  const std::string name = CurrentModelList(context).entries[static_cast<std::size_t>(entry)].name;
  list.highestGroup = std::max(list.highestGroup, group);
  const double* v = model->ModelValues.data();
  // The range test keeps the cast to int defined; a huge value or a NaN becomes level 0.
  const int level = std::fabs(v[kOpaLevel]) < 1e6 ? static_cast<int>(v[kOpaLevel]) : 0;
  Line(list, group, "* OPAMP\n");
  Line(list, group, "* PINS:  1=NC+ 2=NC- 3=VEE 4=VO 5=VCC\n");
  Line(list, group, ".SUBCKT %s 1 2 3 4 5\n", name.c_str());
  if (Degenerate(level, v)) rc = Refuse(context, part, kMsgOpampDegenerate, GetAttributeText(&part, kAttrIdPart));
  else if (level == 1) WriteLevel1(list, group, v);
  else if (level == 2) rc = WriteLevel2(context, list, group, part, v, name.c_str(), dialect);
  else if (level == 3) rc = WriteLevel3(context, list, group, part, *model, v);
  FreeTemporaryModel(model);
  if (rc != 0) return rc;
  Line(list, group, ".ENDS %s\n", name.c_str());
  Line(list, group, "*\n");
  return 0;
}

int ExportOpAmpModels(CThread& context, ExportLineList& list, int& groups, int dialect) {
  const int section = context.GetCurrentSection();
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || !context.IsComponentEnabled(item, section)) continue;
    auto& part = *static_cast<ComponentItem*>(item);
    if (context.GetEffectiveType(&part) != kOpampRow) continue;
    // An op-amp of an open macro needs its subcircuit too; a protected
    // macro's content is never read.
    const int group = item->place.macroInstance;
    if (group > 1 && (group >= context.instanceCount || context.IsMacroChainFlagged(group))) continue;
    // The group number is used up even when the part's model was written before and no line is
    // added.
    if (const int rc = ExportOpAmpModel(context, list, part, ++groups, dialect)) return rc;
  }
  return 0;
}

}  // namespace orvx
