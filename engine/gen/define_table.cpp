/*
 * Stores named text definitions and puts their values in place of their names in other texts.
 * Statements are split by ReadDefinitionLine or ProcessParamLine and stored by AddDefinition in
 * one row per scope: row 0 is global, row 1 the top level, and rows from 2 up belong to macro or
 * subcircuit instances. ResolveRow comes after the row's definitions are added: it applies
 * tolerances, marks cycles and expands the stored values. Substitute then needs just one pass over
 * a text, with Lookup choosing the row a name is taken from. The hooks and the parentheses switch
 * are shared by the whole process.
 */
#include "engine/context/define_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "circuit/attributes.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "engine/context/name_tries.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/include_stack.h"
#include "engine/spice/include_name.h"
#include "engine/spice/spice_line_reader.h"
#include "engine/spice/text_place.h"
#include "expr/analysis_type.h"
#include "expr/eval/calculate_text.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"

namespace orvx {
namespace {

std::mutex g_hookLock;
DefineTableHooks g_hooks;
std::atomic<int> g_addParentheses{1};  // the preference's default

// Returns a copy, so a hook runs after the lock is released and the caller keeps one consistent
// set even when SetDefineTableHooks swaps in another meanwhile.
DefineTableHooks Hooks() {
  std::lock_guard<std::mutex> guard(g_hookLock);
  return g_hooks;
}

bool IsIdentStart(char c) { return HasClass(c, CC_IDENT_START); }
bool IsIdentChar(char c) { return HasClass(c, CC_IDENT); }
bool IsBlankChar(char c) { return HasClass(c, CC_BLANK); }

// The delimiters of the scanner: the context's set, blanks and the marks.
// Every text a substitution reads is scanned character by character, so
// the test is one look-up in a table made at compile time.
constexpr std::array<bool, 256> MakeDelimiterTable() {
  // The dot is not in the set, so a dotted name such as X1.R stays one token and reaches Lookup
  // whole. The quote is not in it either; Substitute tests for quotes itself.
  constexpr std::string_view kSet = " ,=()[]<>{}^~*/+-='!|&";
  std::array<bool, 256> table{};
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    table[static_cast<std::size_t>(i)] = c == kMarkOpen || c == kMarkClose ||
                                         (char_class_detail::kTables.classes[i] & CC_BLANK) != 0 ||
                                         (c != '\0' && kSet.find(c) != std::string_view::npos);
  }
  return table;
}
constexpr std::array<bool, 256> kDelimiters = MakeDelimiterTable();

inline bool IsDelimiter(char c, bool slashFree) {
  if (c == '/' && slashFree) return false;
  // The cast keeps characters above 127 from becoming negative indexes where char is signed.
  return kDelimiters[static_cast<unsigned char>(c)];
}

std::string Trim(std::string_view text) { return std::string(str_trim_blanks(text)); }

std::string FileOfPlace(const SourcePos& place) {
  if (place.fileIndex < 0) return {};
  const char* name = GetSourceName(place.fileIndex);
  return name ? name : "";
}

// Replaces each identifier run of body that equals a formal parameter by
// its argument; runs are upper-cased.
std::string ReplaceParameters(std::string_view body, const std::vector<std::string>& params,
                              const std::vector<std::string>& arguments, bool enclose) {
  // One pass from left to right: an inserted argument is not read again, so it may contain the
  // name of another parameter. Parameters X, Y with arguments Y, 2 turn the body X+Y into Y+2, not
  // 2+2. The names in params must be upper-case already, and arguments must be at least as long as
  // params; Substitute checks the count before it calls.
  std::string out;
  std::size_t i = 0;
  while (i < body.size()) {
    // Quoted text is copied as it stands, without replacement or upper-casing. An unclosed quote
    // takes the rest of the body.
    if (body[i] == '"') {
      const std::size_t close = body.find('"', i + 1);
      const std::size_t end = close == std::string_view::npos ? body.size() : close + 1;
      out.append(body.substr(i, end - i));
      i = end;
      continue;
    }
    // A letter that follows an identifier character or a dot does not start a name. This keeps the
    // E of 1E3 and the R of X1.R from being taken for parameters called E or R.
    if (!IsIdentStart(body[i]) || (i > 0 && (IsIdentChar(body[i - 1]) || body[i - 1] == '.'))) {
      out += body[i++];
      continue;
    }
    std::size_t end = i;
    while (end < body.size() && IsIdentChar(body[end])) ++end;
    const std::string word = str_upper_copy(body.substr(i, end - i));
    auto it = std::find(params.begin(), params.end(), word);
    if (it == params.end()) {
      out += word;
    } else {
      const std::string& argument = arguments[static_cast<std::size_t>(it - params.begin())];
      // An argument made of identifier characters and dots goes in bare; others get marks, so that
      // an operator beside the parameter applies to the whole argument. For the body X*2 and the
      // argument A+1 the marks stand around A+1, and the product is not read as A+1*2.
      const bool plain =
          std::all_of(argument.begin(), argument.end(), [](char c) { return IsIdentChar(c) || c == '.'; });
      if (enclose && !plain)
        out += kMarkOpen + argument + kMarkClose;
      else
        out += argument;
    }
    i = end;
  }
  return out;
}

// Removes outer mark pairs that enclose the whole text.
void StripOuterMarks(std::string& text) {
  // The first and last characters may be marks that belong to different pairs, so the depth is
  // followed through the text. Writing [ and ] for the marks, [A]+[B] stays because the depth is
  // back at 0 after the third character, while [[A]] loses both pairs and becomes A.
  while (text.size() >= 2 && text.front() == kMarkOpen && text.back() == kMarkClose) {
    int depth = 0;
    bool whole = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == kMarkOpen) ++depth;
      if (text[i] == kMarkClose && --depth == 0 && i + 1 != text.size()) {
        whole = false;
        break;
      }
    }
    if (!whole) return;
    text = text.substr(1, text.size() - 2);
  }
}

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && IsBlankChar(text[i])) ++i;
  return i;
}

// End (after the ")") of the call whose "(" is at open; npos when it never
// closes. Quoted texts are skipped.
std::size_t CallEnd(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) return std::string_view::npos;
      i = close;
    } else if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')' && --depth == 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// The performance functions of curves (RISE_TIME, PEAK, WIDTH ...): their
// first argument is a curve.
bool IsPerformanceFunction(std::string_view name) {
  constexpr std::uint32_t kPerformanceFunction = 0x80000;
  const int record = FindSymbol(name);
  return record >= 0 && (ExprSymbolAt(record).flags & kPerformanceFunction) != 0;
}

}  // namespace

// Hands back the set that was installed before, so the caller can put it back later.
DefineTableHooks SetDefineTableHooks(DefineTableHooks hooks) {
  std::lock_guard<std::mutex> guard(g_hookLock);
  std::swap(g_hooks, hooks);
  return hooks;
}

int AddParenthesesToDefine() { return g_addParentheses.load(); }
void SetAddParenthesesToDefine(int on) { g_addParentheses.store(on ? 1 : 0); }

const char* DefinitionKeyword(int kind) {
  switch (kind) {
    case kParamKind:
      return ".PARAM";
    case kFuncKind:
      return ".FUNC";
    case kPassedKind:
      return "Passed";
    default:
      return ".DEFINE";
  }
}

// Tells whether a text holds together as one operand, so that Substitute may insert it without
// parentheses. 2.5E-3, 10MEG, (A+B) and a single quoted text pass. A+B, -5 and (A)*(B) do not, and
// neither does R1, because the last test accepts letters and underscores but no digits. Empty text
// gives 0.
int IsSimpleOperand(std::string_view text) {
  if (text.empty()) return 0;
  const char first = text[0];
  if (first == '"') {
    const std::size_t close = text.find('"', 1);
    return close != std::string_view::npos && close + 1 == text.size();
  }
  if (first == '{' || first == '(') {
    const char open = first, close = first == '{' ? '}' : ')';
    int depth = 0;
    // The answer is given at the bracket that closes the first one. In (A)*(B) that is the third
    // character and not the last, so the text is not one operand.
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == open) ++depth;
      if (text[i] == close && --depth == 0) return i + 1 == text.size();
    }
    return 0;
  }
  std::size_t i = 0;
  if (first == '+' || HasClass(first, CC_DIGIT) || first == '.') {
    if (first == '+') ++i;
    bool digit = false;
    while (i < text.size() && (HasClass(text[i], CC_DIGIT) || text[i] == '.')) digit |= text[i++] != '.';
    if (!digit) return 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
      std::size_t j = i + 1;
      if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
      // An E counts as an exponent when a digit follows, with or without a sign between. Otherwise
      // it is left for the loop below, which reads it as part of a letter suffix.
      if (j < text.size() && HasClass(text[j], CC_DIGIT)) {
        while (j < text.size() && HasClass(text[j], CC_DIGIT)) ++j;
        i = j;
      }
    }
    while (i < text.size() && (HasClass(text[i], CC_UPPER | CC_LOWER) || text[i] == '_')) ++i;
    return i == text.size();
  }
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return HasClass(c, CC_UPPER | CC_LOWER) || c == '_'; });
}

