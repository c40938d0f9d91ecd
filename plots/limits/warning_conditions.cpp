/*
 * Turns warning statements into compiled conditions in two stages that share context.warnings.
 * ParseWarningCommand only splits a statement into texts and appends an entry.
 * ExpandWarningPatterns later expands definitions and compiles the entries; for a condition with a
 * part pattern it writes one more statement per further part and sends it through
 * ParseWarningCommand again. InstallWarningConditions registers the reader, the compile pass and
 * the pass that frees the entries.
 */
#include "plots/limits/warning_conditions.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/warning_groups.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/expression_compile.h"
#include "engine/gen/generation_services.h"
#include "engine/spice/text_place.h"
#include "expr/analysis_type.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

// Blanks, and a ";" comment to the end of its line.
std::size_t SkipBlanksAndComment(std::string_view text, std::size_t i) {
  // Loops because the line after a comment may begin with blanks or with another comment.
  while (true) {
    i = SkipBlanks(text, i);
    if (i >= text.size() || text[i] != ';') return i;
    while (i < text.size() && text[i] != '\n') ++i;
  }
}

// The analysis a keyword of the statement names, -1 for none.
int AnalysisOfWord(std::string_view word) {
  // Words are compared whole and without case, so a short form needs its own entry, as Tran beside
  // Transient. The numbers are compared with CurrentAnalysisType when a statement is read.
  static constexpr struct {
    const char* word;
    int kind;
  } kWords[] = {{"Tran", 0},         {"Transient", 0},    {"AC", 1},        {"DC", 2},
                {"HmDistortion", 3}, {"Distortion", 3},   {"ImDistortion", 4}, {"Stability", 5},
                {"DynamicAC", 6},    {"DynamicDC", 7}};
  for (const auto& row : kWords)
    if (str_equal_nocase(word, row.word)) return row.kind;
  return -1;
}

// The two characters backslash and n become a line end.
std::string WithLineEnds(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end, or before any other character, is kept as it is.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

int ReportAtStatement(CThread& context, int message, const PlaceRecord& place, std::string_view line) {
  const SourcePos pos = AsSourcePos(place);
  // The line is a view that need not end in a null character, so it is copied before being passed
  // as a C string.
  const std::string text(line);
  ReportMessage(&context, 0, "EW", message, &pos, text.c_str());
  return kErrAlreadyReported;
}

bool Collecting() { return Services::ReportHost().IsErrorWindowCollecting(); }

// The text with the definitions of the statement's scope expanded (the text
// itself when the section has none or the expansion fails: the compile then
// reports what it cannot read).
std::string Expanded(CThread& context, const std::string& text, const PlaceRecord& place) {
  CDefineTable* table = context.definitions;
  if (!table) return text;
  std::string out;
  const SourcePos pos = AsSourcePos(place);
  if (table->Substitute(out, place.macroInstance, text, 0, kSubstEvaluate, 0, &pos, -1) != 0) return text;
  return out;
}

// Compiles one text of a record into its slot; 0 or the code (the place of
// the statement marked).
int CompileSlot(CThread& context, WarningCondition& w, int slot, const std::string& text, bool patterns) {
  int code = 0;
  // Only a condition keeps the parts and nodes it names (the schematic
  // points from them to the warning's text).
  CRPNHeader* header = CompileValueExpressionOf(context, text, w.place.macroInstance, patterns, &code, slot == 0);
  // The slot owns the compiled header, and first or second merely points to it. Compiling a slot
  // again releases the earlier header, so the plain pointer has to be set again with it.
  w.owned[slot].reset(header);
  (slot == 0 ? w.first : w.second) = header;
  if (code != 0) SetErrorPlace(context, AsSourcePos(w.place));
  return code;
}

// The enabled top-level parts whose names match the pattern, in list order.
std::vector<std::string> PartsMatching(CThread& context, std::string_view pattern) {
  std::vector<std::string> names;
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || IsSwitchedOff(item->style) || item->place.macroInstance != 1) continue;
    const std::string name = GetAttributeText(item, kAttrIdPart);
    if (!name.empty() && MatchesPartPattern(pattern, name) == 0) names.push_back(name);
  }
  return names;
}

}  // namespace

// Returns 0 for a match and 1 otherwise, ignoring case. An @ accepts whatever is left of the name,
// even nothing, and ends the comparison: R@ matches R, R1 and RLOAD, whereas R1 matches r1 but not
// R10.
int MatchesPartPattern(std::string_view pattern, std::string_view name) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == '@') return 0;
    if (i >= name.size() || ToUpperChar(pattern[i]) != ToUpperChar(name[i])) return 1;
  }
  return i == name.size() ? 0 : 1;
}

