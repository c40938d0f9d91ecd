#include "engine/gen/value_text.h"

#include <string_view>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/expansion.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlankChar(text[pos])) ++pos;
  return pos;
}

// One word of the value text from pos (a field that "=" ends); empty when
// the word is followed by "=" (a parameter). pos moves past the word and
// its blanks unless it was a parameter.
std::string NextWord(CThread& context, const std::string& text, std::size_t& pos) {
  const std::size_t start = SkipBlanks(text, pos);
  if (start >= text.size()) return {};
  const int length = GetNextField(&context, text.c_str() + start, context.definitionsRow, nullptr, 0,
                                  kFieldEqualsEnds | kFieldNoTrailing);
  const std::size_t end = start + static_cast<std::size_t>(length);
  const std::size_t after = SkipBlanks(text, end);
  if (length <= 0 || (after < text.size() && text[after] == '=')) return {};
  pos = after;
  return text.substr(start, end - start);
}

bool IsSpice3Like(int dialect) { return dialect == kSpice3 || dialect == kHSpice; }

// Binds the word silently as the part's MODEL: the entry or -1. MODEL is
// set by the caller once the words are sorted out (most values name no
// model, and a million resistors would each store and drop the word); a
// word in error is left in MODEL, where the message finds it.
int TryModel(CThread& context, DrawingItem* part, const std::string& word, int* code) {
  if (word.empty()) return -1;
  const int entry = BindModelNamed(context, context.definitionsRow, part, word, code);
  if (*code && !SetAttribute(part, kAttrIdModel, word.c_str())) *code = kErrOutOfMemory;
  return entry;
}

}  // namespace

int SplitDialectValue(CThread& context, DrawingItem* part, int* code) {
  *code = 0;
  if (!part) return -1;
  const int dialect = part->spiceDialect;
  const bool spice3Like = IsSpice3Like(dialect);
  if (!spice3Like && dialect != kAmbiguousSpice)
    return BindModelByName(context, context.definitionsRow, part, kAttrIdModel, code);

  const auto valueAttribute =
      static_cast<AttributeId>(GetValueAttributeIndex(static_cast<const ComponentItem*>(part)));
  const std::string text = GetAttributeText(part, valueAttribute);
  // The words are tried as models through the part's MODEL attribute; a
  // part that came without one and names none is left without one (a
  // million resistors would otherwise each keep an empty attribute).
  const bool hadModel = FindAttribute(part, kAttrIdModel) != nullptr;
  auto setModel = [part, hadModel](const std::string& name) {
    if (name.empty() && !hadModel) {
      if (AttributeNode* made = FindAttribute(part, kAttrIdModel)) part->attributes.RemoveAndFree(made);
      return true;
    }
    return SetAttribute(part, kAttrIdModel, name.c_str()) != nullptr;
  };
  const std::string model(str_trim_blanks(GetAttributeText(part, kAttrIdModel)));
  std::size_t pos = 0;
  const std::string a = NextWord(context, text, pos);
  std::string b = a.empty() ? std::string() : NextWord(context, text, pos);
  if (b.empty()) b = model;
  const std::string rest = text.substr(pos);

  // Which word names a model: SPICE3 and HSPICE put the model second,
  // ambiguous text may have it either way.
  int entry = -1;
  bool aBinds = false, bBinds = false;
  if (spice3Like) {
    entry = TryModel(context, part, b.empty() ? a : b, code);
    (b.empty() ? aBinds : bBinds) = entry >= 0;
  } else {
    entry = TryModel(context, part, a, code);
    aBinds = entry >= 0;
    if (!aBinds && !*code) {
      entry = TryModel(context, part, b, code);
      bBinds = entry >= 0;
    }
  }
  if (*code) return -1;

  std::string modelName, value;
  if (aBinds) {
    modelName = a;
    value = b.empty() ? "0" : b;
  } else if (bBinds) {
    modelName = b;
    value = a;
    part->spiceDialect = kSpice3;
  } else if (!b.empty()) {
    const bool modelSecond = spice3Like || IsSpice3Like(DefaultSpiceType());
    modelName = modelSecond ? b : a;
    value = modelSecond ? a : b;
  } else {
    value = a;
    if (a.empty() && dialect == kAmbiguousSpice) part->spiceDialect = kSpice3;
  }

  std::string rewritten = value.empty() ? rest : value + " " + rest;
  if (!setModel(modelName)) return *code = kErrOutOfMemory, -1;
  if (!modelName.empty() && !aBinds && !bBinds) {
    entry = BindModelByName(context, context.definitionsRow, part, kAttrIdModel, code);
    if (*code) return -1;
    if (entry < 0) {
      std::size_t p = 0;
      if (!rewritten.empty() && NextWord(context, rewritten, p).empty() &&
          SkipBlanks(rewritten, 0) < rewritten.size()) {
        // What looked like a model name is the value of a parameter list.
        rewritten = modelName + " " + rewritten;
        value = modelName;
        modelName.clear();
        if (!setModel("")) return *code = kErrOutOfMemory, -1;
      } else {
        const std::string partName = CopyPartName(part);
        ReportMessage(&context, 0, "EN", kMsgModelNotFound, part, modelName.c_str(), partName.c_str());
        *code = kErrAlreadyReported;
      }
    }
  }
  if (value.empty() && IsSpice3Like(part->spiceDialect)) rewritten = "0 " + rewritten;
  while (!rewritten.empty() && IsBlankChar(rewritten.back())) rewritten.pop_back();
  if (!SetAttribute(part, valueAttribute, rewritten.c_str())) return *code = kErrOutOfMemory, -1;
  return *code ? -1 : entry;
}