// Gives the index of the ")" that matches the "(" at index 0. The value 0 can stand for failure
// because that index holds the "(" itself; callers must test for it before they cut the text.
std::size_t FindClosingParen(std::string_view text) {
  if (text.empty() || text[0] != '(') return 0;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i;
  }
  return 0;
}

int AddUniquePair(std::vector<std::pair<int, int>>& list, std::pair<int, int> pair) {
  if (std::find(list.begin(), list.end(), pair) != list.end()) return 0;
  list.push_back(pair);
  return 1;
}

// The text starts behind the "(" and must still contain the closing ")". From "A, MAX(1,2), B =
// 3)" come A, MAX(1,2) and "B= 3", and the result is 3: the comma inside MAX lies at depth 1 and
// does not split. A missing ")" or text behind it gives -1, with the elements found so far left in
// out.
int SplitArgumentList(std::vector<std::string>& out, std::string_view text) {
  out.clear();
  auto finish = [](std::string_view element) {
    std::string copy;
    for (char c : element)
      if (c != '\r' && c != '\n') copy += c;
    copy = str_upper_copy(str_trim_blanks(copy));
    // Blanks directly before "=" go; those after it stay.
    for (std::size_t eq = copy.find('='); eq != std::string::npos; eq = copy.find('=', eq + 1))
      while (eq > 0 && copy[eq - 1] == ' ') copy.erase(--eq, 1);
    return copy;
  };
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') {
      ++depth;
    } else if (c == ',' && depth == 0) {
      out.push_back(finish(text.substr(start, i - start)));
      start = i + 1;
    } else if (c == ')' && --depth < 0) {
      const std::string_view last = text.substr(start, i - start);
      // "()" is an empty list; an empty element elsewhere counts.
      if (!out.empty() || !str_trim_blanks(last).empty()) out.push_back(finish(last));
      if (!str_trim_blanks(text.substr(i + 1)).empty()) return -1;
      return static_cast<int>(out.size());
    }
  }
  return -1;
}

// The prefix depends on the scope: R becomes 'GLOBAL'.R in scope 0, stays R in scope 1, and
// becomes X1.R in the scope of an instance named X1. A scope without a named instance also leaves
// the name bare. Unless keepCase is set, prefix and name are both upper-cased.
std::string MakeScopedName(const CThread* context, std::string_view name, int scope, bool keepCase) {
  std::string out;
  if (scope == 0) {
    out = "'GLOBAL'.";
  } else if (scope >= 2 && context && scope < context->instanceCount && context->instances[scope].name) {
    out = context->instances[scope].name;
    out += '.';
  }
  out += name;
  if (!keepCase)
    for (char& c : out) c = ToUpperChar(c);
  return out;
}

std::string GetScopedPartName(const CThread* context, const DrawingItem* part) {
  if (!part) return {};
  const char* name = GetAttributeText(part, kAttrIdPart);
  return MakeScopedName(context, name ? name : "", part->place.macroInstance);
}

// One table for the process, created at the first call. AddDefinition reads its row 0 for
// overriding values, and skips that step when it is filling this table itself.
CDefineTable& CommandLineDefinitions() {
  static CDefineTable table;
  return table;
}

// Without a context just row 0 counts as a subcircuit. Row 1 follows the document: it is a
// schematic macro scope for a schematic and a subcircuit scope for other documents.
int CDefineTable::RowKind(int row) const {
  if (row == 0) return kScopeSpiceSubcircuit;
  if (context && row >= 2 && row < context->instanceCount) return context->instances[row].kind;
  if (row == 1 && context && context->documentKind != kDocSchematic) return kScopeSpiceSubcircuit;
  return kScopeSchematicMacro;
}

// The pointer goes into a vector, so adding a definition to the row can invalidate it. Code that
// calls Substitute in between must ask again with the row and index, since that call may load
// library definitions.
DefineEntry* CDefineTable::EntryAt(int row, int index) {
  if (row < 0 || row >= RowCount() || index < 0 || index >= static_cast<int>(rows[row].size()))
    return nullptr;
  return &rows[row][index];
}

// The pointers in touched_ refer to entries in rows, so both are emptied together. Switches such
// as rawText or exportMode keep their settings.
void CDefineTable::Clear() {
  touched_.clear();
  rows.clear();
  totalCount = 0;
  libraryLoaded = 0;
  largestDepth = 0;
}

void CDefineTable::Report(int message, const DefineEntry* entry, std::string_view text,
                          const SourcePos* place, std::initializer_list<const char*> args) {
  if (!context) return;
  // Suppressed messages do not change the callers' results: they still return kErrAlreadyReported.
  if (context->regeneratingSections || quiet) return;
  if (place) SetErrorPlace(*context, *place);
  const std::string body(text);
  // The letters must stay in step with the values: E takes the message, W the place and M a label
  // with its text. The extra arguments come last and have no letter.
  std::string codes = "E";
  std::vector<ReportArg> values;
  values.emplace_back(message);
  if (place) {
    codes += 'W';
    values.emplace_back(place);
  }
  // Declared outside the branches so that the c_str() pointers put into values are still good when
  // the message is written.
  std::string keyword, file, usedIn;
  if (entry) {
    keyword = DefinitionKeyword(entry->kind);
    file = FileOfPlace(entry->place);
    // A definition may come from another file than the text that uses it. Then both files are
    // named, as the user may have to look in either.
    const bool otherFile = place && place->fileIndex != entry->place.fileIndex;
    codes += "M";
    values.emplace_back(keyword.c_str());
    values.emplace_back(entry->displayName.c_str());
    if (otherFile) {
      usedIn = FileOfPlace(*place);
      codes += "MMM";
      values.emplace_back("Taken From:");
      values.emplace_back(file.c_str());
      values.emplace_back("Expanding:");
      values.emplace_back(body.c_str());
      values.emplace_back("Used in File:");
      values.emplace_back(usedIn.c_str());
    } else {
      codes += "MM";
      values.emplace_back("File:");
      values.emplace_back(file.c_str());
      values.emplace_back("Expanding:");
      values.emplace_back(body.c_str());
    }
  } else if (!body.empty()) {
    codes += 'M';
    values.emplace_back("Text:");
    values.emplace_back(body.c_str());
  }
  for (const char* a : args) values.emplace_back(a);
  ReportMessageArgs(context, 0, codes.c_str(), values);
}

// Splits ".define {LOT=5%} F(A,B) = A+B" into the tolerance LOT=5%, the name F, the parameter list
// (A,B) with its parentheses, and the value A+B. Without report a failure returns its message
// number and stays silent; with report the result is kErrAlreadyReported.
int ParseDefinitionLine(CDefineTable& table, const char* line, int kind, const SourcePos& place,
                        std::string& tolerance, std::string& name, std::string& paramList, std::string& value,
                        bool report) {
  tolerance.clear();
  name.clear();
  paramList.clear();
  value.clear();
  // Passed parameters arrive here rewritten as .define lines, so messages name that keyword.
  const char* keyword = DefinitionKeyword(kind == kPassedKind ? kDefineKind : kind);
  auto fail = [&](int message, const char* argument) {
    if (!report) return message;
    CThread* context = table.context;
    if (context && !context->regeneratingSections)
      ReportMessage(context, 0, "EWM", message, &place, "Text:", line, argument ? argument : keyword);
    return kErrAlreadyReported;
  };
  std::string_view text = line;
  std::size_t i = 0;
  while (i < text.size() && !IsBlankChar(text[i])) ++i;  // the keyword
  // In raw text a line break may stand between the elements. A "+" directly after it marks a
  // continuation line and is skipped too, or it would be read as the sign of the value.
  auto skip = [&]() {
    for (;;) {
      while (i < text.size() && IsBlankChar(text[i]) && !(table.rawText && text[i] == '\n')) ++i;
      if (table.rawText && i + 1 < text.size() && text[i] == '\n' && text[i + 1] == '+') {
        i += 2;
        continue;
      }
      if (table.rawText && i < text.size() && text[i] == '\n') {
        ++i;
        continue;
      }
      return;
    }
  };
  skip();
  if (i < text.size() && text[i] == '{') {
    const std::size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos) return fail(10890, nullptr);
    tolerance = std::string(text.substr(i + 1, close - i - 1));
    i = close + 1;
    skip();
  }
  // The end of the line and a wrong first character get different messages.
  if (i >= text.size() || !IsIdentStart(text[i])) return fail(i >= text.size() ? 10882 : 19893, nullptr);
  const std::size_t nameStart = i;
  while (i < text.size() && IsIdentChar(text[i])) ++i;
  name = str_upper_copy(text.substr(nameStart, i - nameStart));
  if (i < text.size() && text[i] == '(') {
    const std::size_t close = FindClosingParen(text.substr(i));
    if (close == 0) return fail(11900, ")");
    paramList = str_upper_copy(text.substr(i, close + 1));
    i += close + 1;
  }
  const std::size_t afterName = i;
  skip();
  // One "=" between the name and the value separates them in every kind of
  // statement: a value never starts with it.
  bool separated = i > afterName;
  if (i < text.size() && text[i] == '=') {
    ++i;
    skip();
    separated = true;
  }
  // Name and value need a blank or "=" between them: "R +1" defines R as +1, while "R+1" fails. A
  // name with nothing behind it is accepted and gets an empty value.
  if (i < text.size() && !separated) return fail(10886, nullptr);
  value = std::string(text.substr(i));
  if (table.rawText && !value.empty() && value.back() == '\n') value.pop_back();
  return 0;
}

