// Derived indexes of the expression symbol table (opcode index, first-
// character index, operand opcodes, device classes of the capacitance
// records) and the name queries the rest of the program asks of the table.
// Name queries compare without regard to case and return the first record
// in table order.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvx {

// Builds every derived index once; later calls (from any thread) return at
// once. Called by the application's start-up; every query below also calls
// it, so no reader ever sees a half-built index.
void InitSymbolIndexes();
// The first-character index; built together with the others.
void BuildSymbolIndex();

// Record number of the first record with the opcode (157 to 159 give IF),
// -1 when none or when the opcode is out of range. Opcode 0 is never indexed.
int OpcodeIndex(int opcode);
// First record whose name begins with the byte; 0 for bytes that begin no
// name. Entry 0 is 1 once the index is built.
int FirstCharIndex(unsigned char c);
// Opcodes whose evaluation pushes a value (leaf operands) for the compiler.
bool IsOperandOpcode(int opcode);

// Record number of the first record of that name, or -1.
int FindSymbol(std::string_view name);
// minArgs of the record FindSymbol finds, 0 when there is none.
int SymbolMinArgs(std::string_view name);
// A record of that name whose arguments may be node names.
bool IsNodeListFunction(std::string_view name);
// A record of that name written with arguments (or a waveform-import name)
// that is not the CASE function or the digital DELAY; false for "".
bool IsFunctionName(std::string_view name);
// A circuit quantity of that name written with arguments.
bool IsCircuitQuantityFunction(std::string_view name);
// Whether a part or define name would clash with a name of the table:
// a record available in one of the analyses of analysisMask (any record when
// it is 0) that is written without arguments (any record when
// anyArgumentForm), with exactly that spelling.
bool IsReservedSymbolName(std::string_view text, bool anyArgumentForm, int32_t analysisMask);
// Whether the record of that name is available in the analysis type
// (-1: no analysis); the one-argument form uses the current analysis type.
bool IsSymbolInAnalysis(std::string_view name, int analysisType);
bool IsSymbolInAnalysis(std::string_view name);

// What a simulation context knows of its circuit's names (the context
// itself comes with the engine).
class ICircuitNames {
 public:
  virtual ~ICircuitNames() = default;
  virtual bool IsCircuitName(std::string_view name, int pageIndex) const = 0;
};
// A waveform-import name (CURVEX, IMPORT, ...) that the circuit does not
// define for itself. A null context knows no circuit names.
bool IsImportWaveformName(const ICircuitNames* context, std::string_view name, int pageIndex);

// Whether a record with that opcode, from its first record on, is an operator.
bool IsOperatorOpcode(int opcode);

// Unit bits an expression can carry: volts to watts, tesla, amperes per metre.
inline constexpr uint64_t kAnyUnitMask = 0x300003ffffULL;
// Ors the record's unit bits into the mask; a record without unit bits that
// does not keep its argument's unit makes the mask "any unit".
void AccumulateUnits(uint64_t& mask, int record);

}  // namespace orvx
