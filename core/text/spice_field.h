// The SPICE field scanner and comment-aware blank skipping that the netlist
// readers and the core's value helpers share.
#pragma once

namespace orvx {

class CThread;  // simulation context

// Field flags of GetNextField.
enum NextFieldFlags : int {
  kFieldExpression = 1,   // an operator after a part joins the next part to the field
  kFieldComments = 2,     // skip ";" comments, "*" lines and "+" continuations between parts
  kFieldNoTrailing = 4,   // the length ends at the last part (trailing blanks not counted)
  kFieldDefinitions = 8,  // definitions with arguments count as function names
  kFieldEqualsEnds = 16,  // "=" ends the field
  kFieldNoBuiltins = 32,  // built-in function names are not function names
  kFieldAnyCall = 64,     // any word directly followed by "(" is a call
};

// Advances the held pointer over blanks; with the comment flag also over a
// ";" comment to the end of its line, over following lines that begin (after
// blanks) with "*", and over a "+" that begins a following line. Returns the
// number of characters skipped.
int SkipBlanksAndComments(const char** text, int commentFlag);
int SkipBlanksAndComments(char** text, int commentFlag);

// Length (counted from text) of the next field of a SPICE text: a quoted
// '...' text, a bracket group, a number with exponent, or a name joined with
// following operators and operands; copied into out (bounded, terminated)
// when out is given. Never fails.
int GetNextField(CThread* context, const char* text, int section, char* out, int outSize, int flags);

// Length of the operator at the text start, 0 when none.
int OperatorLength(const char* text);

// Decides whether a word is a function name (so "(" after it belongs to the
// field). The expression and netlist layers register the real test; without
// one only kFieldAnyCall makes a call.
using CallableNameTest = int (*)(CThread* context, const char* word, int section, int flags);
void SetCallableNameTest(CallableNameTest test);
int IsCallableName(CThread* context, const char* word, int section, int flags);

}  // namespace orvx