int CDefineTable::ReadDefinitionLine(const char* line, const SourcePos& place, int kind) {
  if (!line) return kErrOutOfMemory;
  std::string_view text = line;
  std::size_t i = SkipBlanks(text, 0);
  auto keywordIs = [&](std::string_view keyword) {
    if (text.size() - i < keyword.size() || !str_equal_nocase(text.substr(i, keyword.size()), keyword))
      return false;
    // What follows the keyword must end the word, so a longer word that merely begins with the
    // keyword is not taken for it.
    const std::size_t after = i + keyword.size();
    return after == text.size() || IsBlankChar(text[after]) || text[after] == '(' || text[after] == '{';
  };
  // Outside these cases a .PARAMETERS line falls through to the keyword test below, does not match
  // there, and is ignored with result 0.
  if (place.macroInstance == 1 || GenerationServices().AttributeDialogOpen() ||
      (context && context->regeneratingSections)) {
    if (keywordIs(".PARAMETERS")) {
      const std::string rest = Trim(text.substr(i + 11));
      if (rest.empty() || rest[0] != '(') return 0;
      const std::size_t close = FindClosingParen(rest);
      std::vector<std::string> elements;
      SplitArgumentList(elements, std::string_view(rest).substr(1, close ? close : std::string::npos));
      for (std::string element : elements) {
        // Each element is rewritten as a .define line and read by this same method as a passed
        // parameter: R=10 becomes ".define R 10", and R alone becomes ".define R 0". The first
        // failure ends the loop; elements added before it stay in the table.
        std::string definition = ".define ";
        const std::size_t equals = element.find('=');
        if (equals == std::string::npos)
          definition += element + " 0";
        else
          definition += element.replace(equals, 1, " ");
        if (int rc = ReadDefinitionLine(definition.c_str(), place, kPassedKind)) return rc;
      }
      return 0;
    }
  }
  const char* keyword = kind == kFuncKind ? ".FUNC" : ".DEFINE";
  // Another statement is no error here; 0 also means that there was nothing to define.
  if (!keywordIs(keyword)) return 0;
  std::string tolerance, name, paramList, value;
  if (int rc = ParseDefinitionLine(*this, line + i, kind, place, tolerance, name, paramList, value, true))
    return rc;
  return AddDefinition(name.c_str(), paramList.empty() ? nullptr : paramList.c_str(), value.c_str(), place,
                       kind, tolerance.empty() ? nullptr : tolerance.c_str());
}

// Compares case exactly, so the name must be upper-cased by the caller, as AddDefinition does. The
// pointer lasts until the row grows.
DefineEntry* FindDefinitionInRow(CDefineTable& table, std::string_view name, int row) {
  if (row < 0 || row >= table.RowCount()) return nullptr;
  for (DefineEntry& entry : table.rows[row])
    if (entry.name == name) return &entry;
  return nullptr;
}

// Ignores case and returns a position, which stays valid when more definitions are appended to the
// row, unlike a pointer.
int FindDefinitionIndex(CDefineTable& table, int row, std::string_view name) {
  if (row < 0 || row >= table.RowCount()) return -1;
  for (std::size_t i = 0; i < table.rows[row].size(); ++i)
    if (str_equal_nocase(table.rows[row][i].name, name)) return static_cast<int>(i);
  return -1;
}

