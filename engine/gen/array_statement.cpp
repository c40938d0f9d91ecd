/*
 * Reads .ARRAY and .VAR statements into records kept per section, turns their value text into
 * elements, and answers name lookups for expressions. ReadArrayStatement adds a record and
 * evaluates it in define mode, where an element that is not constant only keeps its message. A
 * later EvaluateArrays call in a compile mode rebuilds the elements, compiles those expressions
 * and publishes a table for the expression evaluator. That table holds plain pointers to
 * expressions owned by the records, so it has to be rebuilt or dropped whenever the records
 * change.
 */
#include "engine/context/array_statement.h"

#include <cctype>
#include <cmath>
#include <new>

#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/spice/dot_keywords.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/text_place.h"
#include "expr/compiler/cexpr.h"

namespace orvx {
namespace {

constexpr int kStatusEvaluating = 1;
constexpr int kStatusMessage = 15060;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The bracket that closes the one at `open` (any of "([{" nests); npos.
std::size_t MatchingBracket(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '[' || c == '{') ++depth;
    // Bracket kinds are not told apart, so "(1]" counts as closed. In "(A[1])" with open at 0 the
    // depth goes 1, 2, 1, 0 and the result is 5.
    if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) return i;
      if (depth < 0) return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

// One field at `i`: up to a ",", a closing bracket or white space outside
// brackets (bracket groups stay whole).
std::string_view NextField(std::string_view text, std::size_t* i) {
  // Leaves *i on the character that ended the field, so the caller must step over a comma itself.
  // For "A(1,2),3" from 0 it returns "A(1,2)" and leaves 6; standing on a comma it returns an
  // empty field and does not move.
  const std::size_t start = *i;
  int depth = 0;
  while (*i < text.size()) {
    const char c = text[*i];
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    }
    if (depth == 0 && (c == ',' || IsBlank(c))) break;
    ++*i;
  }
  return text.substr(start, *i - start);
}

void SkipBlanks(std::string_view text, std::size_t* i) {
  while (*i < text.size() && IsBlank(text[*i])) ++*i;
}

const char* KeywordOf(const ArrayDefinition& record) { return record.kind == kDotVar ? ".VAR" : ".ARRAY"; }

// Reports a message about the record, with the statement heading as its
// text line; 15055.
int Report(CThread& context, const ArrayDefinition& record, const std::string& heading, int message,
           const std::string& argument = {}) {
  SetErrorPlace(context, record.place);
  ReportMessage(&context, 0, "EWt", message, &record.place, heading.c_str(), argument.c_str());
  return kErrAlreadyReported;
}

// The evaluator's text without its error mark.
std::string Unmarked(std::string text) {
  if (text.size() >= 2 && text[0] == '%') text.erase(0, 2);
  return text;
}

// Evaluates one record once, in the given mode. The define and compile modes replace the record's
// dimensions and elements; the check mode compiles into a scratch element and leaves the record as
// it was. The record and the context are held by reference and must outlive the object.
class ArrayEvaluator {
 public:
  ArrayEvaluator(CThread& context, ArrayDefinition& record, int mode)
      : context_(context), record_(record), mode_(mode) {}

