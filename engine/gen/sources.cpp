/*
 * Turns the controlled and function source parts of a circuit into device records of a generation
 * context. InstallSourceHandlers registers one generator per kind of part; each reads the part's
 * attributes, fills a record with pin nodes and hands it to BindDevice. Function sources go
 * through CreateFunctionSource, which first moves constant TABLE calls into table devices and then
 * turns SDT and DDT calls into small auxiliary circuits, so that the remaining expression refers
 * to their node voltages. Errors travel as int codes, zero for success, and the context carries
 * the shared state: device families, node count, node names and options.
 */
#include "engine/gen/sources.h"

#include <cctype>
#include <cstdlib>
#include <new>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/node_names.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/text/scan.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/couplings.h"
#include "engine/gen/expansion.h"
#include "engine/gen/passives.h"
#include "engine/spice/spice_tables.h"
#include "expr/compiler/cexpr.h"

namespace orvx {
namespace {

constexpr const char* kInheritSmoothing = "Inherit from Preferences";
// Both limits are plain fractions, compared after a percentage has been scaled: "10%" is tested as
// 0.1.
constexpr double kSmallestFraction = 0.01;
constexpr double kLargestFraction = 0.5;
// Time operators nested deeper than this, and Z forms that would grow past
// the size below, are refused as too complex.
constexpr int kMaxOperatorDepth = 64;
// 1,048,576 characters, measured on the rewritten text and not on the input.
constexpr std::size_t kMaxTransferText = 1 << 20;
constexpr int kMsgExpressionTooComplex = 10444;

// The point and the dollar sign count as parts of a name, so the SDT in "X.SDT(1)" is not taken
// for a call.
bool IsNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$';
}

std::string Trimmed(std::string_view text) { return std::string(str_trim_blanks(text)); }

// The next call of `word` (matched in the upper-case shadow, not part of a
// longer name) at or after from, with blanks allowed before its "(";
// *open gets the position of the "(". npos when there is none.
std::size_t FindCall(const std::string& upper, std::size_t from, std::string_view word, std::size_t* open) {
  // In "XSDT(1)+SDT (V(1))" the match at 1 is skipped because X precedes it; the one at 8 is
  // returned, with *open set to 12. The offsets are used on the original text too, so the
  // upper-case shadow must keep its length.
  for (std::size_t at = upper.find(word, from); at != std::string::npos; at = upper.find(word, at + 1)) {
    if (at > 0 && IsNameCharacter(upper[at - 1])) continue;
    std::size_t p = at + word.size();
    while (p < upper.size() && (upper[p] == ' ' || upper[p] == '\t')) ++p;
    if (p < upper.size() && upper[p] == '(') {
      *open = p;
      return at;
    }
  }
  return std::string::npos;
}

// Position of the ")" that closes the "(" at open; npos when it is missing.
std::size_t ClosingParen(const std::string& text, std::size_t open) {
  // The search hands back a pointer to the terminating zero when nothing closes the bracket, hence
  // the test of *close below.
  const char* start = text.c_str() + open;
  const char* close = str_find_closing(start, '(', ')');
  return *close ? open + static_cast<std::size_t>(close - start) : std::string::npos;
}

// Removes pairs of "()" or "{}" that enclose the whole text.
std::string WithoutOuterBrackets(std::string text) {
  for (;;) {
    text = Trimmed(text);
    if (text.size() < 2) return text;
    const char open = text.front();
    const char close = open == '(' ? ')' : open == '{' ? '}' : '\0';
    // The first bracket must close at the very last character. "{(V(1))}" is peeled to "V(1)",
    // while "(a)+(b)" stays whole because its first bracket closes at 2 and not at 6.
    if (!close || str_find_closing(text.c_str(), open, close) != text.c_str() + text.size() - 1) return text;
    text = text.substr(1, text.size() - 2);
  }
}

// A new internal node of the part, its name in *name.
int NamedInternalNode(CThread& context, DrawingItem* part, std::string_view suffix, std::string* name,
                      int* code) {
  // The number is taken before the name is made, and the count is not set back when naming fails.
  // Callers must test *code before they use the node, since *name may then be unchanged.
  const int node = ++context.nodeCount;
  int index = -1;
  *code = MakeNodeName(context, part, suffix, node, &index);
  if (*code == 0 && index >= 0) *name = context.nodeNames.entries[static_cast<std::size_t>(index)].name;
  return node;
}

template <class Record>
Record* NewRecord(CThread& context, int family) {
  return NewDeviceRecord<Record>(context.families[family]);
}

// The number of a node name in the part's scope (ground is 0); -1 when the
// circuit has no node of that name.
int NodeOfName(CThread& context, DrawingItem* part, const std::string& name) {
  // Ground is answered here without a lookup. Other names are searched in the macro instance of
  // the part, or in instance 1 when there is no part.
  if (name == "0") return 0;
  return FindNumberedAnalogNode(context, name.c_str(), part ? part->place.macroInstance : 1);
}

std::string NameOfNode(CThread& context, DrawingItem* part, int node) {
  if (node == 0) return "0";
  return context.GetNodeNameByNumber(node, part ? part->place.macroInstance : 1, kNodeClassAnalog, true);
}

// V(a) or V(a,b) with plain names: the names; false for any other input.
bool ReadNodeVoltage(const std::string& input, std::string* first, std::string* second) {
  const std::string upper = str_upper_copy(input);
  std::size_t p = 0;
  if (upper.empty() || upper[0] != 'V') return false;
  ++p;
  while (p < upper.size() && upper[p] == ' ') ++p;
  if (p >= upper.size() || upper[p] != '(' || upper.back() != ')') return false;
  const std::string inside = input.substr(p + 1, input.size() - p - 2);
  // Any bracket inside means more than one plain call. "V(a)+V(b)" also starts with "V(" and ends
  // with ")", but its inside "a)+V(b" is rejected here.
  if (inside.find_first_of("(){}") != std::string::npos) return false;
  const std::size_t comma = inside.find(',');
  *first = Trimmed(inside.substr(0, comma));
  *second = comma == std::string::npos ? std::string() : Trimmed(inside.substr(comma + 1));
  // "V(a)" leaves second empty, which the caller reads as ground; "V(a,)" is refused, since its
  // comma promises a second name.
  if (first->empty() || (comma != std::string::npos && second->empty())) return false;
  return second->find(',') == std::string::npos;
}

// Whether every value of a table text is a constant: values are separated
// by commas or blanks, a point may stand in parentheses.
bool AllConstant(CThread& context, const std::string& text, int depth = 0) {
  // The text itself is depth 0 and a point in parentheses depth 1; the limit bounds the recursion
  // on text with many nested brackets.
  if (depth > 2) return false;
  const int section = context.definitionsRow;
  std::size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && (text[p] == ' ' || text[p] == ',' || text[p] == '\t')) ++p;
    if (p >= text.size()) break;
    const int length =
        GetNextField(&context, text.c_str() + p, section, nullptr, 0, kFieldExpression | kFieldNoTrailing);
    // A field without length would leave p where it is and the loop would not end, so it counts as
    // not constant.
    if (length <= 0) return false;
    const std::string field = Trimmed(std::string_view(text).substr(p, static_cast<std::size_t>(length)));
    p += static_cast<std::size_t>(length);
    if (field.empty()) return false;
    // Only parentheses that hold several arguments are read as a point: "(1,2)" is checked value
    // by value, while "(1+2)" goes to the evaluator as one number.
    if (field.front() == '(' && ClosingParen(field, 0) == field.size() - 1 &&
        ArgumentEnd(field.substr(1, field.size() - 2), 0) < field.size() - 2) {
      if (!AllConstant(context, field.substr(1, field.size() - 2), depth + 1)) return false;
      continue;
    }
    double value[2] = {0, 0};
    if (!EvaluateTextConstant(&context, field.c_str(), 0, value)) return false;
  }
  return true;
}

