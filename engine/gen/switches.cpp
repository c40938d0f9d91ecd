#include "engine/gen/switches.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/part_values.h"
#include "engine/gen/passives.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

constexpr const char* kControlLetters = "TVI";

// The items of a comma list; commas inside parentheses do not split.
std::vector<std::string> SplitCommaList(std::string_view text) {
  std::vector<std::string> items(1);
  int depth = 0;
  for (const char c : text) {
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (c == ',' && depth == 0) {
      items.emplace_back();
      continue;
    }
    items.back() += c;
  }
  return items;
}

int RefuseSwitchValue(CThread& context, ComponentItem& part, const std::string& value) {
  ReportMessage(&context, 0, "NE", &part, kMsgSwitchValue, value.c_str());
  return kErrAlreadyReported;
}

// The part's model, an S or W record on the pins and the binding.
int GenerateSWSwitch(CThread& context, ComponentItem& part, int family, int typeNumber, int modelType) {
  int code = 0;
  ModelRecord* model = BindModelOfType(context, &part, modelType, &code);
  if (code) return code;
  auto* record = NewDeviceRecord<CSWSwitchRecord>(context.families[family]);
  if (!record) return kErrOutOfMemory;
  record->nodePlus = PartPinNode(part, 0);
  record->nodeMinus = PartPinNode(part, 1);
  if (typeNumber == kTypeSSwitch) {
    record->controlPlus = PartPinNode(part, 2);
    record->controlMinus = PartPinNode(part, 3);
  }
  return BindDevice(context, record, typeNumber, model, nullptr, &part);
}

}  // namespace

int GenerateSwitch(CThread& context, ComponentItem& part) {
  int code = 0;
  const std::string value = ReadPartText(context, &part, kAttrIdValue, &code);
  if (code) return code;
  const char* letter = value.empty() ? nullptr : std::strchr(kControlLetters, value.front());
  if (!letter || !*letter) return RefuseSwitchValue(context, part, value);
  // Letter, comma, first threshold [, second threshold [, RON [, ROFF]]].
  std::string_view rest = std::string_view(value).substr(1);
  rest = str_trim_blanks(rest);
  if (rest.empty() || rest.front() != ',') return RefuseSwitchValue(context, part, value);
  const std::vector<std::string> items = SplitCommaList(rest.substr(1));
  if (items.size() > 4) return RefuseSwitchValue(context, part, value);
  double values[4] = {0, kSwitchNoSecondThreshold, 0, 0};
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string_view item = str_trim_blanks(items[i]);
    if (item.empty()) {
      if (i == 0) return RefuseSwitchValue(context, part, value);
      continue;
    }
    std::string error;
    values[i] = EvaluateTextWithResult(std::string(item).c_str(), &error, &context, 0);
    if (!error.empty()) {
      ReportMessage(&context, 0, "NMF", &part, "Attribute:", "VALUE", "#E%s", error.c_str());
      return kErrAlreadyReported;
    }
  }
  if (values[0] == values[1]) return RefuseSwitchValue(context, part, value);
  const double ron = values[2] == 0 ? kSwitchZeroRon : values[2];
  const double roff = values[3] == 0 ? kSwitchZeroRoff : values[3];
  auto* record = NewDeviceRecord<CSwitchRecord>(context.families[kFamSwitch]);
  if (!record) return kErrOutOfMemory;
  // Control between pins 3 and 4, the switched path between pins 1 and 2.
  record->controlMinus = PartPinNode(part, 3);
  record->controlPlus = PartPinNode(part, 2);
  record->node1 = PartPinNode(part, 0);
  record->node2 = PartPinNode(part, 1);
  record->controlKind = static_cast<std::int32_t>(letter - kControlLetters) + 1;
  record->thresholdA = values[0];
  record->thresholdB = values[1];
  record->closedConductance = 1 / ron;
  record->openConductance = 1 / roff;
  LinkPartAndDevice(context, &part, record);
  return 0;
}

