#include "expr/symbol_index.h"

#include <array>
#include <mutex>
#include <vector>

#include "expr/analysis_type.h"
#include "expr/expr_symbol_rows.h"

namespace orvx {
namespace {

struct SymbolIndexes {
  std::array<int32_t, kOpcodeCount> byOpcode;
  std::array<int32_t, 256> byFirstChar{};
  std::array<bool, kOpcodeCount> operandOpcode{};
  // Bytes that occur in the names of records written without arguments.
  std::array<bool, 256> reservedNameByte{};
  // The named records by the first byte of their name, as written (the
  // reserved-name test compares names exactly): a name is looked for only
  // among the records that could be it.
  std::array<std::vector<int32_t>, 256> byExactFirstByte;
};

SymbolIndexes g_indexes;
std::once_flag g_indexesOnce;

// Opcodes of the leaf operands: the compiler pushes their value directly.
constexpr int kOperandOpcodes[] = {1,   3,   4,   6,   7,   10,  11,  17,  18,  29,  40,  41,  99,  144,
                                   145, 155, 171, 179, 180, 190, 191, 400, 516, 517, 553, 560, 561, 562,
                                   563, 564, 565, 566, 567, 576, 640, 641, 642, 643, 644, 645, 646};

// Opcodes 157 to 159 have no record of their own; they stand for IF.
constexpr int kIfConditionOpcodes[] = {157, 158, 159};

void BuildIndexes() {
  SymbolIndexes& ix = g_indexes;
  ix.byOpcode.fill(-1);
  int ifRecord = -1;
  for (int r = 0; r < kExprSymbolCount; ++r) {
    ExprSymbol& s = g_exprSymbolRows[r];
    if (s.opcode > 0 && s.opcode < kOpcodeCount && ix.byOpcode[s.opcode] < 0) ix.byOpcode[s.opcode] = r;
    if (ifRecord < 0 && std::string_view(s.name) == "IF") ifRecord = r;
    // Capacitance records apply to the device classes of the families that
    // supply their value.
    for (int i = 0; i < s.sourceCount; ++i) s.deviceClasses |= DeviceFamilyClass(s.sources[i].family);
    if (s.maxArgs == 0)
      for (const char* p = s.name; *p; ++p) ix.reservedNameByte[static_cast<unsigned char>(*p)] = true;
    if (s.name[0] != 0) ix.byExactFirstByte[static_cast<unsigned char>(s.name[0])].push_back(r);
  }
  for (int op : kIfConditionOpcodes) ix.byOpcode[op] = ifRecord;
  for (int op : kOperandOpcodes) ix.operandOpcode[op] = true;

  // Walk backwards so each entry ends on the first record of its byte.
  for (int r = kExprSymbolCount - 1; r >= 0; --r) {
    unsigned char c = static_cast<unsigned char>(g_exprSymbolRows[r].name[0]);
    if (c != 0) ix.byFirstChar[c] = r;
  }
  ix.byFirstChar[0] = 1;  // marks the index as built
}

unsigned char FoldCase(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

bool EqualNoCase(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == 0 || FoldCase(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i]))
      return false;
  }
  return b[i] == 0;
}

// Walks the records named `name` (without regard to case) from the first-
// character entry of its first byte to the end of the table and returns the
// first for which accept holds, or -1. The nameless internal records are
// reached by opcode only, so an empty name finds nothing.
template <class Accept>
int FindNamed(std::string_view name, Accept accept) {
  if (name.empty()) return -1;
  InitSymbolIndexes();
  for (int r = g_indexes.byFirstChar[static_cast<unsigned char>(name[0])]; r < kExprSymbolCount; ++r) {
    const ExprSymbol& s = g_exprSymbolRows[r];
    if (EqualNoCase(name, s.name) && accept(s)) return r;
  }
  return -1;
}

}  // namespace

std::span<const ExprSymbol> ExprSymbols() {
  InitSymbolIndexes();
  return {g_exprSymbolRows, kExprSymbolCount};
}

const ExprSymbol& ExprSymbolAt(int record) {
  // Callers pass -1 for "no record" (the outermost level of a text, a name
  // that was not found); they read an empty record that matches nothing.
  static constexpr ExprSymbol kNoRecord{"", 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, ""};
  if (record < 0 || record >= kExprSymbolCount) return kNoRecord;
  return ExprSymbols()[record];
}

