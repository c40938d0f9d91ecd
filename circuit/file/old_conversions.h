// The conversions that bring a circuit read from an older file up to the
// current program, chosen by the file version and run once after reading.
#pragma once

#include <string>
#include <vector>

#include "circuit/file/circuit_file.h"

namespace orvx {

struct OldAnalysisBlocks;

inline constexpr char kBlankGridText[] = "<Blank Text>";
inline constexpr char kTextMovedNote[] = "** Some text moved to Text area Type Ctrl+G **";
inline constexpr int kComponentTypeMacro = 22;
inline constexpr int kComponentTypeMutual = 123;
inline constexpr int kComponentTypeFunctionSource = 135;
inline constexpr int kComponentTypeAnalogLed = 141;

// After every read. analysis: the old layout's analysis records (null for
// the sectioned layout, whose windows the plot layer converts).
void FixUpLoadedCircuit(CCirDoc* document, CircuitFileContext& file, OldAnalysisBlocks* analysis);
// Macro components: files up to 6.x get their call split into "Param:"
// attributes; newer files have those moved directly behind FILE.
void ConvertOldMacroCalls(CCirDoc* document, CircuitFileContext& file);
// Every LED part's COLOR text with "1n" and "1m" as its fourth and fifth
// values, as files before 9.0 hold them.
void RewriteLedColoursForOldFile(CCirThread& cir);
// One macro call; name and list cache the previous macro's parameter list.
void ConvertOldMacroValue(CCirDoc* document, ComponentItem* part, std::string* cachedName,
                          std::vector<std::string>* cachedList);
// The parameter names of a macro's ".PARAMETERS(...)" line (text pages
// first, then grid texts); empty when the file does not exist.
std::vector<std::string> GetMacroParameterList(CCirDoc* document, const std::string& macroFile);
// "name(v1,v2,...)" from FILE and the "Param:" attributes in the order of
// the macro's list.
std::string MacroValueWithParameters(CCirDoc* document, ComponentItem* part);
// The conversions of version 4.0 files; file gives the open's options.
// 0 or 15002.
int ConvertOldCircuit4(CCirDoc* document, CircuitFileContext& file, OldAnalysisBlocks* analysis);
void ConvertFunctionSourceAttributes(CCirDoc* document);
// The analysis windows of the document take the transient window's
// stepping: its simultaneous option and the texts and flags of the records
// a file addresses.
void CopyTransientStepping(CCirDoc* document);
// A resistor, inductor or capacitor whose value carries "TC" coefficients
// or a "LOT" tolerance gets them as a model of its own: the value keeps the
// rest, MODEL names the new model (prefix and *counter, which counts on) and
// its ".MODEL" line goes to the section's models page.
void ConvertOldModelText(CCirDoc* document, ComponentItem* part, int* counter);

// Pieces of the 4.0 conversions used while reading.
// A 4.0 component's one text line, kept in PART until the 4.0 conversion
// gives out its name and values.
void ApplyVersion4ComponentText(CCirThread& circuit, ComponentItem* part, std::string text);
// ".pin n" -> "Pin" and the letter of n; "^" -> "**" in ".define" lines.
void ConvertVersion4GridText(std::string* text);
// "@" -> blank; in expressions "^" -> "**" and "D(" / "d(" -> "Del(".
void ConvertVersion4CurveText(std::string* text, bool expression);
// A 4.0 curve expression: "db(a)" / "db(a-b)" -> "db(v(a))" / "db(v(a,b))";
// node names joined by "+" and "-" that are no expression alone -> one
// voltage each ("out-in" -> "v(out)-v(in)").
void ConvertVersion4CurveExpression(std::string* text);

}  // namespace orvx