CFunctionSourceRecord* NewFunctionSource(CThread& context, int plus, int minus) {
  auto* source = NewRecord<CFunctionSourceRecord>(context, kFamFunctionSource);
  if (!source) return nullptr;
  source->plus = plus;
  source->minus = minus;
  return source;
}

// Fills in what NewFunctionSource leaves open; the expression text is set separately by the
// caller. Without smoothing settings the record keeps its own defaults.
void SetFunctionSource(CFunctionSourceRecord& source, int typeNumber, CDevice* owner, const char* name,
                       bool derivative, const SmoothingSettings* smoothing) {
  source.typeNumber = typeNumber;
  source.recordKind = typeNumber;
  source.kindMark = typeNumber == kTypeNfv ? '%' : '#';
  source.owner = owner;
  source.name = name ? name : "";
  source.derivative = derivative ? 1 : 0;
  if (smoothing) source.smoothing = *smoothing;
}

// An operator's argument waiting to be rewritten for its source.
struct PendingOperator {
  // The record already exists in its family and drives its node, but its expression stays unset
  // until ExpandTimeOperators reaches this entry.
  CFunctionSourceRecord* source;
  std::string argument;
  // Nesting level of the argument: 0 is the expression first passed in, and an operator found at
  // level n queues its argument at n + 1.
  int depth;
};