// Checks the name, handles a definition that is already there, and builds the entry completely
// before it is appended, so a failure leaves no half-made entry in the row. A result of 0 does not
// prove that an entry was added: some repeated definitions are dropped quietly.
int CDefineTable::AddDefinition(const char* name, const char* paramList, const char* value,
                                const SourcePos& place, int kind, const char* tolerance) {
  if (!name || !value) return kErrOutOfMemory;
  try {
    // A place without a scope, marked by a negative instance, goes to the global row.
    const int row = std::max(place.macroInstance, 0);
    const bool subcircuit = IsSubcircuitScope(row);
    const bool spiceStyle = kind == kParamKind || kind == kFuncKind;
    const std::string upper = str_upper_copy(name);
    const std::string scoped = MakeScopedName(context, upper, row);
    std::string written = value;
    std::optional<std::string> overridden;
    // Command-line definitions override the circuit's.
    if (this != &CommandLineDefinitions()) {
      // The comparison uses the scoped name, so an override in row 0 can aim at one instance. Its
      // unexpanded text is taken and expanded later in the scope of the definition it replaces.
      CDefineTable& global = CommandLineDefinitions();
      if (!global.rows.empty())
        for (const DefineEntry& entry : global.rows[0])
          if (str_equal_nocase(entry.displayName, scoped)) overridden = entry.writtenValue;
    }
    // Asked after the command line, so a value from this hook wins over one given there.
    if (DefineTableHooks hooks = Hooks(); hooks.valueOverride)
      if (auto v = hooks.valueOverride(context, scoped, upper)) overridden = *v;
    const char* keyword = DefinitionKeyword(kind);

    int builtin = 0;
    if (kind != kPassedKind && (spiceStyle || (kind == kDefineKind && !subcircuit))) {
      if (IsNotIdentifier(upper.c_str())) {
        Report(10886, nullptr, upper, &place, {keyword});
        return kErrAlreadyReported;
      }
      // A reserved name is not refused here but marked on the entry, and DefinitionLinesAtPart
      // leaves such entries out. Which names are reserved depends on the current analysis.
      builtin = IsReservedSymbolName(upper, false, AnalysisBit(CurrentAnalysisType())) ? 1 : 0;
    }
    if (static_cast<int>(rows.size()) <= row) rows.resize(static_cast<std::size_t>(row) + 1);
    std::vector<DefineEntry>& entries = rows[row];
    if (DefineEntry* existing = FindDefinitionInRow(*this, upper, row)) {
      // A repeated definition with this flag marks the existing entry and keeps its value.
      // ResolveRow with flag 2 later works on the entries marked this way.
      if (place.column & kPlaceMayOverride) {
        existing->mayOverride = 1;
        return 0;
      }
      // Inside a subcircuit the first .PARAM or .FUNC of a name stays and later ones are ignored
      // without a message.
      if (spiceStyle && subcircuit) return 0;
      if (!context) return 0;
      if (place.placeKind == 5) {
        Report(10885, nullptr, {}, &place, {upper.c_str()});
      } else {
        auto where = [this](const SourcePos& at, std::string& file, std::string& section, std::string& page) {
          file = FileOfPlace(at);
          if (context->sectionCount >= 2)
            if (const char* n = context->GetSectionName(at.section)) section = n;
          if (const CircuitSection* s = context->GetSection(at.section))
            if (const char* n = s->GetPageName(at.page)) page = n;
        };
        std::string file1, section1, page1, file2, section2, page2;
        where(place, file1, section1, page1);
        where(existing->place, file2, section2, page2);
        // Letters and values are built side by side, because the section lines appear only when
        // the document has two or more sections. The name itself comes last as the argument of the
        // message.
        std::string codes = "EWm";
        std::vector<ReportArg> values{10885, &place, "Found In:"};
        auto add = [&](const std::string& file, const std::string& section, const std::string& page) {
          codes += "M";
          values.emplace_back("File:");
          values.emplace_back(file.c_str());
          if (context->sectionCount >= 2) {
            codes += "M";
            values.emplace_back("Section:");
            values.emplace_back(section.c_str());
          }
          codes += "M";
          values.emplace_back("Page:");
          values.emplace_back(page.c_str());
        };
        add(file1, section1, page1);
        codes += "m";
        values.emplace_back("Also Found In:");
        add(file2, section2, page2);
        values.emplace_back(upper.c_str());
        if (!context->regeneratingSections) ReportMessageArgs(context, 0, codes.c_str(), values);
      }
      return kErrAlreadyReported;
    }
    if (!(spiceStyle && subcircuit)) {
      DefineTableHooks hooks = Hooks();
      if (hooks.isSectionName && hooks.isSectionName(context, upper)) {
        Report(10936, nullptr, upper, &place, {keyword});
        return kErrAlreadyReported;
      }
    }
    DefineEntry entry;
    entry.name = upper;
    entry.scopedName = scoped;
    // The text as written is kept apart from the value, which may come from an override and is
    // expanded later by ExpandEntry. Tolerances and listed definition lines go back to the written
    // text.
    entry.writtenValue = value;
    std::string text = overridden ? *overridden : written;
    // SPICE comments end at a line break, so they are blanked while the breaks are still in the
    // text. Only afterwards do the breaks become blanks; in the other order a comment would
    // swallow the lines behind it.
    if (rawText) {
      if (place.placeKind == 1 || place.placeKind == 4)
        std::replace(text.begin(), text.end(), '\n', ' ');
      else
        BlankSpiceComments(text.data(), text.size(), false, false, false);
    }
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    entry.value = Trim(text);
    entry.place = place;
    // Stores the row actually used, with a negative instance turned into 0. Find compares this
    // field with the row and would otherwise pass over the entry.
    entry.place.macroInstance = row;
    entry.kind = kind;
    entry.builtinName = static_cast<std::uint8_t>(builtin);
    if (tolerance) entry.toleranceText = tolerance;
    entry.mayOverride = (place.column & kPlaceMayOverride) ? 1 : 0;
    // A macro may pass its parameter R the value R of its own parent; in the
    // attribute dialog there is no parent, so R=R refers to itself.
    if (str_equal_nocase(entry.value, upper) &&
        (kind != kPassedKind || GenerationServices().AttributeDialogOpen()))
      entry.cyclic = 1;
    entry.isSimple = IsSimpleOperand(entry.value);
    entry.displayName = upper;
    if (paramList) {
      std::string_view list = paramList;
      if (!list.empty() && list.front() == '(') list.remove_prefix(1);
      SplitArgumentList(entry.params, list);
      for (std::string& p : entry.params) {
        p = str_upper_copy(p);
        if (IsNotIdentifier(p.c_str())) {
          Report(10886, nullptr, p, &place, {keyword});
          return kErrAlreadyReported;
        }
      }
      // The count is kept in 16 signed bits, so more than 32767 parameters are refused rather than
      // wrapped.
      if (entry.params.size() > 0x7fff) return kErrOutOfMemory;
      entry.paramCount = static_cast<std::int16_t>(entry.params.size());
      // F() has a parameter count of 0, just like a plain name; this flag tells the two apart.
      entry.emptyParams = entry.params.empty() ? 1 : 0;
      // With its list attached, the shown name of a function reads like F(X,Y), both in messages
      // and in lines rebuilt from the entry.
      entry.displayName = upper + str_upper_copy(paramList);
    }
    // The document's tolerance list learns of the definition once, from the
    // first context of a real generation.
    if (!entry.toleranceText.empty() && context && !context->regeneratingSections &&
        context->threadIndex == 0)
      if (DefineTableHooks hooks = Hooks(); hooks.addToleranceRecord) {
        std::string record = entry.toleranceText;
        if (const std::size_t eq = record.find('='); eq != std::string::npos) record[eq] = '\x01';
        hooks.addToleranceRecord(context, entry.scopedName, record);
      }
    // Appending may move the row's entries, so pointers and references to them from before this
    // line must not be used again.
    entries.push_back(std::move(entry));
    ++totalCount;
    return 0;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

// The formatted value is cut to 999 characters by the buffer and then upper-cased. The definition
// goes into row 1 and takes the active section's text page as its place, so that a message about a
// duplicate can name a page.
int CDefineTable::DefineFormatted(const char* name, const char* format, ...) {
  char buffer[1000];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  const std::string value = str_upper_copy(buffer);
  SourcePos place;
  place.placeKind = 2;
  place.macroInstance = 1;
  if (context) {
    place.section = context->GetActiveSectionIndex();
    place.page = context->FindTextPage(place.section);
  }
  return AddDefinition(str_upper_copy(name).c_str(), nullptr, value.c_str(), place, kDefineKind, nullptr);
}

// Searches a single row. A .DEFINE matches at any depth, whereas .PARAM and .FUNC match only
// inside braces, where depth is above 0. With paramOnly set, other kinds than .PARAM are passed
// over.
DefineEntry* CDefineTable::Find(std::string_view name, int depth, int row, int* passedPresent, int paramOnly,
                                int* index) {
  if (passedPresent) *passedPresent = 0;
  if (row < 0 || row >= RowCount()) return nullptr;
  std::vector<DefineEntry>& entries = rows[row];
  bool passedOnly = false;
  // In export mode a passed parameter hides other definitions of its name in the row. Outside
  // export mode the first match in the row is taken, passed or not.
  if (exportMode)
    for (const DefineEntry& e : entries)
      if (e.kind == kPassedKind && e.name.size() == name.size() && str_equal_nocase(e.name, name)) {
        passedOnly = true;
        if (passedPresent) *passedPresent = 1;
      }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    DefineEntry& e = entries[i];
    if (e.name.size() != name.size() || e.place.macroInstance != row || !str_equal_nocase(e.name, name))
      continue;
    if (paramOnly && e.kind != kParamKind) continue;
    if (passedOnly && e.kind != kPassedKind) continue;
    bool match = false;
    switch (e.kind) {
      case kDefineKind:
        match = true;
        break;
      case kPassedKind:
        match = !exportMode || passedOnly;
        break;
      default:
        match = depth > 0;
        break;
    }
    if (!match) continue;
    if (index) *index = static_cast<int>(i);
    return &e;
  }
  return nullptr;
}

// Tries the token's own scope first, then the top level, then the global row. The index refers to
// the row where the entry was found, which need not be the row asked for, so callers must pair it
// with the entry's place.macroInstance.
DefineEntry* CDefineTable::Lookup(std::string_view token, int depth, int row, int /*subcircuitScope*/,
                                  int* index) {
  std::string_view name = token.substr(0, std::min(token.size(), kLookupTokenSize - 1));
  // A dotted name names a definition of another instance.
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && context && document) {
    // The path is read relative to the current scope. Within instance X1 the token X2.R looks for
    // an instance named X1.X2 and then for R in its row. If there is no such instance, the dotted
    // name is looked up unchanged.
    const std::string path = MakeScopedName(context, name.substr(0, dot), row);
    for (int i = 2; i < context->instanceCount; ++i)
      if (context->instances[i].name && str_equal_nocase(context->instances[i].name, path)) {
        row = i;
        name = name.substr(dot + 1);
        break;
      }
  }
  int passed = 0;
  if (DefineEntry* e = Find(name, depth, row, &passed, 0, index)) return e;
  if (!context) return nullptr;
  if (passed) return nullptr;
  if (row >= 2 && row < context->instanceCount) {
    if (const DrawingItem* owner = context->instances[row].owner) {
      // The owner carries a parameter of this name, but the row has no definition for it. The
      // search stops here, so an outer definition that merely shares the name does not take its
      // place.
      const std::string attribute = "$Param " + str_upper_copy(name);
      for (CNode* n = owner->attributes.head; n; n = n->next) {
        const AttributeNode* a = static_cast<const AttributeNode*>(n);
        const char* an = GetAttributeName(a->identity);
        if (an && str_equal_nocase(an, attribute)) return nullptr;
      }
    }
  }
  // From inside an instance just the .PARAM definitions of the top level are visible, and those
  // match only within braces. A .DEFINE at the top level does not reach into macros; one in the
  // global row does.
  if (row != 1)
    if (DefineEntry* e = Find(name, depth, 1, nullptr, 1, index)) return e;
  if (row != 0)
    if (DefineEntry* e = Find(name, depth, 0, nullptr, 0, index)) return e;
  // A subcircuit defined in the file of the schematic macro that calls it
  // sees that macro's definitions.
  if (row >= 2 && row < context->instanceCount && RowKind(row) == kScopeSpiceSubcircuit) {
    const MacroInstance& instance = context->instances[row];
    const int parent = instance.owner ? instance.owner->place.macroInstance : -1;
    // Just the parent's own row is searched, not the scopes around it, and only when both
    // instances come from the same source file.
    if (parent >= 2 && parent < context->instanceCount && RowKind(parent) == kScopeSchematicMacro &&
        context->instances[parent].sourceIndex == instance.sourceIndex)
      return Find(name, depth, parent, nullptr, 0, index);
  }
  return nullptr;
}

