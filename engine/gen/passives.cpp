#include "engine/gen/passives.h"

#include <atomic>
#include <new>
#include <string>
#include <utility>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/part_values.h"
#include "engine/gen/sources.h"
#include "engine/gen/value_text.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_fields.h"
#include "engine/spice/template_scanner.h"

namespace orvx {
namespace {

std::atomic<bool> g_modelNotUsedWarning{true};

bool ModelGiven(const ModelRecord* model, int index) { return model && model->Given(index); }

double ModelValue(const ModelRecord& model, int index) {
  return static_cast<std::size_t>(index) < model.ModelValues.size()
             ? model.ModelValues[static_cast<std::size_t>(index)]
             : 0.0;
}

// The value attribute of a resistor, inductor or capacitor: the first field
// is the value (a constant goes to *value; anything else is marked as an
// expression value), the rest the instance parameters of the type.
int ReadPassiveValue(CThread& context, DrawingItem* part, CDevice* device, AttributeId attribute,
                     int typeNumber, PassiveInstance& instance, double* value) {
  int code = 0;
  const std::string text = GetPartAttribute(context, part, attribute, &code);
  if (code) return code;
  // FSV: the part's own standard-values file, loaded without a table (the
  // loader's failure ends the part); FREQ: the value over frequency, kept
  // for the small-signal analyses only.
  std::string standardValuesFile = GetPartAttribute(context, part, kAttrIdFsv, &code);
  if (!code && !standardValuesFile.empty()) {
    PassiveInstance::Rare& rare = instance.MakeRare();
    rare.standardValuesFile = std::move(standardValuesFile);
    code = LoadStandardValueSnap(context, typeNumber, rare.standardValuesFile, &rare.standardValues);
  }
  // An expression value snaps at each evaluation (the load reads it there).
  if (ValuedDevice* valued = ValuedOf(device)) valued->SetStandardValues(instance.StandardValues());
  if (!code && (context.analysisKind == kAnalysisAC || context.analysisKind == kAnalysisStability)) {
    std::string frequencyValue = GetPartAttribute(context, part, kAttrIdFreq, &code);
    if (!frequencyValue.empty()) instance.MakeRare().frequencyValue = std::move(frequencyValue);
  }
  if (code) return code;
  const int section = context.definitionsRow;
  const int length = GetNextField(&context, text.c_str(), section, nullptr, 0, kFieldNoTrailing);
  instance.valueText = text.substr(0, static_cast<std::size_t>(length));
  std::string rest = text.substr(static_cast<std::size_t>(length));
  const std::size_t start = rest.find_first_not_of(" \t\r\n");
  rest = start == std::string::npos ? std::string() : rest.substr(start);
  StripOuterParens(rest);
  if (!instance.valueText.empty()) {
    double result[2] = {0, 0};
    if (EvaluateTextConstant(&context, instance.valueText.c_str(), 0, result))
      *value = instance.StandardValues() ? instance.StandardValues()->Nearest(result[0]) : result[0];
    else
      instance.expressionValue = 1;
  }
  // A tolerance in percent is taken of the nominal value.
  if (CPassiveValue* passive = PassiveOf(device)) passive->nominalValue = *value;
  std::size_t position = 0;
  if ((code = ReadTolerance(context, device, &position, part, rest, true))) return code;
  rest.erase(0, position);

  GivenValue first, second, third;
  if (typeNumber == kTypeResistor) {
    const bool separate = rest.find("TC1") != std::string::npos || rest.find("TC2") != std::string::npos;
    code = ScanByTemplate(&context, rest.c_str(), separate ? kResistorTcTemplate : kResistorTcListTemplate,
                          part, {&first, &second, &third});
    if (code) return code;
    instance.Set(PassiveInstance::kTemperature, first.value);
    instance.temperatureGiven = first.given;
    instance.Set(PassiveInstance::kTc1, second.value);
    instance.tc1Given = second.given;
    instance.Set(PassiveInstance::kTc2, third.value);
    instance.tc2Given = third.given;
  } else {
    const bool inductor = typeNumber == kTypeInductor;
    code = ScanByTemplate(&context, rest.c_str(), inductor ? kInductorTemplate : kCapacitorTemplate, part,
                          {&first, &second});
    if (code) return code;
    instance.Set(PassiveInstance::kInitial, first.value);
    instance.initialGiven = first.given;
    // LTYPE and CTYPE are accepted but not used: the given text is noted in
    // the part's WARNING attribute.
    if (second.given) {
      GivenValue initial;
      TemplateValue kind;
      code = ScanByTemplate(&context, rest.c_str(), inductor ? kInductorTextTemplate : kCapacitorTextTemplate,
                            part, {&initial, &kind});
      if (code) return code;
      std::string warning = std::string(inductor ? "LTYPE=" : "CTYPE=") + kind.text + " Ignored";
      const char* existing = GetAttributeText(part, kAttrIdWarning);
      if (existing && *existing) warning = std::string(existing) + ", " + warning;
      if (!SetAttribute(part, kAttrIdWarning, warning.c_str())) return kErrOutOfMemory;
    }
  }
  if (instance.temperatureGiven) WarnInstanceTemp(context, part);

  return 0;
}

// The part's MODEL: ignored (with the warning and a generation note) when
// the value is an expression, else bound. 0 with *model set or left null.
int BindPassiveModel(CThread& context, ComponentItem& part, bool expressionValue, int ignoredMessage,
                     ModelRecord** model) {
  *model = nullptr;
  const char* modelName = GetAttributeText(&part, kAttrIdModel);
  if (!modelName || !*modelName) return 0;
  if (expressionValue) {
    if (g_modelNotUsedWarning.load())
      ReportMessage(&context, 0, "NCwE", &part, static_cast<int*>(nullptr), ignoredMessage);
    AddWarningLine(context, &part, ignoredMessage);
    return 0;
  }
  int code = 0;
  *model = FindPartModel(context, &part, &code);
  if (!*model) return code ? code : kErrAlreadyReported;
  return 0;
}

// The attribute's text through the definitions without its blanks; empty
// when the part has none.
std::string ReadOptionalAttribute(CThread& context, ComponentItem& part, AttributeId attribute, int* code) {
  if (*code) return {};
  return std::string(str_trim_blanks(GetPartAttribute(context, &part, attribute, code)));
}

bool IsConstantText(CThread& context, const std::string& text) {
  double result[2] = {0, 0};
  return EvaluateTextConstant(&context, text.c_str(), 0, result) != 0;
}

}  // namespace

int PartPinNode(const DrawingItem& part, int pin) {
  return part.nodes && pin >= 0 && pin < part.nodeCount ? part.nodes[pin] : 0;
}

void SetModelNotUsedWarningEnabled(bool on) { g_modelNotUsedWarning = on; }

int GenerateResistor(CThread& context, ComponentItem& part) {
  auto* resistor = NewTwoPinRecord<CResistorRecord>(context, kFamResistor, part);
  if (!resistor) return kErrOutOfMemory;
  double value = kDefaultResistance;
  // A part read from SPICE text may give its model before or after the
  // value; the model word moves to MODEL first.
  if (int split = 0; SplitDialectValue(context, &part, &split) < 0 && split) return split;
  if (const int code = ReadPassiveValue(context, &part, resistor, kAttrIdResistance, kTypeResistor,
                                        resistor->instance, &value))
    return code;
  resistor->resistance = value;
  resistor->value = resistor->nominalValue = value;

  ModelRecord* model = nullptr;
  if (const int code = BindPassiveModel(context, part, resistor->instance.expressionValue,
                                        kMsgResistorModelNotUsed, &model))
    return code;
  if (const int code = BindDevice(context, resistor, kTypeResistor, model, nullptr, &part)) return code;

  int code = 0;
  if (ModelGiven(model, kResistorParamLS)) {
    const int inner = NewInternalNode(context, &part, "_IND", &code);
    if (code) return code;
    AddAuxInductor(context, ModelValue(*model, kResistorParamLS), resistor->node1, inner, &code, resistor,
                   "LS");
    if (code) return code;
    resistor->node1 = inner;
  }
  if (ModelGiven(model, kResistorParamCP))
    AddAuxCapacitor(context, ModelValue(*model, kResistorParamCP), resistor->node1, resistor->node2, &code,
                    resistor, "CP");
  return code;
}

namespace {

// The capacitor's steps; *reading names the attribute being read, for the
// report of a thrown error.
int ExpandCapacitor(CThread& context, ComponentItem& part, AttributeId* reading) {
  auto* capacitor = NewTwoPinRecord<CCapacitorRecord>(context, kFamCapacitor, part);
  if (!capacitor) return kErrOutOfMemory;
  double value = 1;
  // A part read from SPICE text may give its model before or after the
  // value; the model word moves to MODEL first.
  if (int split = 0; SplitDialectValue(context, &part, &split) < 0 && split) return split;
  if (const int code = ReadPassiveValue(context, &part, capacitor, kAttrIdCapacitance, kTypeCapacitor,
                                        capacitor->instance, &value))
    return code;
  capacitor->capacitance = capacitor->value = capacitor->nominalValue = value;

  // A CHARGE that is an expression of circuit quantities makes the current
  // DDT(charge) flow through the part; otherwise an expression capacitance
  // is evaluated in the run: at each point of transient and distortion
  // analyses, and at each frequency of AC-type ones (without the mark its
  // value would stay the record's placeholder of 1 F). DC analyses keep the
  // capacitor open and need no value.
  const bool valueExpression = capacitor->instance.expressionValue != 0;
  bool chargeExpression = false;
  int code = 0;
  *reading = kAttrIdCharge;
  if (std::string charge = ReadOptionalAttribute(context, part, kAttrIdCharge, &code); !charge.empty()) {
    capacitor->instance.MakeRare().chargeText = std::move(charge);
    chargeExpression = !IsConstantText(context, capacitor->instance.ChargeText());
  } else if (capacitor->instance.rare) {
    capacitor->instance.rare->chargeText.clear();
  }
  *reading = kAttrIdFreq;
  const std::string frequency = ReadOptionalAttribute(context, part, kAttrIdFreq, &code);
  if (code) return code;
  capacitor->instance.expressionValue = 0;
  if (frequency.empty()) {
    if (chargeExpression) {
      std::string expression = "DDT(" + capacitor->instance.ChargeText() + ")";
      if (!CreateFunctionSource(context, &part, kTypeNfi, capacitor->node1, capacitor->node2, expression,
                                &code, capacitor, "NFI", true, false))
        return code;
    } else if (valueExpression &&
               (context.analysisKind == kAnalysisTransient || context.analysisKind == kAnalysisHmDistortion ||
                context.analysisKind == kAnalysisImDistortion || context.analysisKind == kAnalysisAC ||
                context.analysisKind == kAnalysisStability)) {
      capacitor->instance.expressionValue = 1;
    }
  }

  ModelRecord* model = nullptr;
  *reading = kAttrIdModel;
  if ((code = BindPassiveModel(context, part, valueExpression || chargeExpression, kMsgCapacitorModelNotUsed,
                               &model)))
    return code;
  if ((code = BindDevice(context, capacitor, kTypeCapacitor, model, nullptr, &part))) return code;

  // Pin 1 - LS - RS - C - pin 2, with RP across the capacitor alone.
  if (ModelGiven(model, kCapacitorParamLS)) {
    const int inner = NewInternalNode(context, &part, "_IND", &code);
    if (code) return code;
    AddAuxInductor(context, ModelValue(*model, kCapacitorParamLS), capacitor->node1, inner, &code, capacitor,
                   "LS");
    if (code) return code;
    capacitor->node1 = inner;
  }
  if (ModelGiven(model, kCapacitorParamRS)) {
    const int inner = NewInternalNode(context, &part, "_RES", &code);
    if (code) return code;
    AddAuxResistor(context, ModelValue(*model, kCapacitorParamRS), capacitor->node1, inner, &code, capacitor,
                   "RS");
    if (code) return code;
    capacitor->node1 = inner;
  }
  if (ModelGiven(model, kCapacitorParamRP))
    AddAuxResistor(context, ModelValue(*model, kCapacitorParamRP), capacitor->node1, capacitor->node2, &code,
                   capacitor, "RP");
  return code;
}

}  // namespace

int GenerateCapacitor(CThread& context, ComponentItem& part) {
  AttributeId reading = kAttrIdCapacitance;
  try {
    return ExpandCapacitor(context, part, &reading);
  } catch (const CNewError& error) {
    return ReportExpansionException(context, error, &part, static_cast<int>(reading));
  } catch (int code) {
    return ReportExpansionError(context, code, &part, GetAttributeName(reading));
  }
}

int GenerateInductor(CThread& context, ComponentItem& part) {
  auto* inductor = NewTwoPinRecord<CInductorRecord>(context, kFamInductor, part);
  if (!inductor) return kErrOutOfMemory;
  double value = 0;
  // A part read from SPICE text may give its model before or after the
  // value; the model word moves to MODEL first.
  if (int split = 0; SplitDialectValue(context, &part, &split) < 0 && split) return split;
  if (const int code = ReadPassiveValue(context, &part, inductor, kAttrIdInductance, kTypeInductor,
                                        inductor->instance, &value))
    return code;
  inductor->inductance = inductor->value = inductor->nominalValue = value;
  int code = 0;
  inductor->fluxText = ReadOptionalAttribute(context, part, kAttrIdFlux, &code);
  if (code) return code;
  const bool fluxExpression = !inductor->fluxText.empty() && !IsConstantText(context, inductor->fluxText);

  ModelRecord* model = nullptr;
  if ((code = BindPassiveModel(context, part, inductor->instance.expressionValue || fluxExpression,
                               kMsgInductorModelNotUsed, &model)))
    return code;
  if ((code = BindDevice(context, inductor, kTypeInductor, model, nullptr, &part))) return code;

  // Pin 1 - V1 (sense) - _BAT - RS - _LC - L - pin 2, with CP across the
  // inductor alone.
  const bool rs = ModelGiven(model, kInductorParamRS);
  const bool cp = ModelGiven(model, kInductorParamCP);
  const int pin1 = inductor->node1;
  int battery = 0;
  if (rs) {
    const int lc = NewInternalNode(context, &part, "_LC", &code);
    battery = NewInternalNode(context, &part, "_BAT", &code);
    if (code) return code;
    AddAuxResistor(context, ModelValue(*model, kInductorParamRS), battery, lc, &code, inductor, "RS");
    if (code) return code;
    inductor->node1 = lc;
  }
  if (rs || cp) {
    if (!rs) {
      battery = NewInternalNode(context, &part, "_BAT", &code);
      if (code) return code;
      inductor->node1 = battery;
    }
    // The zero-volt source carries the inductor's current: its sense source.
    inductor->senseSource =
        AddAuxSource(context, kSourceKindVoltage, 0, pin1, battery, &code, inductor, "V1");
    if (code) return code;
  }
  if (cp)
    AddAuxCapacitor(context, ModelValue(*model, kInductorParamCP), inductor->node2, inductor->node1, &code,
                    inductor, "CP");
  return code;
}

}  // namespace orvx