// Replaces the SDT and DDT calls of one expression (not those inside their
// arguments) by the voltages of new "_Out" nodes. The argument drives its
// current from ground into the node through a new NFI source (queued in
// pending): a 1 H inductor there turns it into its derivative, 1 F into its
// integral (with a large resistor for a DC path).
int RewriteTimeOperators(CThread& context, DrawingItem* part, std::string& expression, CDevice* owner,
                         int depth, std::vector<PendingOperator>& pending) {
  const std::string upper = str_upper_copy(expression);
  std::string out;
  std::size_t pos = 0, openS = 0, openD = 0;
  std::size_t sdt = FindCall(upper, 0, "SDT", &openS);
  std::size_t ddt = FindCall(upper, 0, "DDT", &openD);
  while (sdt != std::string::npos || ddt != std::string::npos) {
    // npos is the largest size value, so an operator that is absent compares as later than one
    // that is present. The leftmost call is taken first, which keeps the copying into out in text
    // order.
    const bool derivative = ddt < sdt;
    const std::size_t at = derivative ? ddt : sdt;
    const std::size_t open = derivative ? openD : openS;
    const std::size_t close = ClosingParen(expression, open);
    if (close == std::string::npos) {
      ReportMessage(&context, 0, "NE", part, kMsgMissingText, ")");
      return kErrAlreadyReported;
    }
    // Levels 0 to 63 are rewritten and an operator at level 64 is refused. The test comes before
    // the node is made, so a refused operator adds nothing to the circuit.
    if (depth >= kMaxOperatorDepth) {
      ReportMessage(&context, 0, "NE", part, kMsgExpressionTooComplex);
      return kErrAlreadyReported;
    }
    int code = 0;
    std::string name;
    const int node = NamedInternalNode(context, part, "_Out", &name, &code);
    if (code) return code;
    // With nodes named a and b, "2*DDT(V(1))+SDT(V(2))" becomes "2*V(a)+V(b)": each round copies
    // the text since the last call, then the voltage that stands for the call.
    out.append(expression, pos, at - pos);
    out += "V(" + name + ")";
    pos = close + 1;

    // Ground is the plus node and the new node the minus node, so a positive argument pushes
    // current into the node and the voltage there has the sign of the result.
    CFunctionSourceRecord* source = NewFunctionSource(context, 0, node);
    if (!source) return kErrOutOfMemory;
    SetFunctionSource(*source, kTypeNfi, owner, "NFI", true, nullptr);
    pending.push_back({source, expression.substr(open + 1, close - open - 1), depth + 1});
    // The source current equals the argument x. In 1 H it gives the voltage dx/dt; in 1 F the
    // voltage is the integral of x.
    if (derivative) {
      if (auto* inductor =
              static_cast<CInductorRecord*>(AddAuxInductor(context, 1, 0, node, &code, owner, "L")))
        inductor->derivative = 1;
    } else {
      AddAuxCapacitor(context, 1, 0, node, &code, owner, "C");
      // The resistance is the reciprocal of the minimum conductance: GMIN = 1e-12 gives 1e12 ohms,
      // large enough to drain very little of the integral.
      if (!code) AddAuxResistor(context, 1 / GminConductance(context), 0, node, &code, owner, "R");
    }
    if (code) return code;
    // Calls that lay inside the argument just cut out are passed over, as they belong to the
    // queued source. A hit beyond pos stays valid, because expression and its shadow do not change
    // inside the loop.
    if (sdt != std::string::npos && sdt < pos) sdt = FindCall(upper, pos, "SDT", &openS);
    if (ddt != std::string::npos && ddt < pos) ddt = FindCall(upper, pos, "DDT", &openD);
  }
  // No operator was found, so the expression keeps its text untouched.
  if (pos == 0) return 0;
  out.append(expression, pos, std::string::npos);
  expression.swap(out);
  return 0;
}