// Edits out in place from left to right and continues behind each inserted value, so inserted text
// is not scanned again. This gives complete results because ResolveRow has expanded the stored
// values beforehand; a function body is expanded by a recursive call before it goes in. On failure
// out is left empty and the result is not 0.
int CDefineTable::Substitute(std::string& out, int row, std::string_view input, int startDepth, int flags,
                             int nesting, const SourcePos* place, int entryIndex,
                             std::vector<std::pair<int, int>>* pairs) {
  // A text that starts with no name and holds no delimiter has no name in
  // it to replace: most part values ("1", "10K") come this way, and they
  // are told apart before the table is locked (the test reads only the
  // text and the table's fixed switches).
  const bool slashed = slashFree != 0;
  const auto plain = [slashed](std::string_view text) {
    return (text.empty() || !IsIdentStart(text[0])) &&
           std::none_of(text.begin(), text.end(), [slashed](char c) { return IsDelimiter(c, slashed); });
  };
  // Text with a line break takes the long way, since the break may have to become a blank.
  if (input.find('\n') == std::string_view::npos && plain(input)) {
    try {
      out.assign(input);
    } catch (const std::bad_alloc&) {
      out.clear();
      return kErrOutOfMemory;
    }
    return 0;
  }
  // The mutex is recursive because arguments and function bodies are expanded by calling this
  // method again while the lock is held. It also protects the counters and the list of functions
  // being expanded.
  std::lock_guard<std::recursive_mutex> hold(substituting_.mutex);
  // The outermost call resets the budgets; nested calls go on spending the same ones. Otherwise
  // deeply nested functions would get a fresh limit at every level.
  if (activeSubstitutions_++ == 0) replacementsUsed_ = 0, workUsed_ = 0, expanding_.clear();
  // The destructor lowers the count on every way out, including the early returns and a failed
  // allocation.
  struct Leave {
    int& active;
    ~Leave() { --active; }
  } leave{activeSubstitutions_};
  try {
    out.assign(input);
    if (!rawText) std::replace(out.begin(), out.end(), '\n', ' ');
    // Text with a brace goes on even when the table is empty, because the first name inside braces
    // may load the library definitions.
    if (rows.empty() && out.find('{') == std::string::npos) return 0;
    const bool slash = slashFree != 0;
    if (!(!out.empty() && IsIdentStart(out[0])) &&
        std::none_of(out.begin(), out.end(), [slash](char c) { return IsDelimiter(c, slash); }))
      return 0;
    workUsed_ += input.size();
    if (nesting > kMaxNesting || workUsed_ > kMaxSubstitutionWork) {
      Report(10881, nullptr, input, place);
      out.clear();
      return kErrAlreadyReported;
    }
    const bool subcircuit = IsSubcircuitScope(row);
    // Marks are set only when the preference is on and the caller asked for marks or parentheses.
    const bool parentheses = AddParenthesesToDefine() && (flags & (kSubstMarks | kSubstParentheses));
    // Copying the hooks costs more than many a text's whole scan, and only a
    // name that is looked up needs them: fetched once, at the first such name.
    std::optional<DefineTableHooks> fetchedHooks;
    // The reference stays valid for the whole call, and the names in one text see the same set of
    // hooks.
    auto hooks = [&]() -> const DefineTableHooks& {
      if (!fetchedHooks) fetchedHooks = Hooks();
      return *fetchedHooks;
    };
    int depth = startDepth;
    bool marks = false;
    std::size_t pos = 0;
    auto fail = [&](int message, const DefineEntry* entry, std::initializer_list<const char*> args = {}) {
      Report(message, entry, input, place, args);
      out.clear();
      return kErrAlreadyReported;
    };
    while (pos < out.size()) {
      const char c = out[pos];
      if (c == '"') {
        const std::size_t close = out.find('"', pos + 1);
        pos = close == std::string::npos ? out.size() : close + 1;
        continue;
      }
      if (c == '{' || c == '}') {
        // A start depth above 0 means the whole text counts as being inside braces, and braces
        // within it change nothing. Starting from 0, a stray "}" leaves the depth at 0 instead of
        // making it negative.
        if (startDepth == 0) depth += c == '{' ? 1 : (depth > 0 ? -1 : 0);
        ++pos;
        continue;
      }
      if (IsDelimiter(c, slash)) {
        ++pos;
        continue;
      }
      const std::size_t start = pos;
      while (pos < out.size() && !IsDelimiter(out[pos], slash) && out[pos] != '"') ++pos;
      // A number with a suffix is one token that does not start like a name. In 10K the K is
      // therefore not looked up, even when K is defined.
      if (!IsIdentStart(out[start])) continue;
      // In a subcircuit, or with bracesOnly set, names are replaced only inside braces. There,
      // with OUT defined as 5 by .PARAM, "OUT {OUT*2}" becomes "OUT {5*2}": the first OUT is left
      // alone, and the braces stay in the text.
      if (!(depth > 0 || (!bracesOnly && !subcircuit))) continue;
      const std::string token = out.substr(start, std::min(pos - start, kLookupTokenSize - 1));
      const std::size_t after = SkipBlanks(out, pos);
      const bool call = after < out.size() && out[after] == '(';
      int index = -1;
      if (call) {
        const bool userFunction = [&] {
          // Asked with a depth of at least 1, because a .FUNC does not match at depth 0. The
          // answer only serves to let a user's function take precedence over a built-in one of the
          // same name.
          DefineEntry* e = Lookup(token, depth > 0 ? depth : 1, row, subcircuit, &index);
          return e && e->IsFunction();
        }();
        const bool namesParts = IsCircuitQuantityFunction(token) || IsNodeListFunction(token) ||
                                (hooks().isMeasurementName && hooks().isMeasurementName(context, token));
        if (namesParts && !userFunction) {
          // The whole argument list is stepped over, so a node or part that shares its name with a
          // definition keeps its name. An unclosed list ends the scan.
          const std::size_t end = CallEnd(out, after);
          pos = end == std::string::npos ? out.size() : end;
          continue;
        }
      }
      if (call && (flags & kSubstSkipCurve) && IsPerformanceFunction(token)) {
        // The curve argument names a waveform, not definitions.
        const std::size_t end = CallEnd(out, after);
        int level = 0;
        for (std::size_t k = after; k < (end == std::string::npos ? out.size() : end); ++k) {
          if (out[k] == '(') ++level;
          if (out[k] == ')') --level;
          // Scanning resumes behind the first comma that belongs to the call itself. In
          // PEAK(V(OUT),N) the text V(OUT) is passed over and N can be replaced. Without such a
          // comma the arguments are scanned as usual.
          if (out[k] == ',' && level == 1) {
            pos = k + 1;
            break;
          }
        }
        continue;
      }
      if (depth > 0 && !noLibraryLoading && !libraryLoaded && context && context->instanceCount > 0) {
        // Set before the hook is called, so a substitution made while the library is being read
        // does not start the loading again.
        libraryLoaded = 1;
        if (hooks().loadLibraryDefinitions)
          if (int rc = hooks().loadLibraryDefinitions(context, row)) {
            out.clear();
            return rc;
          }
      }
      DefineEntry* entry = Lookup(token, depth, row, subcircuit, &index);
      if (!entry) continue;
      const bool function = entry->IsFunction();
      // A plain definition does not replace the name of a built-in call. With SIN defined as 5,
      // SIN(X) stays a call, while X is still looked up in the next rounds.
      if (!function && call && IsFunctionName(token)) continue;
      // A user function named without arguments is left as it is, unless its name is also a
      // built-in function's; that case goes on and is reported as a missing argument list.
      if (function && !call && !IsFunctionName(token)) continue;
      if (++replacementsUsed_ > kMaxReplacements) return fail(10881, entry);
      // With an entry index given, the call only collects: what is found becomes a dependency of
      // that entry and the text stays unchanged. ResolveRow calls it this way. As pos stands just
      // behind the name, names in the arguments of a call are recorded too.
      if (entryIndex >= 0) {
        if (DefineEntry* owner = EntryAt(row, entryIndex)) {
          int entryRow = entry->place.macroInstance;
          AddUniquePair(owner->dependencies, {entryRow, index});
        }
        continue;
      }
      if (exportMode && (entry->kind == kPassedKind || (entry->kind == kParamKind && dialect != 19601) ||
                         (entry->kind == kFuncKind && dialect != 19601))) {
        if (depth > 0) break;
        // The name is kept instead of its value, so R becomes {R}. Scanning continues behind the
        // added "}", which keeps the new braces from changing the depth.
        if (AddParenthesesToDefine()) {
          const std::string braced = "{" + out.substr(start, pos - start) + "}";
          out.replace(start, pos - start, braced);
          pos = start + braced.size();
        }
        continue;
      }
      if (entry->cyclic) return fail(10868, entry);
      std::string replacement;
      std::size_t end = pos;
      if (function) {
        if (!call) return fail(10880, entry, {entry->name.c_str()});
        const std::size_t close = CallEnd(out, after);
        if (close == std::string::npos) return fail(11900, entry, {")"});
        std::vector<std::string> arguments;
        // The cut includes the closing ")", which SplitArgumentList needs in order to find the end
        // of the list.
        SplitArgumentList(arguments, std::string_view(out).substr(after + 1, close - after - 1));
        if (static_cast<int>(arguments.size()) != entry->paramCount) return fail(10884, entry);
        // Arguments belong to the text being scanned and are expanded in its row; the body below
        // is expanded in the row of the function's definition. Only the marks flag is passed down,
        // which leaves the final handling of the marks to the outermost call.
        for (std::string& argument : arguments) {
          std::string expanded;
          if (int rc = Substitute(expanded, row, argument, depth > 0 ? 1 : 0, kSubstMarks & flags,
                                  nesting + 1, place, -1, pairs)) {
            out.clear();
            return rc;
          }
          argument = expanded;
        }
        // A function met again inside its own expansion would expand
        // without end: stopped here rather than at the nesting limit, which
        // a body that grows at every level reaches only after quadratic work.
        if (std::find(expanding_.begin(), expanding_.end(), entry) != expanding_.end())
          return fail(10881, entry);
        const std::string body = ReplaceParameters(entry->value, entry->params, arguments, parentheses);
        // The function is listed only while its body is expanded, after the arguments are done.
        // F(F(1)) is therefore allowed, while an F whose body calls F is stopped.
        expanding_.push_back(entry);
        const int rc = Substitute(replacement, entry->place.macroInstance, body, 1, flags & kSubstMarks,
                                  nesting + 1, place, -1, pairs);
        expanding_.pop_back();
        if (rc) {
          out.clear();
          return rc;
        }
        end = close;
      } else {
        replacement = entry->value;
        // A value supplied by the hook for this name replaces the stored text. Its 17 significant
        // digits are enough to read the same double back.
        if (hooks().stepValue)
          if (auto v = hooks().stepValue(context, token)) {
            char number[40];
            std::snprintf(number, sizeof number, "%.17g", *v);
            replacement = number;
          }
      }
      // Keeps a compound value together: with R defined as 1+2, R*3 becomes (1+2)*3 once the marks
      // are turned into parentheses, not 1+2*3. A function whose stored body is a single operand
      // gets no marks around its result.
      if (parentheses && !IsSimpleOperand(replacement) && (!function || !entry->isSimple)) {
        replacement = kMarkOpen + replacement + kMarkClose;
        marks = true;
      }
      // Read later by AnyDefinitionUsed. Calls that merely collect dependencies do not get this
      // far.
      entry->used = 1;
      if (pairs) AddUniquePair(*pairs, {entry->place.macroInstance, index});
      // Tested before the text is changed, so out does not grow beyond the limit even for a
      // moment.
      if (out.size() - (end - start) + replacement.size() > kMaxExpandedText) return fail(10881, entry);
      // Each replacement is charged with the length of the whole text, since the part behind it
      // may have to be moved. Many small replacements in a long text thus use up the budget as
      // well.
      workUsed_ += out.size() + replacement.size();
      if (workUsed_ > kMaxSubstitutionWork) return fail(10881, entry);
      out.replace(start, end - start, replacement);
      pos = start + replacement.size();
    }
    // Marks around the entire text are not needed. With R defined as 1+2, the text R alone gives
    // 1+2 without parentheses.
    if (marks || out.find(kMarkOpen) != std::string::npos) StripOuterMarks(out);
    if (flags & kSubstParentheses) {
      std::replace(out.begin(), out.end(), kMarkOpen, '(');
      std::replace(out.begin(), out.end(), kMarkClose, ')');
    } else if (flags & kSubstDropMarks) {
      std::erase(out, kMarkOpen);
      std::erase(out, kMarkClose);
    }
    // When nothing but upper and lower case has changed, the caller gets its own spelling back.
    if ((flags & kSubstKeepIfSame) && str_equal_nocase(out, input)) out.assign(input);
    return 0;
  } catch (const std::bad_alloc&) {
    out.clear();
    return kErrOutOfMemory;
  }
}

