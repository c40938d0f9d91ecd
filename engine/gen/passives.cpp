#include "engine/gen/passives.h"

#include <atomic>
#include <new>
#include <string>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/text/spice_field.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/expansion.h"
#include "engine/spice/define_table.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_fields.h"
#include "engine/spice/template_scanner.h"

namespace orvx {
namespace {

std::atomic<bool> g_modelNotUsedWarning{true};

int PinNode(const DrawingItem& part, int pin) { return part.nodes && pin < part.nodeCount ? part.nodes[pin] : 0; }

bool ModelGiven(const ModelRecord* model, int index) { return model && model->Given(index); }

double ModelValue(const ModelRecord& model, int index) {
  return static_cast<std::size_t>(index) < model.ModelValues.size() ? model.ModelValues[static_cast<std::size_t>(index)]
                                                                     : 0.0;
}

// The resistor's value attribute: the first field is the value, the rest the
// instance parameters (TEMP and the temperature coefficients).
int ReadResistorValue(CThread& context, DrawingItem* part, CResistorRecord& resistor) {
  int code = 0;
  const std::string text = GetPartAttribute(context, part, kAttrIdResistance, &code);
  if (code) return code;
  const int section = context.definitionsRow;
  const int length = GetNextField(&context, text.c_str(), section, nullptr, 0, kFieldNoTrailing);
  PassiveInstance& instance = resistor.instance;
  instance.valueText = text.substr(0, static_cast<std::size_t>(length));
  std::string rest = text.substr(static_cast<std::size_t>(length));
  const std::size_t start = rest.find_first_not_of(" \t\r\n");
  rest = start == std::string::npos ? std::string() : rest.substr(start);
  StripOuterParens(rest);

  GivenValue temperature, tc1, tc2;
  const bool separate = rest.find("TC1") != std::string::npos || rest.find("TC2") != std::string::npos;
  code = ScanByTemplate(&context, rest.c_str(), separate ? kResistorTcTemplate : kResistorTcListTemplate, part,
                        {&temperature, &tc1, &tc2});
  if (code) return code;
  if (temperature.given) WarnInstanceTemp(context, part);
  instance.temperature = temperature.value;
  instance.temperatureGiven = temperature.given;
  instance.tc1 = tc1.value;
  instance.tc1Given = tc1.given;
  instance.tc2 = tc2.value;
  instance.tc2Given = tc2.given;

  if (!instance.valueText.empty()) {
    double value[2] = {0, 0};
    if (EvaluateTextConstant(&context, instance.valueText.c_str(), 0, value)) {
      resistor.resistance = resistor.resistanceDC = resistor.resistanceAC = value[0];
      resistor.value = resistor.nominalValue = value[0];
    } else {
      instance.expressionValue = 1;
    }
  }
  return 0;
}

}  // namespace

void SetModelNotUsedWarningEnabled(bool on) { g_modelNotUsedWarning = on; }

int GenerateResistor(CThread& context, ComponentItem& part) {
  auto* resistor = new (std::nothrow) CResistorRecord;
  if (!resistor) return kErrOutOfMemory;
  CDeviceHeader& header = context.families[kFamResistor];
  resistor->header = &header;
  header.AddDevice(resistor);
  resistor->resistance = resistor->resistanceDC = resistor->resistanceAC = kDefaultResistance;
  resistor->value = resistor->nominalValue = kDefaultResistance;
  resistor->node1 = PinNode(part, 0);
  resistor->node2 = PinNode(part, 1);

  if (const int code = ReadResistorValue(context, &part, *resistor)) return code;

  ModelRecord* model = nullptr;
  const char* modelName = GetAttributeText(&part, kAttrIdModel);
  if (modelName && *modelName) {
    if (resistor->instance.expressionValue) {
      if (g_modelNotUsedWarning.load())
        ReportMessage(&context, 0, "NCwE", &part, static_cast<int*>(nullptr), kMsgResistorModelNotUsed);
      AddWarningLine(context, &part, kMsgResistorModelNotUsed);
    } else {
      int code = 0;
      model = FindPartModel(context, &part, &code);
      if (!model) return code ? code : kErrAlreadyReported;
    }
  }
  if (const int code = BindDevice(context, resistor, kTypeResistor, model, nullptr, &part)) return code;

  int code = 0;
  if (ModelGiven(model, kResistorParamLS)) {
    const int inner = NewInternalNode(context, &part, "_IND", &code);
    if (code) return code;
    AddAuxInductor(context, ModelValue(*model, kResistorParamLS), resistor->node1, inner, &code, resistor, "LS");
    if (code) return code;
    resistor->node1 = inner;
  }
  if (ModelGiven(model, kResistorParamCP)) {
    AddAuxCapacitor(context, ModelValue(*model, kResistorParamCP), resistor->node1, resistor->node2, &code,
                    resistor, "CP");
    if (code) return code;
  }
  return 0;
}

}  // namespace orvx