// Builds the table device of one TABLE call (its arguments): null (code 0)
// when the call is left to the expression evaluator.
CDevice* ExpandTableCall(CThread& context, DrawingItem* part, int typeNumber, const std::string& arguments,
                         bool alone, int plus, int minus, CDevice* owner, const SmoothingSettings* smoothing,
                         std::string* outputName, int* code) {
  const std::size_t comma = ArgumentEnd(arguments, 0);
  // Without a comma after the input there is no table text, so the call is left to the evaluator
  // with no error set.
  if (comma >= arguments.size()) return nullptr;
  const std::string input = WithoutOuterBrackets(arguments.substr(0, comma));
  const std::string entries = arguments.substr(comma + 1);
  // A table device holds fixed numbers, so entries that depend on anything else must stay in the
  // expression. This is tested before nodes or records are made, so falling back leaves nothing
  // behind.
  if (input.empty() || !AllConstant(context, entries)) return nullptr;

  int inputPlus = 0, inputMinus = 0;
  std::string first, second;
  const bool nodeVoltage = ReadNodeVoltage(input, &first, &second);
  if (nodeVoltage) {
    inputPlus = NodeOfName(context, part, first);
    inputMinus = second.empty() ? 0 : NodeOfName(context, part, second);
    // An unknown node name is no error here: the call returns to the expression, where the
    // evaluator deals with it.
    if (inputPlus < 0 || inputMinus < 0) return nullptr;
  }
  const bool current = typeNumber == kTypeNfi;
  // Read before any record is made, so that the input source and its table share a number: with
  // two tables present, the next pair is EF3 and ET3, or GF3 and GT3 for a current output.
  const std::string number = std::to_string(context.families[kFamTableSource].count + 1);
  if (!nodeVoltage) {
    // The input is computed by a voltage source on a node of its own.
    std::string name;
    inputPlus = NamedInternalNode(context, part, "_FPI", &name, code);
    if (*code) return nullptr;
    // A copy, because CreateFunctionSource rewrites its expression argument in place. Time
    // operators in the input are expanded by that call; a TABLE call nested there stays with the
    // evaluator, since tables is passed as false.
    std::string expression = input;
    const std::string sourceName = (current ? "GF" : "EF") + number;
    if (!CreateFunctionSource(context, part, kTypeNfv, inputPlus, 0, expression, code, owner,
                              sourceName.c_str(), false, false, smoothing))
      return nullptr;
  }

  auto* table = NewRecord<CTableSourceRecord>(context, kFamTableSource);
  if (!table) {
    *code = kErrOutOfMemory;
    return nullptr;
  }
  table->node1 = inputPlus;
  table->node2 = inputMinus;
  table->recordKind = current ? kTypeTableCurrent : kTypeTableVoltage;
  table->owner = owner;
  table->name = (current ? "GT" : "ET") + number;
  if (smoothing) table->smoothing = *smoothing;
  // A table that is the whole expression drives the caller's nodes directly. Otherwise it gets an
  // output node, whose name goes back to ExpandTables to stand in the expression.
  if (alone) {
    table->outputPlus = plus;
    table->outputMinus = minus;
  } else {
    table->outputPlus = NamedInternalNode(context, part, "_TPI", outputName, code);
    if (*code) return nullptr;
    // A current output drives 1 ohm to ground, so that its node voltage
    // is the table's value.
    if (current) AddAuxResistor(context, 1, table->outputPlus, 0, code, table, "RP");
    if (*code) return nullptr;
  }
  *code = ReadTableText(context, part, *table, entries.c_str(), nullptr);
  if (*code) return nullptr;
  CheckTableSteps(context, *table, part);
  return table;
}

// The TABLE calls of a function source's expression. *whole gets the table
// device when the expression is nothing but one table; *source the
// function source made for a larger expression.
int ExpandTables(CThread& context, DrawingItem* part, int typeNumber, int plus, int minus,
                 std::string& expression, CDevice* owner, const SmoothingSettings* smoothing,
                 CFunctionSourceRecord** source, CDevice** whole) {
  // The search runs on the text without its outer brackets. The caller's expression is replaced
  // only if a table was built; otherwise it keeps its brackets.
  const std::string text = WithoutOuterBrackets(expression);
  const std::string upper = str_upper_copy(text);
  std::string out;
  bool first = true, rewritten = false;
  std::size_t pos = 0, open = 0;
  for (std::size_t at = FindCall(upper, 0, "TABLE", &open); at != std::string::npos;
       at = FindCall(upper, pos, "TABLE", &open)) {
    const std::size_t close = ClosingParen(text, open);
    if (close == std::string::npos) break;  // the evaluator reports it
    const std::string arguments = text.substr(open + 1, close - open - 1);
    bool alone = false;
    if (first) {
      // Whatever surrounds the first call is reduced by its brackets and blanks. For
      // "(TABLE(...))" nothing remains and the call is alone; for "2*TABLE(...)" the rest is "2*".
      std::string rest = text.substr(0, at) + text.substr(close + 1);
      std::erase_if(rest, [](char c) { return c == '(' || c == ')' || c == '{' || c == '}' || c == ' '; });
      alone = rest.empty();
      // The function source is made before the tables because it becomes their owner.
      // CreateFunctionSource then uses this record instead of making a second one.
      if (!alone && !(*source = NewFunctionSource(context, plus, minus))) return kErrOutOfMemory;
      first = false;
    }
    int code = 0;
    std::string outputName;
    CDevice* table = ExpandTableCall(context, part, typeNumber, arguments, alone, plus, minus,
                                     alone ? owner : *source, smoothing, &outputName, &code);
    if (code) return code;
    if (alone) {
      // The brackets were ignored when the call was judged alone, so they are checked here by
      // evaluating the text with 1 in place of the call: "(TABLE(...)" becomes "(1", and its error
      // is reported.
      const std::string check = text.substr(0, at) + "1" + text.substr(close + 1);
      std::string error;
      EvaluateTextWithResult(check.c_str(), &error, &context, 0);
      if (!error.empty()) {
        ReportMessage(&context, 0, "NF", part, "#E%s\r\n1:TABLE(%s)", error.c_str(), arguments.c_str());
        return kErrAlreadyReported;
      }
      *whole = table;
      return 0;
    }
    if (table) {
      out.append(text, pos, at - pos);
      out += "V(" + outputName + ")";
      rewritten = true;
    } else {
      // A call that got no table is copied as it stands, so expressions can mix table devices with
      // calls left to the evaluator.
      out.append(text, pos, close + 1 - pos);
    }
    pos = close + 1;
  }
  if (rewritten) {
    out.append(text, pos, std::string::npos);
    expression.swap(out);
  }
  return 0;
}

