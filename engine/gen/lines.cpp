/*
 * Turns a transmission-line part into a device record of the ideal or the lossy family.
 * GenerateTline binds the part's model, reads and unwraps its value text and picks the family; the
 * chosen generator scans that text by a template, fills the record and binds it to the nodes of
 * the part's pins. Values written on the part win over those of the model, and a stepped run can
 * change the record before it is bound. Failures travel back as a result code, 0 meaning success.
 */
#include "engine/gen/lines.h"

#include <string>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/part_values.h"
#include "engine/gen/passives.h"
#include "engine/gen/stepped_values.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_fields.h"
#include "engine/spice/template_scanner.h"

namespace orvx {
namespace {

// The working value of a TRN model that tells the two line families apart:
// 1 for a model of lossless lines, anything else for lossy lines.
void SetLosslessMarker(ModelRecord* model, double marker) {
  // The marker sits in the model's working values. A null model, or one whose vector has no such
  // slot, is left as it is.
  constexpr std::size_t kSlot = 21;
  if (model && model->ModelValues.size() > kSlot) model->ModelValues[kSlot] = marker;
}

bool Contains(const std::string& text, const char* piece) { return text.find(piece) != std::string::npos; }

// An outer pair of braces around a text of more than one field goes.
void RemoveOuterBraces(CThread& context, std::string& text) {
  // "{Z0=50 TD=1n}" becomes "Z0=50 TD=1n", while a lone expression such as "{a+b}" keeps its
  // braces because its inside is a single field.
  const std::string trimmed(str_trim_blanks(text));
  if (trimmed.size() < 2 || trimmed.front() != '{') return;
  const int length =
      GetNextField(&context, trimmed.c_str(), context.definitionsRow, nullptr, 0, kFieldNoTrailing);
  // In "{a} {b}" the first field ends before the text does, so the outermost braces are no pair
  // and must stay.
  if (static_cast<std::size_t>(length) != trimmed.size() || trimmed.back() != '}') return;
  const std::string inner(trimmed.substr(1, trimmed.size() - 2));
  const std::string innerTrimmed(str_trim_blanks(inner));
  const int first = GetNextField(&context, innerTrimmed.c_str(), context.definitionsRow, nullptr, 0,
                                 kFieldNoTrailing | kFieldEqualsEnds | kFieldExpression);
  if (static_cast<std::size_t>(first) < innerTrimmed.size()) text = inner;
}

// A missing model counts as giving nothing, so callers need no null test of their own.
bool ModelGives(const ModelRecord* model, int index) { return model && model->Given(index); }

// An error already in `code` is kept and the step skipped; outside a stepped run the record stays
// untouched.
void ApplySteppedLineValues(CThread& context, ComponentItem& part, CDevice* line, int* code) {
  if (!*code && SteppedRunInProgress(context))
    *code = ApplySteppedInstanceValues(context, &part, line, kTypeTline);
}

// The value text decides the form: with TD in it the delay template is scanned, otherwise the one
// with F and NL. Both yield ZO first, so the meaning of the second value depends on `delayForm`.
int GenerateIdealLine(CThread& context, ComponentItem& part, ModelRecord* model, const std::string& text) {
  SetLosslessMarker(model, 1);
  std::string pattern = Contains(text, "TD") ? kIdealLineDelayTemplate : kIdealLineFrequencyTemplate;
  // The templates spell the impedance with a zero. A text that uses the letter O gets a pattern
  // spelled the same way, so either form is scanned.
  if (Contains(text, "ZO")) pattern.replace(pattern.find("Z0"), 2, "ZO");
  GivenValue zo, second, third;
  const bool delayForm = Contains(text, "TD");
  if (const int code = ScanByTemplate(&context, text.c_str(), pattern.c_str(), &part,
                                      delayForm ? std::initializer_list<void*>{&zo, &second}
                                                : std::initializer_list<void*>{&zo, &second, &third}))
    return code;
  auto* line = NewDeviceRecord<CIdealLineRecord>(context.families[kFamTransmissionLine]);
  if (!line) return kErrOutOfMemory;
  line->model = model;
  line->zo = zo.value;
  line->zoGiven = zo.given;
  if (delayForm) {
    line->td = second.value;
    line->tdGiven = second.given;
  } else {
    line->f = second.value;
    line->fGiven = second.given;
    line->nl = third.value;
    line->nlGiven = third.given;
  }
  int code = 0;
  ApplySteppedLineValues(context, part, line, &code);
  if (code) return code;
  // Checked for transient analysis alone: a delay given as 1e-16 or less stops the generation
  // here.
  if (context.analysisKind == kAnalysisTransient && line->tdGiven && line->td <= kMinimumLineDelay) {
    ReportMessage(&context, 0, "NE", &part, kMsgLineDelayTooSmall);
    return kErrAlreadyReported;
  }
  // Must be set before the merge, which reports its errors for `line.part`.
  line->part = &part;
  if (!SteppedRunInProgress(context))
    if ((code = MergeIdealLineParams(context, *line))) return code;
  // Pins 2, 1, 4, 3.
  const int order[4] = {1, 0, 3, 2};
  // The record's order swaps the two pins of each pair: pins[0] takes the part's pin index 1, and
  // pins[2] takes index 3.
  for (int i = 0; i < 4; ++i) line->pins[i] = PartPinNode(part, order[i]);
  line->leftInner = NewInternalNode(context, &part, "_L_INT", &code);
  // The second inner node is made only if the first succeeded, so the one test below covers both.
  if (!code) line->rightInner = NewInternalNode(context, &part, "_R_INT", &code);
  if (code) return code;
  return BindDevice(context, line, kTypeTline, model, nullptr, &part);
}

// The length comes from three places, each overriding the one before: the model's LEN, a bare
// leading value, then LEN= in the text. R, L, G and C are taken from the value text, else from the
// part's own attribute, else from the model.
int GenerateLossyLine(CThread& context, ComponentItem& part, ModelRecord* model, std::string text) {
  auto* line = NewDeviceRecord<CLossyLineRecord>(context.families[kFamLossyLine]);
  if (!line) return kErrOutOfMemory;
  line->model = model;
  SetLosslessMarker(model, 0);
  line->length = ModelParameterValue(model, kLineParamLEN);
  // A leading value that is no keyword is the length.
  const std::string trimmed(str_trim_blanks(text));
  const int first = GetNextField(&context, trimmed.c_str(), context.definitionsRow, nullptr, 0,
                                 kFieldNoTrailing | kFieldEqualsEnds | kFieldExpression);
  const std::string leading = trimmed.substr(0, static_cast<std::size_t>(first));
  const std::string word = str_upper_copy(leading);
  // Here "{2*3} R=0.1" has the leading field "{2*3}": it loses its braces, evaluates to 6, and "
  // R=0.1" is left for the template. A keyword or an opening parenthesis in front means there is
  // no bare length.
  if (first > 0 && word != "LEN" && word != "R" && word != "L" && word != "G" && word != "C" &&
      word.front() != '(') {
    std::string expression = leading;
    if (expression.size() >= 2 && expression.front() == '{' && expression.back() == '}')
      expression = expression.substr(1, expression.size() - 2);
    std::string error;
    line->length = EvaluateTextWithResult(expression.c_str(), &error, &context, 0);
    if (!error.empty()) {
      ReportMessage(&context, 0, "NMF", &part, "Attribute:", "VALUE", "#E%s", error.c_str());
      return kErrAlreadyReported;
    }
    line->lengthGiven = 1;
    // The consumed value is cut off because the template starts at LEN= and has no place for a
    // bare number.
    text = std::string(trimmed.substr(static_cast<std::size_t>(first)));
  }
  StripOuterParens(text);
  GivenValue length;
  TemplateValue values[4];
  if (const int code = ScanByTemplate(&context, text.c_str(), kLossyLineTemplate, &part,
                                      {&length, &values[0], &values[1], &values[2], &values[3]}))
    return code;
  if (length.given) {
    line->length = length.value;
    line->lengthGiven = 1;
  }
  // The table follows the order R, L, G, C of the template and of the model parameters from
  // kLineParamR up. The attribute ids run R, L, C, G, so they cannot be counted up in the loop.
  const std::uint64_t partTexts[4] = {kAttrIdRValue, kAttrIdLValue, kAttrIdGValue, kAttrIdCValue};
  int code = 0;
  for (int i = 0; i < 4; ++i) {
    std::string expression;
    if (values[i].kind != 0) {
      expression = values[i].text;
    } else {
      expression = ReadPartText(context, &part, partTexts[i], &code);
      if (code) return code;
    }
    double constant[2] = {0, 0};
    if (expression.empty()) {
      // Neither the value text nor the attribute has a text for this quantity, so the model's
      // number is used.
      line->values[i] = ModelParameterValue(model, kLineParamR + i);
    } else if (EvaluateTextConstant(&context, expression.c_str(), 0, constant)) {
      line->values[i] = constant[0];
    } else {
      // An expression stays with the device; the model's value is 1.
      line->parameters[i].expression.text = expression;
      line->values[i] = 1.0;
    }
  }
  ApplySteppedLineValues(context, part, line, &code);
  if (code) return code;
  for (int pin = 0; pin < 4; ++pin) line->pins[pin] = PartPinNode(part, pin);
  return BindDevice(context, line, kTypeTline, model, nullptr, &part);
}

}  // namespace

// "TD = 5n" passes for the keyword TD; "TDX=1" fails because no "=" follows, and "NTD=1" because
// no blank precedes it.
bool HasKeywordAssignment(std::string_view text, std::string_view keyword) {
  const std::size_t at = text.find(keyword);
  if (at == std::string_view::npos || keyword.empty()) return false;
  if (at > 0 && text[at - 1] != ' ') return false;
  std::size_t after = at + keyword.size();
  while (after < text.size() && text[after] == ' ') ++after;
  return after < text.size() && text[after] == '=';
}

// Runs after the instance values are in the record, as the given flags decide what may still be
// filled in. With F = 1e9 and NL = 0.25 and no TD, the delay becomes 0.25 / 1e9 = 2.5e-10;
// `tdGiven` stays 0 for such a derived delay.
int MergeIdealLineParams(CThread& context, CIdealLineRecord& line) {
  const ModelRecord* model = line.model;
  const auto merge = [&](double& value, std::int32_t& given, int index) {
    // A value written on the part is never replaced by the model's.
    if (given) return;
    if (ModelGives(model, index)) {
      value = ModelParameterValue(model, index);
      given = 1;
    }
  };
  merge(line.zo, line.zoGiven, kLineParamZO);
  merge(line.td, line.tdGiven, kLineParamTD);
  merge(line.f, line.fGiven, kLineParamF);
  merge(line.nl, line.nlGiven, kLineParamNL);
  int id = 0;
  if (!line.zoGiven) {
    id = kMsgLineNeedsZo;
  } else if (!line.tdGiven) {
    // F and NL matter only without a TD. Both are tested for zero before the division, so neither
    // an infinite nor a zero delay comes out of it.
    if (!line.fGiven)
      id = kMsgLineNeedsZo;
    else if (line.f == 0 || !line.nlGiven || line.nl == 0)
      id = kMsgLineNeedsFrequency;
    else
      line.td = line.nl / line.f;
  }
  if (id) {
    ReportMessage(&context, 0, "NE", static_cast<DrawingItem*>(line.part), id);
    return kErrAlreadyReported;
  }
  return 0;
}

// A model that gives ZO, TD, F or NL makes the line ideal, as does F=, TD= or NL= in the value
// text. "Z0=50 TD=1n" is therefore ideal, and "LEN=1 R=0.1" is lossy unless the model gives one of
// the four.
int GenerateTline(CThread& context, ComponentItem& part) {
  int code = 0;
  ModelRecord* model = BindModelOfType(context, &part, kModelTrn, &code);
  if (code) return code;
  std::string text = GetPartAttribute(context, &part, kAttrIdValue, &code);
  if (code) return code;
  // Has to precede the keyword tests: in "{TD=1n Z0=50}" the brace before TD would make
  // HasKeywordAssignment fail.
  RemoveOuterBraces(context, text);
  // Case-sensitive text tests, as the value is written.
  const bool ideal =
      (ModelGives(model, kLineParamZO) || ModelGives(model, kLineParamTD) || ModelGives(model, kLineParamF) ||
       ModelGives(model, kLineParamNL) || HasKeywordAssignment(text, "F") ||
       HasKeywordAssignment(text, "TD") || HasKeywordAssignment(text, "NL")) &&
      !(Contains(text, "ZO") && Contains(text, "Z0"));
  return ideal ? GenerateIdealLine(context, part, model, text)
               : GenerateLossyLine(context, part, model, text);
}

}  // namespace orvx