  int Run() {
    std::string text = record_.text;
    if (context_.definitions) {
      std::string substituted;
      const int code = context_.definitions->Substitute(substituted, record_.Scope(), text, 0, kSubstEvaluate,
                                                        0, &record_.place, -1);
      if (code != 0) return code;
      text = Upper(substituted);
    }
    heading_ = std::string(KeywordOf(record_)) + " " + record_.name + " " + text;
    std::string values;
    std::vector<int> dimensions;
    if (const int code = ReadDimensions(text, &dimensions, &values)) return code;
    long long count = 1;
    for (int d : dimensions) {
      // The test inside the loop keeps the product in range: count is at most kMaxArrayElements
      // before each step and d is an int, so long long cannot overflow.
      count *= d;
      if (count > kMaxArrayElements) {
        SetErrorPlace(context_, record_.place);
        ReportMessage(&context_, 0, "sFWt", 'E', "%s has more than %d elements.", &record_.place,
                      heading_.c_str(), record_.name.c_str(), kMaxArrayElements);
        return kErrAlreadyReported;
      }
    }
    if (mode_ != kArrayCheck) {
      long long total = count;
      // The record itself is left out of the sum because its earlier elements are about to be
      // replaced by count new ones.
      for (const ArrayDefinition& other : CurrentArrays(context_))
        if (&other != &record_) total += other.ElementCount();
      if (total > kMaxArrayElementsInSection) {
        SetErrorPlace(context_, record_.place);
        ReportMessage(&context_, 0, "sFWt", 'E',
                      "%s would make the arrays of its section hold more than %d elements.", &record_.place,
                      heading_.c_str(), record_.name.c_str(), kMaxArrayElementsInSection);
        return kErrAlreadyReported;
      }
      record_.dimensions = std::move(dimensions);
      record_.elements.clear();
      record_.elements.resize(static_cast<std::size_t>(count));
    } else if (record_.dimensions != dimensions) {
      return 0;  // the checking pass meets the record it read, nothing else
    }
    values_ = values;
    const int code = record_.kind == kDotVar ? CompileElement(0, values_, nullptr) : ReadValues();
    if (code != 0) return code;
    if (mode_ != kArrayCheck) {
      // Elements the text gave no value become the constant 0: for dimension 4 and values 1,2 the
      // last two read 0. Elements waiting with a message are skipped by the status test.
      for (ArrayElement& e : record_.elements) {
        if (e.status == 0 && !e.expression && !e.constant) {
          e.constant = 1;
          e.valid = 1;
          e.value[0] = e.value[1] = e.initial[0] = e.initial[1] = 0;
        }
      }
    }
    return 0;
  }

 private:
  int ReadDimensions(const std::string& text, std::vector<int>* dimensions, std::string* values) {
    // A .VAR is stored as an array of one element, so both kinds share the element code;
    // everything after the equals sign is its expression.
    if (record_.kind == kDotVar) {
      const std::string normal = NormalizeArrayText(text);
      if (normal.empty() || normal[0] != '=')
        return Report(context_, record_, heading_, kMsgVarWithoutEquals);
      dimensions->assign(1, 1);
      *values = std::string(Trim(std::string_view(normal).substr(1)));
      return 0;
    }
    const std::string_view t = Trim(text);
    if (!t.empty() && t[0] == '(') {
      std::size_t i = 1;
      for (;;) {
        SkipBlanks(t, &i);
        const std::size_t start = i;
        int depth = 0;
        // Only a comma or closing round bracket at depth 0 ends the field, so in "(2*(1+1),3)" the
        // first dimension is the text 2*(1+1).
        while (i < t.size() && !(depth == 0 && (t[i] == ',' || t[i] == ')'))) {
          if (t[i] == '(' || t[i] == '[' || t[i] == '{') ++depth;
          if (t[i] == ']' || t[i] == '}' || t[i] == ')') --depth;
          ++i;
        }
        if (i >= t.size())
          return Report(context_, record_, heading_, kMsgDimensionsNotClosed, std::string(t.substr(start)));
        const std::string field(Trim(t.substr(start, i - start)));
        if (field.empty()) return Report(context_, record_, heading_, kMsgEmptyDimension);
        if (static_cast<int>(dimensions->size()) >= kMaxArrayDimensions)
          return Report(context_, record_, heading_, kMsgTooManyDimensions);
        std::string error;
        const double size = EvaluateTextWithResult(field.c_str(), &error, &context_, 0);
        if (!error.empty()) {
          SetErrorPlace(context_, record_.place);
          ReportMessage(&context_, 0, "sFWt", 'E', "%s", &record_.place, heading_.c_str(),
                        Unmarked(error).c_str());
          return kErrAlreadyReported;
        }
        // Written as a negated comparison so that NaN is refused as well. The upper limit is
        // tested before the cast to int, which would be undefined for a value out of range.
        if (!(size >= 1) || size != std::floor(size) || size > kMaxArrayElements)
          return Report(context_, record_, heading_, kMsgDimensionNotPositive, record_.name);
        dimensions->push_back(static_cast<int>(size));
        if (t[i++] == ')') break;
      }
      *values = NormalizeArrayText(t.substr(i));
      return 0;
    }
    // A plain list: one dimension, as long as the list.
    *values = NormalizeArrayText(t);
    // Counts the fields with the same NextField that CompileElement uses later, so the dimension
    // agrees with the values read: 1,2*(3+4),5 gives 3. An empty field between two commas counts
    // as one. Empty text gives dimension 0 and no elements.
    std::string_view v = *values;
    std::size_t i = 0;
    int items = 0;
    for (;;) {
      SkipBlanks(v, &i);
      if (i >= v.size()) break;
      NextField(v, &i);
      ++items;
      SkipBlanks(v, &i);
      if (i >= v.size()) break;
      if (v[i] != ',') return Report(context_, record_, heading_, kMsgTextAfterValues);
      ++i;
    }
    dimensions->assign(1, items);
    return 0;
  }