// A table that could not be read becomes a function source that evaluates
// the TABLE call with the expression evaluator.
CDevice* MakeTableFunctionSource(CThread& context, DrawingItem* part, CTableSourceRecordBase& record,
                                 const std::string& tableText, int* code) {
  CTableSourceRecord* table = record.AsTableSourceRecord();
  const int kind = table ? table->recordKind : kTypeTableVoltage;
  // The type after the table current type also counts as a current output; other kinds, and
  // records that are not table sources, give a voltage source.
  const int type = kind == kTypeTableCurrent || kind == kTypeTableCurrent + 1 ? kTypeNfi : kTypeNfv;
  std::string input = NameOfNode(context, part, record.node1);
  // Node 0 as second input is ground and is left out, giving "V(a)" in place of "V(a,0)".
  if (record.node2) input += "," + NameOfNode(context, part, record.node2);
  std::string expression = "{TABLE(V(" + input + ")," + tableText + ")}";
  // Tables are passed as false, so the TABLE call is kept in the expression and does not become a
  // table device again.
  CDevice* source =
      CreateFunctionSource(context, part, type, table ? table->outputPlus : 0, table ? table->outputMinus : 0,
                           expression, code, nullptr, nullptr, false, false);
  if (!source) return nullptr;
  *code = BindDevice(context, source, type, nullptr, nullptr, part);
  return source;
}

// A table attribute through the definitions, without an outer pair of
// braces that encloses more than one field.
std::string TableAttribute(CThread& context, DrawingItem& part, std::uint64_t attribute, int* code) {
  const std::string text = GetPartAttribute(context, &part, attribute, code);
  // StripValueBraces edits the text in place, so it gets a writable copy that ends in a zero.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  StripValueBraces(&context, context.definitionsRow, buffer.data());
  return buffer.data();
}

bool AcTypeAnalysis(const CThread& context) {
  return context.analysisKind == kAnalysisAC || context.analysisKind == kAnalysisStability;
}

}  // namespace

// Falls back to the default for a GMIN of zero or below, so callers may divide by the result.
double GminConductance(const CThread& context) {
  return context.options.GMIN > 0 ? context.options.GMIN : kDefaultGmin;
}

// Returns the device that drives plus and minus, which may be a table device and not a function
// source; callers that need the latter must ask with AsFunctionSourceRecord. Null comes with a
// code set. The caller's expression may be rewritten.
CDevice* CreateFunctionSource(CThread& context, DrawingItem* part, int typeNumber, int plus, int minus,
                              std::string& expression, int* code, CDevice* owner, const char* name,
                              bool derivative, bool tables, const SmoothingSettings* smoothing) {
  *code = 0;
  CFunctionSourceRecord* source = nullptr;
  // Tables come before time operators because queued operator arguments are not searched for TABLE
  // calls. In "DDT(TABLE(...))" the table must be replaced by its node voltage while it is still
  // part of this expression.
  if (tables) {
    CDevice* whole = nullptr;
    *code =
        ExpandTables(context, part, typeNumber, plus, minus, expression, owner, smoothing, &source, &whole);
    if (*code) return nullptr;
    if (whole) return whole;
  }
  if (!source && !(source = NewFunctionSource(context, plus, minus))) {
    *code = kErrOutOfMemory;
    return nullptr;
  }
  *code = ExpandTimeOperators(context, part, expression, source);
  if (*code) return nullptr;
  // A blank expression is stored as "0", so the source has a value to evaluate.
  source->expression.text = str_trim_blanks(expression).empty() ? std::string("0") : expression;
  SetFunctionSource(*source, typeNumber, owner, name, derivative, smoothing);
  return source;
}

int ExpandTimeOperators(CThread& context, DrawingItem* part, std::string& expression, CDevice* owner) {
  // Breadth first, without recursion: each operator's argument is the
  // expression of a new source, rewritten in its turn.
  std::vector<PendingOperator> pending;
  if (const int code = RewriteTimeOperators(context, part, expression, owner, 0, pending)) return code;
  // The vector grows while it is walked, so the loop goes by index. The entry's members are taken
  // out first, because an append may move the storage and leave references into it dangling.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    CFunctionSourceRecord* source = pending[i].source;
    std::string argument = std::move(pending[i].argument);
    const int depth = pending[i].depth;
    // The queued source becomes the owner of whatever its own argument needs, so nested operators
    // form a chain of owners.
    if (const int code = RewriteTimeOperators(context, part, argument, source, depth, pending)) return code;
    source->expression.text = str_trim_blanks(argument).empty() ? std::string("0") : argument;
  }
  return 0;
}

