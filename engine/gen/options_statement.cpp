/*
 * Reads ".OPTIONS" statements into the context's option fields and writes a changed option back
 * into the circuit's text. ApplyOptionStatements picks the enabled statements of one level,
 * substitutes definitions in a copy and passes it to ReadOptions, where an OptionReader walks the
 * list with one cursor and stores, skips or rejects each name. WriteOptionValue goes the other
 * way: it edits the items that name the option in schematic texts and Text pages, and appends a
 * new statement only when it found none. Both directions use the same option table and the same
 * keyword test.
 */
#include "engine/gen/options_statement.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "circuit/circuit_services.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/option_table.h"
#include "engine/context/thread.h"
#include "engine/devices/modes.h"
#include "engine/gen/generation_services.h"
#include "engine/spice/dot_keywords.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/text_place.h"
#include "expr/analysis_type.h"

namespace orvx {
namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Accepted and ignored, their values skipped.
constexpr std::string_view kIgnoredNames[] = {"ACCT", "LIST", "OPTS", "ITL5", "CPTIME", "LIMPTS", "POST"};

// Options that have no row in the option table and are handled by hand in ReadOne.
enum class Extra { kNone, kRefactor, kBypass, kMaxStep, kVar1, kVar2, kDigits, kMethod };

// Expects the name in upper case, which Run provides. NUMDGT counts only in a SPICE text document;
// elsewhere it falls through to the unknown names.
Extra FindExtra(std::string_view name, bool spiceText) {
  if (name == "REFACTOR") return Extra::kRefactor;
  if (name == "BYPASS_OP_CHECK") return Extra::kBypass;
  if (name == "MAXTIMESTEP") return Extra::kMaxStep;
  if (name == "VAR1") return Extra::kVar1;
  if (name == "VAR2") return Extra::kVar2;
  if (spiceText && name == "NUMDGT") return Extra::kDigits;
  if (name == "METHOD") return Extra::kMethod;
  return Extra::kNone;
}

// Returns the code for a failure already reported, so callers can pass it straight up without a
// second message.
int Fail(CThread& context, const SourcePos& place, int message, const std::string& a = {},
         const std::string& b = {}) {
  SetErrorPlace(context, place);
  ReportMessage(&context, 0, "EWS", message, &place, 0x10, a.c_str(), b.c_str());
  return kErrAlreadyReported;
}

// The statement's value parser: one option list, cursor `i`.
class OptionReader {
 public:
  OptionReader(CThread& context, std::string& text, int apply, const SourcePos& place)
      : context_(context), text_(text), apply_(apply), place_(place) {}