  // The cursor walk over the value text: one index per dimension, a level
  // for each brace depth.
  int ReadValues() {
    const std::string_view v = values_;
    const int innermost = static_cast<int>(record_.dimensions.size()) - 1;
    std::vector<int> index(record_.dimensions.size(), 0);
    std::size_t i = 0;
    SkipBlanks(v, &i);
    // Text that opens with a brace is read row by row from the first dimension; text without one
    // fills only the innermost dimension while the outer indexes stay 0. With dimensions 2,3 the
    // list 1,2 sets (0,0) and (0,1).
    const int start = (i < v.size() && v[i] == '{') ? 0 : innermost;
    int level = start;
    auto dimension = [&](int l) { return record_.dimensions[static_cast<std::size_t>(l)]; };
    auto rest = [&] { return std::string(v.substr(std::min(i, v.size()))); };
    for (;;) {
      SkipBlanks(v, &i);
      if (i >= v.size() || v[i] == ')') {
        if (level != start) return Report(context_, record_, heading_, kMsgBracesUnbalanced, rest());
        return 0;
      }
      const char c = v[i];
      // A brace goes one level down only above the innermost dimension and while the current level
      // has room; at the innermost level it is left to CompileElement as part of a value.
      if (c == '{' && level < innermost && index[static_cast<std::size_t>(level)] < dimension(level)) {
        ++level;
        // Each row starts at 0 again, whatever the row before it reached: for dimensions 2,3 the
        // text {1,2},{4} fills (0,0), (0,1) and (1,0).
        index[static_cast<std::size_t>(level)] = 0;
        ++i;
        continue;
      }
      if (c == '}') {
        if (level <= start) return Report(context_, record_, heading_, kMsgBracesUnbalanced, rest());
        --level;
        ++index[static_cast<std::size_t>(level)];
        ++i;
        SkipBlanks(v, &i);
        // The comma between rows is taken only if another row fits; otherwise it stays and the
        // next turn reports it.
        if (i < v.size() && v[i] == ',' && index[static_cast<std::size_t>(level)] < dimension(level)) {
          ++i;
          SkipBlanks(v, &i);
          if (i >= v.size() || v[i] != '{')
            return Report(context_, record_, heading_, kMsgTooManyValues, rest());
        }
        continue;
      }
      const int at = index[static_cast<std::size_t>(innermost)];
      // The position in the innermost dimension picks the message. With dimension 2 and values
      // 1,2,3 the walk stops on the second comma with at = 2, and the rest given is ",3".
      if (level != innermost || at >= dimension(innermost))
        return Report(context_, record_, heading_, at != 0 ? kMsgValueMisplaced : kMsgTooManyValues, rest());
      const int flat = record_.FlatIndex(index);
      if (const int code = CompileElement(flat, v, &i)) return code;
      ++index[static_cast<std::size_t>(innermost)];
      SkipBlanks(v, &i);
      if (i < v.size() && v[i] != ',' && v[i] != '}' && v[i] != ')')
        return Report(context_, record_, heading_, kMsgTextAfterValue, rest());
      if (i < v.size() && v[i] == ',' && index[static_cast<std::size_t>(innermost)] < dimension(innermost))
        ++i;
    }
  }