int GenerateSSwitch(CThread& context, ComponentItem& part) {
  return GenerateSWSwitch(context, part, kFamSDevice, kTypeSSwitch, kModelVswitch);
}

int GenerateWSwitch(CThread& context, ComponentItem& part) {
  return GenerateSWSwitch(context, part, kFamWDevice, kTypeWSwitch, kModelIswitch);
}

int GenerateSampleAndHold(CThread& context, ComponentItem& part) {
  int attribute = -1;
  try {
    auto* record = NewDeviceRecord<CSampleHoldRecord>(context.families[kFamSampleAndHold]);
    if (!record) return kErrOutOfMemory;
    int code = 0;
    attribute = static_cast<int>(kAttrIdInputExpr);
    record->expressions[0].text = ReadPartText(context, &part, kAttrIdInputExpr, &code);
    attribute = static_cast<int>(kAttrIdSampleExpr);
    record->expressions[1].text = ReadPartText(context, &part, kAttrIdSampleExpr, &code);
    attribute = static_cast<int>(kAttrIdPeriod);
    if (!ReadPartText(context, &part, kAttrIdPeriod, &code).empty() && !code) {
      record->period = EvaluatePartAttribute(context, &part, kAttrIdPeriod, &code);
      record->periodGiven = 1;
    }
    if (code) return code;
    record->node1 = PartPinNode(part, 0);
    record->node2 = PartPinNode(part, 1);
    if (record->expressions[1].text.empty() && !record->periodGiven) {
      ReportMessage(&context, 0, "NE", &part, kMsgSampleWithoutSampling);
      return kErrAlreadyReported;
    }
    const double option = context.options.SANDH_PRECISION;
    attribute = static_cast<int>(kAttrIdPrecision);
    record->precision = EvaluateOptionalAttribute(context, &part, kAttrIdPrecision,
                                                  option > 0 ? option : kDefaultSampleHoldPrecision, &code);
    if (code) return code;
    return BindDevice(context, record, kTypeSampleAndHold, nullptr, nullptr, &part);
  } catch (const CNewError& error) {
    return ReportExpansionException(context, error, &part, attribute);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

int GenerateTimer(CThread& context, ComponentItem& part) {
  auto* timer = NewDeviceRecord<CTimerRecord>(context.families[kFamTimer]);
  if (!timer) return kErrOutOfMemory;
  for (int pin = 0; pin < 4; ++pin) timer->pins[pin] = PartPinNode(part, pin);
  int code = 0;
  timer->elapsedTime =
      AddAuxSource(context, kSourceKindVoltage, 0, timer->pins[0], 0, &code, timer, "ElapsedTime");
  if (!code)
    timer->count = AddAuxSource(context, kSourceKindVoltage, 0, timer->pins[1], 0, &code, timer, "Cnt");
  if (!code)
    timer->lastTime =
        AddAuxSource(context, kSourceKindVoltage, 0, timer->pins[2], 0, &code, timer, "LastTime");
  timer->expression.text = ReadPartText(context, &part, kAttrIdTimerInput, &code);
  if (code) return code;
  if (timer->expression.text.empty()) {
    ReportMessage(&context, 0, "NE", &part, kMsgTimerWithoutInput);
    return kErrAlreadyReported;
  }
  timer->elapsedScale = EvaluatePartAttribute(context, &part, kAttrIdElapsedScale, &code);
  timer->increment = EvaluatePartAttribute(context, &part, kAttrIdIncrement, &code);
  timer->initial = EvaluatePartAttribute(context, &part, kAttrIdInitial, &code);
  timer->minimum = EvaluatePartAttribute(context, &part, kAttrIdMin, &code);
  timer->maximum = EvaluatePartAttribute(context, &part, kAttrIdMax, &code);
  if (code) return code;
  return BindDevice(context, timer, kTypeTimer, nullptr, nullptr, &part);
}

}  // namespace orvx
