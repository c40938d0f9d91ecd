// The definitions of a generated circuit section (.DEFINE, .PARAM, .FUNC,
// .PARAMETERS and the parameters passed to macro instances), scoped per macro
// instance, and the one text substitution that expands them in attribute
// texts, SPICE lines, analysis limits and expressions.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/context/run_messages.h"

namespace orvx {

class CDoc;
class CTextFile;
class CThread;
struct DrawingItem;

// Keyword index of the statement that made a definition.
inline constexpr int kDefineKind = 3;   // .DEFINE
inline constexpr int kParamKind = 15;   // .PARAM
inline constexpr int kFuncKind = 16;    // .FUNC
inline constexpr int kPassedKind = 35;  // a parameter passed to a macro instance ("Passed")

// Kinds of a scope (the kind of its macro instance).
inline constexpr int kScopeSchematicMacro = 22;
inline constexpr int kScopeSpiceSubcircuit = 49;

// Flags of CDefineTable::Substitute.
inline constexpr int kSubstMarks = 1;         // enclose inserted non-operands in marks
inline constexpr int kSubstParentheses = 2;   // marks become "(" and ")"
inline constexpr int kSubstDropMarks = 4;     // marks are deleted
inline constexpr int kSubstKeepIfSame = 8;    // a result equal to the input (any case) is the input
inline constexpr int kSubstSkipCurve = 0x20;  // first argument of a performance function is left alone
inline constexpr int kSubstEvaluate = 18;     // ordinary evaluation
inline constexpr int kSubstStoreValue = 9;    // values kept in entries

// The two characters that bracket an inserted expression while a
// substitution works.
inline constexpr char kMarkOpen = '\x02';
inline constexpr char kMarkClose = '\x01';

// Bit of a place's reserved word: a definition of this place may override
// one of the same name (the existing entry is marked instead).
inline constexpr int kPlaceMayOverride = 1;

// Limits of one substitution. The replacements, and the bytes scanned and
// moved, are counted over the whole substitution with its nested calls:
// functions that call each other several times would otherwise branch at
// every level and take exponential time long before the nesting limit.
inline constexpr int kMaxReplacements = 100000;
inline constexpr std::size_t kMaxSubstitutionWork = std::size_t{1} << 26;
inline constexpr int kMaxNesting = 1000;
inline constexpr int kMaxCycleDepth = 1000;
inline constexpr std::size_t kNameTokenSize = 100;
inline constexpr std::size_t kLookupTokenSize = 500;
// Longest text an expansion may grow to: definitions that double at every
// level would otherwise ask for memory without bound.
inline constexpr std::size_t kMaxExpandedText = std::size_t{1} << 24;

// The LOT tolerance written in front of a definition's name.
struct DefinitionTolerance {
  bool given = false;
  double value = 0;      // the number, or the percentage
  bool percent = false;  // written with "%"
  int lot = 0;           // LOT/n, 0 when none
  int distribution = 0;  // 0 UNIFORM, 1 GAUSS, 2 WCASE
  bool distributionGiven = false;  // else the analysis's distribution applies
};

struct DefineEntry {
  std::string name;        // upper case
  std::string scopedName;  // name qualified by its scope, upper case
  std::string value;       // after ResolveRow the fully expanded value
  int isSimple = 0;
  std::int16_t paramCount = 0;
  std::int16_t emptyParams = 0;
  std::vector<std::string> params;
  std::string displayName;  // name and parameter list as written
  SourcePos place;          // scope field = the entry's row
  int kind = kDefineKind;
  std::uint8_t used = 0;
  std::uint8_t cyclic = 0;
  std::uint8_t builtinName = 0;
  std::uint8_t visited = 0;
  std::uint8_t mayOverride = 0;
  std::vector<std::pair<int, int>> dependencies;  // {row, index}
  double numericValue = 0;
  std::string toleranceText;  // empty when none
  DefinitionTolerance lot, dev;
  std::string writtenValue;

