// The analysis set-up of a SPICE text document written back into its text as
// dot commands (.TRAN, .AC, .DC, .NOISE, .TEMP, .STEP, .MC, .PSS, .WATCH,
// .PRINT, .PLOT) when its analysis windows close, and the formatters of
// those commands, which the schematic-to-SPICE export shares.
//
// The limits are the records the statement readers fill
// (`ISpiceTextRunDocuments::StatementTarget`), so a text read, edited in the
// limits dialog and written back reads again to the same limits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/gen/analysis_statements.h"

namespace orvx {

class CThread;

// The undo label of the write-back.
inline constexpr const char* kLimitsChangeUndoLabel = "Analysis limits change";
// The status-bar prompt shown while the limits are written.
inline constexpr int kPromptWritingLimits = 17920;
// The transient range the limits table starts from when the text gave none.
inline constexpr const char* kDefaultTranRange = "1u";

// Variable kind of a DC sweep whose name the export translates.
inline constexpr int kSweepVariableTranslated = 4;

// The part name a netlist export writes for a program name; by default the
// name itself (the exporters register theirs).
using PartExportNamer = std::string (*)(CThread& context, std::string_view name, int dialect);
PartExportNamer SetPartExportNamer(PartExportNamer namer);
std::string ExportPartName(CThread& context, std::string_view name, int dialect);

// ".TRAN <print step> <stop> <start> [<max step>] [UIC]".
std::string FormatTranCommand(const AnalysisStatementLimits& tran, CThread* context);
// ".AC LIN|DEC <count> <low> <high>".
std::string FormatAcCommand(const AnalysisStatementLimits& ac, CThread* context);
// One sweep of .DC: " [LIN|DEC] <name> <start> <stop> <step>" or the list
// form; an evaluation failure leaves the texts as they are and adds the
// error as a ";" comment.
std::string FormatSweepClause(const AnalysisStatementLimits& dc, CThread* context, int nameSlot, int rangeSlot,
                              int method, int variableKind, int dialect);
// ".DC" with the first sweep and, when its method is set, the second.
std::string FormatDcCommand(const AnalysisStatementLimits& dc, CThread* context, int dialect);
// ".NOISE V(<out>[,<ref>]) <source> 10" with its own line feed.
std::string FormatNoiseCommand(const AnalysisStatementLimits& ac, CThread& context, int dialect);
// ".TEMP ..." from the Temp text (one, two or three values).
std::string FormatTempCommand(CThread* context, bool fromStatement, std::string_view temp, int dialect);
// ".WATCH <analysis> <expressions>"; empty without expressions.
std::string FormatWatchCommand(const AnalysisStatementLimits& limits, int analysisType);
// ".PSS N=.. I=.. E=.." when periodic steady state is on; else empty.
std::string FormatPssCommand(const AnalysisStatementLimits& tran);
// One .PLOT line (printed false) of a plot group 1-19, or .PRINT line of
// group 0-19; none when no row is taken. Continuation lines ("\n+ ") are
// counted into *continuations when given.
std::optional<std::string> FormatPrintPlotLine(CThread& context, const AnalysisStatementLimits& limits,
                                               int analysisType, int dialect, bool printed, int* continuations,
                                               int group, bool noise);
// A row's Y expression as SPICE output text; none when it cannot be split.
std::optional<std::string> FormatOutputVariable(CThread& context, std::string_view expression, int dialect,
                                                bool noise);

// CCTDoc's write-back for the current analysis: the old commands of that
// analysis (outside subcircuits) leave the text of the document's page, the
// new ones go where the last of them stood, as one undo step. 0, or 15002
// when the reader could not start (the text is then unchanged).
int WriteLimitsToText(CThread& context);

}  // namespace orvx