  int Run() {
    // The caller's string itself is changed. The table lookup and the comparisons with fixed names
    // rely on upper case.
    for (auto& c : text_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (;;) {
      SkipWhite();
      if (i_ >= text_.size()) return 0;
      while (i_ < text_.size() && text_[i_] == '=') ++i_;
      const std::size_t start = i_;
      while (i_ < text_.size() && !IsWhite(text_[i_]) && text_[i_] != '=') ++i_;
      const std::string name = text_.substr(start, i_ - start);
      // A stray "=" followed by a blank yields an empty name. The cursor has moved past the "=" by
      // then, so the loop still advances.
      if (name.empty()) continue;
      if (const int code = ReadOne(name)) return code;
    }
  }

 private:
  void SkipWhite() {
    while (i_ < text_.size() && IsWhite(text_[i_])) ++i_;
  }

  // Looks a name up in the option table first, then among the extras, and leaves the rest to
  // PassOver.
  int ReadOne(const std::string& name) {
    const int row = FindOptionRow(name);
    if (row >= 0) {
      // Inside a macro a table option is not applied. The mark stays set for the rest of the
      // statement, so later extras are passed over too: "RELTOL=1e-3 MAXTIMESTEP=1u" skips both,
      // while the reverse order applies MAXTIMESTEP.
      if (!apply_) {
        passedOver_ = true;
        return PassOver(name, true);
      }
      MarkOptionGiven(row);
      const OptionTableRow& r = OptionTable()[static_cast<std::size_t>(row)];
      // A flag takes no value; its presence alone stores 1.
      if (r.type == kOptionFlag) {
        SetOptionValue(context_.options, row, 1);
        return 0;
      }
      double value = 0;
      bool hasValue = false;
      if (const int code = ReadValue(name, r.type == kOptionBoolean, &value, &hasValue)) return code;
      // Only a boolean gets here without a value, and standing alone means on: the bare name
      // stores 1, while "=0" after it stores 0.
      return Store(row, hasValue ? value : 1.0);
    }
    const Extra extra = passedOver_ ? Extra::kNone : FindExtra(name, context_.documentKind == kDocSpiceText);
    if (extra == Extra::kNone) return PassOver(name, passedOver_);
    // NUMDGT and METHOD belong to the top level. The other extras take effect from a macro's
    // statement as well, unless a table option came before them.
    if (!apply_ && (extra == Extra::kDigits || extra == Extra::kMethod)) {
      passedOver_ = true;
      return PassOver(name, true);
    }
    SimulatorOptions& o = context_.options;
    if (extra == Extra::kRefactor) {
      o.REFACTOR = 1;
      return 0;
    }
    if (extra == Extra::kBypass) {
      o.BYPASS_OP_CHECK = 1;
      return 0;
    }
    if (extra == Extra::kMethod) return ReadMethod(name);
    double value = 0;
    bool hasValue = false;
    if (const int code = ReadValue(name, false, &value, &hasValue)) return code;
    switch (extra) {
      // Zero stands for no request yet, so 1e-6 followed by 1e-7 leaves 1e-7 in either order, and
      // zero or negative requests change nothing.
      case Extra::kMaxStep:
        // The smallest positive request of all statements wins.
        if (value > 0 && (o.MAXTIMESTEP == 0 || value < o.MAXTIMESTEP)) o.MAXTIMESTEP = value;
        break;
      case Extra::kVar1:
        SetOptionVar1(ClampToInt(value));
        break;
      case Extra::kVar2:
        SetOptionVar2(ClampToInt(value));
        break;
      default:
        o.NUMDGT = ClampToInt(value);
        break;
    }
    return 0;
  }

  // After the name: "=" and the value text up to the next space. Without
  // "=" only a boolean may stand alone.
  int ValueText(const std::string& name, bool optional, std::string* out, bool* hasValue) {
    *hasValue = false;
    SkipWhite();
    if (i_ >= text_.size() || text_[i_] != '=') {
      // The cursor now stands at the next name or the end, so the caller can go on reading from
      // there.
      if (optional) return 0;
      return Fail(context_, place_, kMsgMissingFor, "=", name);
    }
    ++i_;
    SkipWhite();
    const std::size_t start = i_;
    while (i_ < text_.size() && text_[i_] != ' ') ++i_;
    *out = text_.substr(start, i_ - start);
    // Reached by a list that ends in "RELTOL=", for example.
    if (out->empty()) return Fail(context_, place_, kMsgOptionNoValue, name);
    *hasValue = true;
    return 0;
  }

  int ReadValue(const std::string& name, bool optional, double* value, bool* hasValue) {
    std::string valueText;
    if (const int code = ValueText(name, optional, &valueText, hasValue)) return code;
    // The value is left untouched here, so callers must initialise it and test hasValue.
    if (!*hasValue) return 0;
    std::string error;
    *value = EvaluateTextWithResult(valueText.c_str(), &error, &context_, 0);
    if (!error.empty()) {
      // A leading "%" and the character after it are cut from the error text before it is shown.
      if (!error.empty() && error[0] == '%') error.erase(0, std::min<std::size_t>(2, error.size()));
      SetErrorPlace(context_, place_);
      ReportMessage(&context_, 0, "EWSM", kMsgOptionValue, &place_, 0x10, "Error:", error.c_str(),
                    name.c_str());
      return kErrAlreadyReported;
    }
    return 0;
  }

  // The name must match a table entry exactly, in upper case. The entry's index is what is stored,
  // so the table's order defines the method numbers.
  int ReadMethod(const std::string& name) {
    std::string valueText;
    bool hasValue = false;
    if (const int code = ValueText(name, false, &valueText, &hasValue)) return code;
    for (int m = 0; m < kIntegrationMethodCount; ++m) {
      if (valueText == kIntegrationMethodNames[m]) {
        context_.options.integrationMethod = m;
        // Set only after a match, so a misspelt method leaves both the previous method and this
        // mark as they were.
        SetMethodGivenByOptions(true);
        return 0;
      }
    }
    return Fail(context_, place_, kMsgMethodName);
  }

  // A value outside the row's range would reach the engine unchecked (a
  // temperature below absolute zero, a zero iteration limit): it is held at
  // the nearer limit and the statement's place is told.
  int Store(int row, double value) {
    const OptionTableRow& r = OptionTable()[static_cast<std::size_t>(row)];
    double kept = value;
    // A row with zeroIsOff accepts 0 even below its minimum. With limits 1 to 100, 250 is held at
    // 100, and 0 stays 0 for such a row but becomes 1 for others.
    if (!(r.zeroIsOff && value == 0)) {
      if (value < r.minimum) kept = r.minimum;
      if (value > r.maximum) kept = r.maximum;
    }
    // Only a changed value is reported, and as a warning: the kept value is stored and the
    // statement is read on.
    if (kept != value) {
      const char* format = r.type == kOptionReal
                               ? "The value %g of the option %s lies outside %g to %g; %g is used."
                               : "The value %.0f of the option %s lies outside %.0f to %.0f; %.0f is used.";
      ReportMessage(&context_, 0, "sFWS", 'W', format, &place_, 0x30, value, r.name, r.minimum, r.maximum,
                    kept);
    }
    SetOptionValue(context_.options, row, kept);
    return 0;
  }

  // A name passed over takes its value with it only when "=" follows: a
  // flag standing alone ("ACCT RELTOL=1e-4") must not swallow the next option.
  void SkipValue() {
    const std::size_t name = i_;
    SkipWhite();
    if (i_ >= text_.size() || text_[i_] != '=') {
      i_ = name;
      return;
    }
    ++i_;
    SkipWhite();
    while (i_ < text_.size() && text_[i_] != ' ') ++i_;
  }

  // Filters in order: names known to be ignored pass silently, then contexts other than number 0
  // stay silent, so that one context alone gives the warnings. Each path that continues also skips
  // the value, or its text would be read as the next name.
  int PassOver(const std::string& name, bool passedOver) {
    for (std::string_view ignored : kIgnoredNames) {
      if (name == ignored) {
        SkipValue();
        return 0;
      }
    }
    if (context_.contextIndex != 0) {
      SkipValue();
      return 0;
    }
    if (passedOver) {
      WarnPassedOver();
    } else {
      // An unknown name becomes an entry in the run's warning list; when there is no list it is
      // skipped without notice. A failure to record the entry ends the statement.
      if (ModelWarningList* list = RunWarningList(context_)) {
        ModelWarning w;
        w.text = name;
        w.kind = kWarningUnknownOption;
        w.modelName = name;
        w.place = place_;
        if (list->Record(w) != 0) return kErrAlreadyReported;
      }
    }
    SkipValue();
    return 0;
  }

  void WarnPassedOver() {
    std::int32_t& count = context_.options.passedOverWarnings;
    // The first warning is shown in any case, later ones only while the error bar is visible and
    // fewer than ten have been counted. The count lives in the context's options and so spans
    // statements.
    const bool show =
        count == 0 || (count < kMaxPassedOverWarnings && Services::ReportHost().IsErrorBarShown());
    if (!show) return;
    ++count;
    std::string label = "Macro:";
    std::string instance;
    const int index = place_.macroInstance;
    if (index >= 0 && index <= context_.instanceCount && context_.instances) {
      const MacroInstance& m = context_.instances[index];
      // An instance without a macro circuit came from a subcircuit, which changes the label in the
      // message.
      if (!m.macroCircuit) label = "SubCkt:";
      if (m.name) instance = m.name;
    }
    ReportMessage(&context_, 0, "EWSM", kMsgOptionInMacro, &place_, 0x10, label.c_str(), instance.c_str(),
                  statement_.c_str());
  }

 public:
  // The statement as written, quoted in the passed-over warning. ReadOptions must fill it before
  // Run, which turns the list into upper case.
  std::string statement_;

 private:
  CThread& context_;
  // A reference, like place_ below: the caller's text and place must outlive the reader.
  std::string& text_;
  int apply_;
  const SourcePos& place_;
  std::size_t i_ = 0;
  // Set once an option of this statement was passed over because it stands in a macro; it selects
  // the macro warning instead of the unknown-option one.
  bool passedOver_ = false;
};

// On success the keyword argument receives the offset just after the keyword, where the option
// list begins; on failure it is left unchanged.
bool StartsWithOptions(std::string_view text, std::size_t* keyword) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const std::size_t length = MatchDotKeyword(text.substr(i), kDotOptions);
  if (length == 0) return false;
  *keyword = i + length;
  return true;
}

// Where the option's name stands as a whole item of the list (preceded by
// white space or the keyword, followed by white space, "=" or the end), at
// or after `from`; npos for none. An item that merely begins with the name
// ("ABSTOLX") is someone else's.
std::size_t FindOptionItem(std::string_view text, std::string_view name, std::size_t from) {
  // Only the text is raised to upper case for the comparison, so the name must already be upper
  // case. In "reltol=1 abstol=2" the name ABSTOL is found at offset 9.
  for (std::size_t at = from; at + name.size() <= text.size(); ++at) {
    if (text[at] == ';') return std::string_view::npos;  // a comment follows
    if (at > 0 && !IsWhite(text[at - 1])) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k)
      same = std::toupper(static_cast<unsigned char>(text[at + k])) == name[k];
    if (!same) continue;
    const std::size_t after = at + name.size();
    if (after == text.size() || IsWhite(text[after]) || text[after] == '=') return at;
  }
  return std::string_view::npos;
}