// Follows dependencies in search of the target: 1 means it was reached or a cyclic entry lies on
// the way, 2 that the chain is too long, 0 neither. With A using B and B using A, the check for A
// visits B and meets A again, giving 1. The visited flag makes each entry count once per target,
// and touched_ lists the flags that must be cleared afterwards.
int CDefineTable::CheckCycles(DefineEntry* target, int row, int index, int depth) {
  DefineEntry* d = EntryAt(row, index);
  if (!d) return 0;
  if (d == target || d->cyclic) return 1;
  largestDepth = std::max(largestDepth, depth);
  if (depth > kMaxCycleDepth) return 2;
  if (d->visited) return 0;
  d->visited = 1;
  touched_.push_back(d);
  for (const auto& [r, i] : d->dependencies)
    if (int rc = CheckCycles(target, r, i, depth + 1)) return rc;
  return 0;
}

// Expands the dependencies before the entry itself, because Substitute does not look again at what
// it inserts. With A = 3, B = A and C = B+1, B is first turned into 3 and C then becomes 3+1.
// Functions and passed parameters keep their text.
int CDefineTable::ExpandEntry(int row, int index, int depth) {
  DefineEntry* e = EntryAt(row, index);
  if (!e || e->visited == 3 || e->cyclic || e->IsFunction() || e->kind == kPassedKind) return 0;
  if (depth > kMaxCycleDepth) return 0;
  // Set before the dependencies are followed, so an entry shared by several others is expanded
  // once. The value differs from the 1 used by CheckCycles.
  e->visited = 3;
  // Works on a copy of the list, because a substitution further down may add definitions and move
  // the entry that owns it.
  for (const auto& [r, i] : std::vector<std::pair<int, int>>(e->dependencies))
    if (int rc = ExpandEntry(r, i, depth + 1)) return rc;
  e = EntryAt(row, index);
  std::string expanded;
  if (int rc = Substitute(expanded, row, e->value, 1, kSubstStoreValue, 0, &e->place, -1)) return rc;
  // Fetched again, since Substitute may have loaded library definitions into this row.
  e = EntryAt(row, index);
  e->value = expanded;
  e->isSimple = IsSimpleOperand(expanded);
  return 0;
}

// Runs over the row in separate passes: tolerances, dependencies, cycles, expansion. The order
// matters, because cycles are found through the recorded dependencies and ExpandEntry must already
// know which entries to leave out. Flag 2 limits the work to entries marked as overridable.
int CDefineTable::ResolveRow(int flags, int row) {
  if (row < 0 || row >= RowCount()) return 0;
  auto considered = [&](const DefineEntry& e) {
    return e.place.macroInstance == row && (!(flags & 2) || e.mayOverride);
  };
  for (std::size_t i = 0; i < rows[row].size(); ++i) {
    if (!considered(rows[row][i]) || rows[row][i].toleranceText.empty()) continue;
    if (int rc = ApplyTolerance(rows[row][i])) return rc;
  }
  // An export writes names rather than values, so it needs the tolerances but not the expansion.
  if (exportMode) return 0;
  const int count = static_cast<int>(rows[row].size());
  for (int i = 0; i < count; ++i) {
    DefineEntry& e = rows[row][i];
    if (!considered(e) || e.kind == kPassedKind) continue;
    std::string value = e.value;
    // Parameters are replaced by 1 before the names are collected. Otherwise a parameter X would
    // be recorded as a dependency on an unrelated definition X and could look like a cycle.
    if (e.IsFunction()) {
      std::vector<std::string> ones(e.params.size(), "1");
      value = ReplaceParameters(value, e.params, ones, false);
    }
    std::string ignored;
    // The text result is thrown away; passing i makes Substitute record what the entry depends on.
    if (int rc = Substitute(ignored, row, value, 1, kSubstMarks, 0, &e.place, i)) return rc;
  }
  largestDepth = 0;
  for (int i = 0; i < count; ++i) {
    DefineEntry& e = rows[row][i];
    if (!considered(e) || e.cyclic) continue;
    // Clears just the marks left by the previous check. Without this, entries visited for one
    // target would be passed over for the next.
    for (DefineEntry* other : touched_) other->visited = 0;
    touched_.clear();
    int rc = 0;
    // The entry itself is depth 1, so a chain of 1001 entries goes past the
    // limit.
    for (std::size_t k = 0; k < e.dependencies.size() && rc == 0; ++k)
      rc = CheckCycles(&e, e.dependencies[k].first, e.dependencies[k].second, 2);
    // A real cycle is only marked here and is reported when Substitute meets the entry in a text,
    // so an unused one causes no message. A chain that is too long is reported at once.
    if (rc) {
      e.cyclic = 1;
      if (rc == 2) Report(10868, &e, e.value, &e.place);
    }
  }
  for (DefineEntry* other : touched_) other->visited = 0;
  touched_.clear();
  for (int i = 0; i < count; ++i)
    if (considered(rows[row][i]))
      if (int rc = ExpandEntry(row, i, 0)) return rc;
  // Covers every row, because ExpandEntry follows dependencies into other rows and leaves its
  // marks there.
  for (auto& r : rows)
    for (DefineEntry& other : r) other.visited = 0;
  return 0;
}

