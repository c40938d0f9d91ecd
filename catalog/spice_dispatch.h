// Dispatch of SPICE statements: element lines go by their first letter,
// dot statements by their keyword, each to a reader. The two tables are
// constant data; readers are operations of higher layers (netlist generation,
// the SPICE reader), which register them by id at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"

namespace orvx {

// Messages of dispatching.
inline constexpr int kMsgUnknownStatement = 10905;  // not a statement this reader knows
inline constexpr int kMsgControlCharacter = 10486;  // a control character in an element line
inline constexpr int kMsgNotInMeasureBlock = 11036;

// What the dispatchers need of the circuit context that reads the text. The
// context of the reading layer implements it; readers receive it back and
// know its real type.
class SpiceStatementContext {
 public:
  virtual ~SpiceStatementContext() = default;
  // 1 for the top-level circuit, above 1 inside an expanded macro.
  virtual int MacroInstanceIndex() const = 0;
  // True between BEGIN_MEASURE and END_MEASURE.
  virtual bool MeasureBlockOpen() const = 0;
  // Dialect of the text being read (19601 to 19607).
  virtual int SpiceDialect() const = 0;
  // Reports message `messageId` about the statement, with its place.
  virtual void ReportStatement(int messageId, std::string_view statement) = 0;
  // Lists a warning text in the error window, with the statement's place.
  virtual void ListWarning(std::string_view text) = 0;
  // Turns single-quoted expressions of an element line into braced ones.
  virtual void ConvertQuotesToBraces(std::string& statement) = 0;
  // Splits an unknown element line into fields; 0, or the splitter's failure.
  virtual int SplitStatement(std::string_view statement) = 0;
  // Records the statement's line as the place of the error just reported, so
  // the text window can show it.
  virtual void MarkErrorPlace() {}
};

// --- Element-letter table -------------------------------------------------------

enum class ElementReader : int32_t {
  kNone = 0,
  kReject,            // A: "Error Illegal command in %s."
  kBLine,             // B: rewritten as a VALUE source
  kPassive,           // C, L, R: types[0]
  kDevice,            // types[0] with nodeCount nodes
  kControlledSource,  // E, F, G, H: one of five types by keyword
  kKLine,
  kNLine,
  kOLine,
  kTLine,
  kULine,
  kWLine,
  kXLine,
  kCount
};

// Arguments a generic element reader takes: component types and node count.
struct ElementReaderArgs {
  int32_t types[5];
  int32_t nodeCount;
};

struct ElementLetterEntry {
  ElementReader reader;
  ElementReaderArgs args;
  // Component type that replaces types[0] for PSPICE and ORVXSPICE text
  // (the Z letter); 0 for none.
  int32_t dialectType;
};

// Row of an upper-case letter A to Z; null for anything else.
const ElementLetterEntry* ElementLetterRow(char letter);

// Arguments of a row for text of the given dialect.
ElementReaderArgs ElementArgsForDialect(const ElementLetterEntry& row, int dialect);

// The component type a controlled-source line uses, by the kind of the
// keyword after its nodes: kind 2, 23, 24 and 25 take the second to fifth
// type, any other the first.
int32_t ControlledSourceType(const ElementReaderArgs& args, int keywordKind);

// --- Dot-statement table -----------------------------------------------------------

enum class DotReader : int32_t {
  kNone = 0,  // matched, nothing to do
  kAccept,    // accepted with result 0
  kModel,
  kDC,
  kOP,
  kTF,
  kNodeset,  // NODESET, IC
  kSens,
  kWcase,
  kInclude,  // INC, INCLUDE
  kLib,      // LIB, LIBRARY
  kAC,
  kNoise,
  kTran,
  kPSS,
  kMC,
  kPrint,    // PRINT, PLOT
  kOptions,  // OPT, OPTI, OPTION, OPTIONS
  kMeasure,  // MEAS, MEASURE
  kBeginMeasure,
  kEndMeasure,
  kTemp,
  kDefine,
  kParam,
  kFunc,
  kLoadOP,
  kTR,
  kReltol,
  kStep,
  kWatch,
  kPath,
  kSpice,
  kCount
};

enum DotStatementFlag : int32_t {
  kDotSchematicText = 1,  // a statement of schematic text
  kDotSpiceText = 2,      // looked up by the dot-statement dispatcher
  kDotInMacro = 4,        // processed inside an expanded macro
  kDotTopLevelSkip = 8,   // skipped without a word at the top level
  kDotAnalysis = 16,      // an analysis command
};

struct DotStatementEntry {
  const char* name;  // keyword without the dot, upper case
  int32_t id;        // statement number and help topic; 0 for accepted-only rows
  int32_t flags;     // DotStatementFlag bits
  DotReader reader;
};

inline constexpr int kDotStatementCount = 57;

// All rows in table order, which is the search order.
std::span<const DotStatementEntry, kDotStatementCount> DotStatementTable();

// First row with flag 2 whose name equals the keyword exactly; null for none.
const DotStatementEntry* FindDotStatement(std::string_view keyword);

// The command word of a statement after leading blanks and ";" comments: a
// run of identifier characters (letters, digits, $ % * + - / _ .), at most
// 99 of them kept. `end` (when given) gets the offset after the whole run.
std::string_view ReadCommandWord(std::string_view statement, std::size_t* end = nullptr);

// --- Reader registry -------------------------------------------------------------

using DotStatementHandler = std::function<int(SpiceStatementContext& context, std::string_view statement)>;
using ElementLineHandler = std::function<int(SpiceStatementContext& context, std::string_view statement,
                                             const ElementReaderArgs& args)>;

// Readers are registered once at start-up, before any text is read; an empty
// handler unregisters.
void RegisterDotStatementReader(DotReader reader, DotStatementHandler handler);
void RegisterElementLineReader(ElementReader reader, ElementLineHandler handler);
// Forgets every registered reader (tests, shutdown).
void ClearSpiceStatementReaders();

// --- Dispatchers -------------------------------------------------------------------

// A statement beginning with "." (after blanks): its keyword picks the row,
// then the measurement-block, macro-instance and top-level rules decide
// whether the reader runs. Returns the reader's result, 0 for statements that
// are accepted or skipped, 15055 after a report.
int DispatchDotStatement(SpiceStatementContext& context, std::string_view statement);

// Any logical line of SPICE text: element lines by their letter, dot
// statements as above, empty and comment lines give 0, anything else is
// reported as unknown.
int DispatchSpiceLine(SpiceStatementContext& context, std::string_view statement);

}  // namespace orvx