// Replaces the value of the item at `at` (skipping blanks, one "=" and
// blanks after the name) with `value`.
std::string ReplaceItemValue(std::string_view text, std::size_t at, std::string_view name,
                             const std::string& value) {
  std::size_t i = at + name.size();
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] == '=') ++i;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::size_t end = i;
  while (end < text.size() && !IsWhite(text[end])) ++end;
  std::string out(text.substr(0, i));
  // A name at the very end of the text has neither a blank nor "=" after it, so the sign is added:
  // "ABSTOL" becomes "ABSTOL=1e-12". Otherwise the spacing is kept, and "abstol = 1e-9 GMIN=1e-12"
  // changes only in its first value.
  if (i == at + name.size()) out += '=';
  out += value;
  out += text.substr(end);
  return out;
}

// The lines of a Text page whose logical line is a ".OPTIONS" statement
// (continuation lines begin with "+"), with the item replaced; true when
// one was changed.
bool RewriteTextPage(std::string& text, std::string_view name, const std::string& value) {
  bool changed = false, inOptions = false;
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // Each line keeps its own line break, so joining the lines reproduces the rest of the page
    // exactly.
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(start, next - start);
    std::size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
    std::size_t keyword = 0;
    std::size_t from = std::string::npos;
    // A "+" line belongs to whatever statement came before it and leaves inOptions as it is; any
    // other line decides it anew.
    if (first < line.size() && line[first] == '+') {
      if (inOptions) from = first + 1;
    } else {
      inOptions = StartsWithOptions(line, &keyword);
      if (inOptions) from = keyword;
    }
    // Only the first match on a page is rewritten; the lines after it are copied through.
    if (from != std::string::npos && !changed) {
      const std::size_t at = FindOptionItem(line, name, from);
      if (at != std::string_view::npos) {
        line = ReplaceItemValue(line, at, name, value);
        changed = true;
      }
    }
    out += line;
    start = next;
  }
  if (changed) text = std::move(out);
  return changed;
}

}  // namespace