  // CThread::CompileArrayElement: the field at the cursor (the whole text
  // for a .VAR) as element `flat`.
  int CompileElement(int flat, std::string_view text, std::size_t* cursor) {
    std::string field = cursor ? std::string(NextField(text, cursor)) : std::string(Trim(text));
    ArrayElement scratch;
    ArrayElement& e = mode_ == kArrayCheck ? scratch : record_.elements[static_cast<std::size_t>(flat)];
    e.status = kStatusEvaluating;
    e.errorText.clear();
    e.text = field;
    double value[2] = {};
    if (EvaluateTextConstant(&context_, field.c_str(), record_.Scope(), value) == 1) {
      e.status = 0;
      if (mode_ == kArrayCheck) return 0;
      e.constant = 1;
      e.valid = 1;
      e.value[0] = e.initial[0] = value[0];
      e.value[1] = e.initial[1] = value[1];
      return 0;
    }
    // A field that is not constant is no error in this mode: it is accepted with its message kept,
    // so a statement may use names that are only known by the time it is compiled.
    if (mode_ == kArrayDefine) {
      // Compiled at generation; the evaluator's message is kept until then.
      std::string error;
      EvaluateTextWithResult(field.c_str(), &error, &context_, 0);
      e.errorText = Unmarked(error);
      e.status = kStatusMessage;
      return 0;
    }
    // The element takes ownership at the end; on a return before that, and in the check mode, the
    // header is freed here.
    auto header = std::unique_ptr<CRPNHeader>(new (std::nothrow) CRPNHeader());
    if (!header) return kErrOutOfMemory;
    CExpr compiler(&context_);
    compiler.Init(0, nullptr, field, header.get(), 0x1, static_cast<int>(kExprMaskCommon | kExprMaskRun));
    compiler.macroIndex = record_.Scope();
    compiler.source = &record_.place;
    compiler.quiet = true;
    const int code = compiler.setuprpn();
    const std::string compileError = compiler.extraLine;
    compiler.Reset();
    if (code != 0) {
      if (mode_ != kArrayCheck) e.status = code;
      // With status 0 and neither expression nor constant, the element is turned into the constant
      // 0 at the end of Run, and the failure is not reported.
      if (mode_ == kArrayCompileForgiving) {
        e.status = 0;
        return 0;
      }
      SetErrorPlace(context_, record_.place);
      ReportMessage(&context_, 0, "sFWt", 'E', "%s: %s", &record_.place, heading_.c_str(), field.c_str(),
                    compileError.c_str());
      return kErrAlreadyReported;
    }
    e.status = 0;
    if (mode_ != kArrayCheck) e.expression = std::move(header);
    return 0;
  }

  CThread& context_;
  ArrayDefinition& record_;
  int mode_;
  std::string heading_;
  std::string values_;
};

}  // namespace

// Creates the section's list on first use and takes a negative current section as section 0.
// FindArray differs on both points: it creates nothing and finds nothing for a negative section.
ArrayList& CurrentArrays(CThread& context) {
  const int section = context.generation.currentSection < 0 ? 0 : context.generation.currentSection;
  if (context.sectionArrays.size() <= static_cast<std::size_t>(section))
    context.sectionArrays.resize(static_cast<std::size_t>(section) + 1);
  return context.sectionArrays[static_cast<std::size_t>(section)];
}