// Does nothing if *code already holds an error. The fraction is read only for mode 1; in modes 0
// and 2 the settings keep the fraction they came with.
void ReadSmoothing(CThread& context, SmoothingSettings& settings, DrawingItem* part, int* code) {
  if (*code || !part) return;
  // Parts from text lines and parts inside macros take mode 2, the inherited setting, without a
  // look at their attributes.
  if (part->place.placeKind == kPlaceTextLine || part->place.macroInstance > 1) {
    settings.mode = 2;
    return;
  }
  const std::string mode = Trimmed(GetPartAttribute(context, part, kAttrIdSmoothing, code));
  if (*code) return;
  char* end = nullptr;
  const long number = std::strtol(mode.c_str(), &end, 10);
  // Besides the words, a whole number other than zero turns smoothing on. "0", an empty text and
  // words not listed here turn it off.
  if (str_equal_nocase(mode, kInheritSmoothing))
    settings.mode = 2;
  else if (str_equal_nocase(mode, "Yes") || str_equal_nocase(mode, "True") ||
           (!mode.empty() && end && *end == '\0' && number != 0))
    settings.mode = 1;
  else
    settings.mode = 0;
  if (settings.mode != 1) return;

  std::string fraction = Trimmed(GetPartAttribute(context, part, kAttrIdFraction, code));
  if (*code) return;
  settings.percent = !fraction.empty() && fraction.back() == '%';
  if (settings.percent) fraction.pop_back();
  std::string error;
  double value = EvaluateTextWithResult(fraction.c_str(), &error, &context, 0);
  if (!error.empty()) {
    ReportMessage(&context, 0, "NMF", part, "Fraction", fraction.c_str(), "#E%s", error.c_str());
    *code = kErrAlreadyReported;
    return;
  }
  if (settings.percent) value *= 0.01;
  // A value out of range is a warning, not an error: it is moved to the nearer limit and *code
  // stays 0. "80%" gives 0.8 and is stored as 0.5.
  if (value < kSmallestFraction || value > kLargestFraction) {
    ReportMessage(&context, kReportNeverDialog, "NME", part, "Fraction", fraction.c_str(),
                  kMsgSmoothingFraction);
    value = value < kSmallestFraction ? kSmallestFraction : kLargestFraction;
  }
  settings.fraction = value;
}

int ConvertZToLaplace(CThread& context, DrawingItem* part, std::string& text) {
  int code = 0;
  const std::string clock = Trimmed(GetPartAttribute(context, part, kAttrIdClockFrequency, &code));
  if (code) return code;
  if (clock.empty()) {
    ReportMessage(&context, 0, "NE", part, kMsgNoClockFrequency);
    return kErrAlreadyReported;
  }
  const std::string_view delimiters(kZDelimiters);
  auto delimiter = [&](char c) { return delimiters.find(c) != std::string_view::npos; };
  // Z stands for exp(s/f) with the clock frequency f. The inner brackets keep a clock given as an
  // expression whole under the division: with "2*F" the text is "(EXP(S/(2*F)))".
  const std::string replacement = "(EXP(S/(" + clock + ")))";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A Z inside a longer word must survive, so both neighbours have to be delimiters or the ends
    // of the text.
    const bool standalone = (c == 'Z' || c == 'z') && (i == 0 || delimiter(text[i - 1])) &&
                            (i + 1 == text.size() || delimiter(text[i + 1]));
    if (standalone)
      out += replacement;
    else
      out += c;
    // Checked at every character, because each Z can add a copy of the clock text, whose length is
    // not bounded here.
    if (out.size() > kMaxTransferText) {
      ReportMessage(&context, 0, "NE", part, kMsgExpressionTooComplex);
      return kErrAlreadyReported;
    }
  }
  text.swap(out);
  return 0;
}

// Points are stored as x, y pairs. For 0,0, 1,0, 1,5 the third pair repeats x = 1 with another y,
// which is a vertical step. It is reported once for the table, and generation goes on.
void CheckTableSteps(CThread& context, const CTableSourceRecordBase& table, DrawingItem* part) {
  const std::vector<double>& points = table.buffers[0];
  for (std::size_t i = 1; i < static_cast<std::size_t>(table.tableCount) && 2 * i + 1 < points.size(); ++i) {
    if (points[2 * i] == points[2 * i - 2] && points[2 * i + 1] != points[2 * i - 1]) {
      ReportMessage(&context, 0, "NE", part, kMsgTableStep, CopyPartName(part).c_str());
      return;
    }
  }
}

int GenerateFunctionSource(CThread& context, ComponentItem& part) {
  const int type = context.GetEffectiveType(&part);
  int code = 0;
  std::string expression = GetPartAttribute(context, &part, kAttrIdValue, &code);
  if (code) return code;
  std::string frequency, noise;
  const bool ac = AcTypeAnalysis(context);
  if (ac) {
    frequency = GetPartAttribute(context, &part, kAttrIdFreq, &code);
    if (!code && type == kTypeNfi) noise = GetPartAttribute(context, &part, kAttrIdNoiseExpression, &code);
    if (code) return code;
  }
  // Frequency and noise expressions are stored in a function source record, which a table device
  // is not. When an AC analysis has either one, tables are switched off so that the device is sure
  // to be a function source.
  const bool tables = !(ac && (!Trimmed(frequency).empty() || !Trimmed(noise).empty()));
  SmoothingSettings smoothing;
  ReadSmoothing(context, smoothing, &part, &code);
  if (code) return code;
  CDevice* device = CreateFunctionSource(context, &part, type, PartPinNode(part, 0), PartPinNode(part, 1),
                                         expression, &code, nullptr, nullptr, false, tables, &smoothing);
  if (!device) return code;
  if (CFunctionSourceRecord* source = device->AsFunctionSourceRecord(); source && ac) {
    source->noiseExpression = noise;
    source->frequencyExpression = frequency;
  }
  return BindDevice(context, device, type, nullptr, nullptr, &part);
}