void InitSymbolIndexes() { std::call_once(g_indexesOnce, BuildIndexes); }

void BuildSymbolIndex() { InitSymbolIndexes(); }

int OpcodeIndex(int opcode) {
  if (opcode < 0 || opcode >= kOpcodeCount) return -1;
  InitSymbolIndexes();
  return g_indexes.byOpcode[opcode];
}

int FirstCharIndex(unsigned char c) {
  InitSymbolIndexes();
  return g_indexes.byFirstChar[c];
}

bool IsOperandOpcode(int opcode) {
  if (opcode < 0 || opcode >= kOpcodeCount) return false;
  InitSymbolIndexes();
  return g_indexes.operandOpcode[opcode];
}

int FindSymbol(std::string_view name) {
  return FindNamed(name, [](const ExprSymbol&) { return true; });
}

int SymbolMinArgs(std::string_view name) {
  int r = FindSymbol(name);
  return r < 0 ? 0 : g_exprSymbolRows[r].minArgs;
}

bool IsNodeListFunction(std::string_view name) {
  return FindNamed(name, [](const ExprSymbol& s) { return (s.flags & kSymbolNodeArguments) != 0; }) >= 0;
}

bool IsFunctionName(std::string_view name) {
  // CASE and the digital DELAY (class 0x80) are argument forms of pin-delay
  // expressions, not functions a user calls.
  return FindNamed(name, [](const ExprSymbol& s) {
           return (s.classes & 0x80) == 0 && (s.minArgs > 0 || (s.kinds & 0x4000000) != 0);
         }) >= 0;
}

bool IsCircuitQuantityFunction(std::string_view name) {
  return FindNamed(name, [](const ExprSymbol& s) {
           return (s.flags & (kSymbolPartArgument | kSymbolNodeArguments)) != 0 && s.minArgs != 0;
         }) >= 0;
}

bool IsReservedSymbolName(std::string_view text, bool anyArgumentForm, int32_t analysisMask) {
  if (text.empty()) return false;
  InitSymbolIndexes();
  if (!anyArgumentForm) {
    for (char c : text)
      if (!g_indexes.reservedNameByte[static_cast<unsigned char>(c)]) return false;
  }
  for (const int32_t r : g_indexes.byExactFirstByte[static_cast<unsigned char>(text[0])]) {
    const ExprSymbol& s = g_exprSymbolRows[r];
    if (analysisMask != 0 && (s.analyses & analysisMask) == 0) continue;
    if (!anyArgumentForm && s.maxArgs != 0) continue;
    if (text == s.name) return true;
  }
  return false;
}

bool IsSymbolInAnalysis(std::string_view name, int analysisType) {
  int r = FindSymbol(name);
  return r >= 0 && (g_exprSymbolRows[r].analyses & AnalysisBit(analysisType)) != 0;
}

bool IsSymbolInAnalysis(std::string_view name) { return IsSymbolInAnalysis(name, CurrentAnalysisType()); }

bool IsImportWaveformName(const ICircuitNames* context, std::string_view name, int pageIndex) {
  if (context && context->IsCircuitName(name, pageIndex)) return false;
  int r = FindSymbol(name);
  return r >= 0 && (g_exprSymbolRows[r].kinds & 0x4000000) != 0;
}

bool IsOperatorOpcode(int opcode) {
  int first = OpcodeIndex(opcode);
  if (first < 0) return false;
  for (int r = first; r < kExprSymbolCount; ++r) {
    const ExprSymbol& s = g_exprSymbolRows[r];
    if (s.opcode == opcode && s.flags == kSymbolOperator) return true;
  }
  return false;
}

void AccumulateUnits(uint64_t& mask, int record) {
  if (record < 0 || record >= kExprSymbolCount) return;
  const uint64_t kinds = ExprSymbolAt(record).kinds;
  constexpr uint64_t kKeepsArgumentUnit = 0x100000000ULL;
  if (kinds & kAnyUnitMask)
    mask |= kinds & kAnyUnitMask;
  else if (!(kinds & kKeepsArgumentUnit))
    mask |= kAnyUnitMask;
}

}  // namespace orvx