int ReadTolerance(CThread& context, CDevice* device, std::size_t* position, DrawingItem* part,
                  const std::string& text, bool report) {
  const std::size_t start = SkipBlanks(text, *position);
  if (!str_starts_nocase(std::string_view(text).substr(start), "LOT")) return 0;
  const std::size_t equals = text.find('=', start);
  if (equals == std::string::npos) return 0;
  std::string_view keyword = str_trim_blanks(std::string_view(text).substr(start, equals - start));
  ToleranceSpec spec;
  if (ParseToleranceSpec(keyword, spec, false) != keyword.size()) return 0;

  const std::size_t valueStart = SkipBlanks(text, equals + 1);
  const int length =
      GetNextField(&context, text.c_str() + valueStart, context.definitionsRow, nullptr, 0, kFieldNoTrailing);
  std::size_t valueEnd = valueStart + static_cast<std::size_t>(length);
  if (valueEnd < text.size() && text[valueEnd] == '%') ++valueEnd;  // a percentage
  const std::string valueText = text.substr(valueStart, valueEnd - valueStart);
  ToleranceRecord scratch;
  CLotTolerance* target = LotToleranceOf(device);
  ToleranceRecord& tolerance = target ? target->MakeLotTolerance() : scratch;
  CPassiveValue* passive = PassiveOf(device);
  const std::string error =
      ParseToleranceValue(tolerance, &context, passive ? passive->nominalValue : 0.0, valueText, spec);
  if (!error.empty()) {
    if (report) {
      const std::string number =
          spec.number == kNoToleranceNumber ? std::string() : std::to_string(spec.number);
      ReportMessage(&context, 0, "NMF", part, "Lot #:", number.c_str(), "#E%s", error.c_str());
      SetErrorLocation(context, part);
    }
    return kErrAlreadyReported;
  }
  if (target) target->lotGiven = 1;
  if (context.contextIndex == 0) {
    const ExpansionHooks hooks = GetExpansionHooks();
    if (hooks.addPartTolerance)
      hooks.addPartTolerance(context, part, "value", std::string(keyword) + "=" + valueText);
  }
  *position = SkipBlanks(text, valueEnd);
  return 0;
}

}  // namespace orvx