// Works in three steps: schematic texts first, then the Text pages, and the appended statement
// only if neither held the option. Each text or page that names the option is updated, not just
// the first.
void WriteOptionValue(CThread& context, const void* field) {
  const int row = FindOptionRowByField(context.options, field);
  if (row < 0) return;
  const OptionTableRow& r = OptionTable()[static_cast<std::size_t>(row)];
  char buffer[64];
  // "%g" writes six significant digits, so 0.00012345678 goes into the text as 0.000123457. The
  // other row types are written as integers.
  if (r.type == kOptionReal)
    std::snprintf(buffer, sizeof buffer, "%g", OptionValue(context.options, row));
  else
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(OptionValue(context.options, row)));
  const std::string value = buffer;
  const std::string_view name = r.name;
  const int section = context.GetActiveSectionIndexOf(1);
  bool changed = false;
  // Statements written as schematic texts of the top level.
  for (CNode* node = context.gridTexts.head; node; node = node->next) {
    auto* item = static_cast<GridTextItem*>(node);
    if (!item->block.text || item->place.macroInstance != 1 || item->place.placeKind != kPlaceGridText)
      continue;
    if (!context.IsGridTextEnabled(item, section)) continue;
    std::size_t keyword = 0;
    const std::string_view text = item->block.text;
    if (!StartsWithOptions(text, &keyword)) continue;
    const std::size_t at = FindOptionItem(text, name, keyword);
    if (at == std::string_view::npos) continue;
    // The new string is built and copied before the old one is freed, because the view and the
    // offsets still point into the old text. If the copy fails, the old text stays in place.
    char* replaced = str_dup(ReplaceItemValue(text, at, name, value).c_str());
    if (!replaced) return;
    str_free(&item->block.text);
    item->block.text = replaced;
    changed = true;
  }
  // Statements on the Text pages of the section.
  CircuitSection* s = context.GetSection(section);
  for (int page = 0; s && page < s->pageCount; ++page) {
    CircuitPage* p = context.GetPage(section, page);
    if (!p || p->Type != kPageText || !p->textWindow) continue;
    std::string text = p->textWindow->GetText();
    if (RewriteTextPage(text, name, value)) {
      p->textWindow->SetText(text);
      changed = true;
    }
  }
  // An existing statement already carries the value, so a second one must not be added.
  if (changed) return;
  CircuitPage* textPage = context.GetPage(section, context.FindTextPage(section));
  if (!textPage || !textPage->textWindow) return;
  std::string text = textPage->textWindow->GetText();
  // Without this break the new statement would be joined to an unfinished last line.
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  text += ".OPTIONS " + std::string(name) + "=" + value + "\r\n";
  textPage->textWindow->SetText(text);
}