// Reads a tolerance such as LOT/3/GAUSS=5%: lot 3, distribution 1, value 5, with percent set. The
// parts between LOT and "=" may come in any order. The entry receives the result only after the
// whole text has been accepted.
int CDefineTable::ApplyTolerance(DefineEntry& entry) {
  // The statement is put together again from the entry so that messages can show it as a whole.
  const std::string statement =
      ".define {" + entry.toleranceText + "} " + entry.displayName + " " + entry.writtenValue;
  const SourcePos* place = &entry.place;
  const std::size_t equals = entry.toleranceText.find('=');
  if (equals == std::string::npos) {
    Report(11900, nullptr, statement, place, {"="});
    return kErrAlreadyReported;
  }
  if (entry.IsFunction()) {
    Report(19894, nullptr, statement, place);
    return kErrAlreadyReported;
  }
  std::string left = str_upper_copy(Trim(std::string_view(entry.toleranceText).substr(0, equals)));
  DefinitionTolerance tolerance;
  if (left.compare(0, 3, "LOT") != 0) {
    Report(19891, nullptr, statement, place);
    return kErrAlreadyReported;
  }
  std::string_view rest = std::string_view(left).substr(3);
  auto takePart = [&rest]() {
    rest = rest.substr(1);
    std::size_t end = rest.find('/');
    std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    return std::string(part);
  };
  while (!rest.empty() && rest.front() == '/') {
    const std::string part = Trim(takePart());
    // At most two digits are accepted, which also keeps stoi within range. Once a non-zero number
    // has been read, another one falls through to the error.
    if (!part.empty() &&
        std::all_of(part.begin(), part.end(), [](char c) { return HasClass(c, CC_DIGIT); }) &&
        part.size() <= 2 && tolerance.lot == 0) {
      tolerance.lot = std::stoi(part);
    } else if (part == "GAUSS") {
      tolerance.distribution = 1;
      tolerance.distributionGiven = true;
    } else if (part == "UNIFORM") {
      tolerance.distribution = 0;
      tolerance.distributionGiven = true;
    } else if (part == "WCASE") {
      tolerance.distribution = 2;
      tolerance.distributionGiven = true;
    } else {
      Report(11903, nullptr, statement, place, {part.c_str()});
      return kErrAlreadyReported;
    }
  }
  // Catches text joined to LOT without a slash, as in LOT5.
  if (!Trim(rest).empty()) {
    const std::string left_over = Trim(rest);
    Report(11903, nullptr, statement, place, {left_over.c_str()});
    return kErrAlreadyReported;
  }
  std::string right = Trim(std::string_view(entry.toleranceText).substr(equals + 1));
  tolerance.percent = !right.empty() && right.back() == '%';
  if (tolerance.percent) right.pop_back();
  std::string expanded;
  if (int rc = Substitute(expanded, entry.place.macroInstance, entry.writtenValue, 1, kSubstEvaluate, 0,
                          place, -1))
    return rc;
  const CalculatedValue written = CalculateText(expanded);
  // A percentage refers to the definition's value, so that value must be a number. An absolute
  // tolerance is accepted even when the written value cannot be calculated.
  if (written.code != 0 && tolerance.percent) {
    Report(19892, nullptr, statement, place);
    return kErrAlreadyReported;
  }
  const CalculatedValue amount = CalculateText(right);
  if (amount.code != 0 || !std::isfinite(amount.value.re)) {
    Report(11903, nullptr, statement, place, {right.c_str()});
    return kErrAlreadyReported;
  }
  tolerance.given = true;
  tolerance.value = amount.value.re;
  entry.lot = tolerance;
  return 0;
}

namespace {
// The place a part's text is read at: the part itself, in its scope.
SourcePos PartReadPlace(const DrawingItem* part) {
  SourcePos place;
  place.placeKind = 1;
  place.macroInstance = part->place.macroInstance;
  place.object = const_cast<DrawingItem*>(part);
  place.section = part->place.section;
  place.page = part->place.page;
  return place;
}
}  // namespace

std::string GetPartValue(CDefineTable& table, const DrawingItem* part, std::uint64_t attribute, int* result,
                         bool evaluating) {
  return GetPartValueOfText(table, part, attribute, part ? GetAttributeText(part, attribute) : nullptr,
                            result, evaluating);
}

// An absent part and an empty attribute give an empty text with result 0. A failed substitution
// also gives an empty text, so the two can be told apart only through result.
std::string GetPartValueOfText(CDefineTable& table, const DrawingItem* part, std::uint64_t attribute,
                               const char* text, int* result, bool evaluating) {
  if (result) *result = 0;
  if (!part || !text || !*text) return {};
  const char* name = GetAttributeName(attribute);
  const std::string_view nameText = name ? name : "";
  // Models, files and the other attributes listed here hold names or plain text, where added
  // parentheses would change the meaning. The remaining attributes get parentheses when they are
  // read for evaluation.
  const bool textual = !evaluating || attribute == kAttrIdModel || attribute == kAttrIdFile ||
                       nameText == "FSV" || nameText == "TIMING MODEL" || nameText == "I/O MODEL";
  const SourcePos place = PartReadPlace(part);
  std::string out;
  const int rc = table.Substitute(out, part->place.macroInstance, text, 0,
                                  textual ? kSubstDropMarks : kSubstParentheses, 0, &place, -1);
  if (result) *result = rc;
  // If the text has a quoted section, just the part between the first two quotes is returned,
  // trimmed. Without a complete pair the text stays as it is.
  if (attribute == kAttrIdFile || nameText == "FSV") {
    const std::size_t open = out.find('"');
    const std::size_t close = open == std::string::npos ? open : out.find('"', open + 1);
    if (close != std::string::npos) out = Trim(std::string_view(out).substr(open + 1, close - open - 1));
  }
  return out;
}

// Reads the attribute for evaluation, so compound values come with parentheses. Without a
// definition table the attribute's own text is returned.
std::string GetPartAttribute(CThread& context, const DrawingItem* part, std::uint64_t attribute,
                             int* result) {
  if (!context.definitions) {
    if (result) *result = 0;
    const char* text = part ? GetAttributeText(part, attribute) : nullptr;
    return text ? text : "";
  }
  return GetPartValue(*context.definitions, part, attribute, result, true);
}

// The counterpart of GetPartAttribute for showing or copying a text: no parentheses are added
// around inserted values.
std::string GetPartText(CThread& context, const DrawingItem* part, std::uint64_t attribute, int* result) {
  if (!context.definitions) {
    if (result) *result = 0;
    const char* text = part ? GetAttributeText(part, attribute) : nullptr;
    return text ? text : "";
  }
  return GetPartValue(*context.definitions, part, attribute, result, false);
}

std::string ExpandTextAtPart(CThread& context, const DrawingItem* part, std::string_view text, int* result) {
  if (result) *result = 0;
  if (!context.definitions || !part || text.empty()) return std::string(text);
  const SourcePos place = PartReadPlace(part);
  std::string out;
  const int rc = context.definitions->Substitute(out, part->place.macroInstance, text, 0, kSubstDropMarks, 0,
                                                 &place, -1);
  if (result) *result = rc;
  // Unlike GetPartValue, a failure gives back the original text instead of an empty one; result
  // carries the code.
  return rc == 0 ? out : std::string(text);
}

// Lists the definitions of the top level and of the part's own scope as .define lines, with the
// values as they were written. The loop visits a row once, so a part at the top level does not get
// its definitions twice. Line breaks in values become blanks to keep one definition on one line.
std::vector<std::string> DefinitionLinesAtPart(CThread& context, const DrawingItem* part) {
  std::vector<std::string> lines;
  if (!context.definitions) return lines;
  const CDefineTable& table = *context.definitions;
  const int own = part ? part->place.macroInstance : 1;
  for (int row = 1; row < table.RowCount(); ++row) {
    if (row != 1 && row != own) continue;
    for (const DefineEntry& e : table.rows[static_cast<std::size_t>(row)]) {
      if (e.kind == kPassedKind || e.builtinName) continue;
      const std::string& name = e.displayName.empty() ? e.name : e.displayName;
      std::string value = e.writtenValue.empty() ? e.value : e.writtenValue;
      for (char& c : value)
        if (c == '\n' || c == '\r') c = ' ';
      if (!name.empty()) lines.push_back(".define " + name + " " + value);
    }
  }
  return lines;
}

std::string CopyPartName(const DrawingItem* part) {
  const char* name = part ? GetAttributeText(part, kAttrIdPart) : nullptr;
  return name ? name : "";
}

// Depends on the marks Substitute sets when it inserts a value, so the answer covers the
// substitutions made up to now. With topLevelOnly, rows 0 and 1 are examined.
int AnyDefinitionUsed(CDefineTable& table, bool topLevelOnly) {
  for (int row = 0; row < table.RowCount(); ++row) {
    if (topLevelOnly && row > 1) break;
    // What a password-protected macro uses inside stays its own secret.
    if (table.context && table.context->IsMacroChainFlagged(row)) continue;
    for (const DefineEntry& e : table.rows[row])
      if (!e.IsFunction() && e.kind != kPassedKind && e.used) return 1;
  }
  return 0;
}

namespace {

// The character behind the keyword is tested as well, so .PARAM does not match a .PARAMETERS line
// and .INC does not match .INCLUDE.
bool StartsWithKeyword(std::string_view text, std::string_view keyword) {
  const std::size_t i = SkipBlanks(text, 0);
  if (text.size() - i < keyword.size() || !str_equal_nocase(text.substr(i, keyword.size()), keyword))
    return false;
  const std::size_t after = i + keyword.size();
  return after == text.size() || IsBlankChar(text[after]) || text[after] == '(' || text[after] == '{';
}

// Nesting of include files read for definitions (per thread: each context is
// read by one thread).
thread_local int t_definitionIncludeDepth = 0;

}  // namespace