void ReplaceAllNoCase(std::string& text, std::string_view find, std::string_view replacement) {
  // An empty search text would match at every position without moving forward, and the loop would
  // not end.
  if (find.empty()) return;
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (i + find.size() <= text.size() && str_equal_nocase(std::string_view(text).substr(i, find.size()), find)) {
      // The inserted text is not searched again, so a replacement that contains the pattern is
      // harmless. With R@ and R1, I(R@)>1 becomes I(R1)>1.
      out += replacement;
      i += find.size();
    } else {
      out += text[i++];
    }
  }
  text = std::move(out);
}

// Reads an optional analysis word, an optional quoted name, the quoted message, the condition and
// an optional value after a comma. An entry is stored only once the whole statement has been read.
// A return of 0 can also mean that the statement belongs to another analysis.
int ParseWarningCommand(CThread& context, std::string_view line, const SourcePos& place) {
  try {
    std::size_t i = SkipBlanks(line, 0);
    if (i < line.size() && line[i] == '.') ++i;
    while (i < line.size() && IsWordChar(line[i])) ++i;  // the keyword
    i = SkipBlanks(line, i);
    int analysis = -1;
    if (i < line.size() && line[i] != '"') {
      std::size_t end = i;
      while (end < line.size() && IsWordChar(line[end])) ++end;
      analysis = AnalysisOfWord(line.substr(i, end - i));
      // An unknown word is left in place, so the search for the opening quote stops at it and the
      // quotes message is reported.
      if (analysis >= 0) i = end;  // another word stays where it is
      i = SkipBlanksAndComment(line, i);
    }
    const int running = CurrentAnalysisType();
    // Decided before the quotes are read, so the rest of a statement for another analysis is not
    // checked. A negative running type lets statements of any analysis through.
    if (analysis >= 0 && running >= 0 && running != analysis) return 0;

    // The quoted name and message.
    auto quoted = [&](std::size_t& at, std::string& out) {
      // The position moves on only after a complete quoted text; the next quote character closes
      // it.
      if (at >= line.size() || line[at] != '"') return false;
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) return false;
      out = WithLineEnds(line.substr(at + 1, close - at - 1));
      at = close + 1;
      return true;
    };
    WarningCondition entry;
    entry.place = place;
    std::string first;
    if (!quoted(i, first)) return ReportAtStatement(context, kMsgWarningQuotes, place, line);
    // Looks ahead with its own position. A second quoted text makes the first one the name; with a
    // single one, the first is the message and the name stays empty.
    std::size_t j = SkipBlanks(line, i);
    if (j < line.size() && line[j] == ',') j = SkipBlanks(line, j + 1);
    if (j < line.size() && line[j] == '"') {
      if (!quoted(j, entry.message)) return ReportAtStatement(context, kMsgWarningQuotes, place, line);
      entry.name = first;
      i = j;
    } else {
      entry.message = first;
    }
    i = SkipBlanks(line, i);
    if (i < line.size() && line[i] == ',') ++i;
    const std::string_view rest = str_trim_blanks(line.substr(i));
    if (rest.empty()) return ReportAtStatement(context, kMsgWarningWithoutCondition, place, line);

    // The condition ends at the first comma outside parentheses and braces.
    int depth = 0;
    std::size_t comma = std::string_view::npos;
    for (std::size_t k = 0; k < rest.size() && comma == std::string_view::npos; ++k) {
      const char c = rest[k];
      if (c == '(' || c == '{') ++depth;
      // An unmatched closing bracket must not take the depth below 0, or a later separating comma
      // would be missed.
      if ((c == ')' || c == '}') && depth > 0) --depth;
      if (c == ',' && depth == 0) comma = k;
    }
    // V(A,B)>5, V(A) splits at its second comma into the condition V(A,B)>5 and the value V(A).
    // Without such a comma the whole rest is the condition.
    entry.conditionText = std::string(str_trim_blanks(rest.substr(0, comma)));
    if (comma != std::string_view::npos) entry.valueText = std::string(str_trim_blanks(rest.substr(comma + 1)));
    // The warning's text on the schematic takes its name's layout.
    entry.groupIndex = WarningGroupFor(WarningSchematic(context), entry.name);
    context.warnings.push_back(std::move(entry));
    return 0;
  } catch (const std::bad_alloc&) {
    SetErrorPlace(context, place);
    return kErrOutOfMemory;
  }
}