int ReadOptions(CThread& context, std::string& text, int apply, const SourcePos& place) {
  OptionReader reader(context, text, apply, place);
  reader.statement_ = ".OPTIONS " + text;
  return reader.Run();
}

int ApplyOptionStatements(CThread& context, int apply) {
  // The top-level pass starts NUMDGT from -1, so a value from an earlier run does not survive when
  // no statement gives one.
  if (apply) context.options.NUMDGT = -1;
  IGenerationServices& services = GenerationServices();
  int result = 0;
  for (CNode* node = context.gridTexts.head; node && result == 0; node = node->next) {
    const auto* item = static_cast<const GridTextItem*>(node);
    if (!item->block.text) continue;
    const int level = item->place.macroInstance;
    // The top-level pass takes instance numbers up to 1, the macro pass those from 2 on, so the
    // two passes split the statements without overlap.
    if (apply ? level > 1 : level < 2) continue;
    if (!context.IsGridTextEnabled(item, context.generation.currentSection)) continue;
    std::size_t keyword = 0;
    if (!StartsWithOptions(item->block.text, &keyword)) continue;
    std::string text = std::string(item->block.text).substr(keyword);
    // Works on a copy, so the circuit's own text keeps its definitions. Only running out of memory
    // ends the pass here; after other results the text is read as it stands.
    if (services.SubstituteDefinitions(context, text, 0) == kErrOutOfMemory) return kErrOutOfMemory;
    SourcePos place;
    PlaceOfGridText(&place, item);
    result = ReadOptions(context, text, apply, place);
  }
  // Distortion needs the GEAR method whatever the statements said.
  const int analysis = CurrentAnalysisType();
  // Runs even when a statement failed, and after all of them, so a METHOD option cannot override
  // it.
  if (analysis == kAnalysisHmDistortion || analysis == kAnalysisImDistortion)
    context.options.integrationMethod = kMethodGear;
  return result;
}

}  // namespace orvx