// Takes off one pair of braces around the whole text, then the round brackets that enclose a whole
// item or the whole list. Rows survive: {{1,2},{3,4}} becomes {1,2},{3,4}, whose first brace
// closes before the end and so is kept.
std::string NormalizeArrayText(std::string_view input) {
  std::string s(Trim(input));
  if (!s.empty() && s[0] == '{' && MatchingBracket(s, 0) == s.size() - 1)
    s = std::string(Trim(std::string_view(s).substr(1, s.size() - 2)));
  for (bool changed = true; changed;) {
    changed = false;
    s = std::string(Trim(s));
    for (std::size_t pos = 0; pos < s.size();) {
      while (pos < s.size() && IsBlank(s[pos])) ++pos;
      if (pos < s.size() && s[pos] == '(') {
        // Brackets go only if the end of the text or a comma follows them: (1),(2) loses both
        // pairs, while (1+2)*3 keeps its pair.
        const std::size_t close = MatchingBracket(s, pos);
        if (close != std::string::npos) {
          std::size_t k = close + 1;
          while (k < s.size() && IsBlank(s[k])) ++k;
          if (k == s.size()) {
            s.erase(close);
            s[pos] = ' ';
            changed = true;
            break;
          }
          if (s[k] == ',') {
            s[pos] = ' ';
            s[close] = ' ';
            changed = true;
          }
        }
      }
      // On to the next item of this level.
      int depth = 0;
      while (pos < s.size() && !(depth == 0 && s[pos] == ',')) {
        if (s[pos] == '(' || s[pos] == '[' || s[pos] == '{') ++depth;
        if (s[pos] == ')' || s[pos] == ']' || s[pos] == '}') --depth;
        ++pos;
      }
      if (pos < s.size()) ++pos;
    }
  }
  return s;
}

int CheckStatementName(CThread& context, std::string_view name, const SourcePos& place, int keyword) {
  const int scope = place.macroInstance;
  const std::string upper = Upper(name);
  const char* word = DotKeywordName(keyword);
  const std::string keywordText = std::string(".") + (word ? word : "");
  bool taken = FindArray(context, context.generation.currentSection, upper, scope) >= 0;
  if (!taken && context.definitions)
    taken = FindDefinitionInRow(*context.definitions, upper, scope) != nullptr;
  if (taken) {
    SetErrorPlace(context, place);
    ReportMessage(&context, 0, "EW", kMsgNameInUse, &place, keywordText.c_str());
    return kErrAlreadyReported;
  }
  if (CheckDefinedName(&context, upper.c_str(), place, keyword, false, false)) return kErrAlreadyReported;
  return 0;
}

// Returns 0 with *index at -1 for a line that is neither statement, and 0 with the new position
// for one that was read. For ".array v(2) 1,2" the name is V and the text is "(2) 1,2".
int ReadArrayStatement(CThread& context, std::string_view line, const SourcePos& place, int* index) {
  if (index) *index = -1;
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  int kind = kDotArray;
  std::size_t length = MatchDotKeyword(line.substr(i), kDotArray);
  if (length == 0) {
    kind = kDotVar;
    length = MatchDotKeyword(line.substr(i), kDotVar);
  }
  if (length == 0) return 0;
  i += length;
  SkipBlanks(line, &i);
  const std::size_t start = i;
  while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) ++i;
  const std::string name = Upper(line.substr(start, i - start));
  if (name.empty()) {
    SetErrorPlace(context, place);
    ReportMessage(&context, 0, "EW", kMsgStatementWithoutName, &place, std::string(line).c_str());
    return kErrAlreadyReported;
  }
  // Has to run before the record is added, or the record would be found as a duplicate of its own
  // name.
  if (const int code = CheckStatementName(context, name, place, kind)) return code;
  SkipBlanks(line, &i);
  ArrayList& list = CurrentArrays(context);
  ArrayDefinition record;
  record.place = place;
  record.kind = kind;
  record.name = name;
  record.text = Upper(line.substr(i));
  // EvaluateArray works by position in the list, so the record is added first and taken off again
  // if it fails.
  list.push_back(std::move(record));
  const int at = static_cast<int>(list.size()) - 1;
  const int code = EvaluateArray(context, at, place.macroInstance, kArrayDefine);
  if (code != 0) {
    list.pop_back();
    return code;
  }
  if (index) *index = at;
  return 0;
}