  bool IsFunction() const { return paramCount > 0 || emptyParams != 0; }
};

// Services of higher layers that a table asks for; each has a headless
// default that leaves the text alone.
struct DefineTableHooks {
  // A value that replaces a definition's written value (stepping, DC sweep
  // variables), given the scoped name and the plain name.
  std::function<std::optional<std::string>(CThread*, std::string_view scoped, std::string_view name)>
      valueOverride;
  // The value of a stepped definition for the running case (token name).
  std::function<std::optional<double>(CThread*, std::string_view name)> stepValue;
  // Loads the .PARAM/.FUNC statements of the model libraries into the table
  // of the section (once per section). 0 or a result code.
  std::function<int(CThread*, int row)> loadLibraryDefinitions;
  // A name of an array, variable or measurement of the section.
  std::function<bool(CThread*, std::string_view name)> isSectionName;
  // Appends a record to the document's tolerance list: the scoped name and
  // the tolerance text with its first "=" turned into character 1.
  std::function<void(CThread*, std::string_view scoped, std::string_view tolerance)> addToleranceRecord;
  // A measurement name (calls of it are left alone).
  std::function<bool(CThread*, std::string_view name)> isMeasurementName;
};
// Replaces the hooks (start-up and tests); returns the previous ones.
DefineTableHooks SetDefineTableHooks(DefineTableHooks hooks);

// The "Add Parentheses To Define" option (process-wide, read during
// generation).
int AddParenthesesToDefine();
void SetAddParenthesesToDefine(int on);

class CDefineTable {
 public:
  explicit CDefineTable(CDoc* document = nullptr) : document(document) {}
  ~CDefineTable() { Clear(); }
  CDefineTable(const CDefineTable&) = delete;
  CDefineTable& operator=(const CDefineTable&) = delete;

  int AddDefinition(const char* name, const char* paramList, const char* value, const SourcePos& place,
                    int kind, const char* tolerance);
  // A .DEFINE (3), .FUNC (16), or .DEFINE read as passed parameter (35); at
  // top level also .PARAMETERS. 0 when the line is no such statement.
  int ReadDefinitionLine(const char* line, const SourcePos& place, int kind);
  // out = text with the definitions of row expanded; pairs (may be null)
  // collects {row, index} of every definition expanded.
  int Substitute(std::string& out, int row, std::string_view text, int startDepth, int flags, int nesting,
                 const SourcePos* place, int entryIndex, std::vector<std::pair<int, int>>* pairs = nullptr);
  DefineEntry* Find(std::string_view name, int depth, int row, int* passedPresent, int paramOnly, int* index);
  DefineEntry* Lookup(std::string_view token, int depth, int row, int subcircuitScope, int* index);
  int ResolveRow(int flags, int row);
  // Reads the definition statements of a text source into a scope.
  int ReadStatementsFrom(CTextFile& source, int scope, int mode);
  void Clear();
  // Defines NAME as the formatted value (both upper-cased) at the text page
  // of the active section.
  int DefineFormatted(const char* name, const char* format, ...);

  // Scope facts.
  int RowKind(int row) const;
  bool IsSubcircuitScope(int row) const { return row != 1 && RowKind(row) == kScopeSpiceSubcircuit; }
  int RowCount() const { return static_cast<int>(rows.size()); }
  DefineEntry* EntryAt(int row, int index);

  CDoc* document = nullptr;
  CThread* context = nullptr;
  int totalCount = 0;
  int bracesOnly = 0;
  int noLibraryLoading = 0;
  int libraryLoaded = 0;
  int largestDepth = 0;
  int exportMode = 0;   // the owning document is being exported as SPICE text
  int rawText = 0;      // definitions are read from texts that keep their line breaks
  int quiet = 0;        // expansion errors are not reported (the result still tells)
  int slashFree = 0;    // the slash-free delimiter set is active
  int dialect = 19607;  // SPICE dialect (export rules)
  std::vector<std::vector<DefineEntry>> rows;

  void Report(int message, const DefineEntry* entry, std::string_view text, const SourcePos* place,
              std::initializer_list<const char*> args = {});