int GenerateTableSource(CThread& context, ComponentItem& part) {
  const int type = context.GetEffectiveType(&part);
  auto* table = NewRecord<CTableSourceRecord>(context, kFamTableSource);
  if (!table) return kErrOutOfMemory;
  // Nodes and kind must be set before ReadTableText: a fallback to MakeTableFunctionSource reads
  // them from this record to build its expression and outputs.
  table->node1 = PartPinNode(part, 2);
  table->node2 = PartPinNode(part, 3);
  table->outputPlus = PartPinNode(part, 0);
  table->outputMinus = PartPinNode(part, 1);
  table->recordKind = type;
  // The table of the part's table model, else its TABLE text.
  int code = 0;
  const char* model = GetAttributeText(&part, kAttrIdModel);
  std::string text = model && *model ? std::string() : TableAttribute(context, part, kAttrIdTable, &code);
  if (code) return code;
  // The TABLE form of an E or G line keeps its table as the part's value.
  if (!(model && *model) && str_trim_blanks(text).empty()) {
    text = TableAttribute(context, part, kAttrIdValue, &code);
    if (code) return code;
  }
  CDevice* created = nullptr;
  code = ReadTableText(context, &part, *table, model && *model ? nullptr : text.c_str(), &created);
  // The replacement takes over the output nodes, so the table must go, or both would drive them.
  // It leaves its family before it is deleted, so the list keeps no dangling pointer. The
  // replacement was bound by its maker.
  if (created) {
    // The table went to a function source.
    context.families[kFamTableSource].RemoveDevice(table);
    delete table;
    return code;
  }
  if (code) return code;
  ReadSmoothing(context, table->smoothing, &part, &code);
  if (code) return code;
  if ((code = BindDevice(context, table, type, nullptr, nullptr, &part))) return code;
  CheckTableSteps(context, *table, &part);
  return 0;
}

int GenerateFreqTableSource(CThread& context, ComponentItem& part) {
  const int type = context.GetEffectiveType(&part);
  int code = 0;
  const std::string keywords = GetPartAttribute(context, &part, kAttrIdKeyword, &code);
  std::string frequency = TableAttribute(context, part, kAttrIdFreq, &code);
  if (code) return code;
  // The FREQ form of an E or G line keeps its table as the part's value.
  if (str_trim_blanks(frequency).empty()) {
    frequency = TableAttribute(context, part, kAttrIdValue, &code);
    if (code) return code;
  }
  auto* table = NewRecord<CTable3SourceRecord>(context, kFamTable3Source);
  if (!table) return kErrOutOfMemory;
  table->recordKind = type;

  int magnitude = -1, phase = -1;
  std::size_t p = 0;
  while (p < keywords.size()) {
    const std::size_t start = keywords.find_first_not_of(" \t\r\n,", p);
    if (start == std::string::npos) break;
    // The last word has no separator after it; the minimum turns npos into the text length.
    const std::size_t end = std::min(keywords.find_first_of(" \t\r\n,", start), keywords.size());
    const std::string word = str_upper_copy(keywords.substr(start, end - start));
    p = end;
    const int unit = word == "MAG"   ? kMagnitudeMag
                     : word == "DB"  ? kMagnitudeDb
                     : word == "R_I" ? kMagnitudeRealImaginary
                     : word == "DEG" ? kPhaseDeg
                     : word == "RAD" ? kPhaseRad
                                     : -1;
    int message = 0;
    // The earlier unit is tested before it is overwritten, so a second magnitude or phase keyword
    // is an error even if it repeats the first.
    if (unit < 0)
      message = kMsgFreqTableKeyword;
    else if (unit == kPhaseDeg || unit == kPhaseRad)
      message = phase < 0 ? 0 : kMsgSecondPhaseUnit, phase = unit;
    else
      message = magnitude < 0 ? 0 : kMsgSecondMagnitudeUnit, magnitude = unit;
    if (message) {
      ReportMessage(&context, 0, "NE", &part, message, word.c_str());
      return kErrAlreadyReported;
    }
  }
  // Real and imaginary parts leave no angle to give a unit to, so R_I excludes DEG and RAD in
  // either order.
  if (magnitude == kMagnitudeRealImaginary && phase >= 0) {
    ReportMessage(&context, 0, "NE", &part, kMsgRealImaginaryWithPhase);
    return kErrAlreadyReported;
  }
  // Without keywords the table is read in decibels and degrees.
  table->magnitudeUnit = magnitude < 0 ? kMagnitudeDb : magnitude;
  table->phaseUnit = phase < 0 ? kPhaseDeg : phase;
  table->node1 = PartPinNode(part, 2);
  table->node2 = PartPinNode(part, 3);
  table->outputPlus = PartPinNode(part, 0);
  table->outputMinus = PartPinNode(part, 1);
  table->tableText = frequency;
  if ((code = ReadFreqTableText(context, *table, frequency.c_str(), &part))) return code;
  code = ReadDataPointCount(context, &table->dataPoints, nullptr, &part);
  if (code || (code = BindDevice(context, table, type, nullptr, nullptr, &part))) return code;
  const std::vector<double>& points = table->buffer;
  // Entries here are triples, so CheckTableSteps with its pairs does not fit. A step is the same
  // first value with a different second one; a change in the third alone is not reported. The
  // message does not fail the part.
  for (std::size_t i = 1; i < static_cast<std::size_t>(table->tableCount) && 3 * i + 2 < points.size(); ++i) {
    if (points[3 * i] == points[3 * i - 3] && points[3 * i + 1] != points[3 * i - 2]) {
      ReportMessage(&context, 0, "NE", &part, kMsgTableStep, CopyPartName(&part).c_str());
      break;
    }
  }
  return 0;
}

