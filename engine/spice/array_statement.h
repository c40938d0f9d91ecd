// Reading and evaluating ".ARRAY" and ".VAR" statements: the records of a
// section (engine/context/array_records.h), their dimensions and element
// values, and the name checks shared with the measurement statements.
#pragma once

#include <string>
#include <string_view>

#include "engine/context/array_records.h"
#include "expr/compiler/expr_circuit.h"

namespace orvx {

class CThread;

inline constexpr int kMsgDimensionNotPositive = 10448;
inline constexpr int kMsgTooManyDimensions = 10449;
inline constexpr int kMsgEmptyDimension = 10451;
inline constexpr int kMsgTextAfterValues = 10934;
inline constexpr int kMsgStatementWithoutName = 10935;
inline constexpr int kMsgNameInUse = 10936;
inline constexpr int kMsgValueMisplaced = 10937;
inline constexpr int kMsgBracesUnbalanced = 10938;
inline constexpr int kMsgTooManyValues = 10939;
inline constexpr int kMsgTextAfterValue = 10940;
inline constexpr int kMsgDimensionsNotClosed = 10941;
inline constexpr int kMsgVarWithoutEquals = 11010;

// Evaluation modes.
inline constexpr int kArrayDefine = 0;   // on reading: non-constant elements keep a message
inline constexpr int kArrayCheck = 1;    // checking pass: owned records only, nothing kept
inline constexpr int kArrayCompile = 2;  // generation: every element compiled
inline constexpr int kArrayCompileForgiving = 3;

// The records of the context's current section.
ArrayList& CurrentArrays(CThread& context);

// CThread::ReadArrayStatement: one .ARRAY or .VAR line; 0 without doing
// anything for another line. The new record's index goes to *index (-1 on
// failure).
int ReadArrayStatement(CThread& context, std::string_view line, const SourcePos& place, int* index);
// CThread::EvaluateArray / EvaluateArrays (every record of the current
// section, stopping at the first error).
int EvaluateArray(CThread& context, int record, int scope, int mode);
int EvaluateArrays(CThread& context, int scope, int mode);
// CThread::FindArray: index among the section's records of that scope; -1.
int FindArray(CThread& context, int section, std::string_view name, int scope);
int IsArrayName(CThread& context, std::string_view name, int scope);
// CThread::CheckStatementName: the name checks of a statement that names an
// array, variable or measurement (keyword: its dot-keyword row). 0, or
// 15055 after a message.
int CheckStatementName(CThread& context, std::string_view name, const SourcePos& place, int keyword);
// The records as definitions of expressions: a name found in the scope or
// the scopes that contain it (the record is marked used) and the definition
// of an index, for the compiler; the evaluator reads the elements through
// the table published after compiling (one entry per record of the current
// section, in order, pointing at the compiled elements).
ExprDefinition FindArrayDefinition(CThread& context, std::string_view name, int scope);
ExprDefinition ArrayDefinitionAt(CThread& context, int index);
void PublishArrayDefinitions(CThread& context);
// CThread::FreeArrays: the section's records.
void FreeArrays(CThread& context, int section);

// The value text with redundant braces and parentheses removed and groups
// flattened into one list.
std::string NormalizeArrayText(std::string_view text);

}  // namespace orvx
