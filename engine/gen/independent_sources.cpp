/*
 * Turns the source parts of a schematic into device records for the simulation. Parts described by
 * a value text share one path, which reads VALUE, creates and binds a record and then parses the
 * text into it. Pulse and sine sources bind their model before making a record, while file sources
 * fill theirs from attributes and have no model. Every generator returns 0 or a result code and
 * stops at the first code it tests as nonzero.
 */
#include "engine/gen/independent_sources.h"

#include <algorithm>

#include "catalog/attribute_names.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/pane_geometry.h"
#include "circuit/pane_geometry.h"
#include "core/errors/result_codes.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/part_values.h"
#include "engine/gen/passives.h"
#include "engine/gen/source_values.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

// VALUE through the definitions as the source's value text.
int SourceFromValue(CThread& context, ComponentItem& part, int plus, int minus, int kind, bool tabsToBlanks) {
  int code = 0;
  std::string value = GetPartAttribute(context, &part, kAttrIdValue, &code);
  // A value that cannot be read ends the work before a record exists.
  if (code) return code;
  if (tabsToBlanks) std::replace(value.begin(), value.end(), '\t', ' ');
  return CreateSpiceSource(context, plus, minus, kind, value, &part, kAttrIdValue);
}

// FILE, REPEAT and ENABLE_EXPR, which both file sources read.
int ReadFileSource(CThread& context, ComponentItem& part, CUserSourceRecord& source) {
  int code = 0;
  // The file name through the definitions, as text.
  if (context.definitions) {
    // With a definition table the name is expanded through it; otherwise the attribute's raw text
    // is used, with a missing one read as "".
    source.fileName = GetPartValue(*context.definitions, &part, kAttrIdFile, &code, false);
  } else {
    const char* file = GetAttributeText(&part, kAttrIdFile);
    source.fileName = file ? file : "";
  }
  if (code) return code;
  source.repeat = RoundHalfAway(EvaluateOptionalAttribute(context, &part, kAttrIdRepeat, 0, &code));
  source.enableExpression = ReadPartText(context, &part, kAttrIdEnableExpr, &code);
  // An empty enable expression becomes the constant "1", so the record carries an expression text
  // in either case.
  if (source.enableExpression.empty()) source.enableExpression = "1";
  return code;
}

}  // namespace

int CreateSpiceSource(CThread& context, int plus, int minus, int sourceKind, const std::string& valueText,
                      DrawingItem* part, std::uint64_t attribute, CIndependentSourceRecord** created) {
  auto* source = NewDeviceRecord<CIndependentSourceRecord>(context.families[kFamSpiceSource]);
  if (!source) return kErrOutOfMemory;
  source->node1 = plus;
  source->node2 = minus;
  source->sourceKind = sourceKind;
  source->recordKind = sourceKind;
  source->value = 0;
  // Handed out before binding and parsing, so the caller holds the record even when one of those
  // steps fails.
  if (created) *created = source;
  // Binding precedes parsing: ParseSourceValue works on a record already bound to its part, and a
  // failed bind leaves the text unparsed.
  if (const int code = BindDevice(context, source, sourceKind, nullptr, source, part)) return code;
  const char* name = StandardAttributeName(static_cast<std::int64_t>(attribute));
  // The label is the attribute's standard name followed by a colon; an attribute without a
  // standard name gives just ":".
  const std::string label = std::string(name ? name : "") + ":";
  return ParseSourceValue(context, source, nullptr, valueText, true, nullptr, part, label.c_str(), 0);
}

int GenerateBattery(CThread& context, ComponentItem& part) {
  // Pin 0 is the plus node and pin 1 the minus node, as in the other two-pin value sources here.
  return SourceFromValue(context, part, PartPinNode(part, 0), PartPinNode(part, 1), kSourceKindVoltage,
                         false);
}

int GenerateIsource(CThread& context, ComponentItem& part) {
  return SourceFromValue(context, part, PartPinNode(part, 0), PartPinNode(part, 1), kSourceKindCurrent,
                         false);
}

int GenerateSpiceSource(CThread& context, ComponentItem& part) {
  // The kind comes from the part's effective type instead of being fixed, and this is the one
  // caller that has tabs in the value turned into blanks.
  return SourceFromValue(context, part, PartPinNode(part, 0), PartPinNode(part, 1),
                         context.GetEffectiveType(&part), true);
}

int GenerateAnalogState(CThread& context, ComponentItem& part) {
  // The state is a voltage to ground: the circuit has its ground then.
  context.generation.groundFound = 1;
  return SourceFromValue(context, part, PartPinNode(part, 0), 0, kSourceKindVoltage, false);
}

int GeneratePulseSource(CThread& context, ComponentItem& part) {
  int code = 0;
  // The model is bound first, so a model error returns before a record is added to the family.
  ModelRecord* model = BindModelOfType(context, &part, kModelPul, &code);
  if (code) return code;
  auto* source = NewTwoPinRecord<CPulseSourceRecord>(context, kFamPulseSource, part);
  if (!source) return kErrOutOfMemory;
  return BindDevice(context, source, kTypePulseSource, model, nullptr, &part);
}

int GenerateSineSource(CThread& context, ComponentItem& part) {
  int code = 0;
  ModelRecord* model = BindModelOfType(context, &part, kModelSineSource, &code);
  if (code) return code;
  auto* source = NewTwoPinRecord<CSineSourceRecord>(context, kFamSineSource, part);
  if (!source) return kErrOutOfMemory;
  const double rs = ModelParameterValue(model, kSineParamRS);
  // A zero RS adds neither a node nor a resistor, and the source stays directly on its pins.
  if (rs != 0) {
    const int inner = NewInternalNode(context, &part, "_plus", &code);
    if (code) return code;
    // The resistor takes the outer pin from node1, so node1 may move to the inner node only
    // afterwards. With pins 5 and 0, RS 50 and a new node 12, the resistor joins 5 to 12 and the
    // source then runs from 12 to 0.
    source->seriesResistor = AddAuxResistor(context, rs, source->node1, inner, &code, source, "RS");
    if (code) return code;
    source->node1 = inner;
  }
  // Reached after any move of node1, so the record is bound with its final nodes.
  return BindDevice(context, source, kTypeSineSource, model, nullptr, &part);
}

int GenerateUserSource(CThread& context, ComponentItem& part) {
  auto* source = NewTwoPinRecord<CUserFileSource>(context, kFamUserSource, part);
  if (!source) return kErrOutOfMemory;
  int code = ReadFileSource(context, part, *source);
  // EXPRESSION is what this source reads beyond the attributes it shares with the WAV source.
  source->expression = ReadPartText(context, &part, kAttrIdExpression, &code);
  if (code) return code;
  return BindDevice(context, source, kTypeUserSource, nullptr, nullptr, &part);
}

int GenerateWavSource(CThread& context, ComponentItem& part) {
  auto* source = NewTwoPinRecord<CWavFileSource>(context, kFamWavSource, part);
  if (!source) return kErrOutOfMemory;
  int code = ReadFileSource(context, part, *source);
  source->channel = RoundHalfAway(EvaluateOptionalAttribute(context, &part, kAttrIdChannel, 0, &code));
  const double scale = EvaluateOptionalAttribute(context, &part, kAttrIdScale, 1.0, &code);
  // Zero, negative and NaN scales all fail the comparison and become 1.0: -2 gives 1.0, while 0.5
  // is kept.
  source->scale = scale > 0 ? scale : 1.0;
  if (code) return code;
  return BindDevice(context, source, kTypeWavSource, nullptr, nullptr, &part);
}

}  // namespace orvx