int GenerateLaplaceSource(CThread& context, ComponentItem& part) {
  const int partType = context.GetEffectiveType(&part);
  const bool zForm = partType >= kTypeZLaplaceFirst && partType < kTypeZLaplaceFirst + 4;
  // The four Z types map in order onto the four Laplace types: the third Z type, first + 2,
  // becomes the Laplace type at first + 2. From here on, the device is an ordinary Laplace source.
  const int type = zForm ? partType - kTypeZLaplaceFirst + kTypeLaplaceFirst : partType;
  auto* laplace = NewRecord<CLaplaceSourceRecord>(context, kFamLaplaceSource);
  if (!laplace) return kErrOutOfMemory;
  int code = 0;
  std::string transfer = GetPartAttribute(context, &part, zForm ? kAttrIdZexp : kAttrIdLaplace, &code);
  if (code) return code;
  // The LAPLACE form of an E or G line keeps its transfer function as the
  // part's value: without it the source would output 0 whatever its input.
  if (!zForm && str_trim_blanks(transfer).empty()) {
    transfer = GetPartAttribute(context, &part, kAttrIdValue, &code);
    if (code) return code;
  }
  // Must run before the transfer text is stored, since the record carries a Laplace type and its
  // expression has to be in S.
  if (zForm && (code = ConvertZToLaplace(context, &part, transfer))) return code;
  laplace->expression.text = transfer;
  laplace->node1 = PartPinNode(part, 2);
  laplace->node2 = PartPinNode(part, 3);
  laplace->outputPlus = PartPinNode(part, 0);
  laplace->outputMinus = PartPinNode(part, 1);
  laplace->recordKind = type;
  code = ReadDataPointCount(context, &laplace->dataPoints[0], &laplace->dataPoints[1], &part);
  if (code) return code;
  return BindDevice(context, laplace, type, nullptr, nullptr, &part);
}

int GenerateLinearControlledSource(CThread& context, ComponentItem& part) {
  const int type = context.GetEffectiveType(&part);
  int code = 0;
  // The gain is a single number fixed at generation. It is evaluated before the record is made, so
  // a bad value adds no device.
  const double gain = EvaluatePartAttribute(context, &part, kAttrIdValue, &code);
  if (code) return code;
  auto* source = NewRecord<CDependentSourceRecord>(context, kFamDependentSource);
  if (!source) return kErrOutOfMemory;
  source->recordKind = type;
  if ((code = BindDevice(context, source, type, nullptr, nullptr, &part))) return code;
  source->controlPlus = PartPinNode(part, 2);
  source->controlMinus = PartPinNode(part, 3);
  source->outputPlus = PartPinNode(part, 0);
  source->outputMinus = PartPinNode(part, 1);
  source->gain = gain;
  return 0;
}

// Also registers the transformer and core generators, which are not defined among the sources
// here. The last call hands over the function that turns an unreadable table into a function
// source.
void InstallSourceHandlers() {
  RegisterGenerateHandler(GenerateOp::kFunctionSource, GenerateFunctionSource);
  RegisterGenerateHandler(GenerateOp::kTableSource, GenerateTableSource);
  RegisterGenerateHandler(GenerateOp::kLaplaceTableSource, GenerateFreqTableSource);
  RegisterGenerateHandler(GenerateOp::kLaplaceSource, GenerateLaplaceSource);
  RegisterGenerateHandler(GenerateOp::kControlledSource4, GenerateLinearControlledSource);
  RegisterGenerateHandler(GenerateOp::kTransformer, GenerateTransformer);
  RegisterGenerateHandler(GenerateOp::kCore, GenerateCore);
  SetTableFallbackMaker(MakeTableFunctionSource);
}

}  // namespace orvx