 private:
  int ApplyTolerance(DefineEntry& entry);
  int CheckCycles(DefineEntry* target, int row, int index, int depth);
  int ExpandEntry(int row, int index, int depth);
  std::vector<DefineEntry*> touched_;  // entries marked by the running cycle walk
  // Budget of the running substitution (shared by its nested calls).
  int activeSubstitutions_ = 0;
  int replacementsUsed_ = 0;
  std::size_t workUsed_ = 0;
  std::vector<const DefineEntry*> expanding_;  // functions whose bodies are being expanded
  // The budget above is one per table, and a threaded batch's contexts
  // expand analysis fields through the first context's table: one
  // substitution at a time (nested calls in the same thread go on). A copy
  // gets a lock of its own.
  struct SubstitutionLock {
    std::recursive_mutex mutex;
    SubstitutionLock() = default;
    SubstitutionLock(const SubstitutionLock&) {}
    SubstitutionLock& operator=(const SubstitutionLock&) { return *this; }
  } substituting_;
};

// The keyword of a kind ("Passed" for 35).
const char* DefinitionKeyword(int kind);
// 1 when the whole text is one operand (a quoted text, one braced or
// parenthesised group, a number with optional "+" and suffix, or a run of
// letters and underscores).
int IsSimpleOperand(std::string_view text);
// Position of the ")" that closes the "(" at text[0]; 0 when the text does
// not start with "(" or never balances.
std::size_t FindClosingParen(std::string_view text);
// Appends the pair unless present; 1 when appended.
int AddUniquePair(std::vector<std::pair<int, int>>& list, std::pair<int, int> pair);
// Splits the text after a "(" into its elements up to the ")" that closes
// it: commas at depth 0 separate; each element loses line breaks, is trimmed
// and upper-cased, and loses blanks before "=". "()" has no elements. The
// number of elements, or -1 when the list does not close or text other than
// blanks follows it (the elements read so far stay in out).
int SplitArgumentList(std::vector<std::string>& out, std::string_view text);
// The name qualified by its scope: "'GLOBAL'." for scope 0, the instance's
// scope path and "." for scopes 2 and up; upper case unless keepCase.
std::string MakeScopedName(const CThread* context, std::string_view name, int scope, bool keepCase = false);
// The part's PART attribute qualified by the part's scope.
std::string GetScopedPartName(const CThread* context, const DrawingItem* part);

// ParseDefinitionLine: reads the statement after its keyword. 0, or 15055
// after a message when report is set (the message number otherwise).
int ParseDefinitionLine(CDefineTable& table, const char* line, int kind, const SourcePos& place,
                        std::string& tolerance, std::string& name, std::string& paramList, std::string& value,
                        bool report);

// Entries of a row: exact name, or -1 / null.
DefineEntry* FindDefinitionInRow(CDefineTable& table, std::string_view name, int row);
int FindDefinitionIndex(CDefineTable& table, int row, std::string_view name);

// The process-wide definitions given on the batch command line ("/DEF").
CDefineTable& CommandLineDefinitions();

// The attribute text of a part with the definitions of its scope expanded;
// evaluating uses flag 2, textual flag 4. MODEL, FILE and the digital model
// names are never evaluated; FILE keeps the text between double quotes.
std::string GetPartValue(CDefineTable& table, const DrawingItem* part, std::uint64_t attribute, int* result,
                         bool evaluating);
// The same for a text the attribute is to hold, read as if it held it
// already (a word tried as a model name before it is stored).
std::string GetPartValueOfText(CDefineTable& table, const DrawingItem* part, std::uint64_t attribute,
                               const char* text, int* result, bool evaluating);

// GetPartValue in evaluating mode through the context's current table.
std::string GetPartAttribute(CThread& context, const DrawingItem* part, std::uint64_t attribute, int* result);
// The same in textual mode: definitions expanded, nothing evaluated.
std::string GetPartText(CThread& context, const DrawingItem* part, std::uint64_t attribute, int* result);
// A text read at a part's place with the context's definitions expanded
// (marks dropped); the text itself without definitions.
std::string ExpandTextAtPart(CThread& context, const DrawingItem* part, std::string_view text, int* result);
// The context's definitions of the top level and of the part's own scope
// as ".define NAME TEXT" lines (passed parameters and built-in names left
// out), for a circuit that is to see the same symbols.
std::vector<std::string> DefinitionLinesAtPart(CThread& context, const DrawingItem* part);
// The part's PART attribute; "" without a part.
std::string CopyPartName(const DrawingItem* part);

// 1 when some non-function definition other than a passed parameter was used.
int AnyDefinitionUsed(CDefineTable& table, bool topLevelOnly);

// A .PARAM statement (one or more assignments NAME=value, kind 15), or a
// .FUNC line. 0, or 15055 after a message.
int ProcessParamLine(CDefineTable& table, const char* line, const SourcePos& place);
// One statement of a text read for its definitions: .DEFINE, .PARAMETERS,
// .PARAM, .FUNC and .INCLUDE; other statements give 0.
int ReadDefinitionStatement(CDefineTable& table, const char* line, const SourcePos& place, int mode);
// An .INCLUDE (.INC) line met while definitions are read: the definitions of
// the named file go into the place's scope. Include files nest at most 14
// deep (a file that includes itself ends there). 0 or 15055.
int ReadIncludedDefinitions(CDefineTable& table, const char* line, const SourcePos& place, int mode);
// 1 after message 10889 (a built-in name other than PI, unless skipped) or
// 10886 (not an identifier); else 0.
int CheckDefinedName(CThread* context, const char* name, const SourcePos& place, int kind, bool hasParameters,
                     bool skipBuiltin);
// The first non-function entry whose scoped name equals the given one.
DefineEntry* FindGlobalDefinition(CDefineTable& table, std::string_view scopedName);
// numericValue of every non-function entry.
void EvaluateDefinitionValues(CDefineTable& table);

}  // namespace orvx
