// Small text normalisers the generation readers share, the reader of comma-
// or blank-separated value tuples, and the readers of the point tables of
// table sources (input/output pairs) and frequency-table sources (frequency,
// magnitude, phase triples). The field scanner itself (GetNextField) lives in
// core/text/spice_field.h.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class CThread;
class CDevice;
class CTableSourceRecordBase;
class CTable3SourceRecordBase;
struct DrawingItem;

inline constexpr int kMsgTablePointIncomplete = 10833;
inline constexpr int kMsgTableModelNotFound = 10834;
inline constexpr int kMsgTableEmpty = 10849;
inline constexpr int kMsgMissingBrace = 10818;
inline constexpr int kMsgSurplusParen = 10819;
inline constexpr int kMsgMissingParen = 10847;
inline constexpr int kMsgSurplusBrace = 10857;
// Model type of table models (.MODEL name TABLE [...]).
inline constexpr int kTableModelType = 113;

// Whether a word is a function name for the field scanner: a user function
// of the analysis document (through the hook), a built-in function (unless
// flag 32), a definition of the section, its macro parents or the global
// section; with flag 8 or in netlist export a definition with arguments of
// the current section. Registered with SetCallableNameTest.
int IsCallableNameInCircuit(CThread* context, const char* word, int section, int flags);
// The analysis document's names: 1 a user function, 0 another named
// definition (not callable), -1 unknown there. Set by the analysis layer.
using AnalysisNameTest = int (*)(CThread* context, const char* word);
void SetAnalysisNameTest(AnalysisNameTest test);

// Every carriage return and line feed replaced by a blank.
std::string BlankLineBreaks(std::string text);
// A text of two or more characters that begins and ends with a single quote
// gets "{" and "}" in their place.
void QuotedTextToBraces(std::string& text);
// Mode 1: line breaks become blanks. Other modes: tabs, line feeds, the
// blanks after them and a "+" continuation mark become blanks; ";" comments
// (except ";$OVE" markers) are blanked to the line end; then trimmed.
void NormalizeDefinitionText(std::string& text, int mode);
// Lone line feeds and lone carriage returns become CR LF; 1 when changed.
int ToCrLfInPlace(std::string& text);
// The same into a fixed buffer (cut at its size, always terminated).
int ToCrLfInBuffer(char* buffer, int size);

// Reads up to count fields of text[0, length): each is evaluated into
// values (when given); one "," and blanks after a field are passed. Fewer
// fields than asked without an evaluation error give the text of 10833.
// Returns the position after the last field read, or with an error text the
// last character of the range.
const char* ParseValueList(CThread* context, const char* text, int length, double* values, int count,
                           int section, std::string* errorText);

// Checks the brackets of a table text (10847, 10818, 10819, 10857 reported
// with the part and the bracket; 15055), makes braces parentheses and blanks
// the parentheses of every group that is one point rather than one value.
int CheckTableText(CThread& context, DrawingItem* part, std::string& text);

// Reads all tuples of the text into table (entry 0 repeating the first,
// entry n + 1 the last); without a table only counts. Returns n + 2, or 0
// with an error text (or no progress).
int FillTablePairs(CThread* context, std::vector<double>* table, const char* text, int section,
                   std::string* errorText);
int FillTableTriples(CThread* context, std::vector<double>* table, const char* text, int section,
                     std::string* errorText);

// Hook that makes a failed table a function source (the caller then drops
// the table record); set by the function-source expansion. Returns the
// created device or null with the code.
using TableFallbackMaker = CDevice* (*)(CThread& context, DrawingItem* part, CTableSourceRecordBase& record,
                                        const std::string& tableText, int* code);
void SetTableFallbackMaker(TableFallbackMaker maker);

// The point table of a table source: the given text, else the table model
// the part's MODEL attribute names, else the part's first attribute. The
// points are sorted by input. On an error with a created-device handle the
// table becomes a function source through the fallback maker.
int ReadTableText(CThread& context, DrawingItem* part, CTableSourceRecordBase& record, const char* text,
                  CDevice** created);
// The frequency table of a Table3 source (frequency, magnitude, phase).
int ReadFreqTableText(CThread& context, CTable3SourceRecordBase& record, const char* text, DrawingItem* part);

}  // namespace orvx