// One .PARAM line can hold several assignments: ".PARAM A=1 B = A+2, C=3" stores A as 1, B as A+2
// and C as 3. An error ends the line, but the assignments before it stay in the table. A line with
// another keyword gives 0.
int ProcessParamLine(CDefineTable& table, const char* line, const SourcePos& place) {
  if (!line) return kErrOutOfMemory;
  std::string_view text = line;
  if (StartsWithKeyword(text, ".FUNC")) return table.ReadDefinitionLine(line, place, kFuncKind);
  if (!StartsWithKeyword(text, ".PARAM")) return 0;
  std::size_t i = SkipBlanks(text, 0) + 6;
  // Assignments NAME[(params)] = value, separated by blanks or commas; a
  // value runs to the next NAME= at depth 0.
  while (true) {
    while (i < text.size() && (IsBlankChar(text[i]) || text[i] == ',')) ++i;
    // A semicolon starts a comment, so nothing behind it is read.
    if (i >= text.size() || text[i] == ';') return 0;
    const std::size_t nameStart = i;
    while (i < text.size() && IsIdentChar(text[i])) ++i;
    std::string name(text.substr(nameStart, i - nameStart));
    std::string params;
    if (i < text.size() && text[i] == '(') {
      const std::size_t close = FindClosingParen(text.substr(i));
      if (close == 0) {
        table.Report(11900, nullptr, text, &place, {")"});
        return kErrAlreadyReported;
      }
      params = std::string(text.substr(i, close + 1));
      i += close + 1;
    }
    i = SkipBlanks(text, i);
    if (name.empty() || i >= text.size() || text[i] != '=') {
      table.Report(11900, nullptr, text, &place, {"="});
      return kErrAlreadyReported;
    }
    i = SkipBlanks(text, i + 1);
    const std::size_t valueStart = i;
    int depth = 0;
    std::size_t valueEnd = text.size();
    for (std::size_t k = i; k < text.size(); ++k) {
      const char c = text[k];
      // Blanks and commas inside parentheses or braces belong to the value, as in {MAX(A, B)}; the
      // search for the next assignment runs only at depth 0.
      if (c == '(' || c == '{') ++depth;
      if ((c == ')' || c == '}') && depth > 0) --depth;
      if (c == ';' && depth == 0) {
        valueEnd = k;
        break;
      }
      if (depth == 0 && (IsBlankChar(c) || c == ',')) {
        // The value ends where the next assignment starts.
        std::size_t n = k;
        while (n < text.size() && (IsBlankChar(text[n]) || text[n] == ',')) ++n;
        std::size_t m = n;
        while (m < text.size() && IsIdentChar(text[m])) ++m;
        if (m > n && IsIdentStart(text[n])) {
          // The next assignment may define a function, so its parameter list is stepped over
          // before the "=" is looked for.
          if (m < text.size() && text[m] == '(') m += FindClosingParen(text.substr(m)) + 1;
          m = SkipBlanks(text, m);
          // Two equals signs are a comparison and remain part of the value: in "A=B == C" the
          // value of A is "B == C".
          if (m < text.size() && text[m] == '=' && (m + 1 >= text.size() || text[m + 1] != '=')) {
            valueEnd = k;
            break;
          }
        }
      }
    }
    const std::string value = Trim(text.substr(valueStart, valueEnd - valueStart));
    if (int rc = table.AddDefinition(name.c_str(), params.empty() ? nullptr : params.c_str(), value.c_str(),
                                     place, kParamKind, nullptr))
      return rc;
    // Continues at the separator, which the start of the loop skips, or at the semicolon, which
    // ends it.
    i = valueEnd;
  }
}

// Sends a statement to the reader for its keyword. Other statements are ignored with result 0, so
// a complete circuit file can be read just for its definitions.
int ReadDefinitionStatement(CDefineTable& table, const char* line, const SourcePos& place, int mode) {
  if (StartsWithKeyword(line, ".DEFINE") || StartsWithKeyword(line, ".PARAMETERS"))
    return table.ReadDefinitionLine(line, place, kDefineKind);
  if (StartsWithKeyword(line, ".PARAM") || StartsWithKeyword(line, ".FUNC"))
    return ProcessParamLine(table, line, place);
  if (StartsWithKeyword(line, ".INC") || StartsWithKeyword(line, ".INCLUDE"))
    return ReadIncludedDefinitions(table, line, place, mode);
  return 0;
}

int CDefineTable::ReadStatementsFrom(CTextFile& source, int scope, int mode) {
  SourcePos place;
  place.placeKind = 2;
  place.macroInstance = scope;
  place.fileIndex = source.sourceIndex;
  while (HasMoreLines(source)) {
    std::optional<std::string> line;
    if (int rc = ReadNextSpiceLine(source, line, nullptr)) return rc;
    if (!line) break;
    // A statement can run over several lines; messages point to the first of them.
    place.object = PlaceItemWord(source.logicalFirstLine);
    if (int rc = ReadDefinitionStatement(*this, line->c_str(), place, mode)) return rc;
  }
  return 0;
}

// The definitions of the included file go into the scope of the statement that includes it.
// ReadStatementsFrom comes back here for an include inside the file, so the two call each other
// until the nesting limit stops them.
int ReadIncludedDefinitions(CDefineTable& table, const char* line, const SourcePos& place, int mode) {
  if (!line || !(StartsWithKeyword(line, ".INC") || StartsWithKeyword(line, ".INCLUDE"))) return 0;
  CThread* context = table.context;
  const bool quiet = context && context->regeneratingSections;
  std::string name;
  if (int code = ResolveIncludeName(name, nullptr, line, nullptr)) {
    if (!quiet) table.Report(code, nullptr, line, &place);
    return kErrAlreadyReported;
  }
  // A file that includes itself, directly or not, ends at the nesting limit
  // of include files instead of recursing without bound.
  if (t_definitionIncludeDepth + 1 >= kIncludeDepth) {
    if (!quiet) table.Report(kMsgIncludeTooDeep, nullptr, line, &place);
    return kErrAlreadyReported;
  }
  // The search works on a copy, which leaves the name as resolved from the statement for the
  // message.
  std::string found = name;
  std::vector<std::string> tried;
  const int searched = FindFileInPaths(found, kPathLibrary, nullptr, &tried);
  CTextFile file;
  // The file is opened only after a successful search; either failure is then reported by the same
  // code below.
  const int code = searched == 0 ? file.OpenSourceDefault(found.c_str(), kLoadWithTrailer) : searched;
  if (code != 0) {
    if (!quiet && context) {
      std::string note;
      if (code == kErrNoSuchFile) AppendTriedPaths(note, tried);
      ReportMessage(context, 0, "EWMm", code, &place, "Text:", line, note.c_str(), name.c_str());
    }
    return kErrAlreadyReported;
  }
  ++t_definitionIncludeDepth;
  const int rc = table.ReadStatementsFrom(file, place.macroInstance, mode);
  --t_definitionIncludeDepth;
  file.Close();
  return rc;
}

// Gives 1 after a message and 0 when the name can be used. PI is exempt from the test for reserved
// names, and skipBuiltin turns that test off altogether.
int CheckDefinedName(CThread* context, const char* name, const SourcePos& place, int kind,
                     bool /*hasParameters*/, bool skipBuiltin) {
  const std::string upper = str_upper_copy(name ? name : "");
  if (!skipBuiltin && upper != "PI" &&
      IsReservedSymbolName(upper, false, AnalysisBit(CurrentAnalysisType()))) {
    ReportMessage(context, 0, "EW", 10889, &place, upper.c_str());
    return 1;
  }
  if (IsNotIdentifier(upper.c_str())) {
    ReportMessage(context, 0, "EW", 10886, &place, DefinitionKeyword(kind));
    return 1;
  }
  return 0;
}

// Searches every row by scoped name, so X1.R finds the R of instance X1 without knowing its row.
// Functions are passed over, and the first match wins.
DefineEntry* FindGlobalDefinition(CDefineTable& table, std::string_view scopedName) {
  for (auto& row : table.rows)
    for (DefineEntry& e : row)
      if (!e.IsFunction() && str_equal_nocase(e.scopedName, scopedName)) return &e;
  return nullptr;
}

// Calculates a number for each plain definition. A value that cannot be calculated gives 0; one
// whose substitution fails keeps the number it had.
void EvaluateDefinitionValues(CDefineTable& table) {
  for (int row = 0; row < table.RowCount(); ++row)
    for (std::size_t i = 0; i < table.rows[row].size(); ++i) {
      DefineEntry& e = table.rows[row][i];
      if (e.IsFunction()) continue;
      std::string expanded;
      const std::string value = e.value;
      if (table.Substitute(expanded, row, value, 1, kSubstEvaluate, 0, &e.place, -1) != 0) continue;
      const CalculatedValue result = CalculateText(expanded);
      // Reached through the indexes again rather than through e, as the substitution may have
      // added entries to the row.
      table.rows[row][i].numericValue = result.code == 0 ? result.value.re : 0;
    }
}

}  // namespace orvx