// A position out of range, a record of another scope and, in the check mode, a record without an
// owner are passed over with 0, so EvaluateArrays can simply offer each record in turn.
int EvaluateArray(CThread& context, int index, int scope, int mode) {
  ArrayList& list = CurrentArrays(context);
  if (index < 0 || index >= static_cast<int>(list.size())) return 0;
  ArrayDefinition& record = list[static_cast<std::size_t>(index)];
  if (record.Scope() != scope) return 0;
  if (mode == kArrayCheck && !record.owner) return 0;
  try {
    return ArrayEvaluator(context, record, mode).Run();
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

// Stops at the first failure. The table is published only after the records of the scope have
// compiled, because compiling replaces the expressions it points to.
int EvaluateArrays(CThread& context, int scope, int mode) {
  const int count = static_cast<int>(CurrentArrays(context).size());
  for (int i = 0; i < count; ++i)
    if (const int code = EvaluateArray(context, i, scope, mode)) return code;
  if (mode == kArrayCompile || mode == kArrayCompileForgiving) PublishArrayDefinitions(context);
  return 0;
}

// The comparison is exact and ReadArrayStatement stores names in upper case, so name must be in
// upper case too; FindArrayDefinition converts it first, IsArrayName does not.
int FindArray(CThread& context, int section, std::string_view name, int scope) {
  if (section < 0 || static_cast<std::size_t>(section) >= context.sectionArrays.size()) return -1;
  const ArrayList& list = context.sectionArrays[static_cast<std::size_t>(section)];
  for (std::size_t k = 0; k < list.size(); ++k)
    if (list[k].Scope() == scope && list[k].name == name) return static_cast<int>(k);
  return -1;
}

int IsArrayName(CThread& context, std::string_view name, int scope) {
  return FindArray(context, context.generation.currentSection, name, scope) >= 0 ? 1 : 0;
}

ExprDefinition ArrayDefinitionAt(CThread& context, int index) {
  ExprDefinition definition;
  ArrayList& list = CurrentArrays(context);
  if (index < 0 || index >= static_cast<int>(list.size())) return definition;
  const ArrayDefinition& record = list[static_cast<std::size_t>(index)];
  definition.index = index;
  definition.name = record.name;
  definition.isFunction = record.kind != kDotVar && !record.dimensions.empty();
  definition.parameterCount = definition.isFunction ? static_cast<int>(record.dimensions.size()) : 0;
  return definition;
}

ExprDefinition FindArrayDefinition(CThread& context, std::string_view name, int scope) {
  const std::string upper = str_upper_copy(std::string(name));
  const int section = context.generation.currentSection;
  // Walks from the given scope outwards, so an inner array hides an outer one of the same name.
  // The step limit ends the walk even if the parent links form a loop.
  for (int s = scope < 1 ? 1 : scope, steps = 0; s >= 0 && steps <= context.instanceCount + 1;
       s = ParentScope(&context, s), ++steps) {
    const int index = FindArray(context, section, upper, s);
    if (index < 0) continue;
    CurrentArrays(context)[static_cast<std::size_t>(index)].used = 1;
    return ArrayDefinitionAt(context, index);
  }
  return {};
}

// Entries follow the order of the list, so the index from ArrayDefinitionAt fits both. The
// compiled expressions stay owned by the elements; the table only borrows them.
void PublishArrayDefinitions(CThread& context) {
  ArrayList& list = CurrentArrays(context);
  std::vector<DefinitionEntry>& table = context.arrayDefinitions;
  table.clear();
  table.reserve(list.size());
  for (ArrayDefinition& record : list) {
    DefinitionEntry& entry = table.emplace_back();
    entry.name = record.name;
    if (record.kind != kDotVar) entry.dims = record.dimensions;
    entry.elements.reserve(record.elements.size());
    for (ArrayElement& element : record.elements) {
      DefinitionElement& d = entry.elements.emplace_back();
      d.expr = element.constant ? nullptr : element.expression.get();
      d.fixedValue = !d.expr;
      d.value = {element.value[0], element.value[1]};
      if (element.status == kStatusMessage) d.pendingMessage = element.errorText;
    }
  }
  context.expression.definitions = &table;
}

// Drops the whole published table whichever section is cleared, so a compile pass has to publish
// it again before the evaluator can use it.
void FreeArrays(CThread& context, int section) {
  if (section >= 0 && static_cast<std::size_t>(section) < context.sectionArrays.size())
    context.sectionArrays[static_cast<std::size_t>(section)].clear();
  // The evaluator's table points into the records.
  context.expression.definitions = nullptr;
  context.arrayDefinitions.clear();
}

}  // namespace orvx