// Returns the first error code met, or 0, even when later entries were still compiled after that
// error.
int ExpandWarningPatterns(CThread& context) {
  int result = 0;
  // Records the first code and tells the caller whether to stop. Errors other than lack of memory
  // let the loop go on while the error window is collecting, so that one run can show several.
  auto failed = [&](int code) {
    if (result == 0) result = code;
    return code == kErrOutOfMemory || !Collecting();
  };
  try {
    // Warnings made for further matching parts are appended and compiled in
    // their turn; indices stay valid while the array grows.
    for (std::size_t i = 0; i < context.warnings.size(); ++i) {
      std::string condition = Expanded(context, context.warnings[i].conditionText, context.warnings[i].place);
      context.warnings[i].conditionText = condition;
      if (const int code = CompileSlot(context, context.warnings[i], 0, condition, true)) {
        if (failed(code)) return result;
        continue;
      }
      const std::string pattern = context.warnings[i].first ? context.warnings[i].first->partPattern : "";
      if (!pattern.empty()) {
        const std::vector<std::string> parts = PartsMatching(context, pattern);
        // Starts at the second match because this entry itself takes the first. R@ matching R1, R2
        // and R3 appends two statements and turns this one into R1's.
        for (std::size_t p = 1; p < parts.size(); ++p) {
          const WarningCondition& w = context.warnings[i];
          // Copies are needed because the pattern must remain in the entry for the next part, and
          // because parsing appends to the array and may move its entries.
          std::string message = w.message, value = w.valueText, text = w.conditionText;
          ReplaceAllNoCase(message, pattern, parts[p]);
          ReplaceAllNoCase(value, pattern, parts[p]);
          ReplaceAllNoCase(text, pattern, parts[p]);
          // No analysis word is written: the original statement already passed that test when it
          // was read.
          const std::string line = ".warning " + (w.name.empty() ? std::string() : "\"" + w.name + "\" ") + "\"" +
                                   message + "\" " + text + (value.empty() ? "" : " , " + value);
          const SourcePos place = AsSourcePos(w.place);
          if (const int code = ParseWarningCommand(context, line, place))
            if (failed(code)) return result;
        }
        if (!parts.empty()) {
          WarningCondition& w = context.warnings[i];
          ReplaceAllNoCase(w.message, pattern, parts[0]);
          ReplaceAllNoCase(w.valueText, pattern, parts[0]);
          ReplaceAllNoCase(w.conditionText, pattern, parts[0]);
          // Compiled again, without patterns, since the text now names an actual part and the
          // earlier result still stood for the pattern.
          if (const int code = CompileSlot(context, w, 0, w.conditionText, false)) {
            if (failed(code)) return result;
            continue;
          }
        }
      }
      // The entry is fetched by index again because the appended statements may have moved the
      // array.
      WarningCondition& w = context.warnings[i];
      if (!w.valueText.empty()) {
        // The value is compiled only now, when the pattern in it has been replaced by the part's
        // name.
        w.valueText = Expanded(context, w.valueText, w.place);
        if (const int code = CompileSlot(context, w, 1, w.valueText, false))
          if (failed(code)) return result;
      }
    }
    // The layouts of names no statement uses any more are let go.
    std::vector<std::string> titles;
    // Unnamed warnings count under the default name, so that its layout is kept while one of them
    // exists.
    for (const WarningCondition& w : context.warnings) titles.push_back(w.name.empty() ? kDefaultWarningName : w.name);
    ReleaseUnusedGroups(WarningSchematic(context), titles);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return result;
}

// The swap destroys the entries, with the compiled headers they own, and releases the array's
// storage.
void FreeWarningConditions(CThread& context) { std::vector<WarningCondition>().swap(context.warnings); }

void InstallWarningConditions() {
  RegisterSetUpReader(SetUpReader::kWarning, [](CThread& context, std::string_view line, const PlaceRecord& place) {
    return ParseWarningCommand(context, line, AsSourcePos(place));
  });
  RegisterGenPass(GenPass::kCompileWarningConditions, [](CThread& context, int) { return ExpandWarningPatterns(context); });
  RegisterGenPass(GenPass::kFreeWarningRecords, [](CThread& context, int) {
    FreeWarningConditions(context);
    return 0;
  });
}

}  // namespace orvx
