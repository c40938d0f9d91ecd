// The numeric output file of a plot document's run: its name, opening and
// closing per run case, the header block (page header, "Limits",
// "Warnings", alias list) and the conventions every section writer of the
// file follows. The engine reaches these through the hooks of
// engine/analysis/documents/numeric_output.h (InstallNumericOutputWriters).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/context/numeric_output.h"
#include "engine/devices/device.h"  // kMarkOperatingPointReport

namespace orvx {

struct AnalysisSettings;

class CG2DDoc;
class CThread;

// Message and prompt ids of the file.
inline constexpr int kMsgNumericOutputNameRefused = 12531;
inline constexpr int kPromptWritingNumericOutput = 20900;
inline constexpr int kStrEndOfRunWarning = 13690;
inline constexpr int kStrEndOfRunWarningsEnd = 13691;

// Installs the writers of this folder as the engine's numeric-output hooks.
void InstallNumericOutputWriters();

// "TNO", "ANO", "DNO", "HNO", "INO", "SNO" by analysis kind 0-5; a dynamic
// mode (6 dynamic AC, 7 dynamic DC) gives "DANO"/"DDNO" whatever the kind.
std::string NumericOutputExtension(int analysisKind, int dynamicMode);
// The path a program start with "/NOF <path>" gave (empty: none).
void SetNumericOutputOverride(const std::string& path);
const std::string& NumericOutputOverride();
// A user-chosen name with one of these extensions (case ignored) is refused.
bool IsRefusedNumericOutputName(const std::string& path);
// An output name that came with a circuit file may only name a file inside
// the circuit's folder: an opened circuit must not overwrite (or, when
// empty, delete) any other file. Places path in folder and returns true;
// false (path unchanged) when the name leads out of it, has a drive or the
// circuit has no folder.
bool PlaceInCircuitFolder(std::string& path, const std::string& folder);

// The name a run writes when no name is chosen: the circuit's path with
// the extension replaced (or the "/NOF" path).
std::string DefaultNumericOutputPath(CG2DDoc& plot);
// The file name of the plot document's next run: the default name (the
// circuit's path with the extension replaced, or the "/NOF" path) when
// "Num Out File" is empty, else that name unless refused (message 12531,
// the option cleared, the default used).
std::string GetNumericOutputPath(CG2DDoc& plot);
// Makes the context's stream valid: with useDocumentStream (or case 0 ...)
// the document's own stream, else a side file "<path><case>" owned by the
// context. 0, or the open failure's code (reported with the path; the run
// goes on without output for that context).
int OpenNumericOutput(CG2DDoc& plot, CThread& context, int useDocumentStream);
// CloseNumericOutput for every context of the circuit document.
void CloseContextOutputs(CG2DDoc& plot);
// Removes a numeric output file of at most 2 bytes (the analysis windows of
// its circuit closed) that this session created; true when removed.
bool DeleteEmptyNumericOutput(const std::string& path);

// A section title: the title, a line end, one "=" per character, a line end.
void WriteSectionTitle(std::FILE* stream, const char* title);
std::string SectionTitleText(const std::string& title);
// Appends "*   %-*s   *\r\n" with the formatted arguments.
void AppendBoxedLine(std::string& text, int width, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The file header (Limits, Warnings, alias list once per file; the branch
// title; the operating-point report when asked). Silent for probe mode,
// the filter designer's and the attribute dialog's plots, quiet runs and
// when "Num Out Write" is off.
void WriteNumericOutputHeader(CG2DDoc& plot, CThread& context, int withOperatingPoint, int forceBranchTitle);
// A Monte Carlo run with a "Report When" condition: every branch gets its
// title, whatever the branch-header switch says.
bool ReportWhenInForce(const CG2DDoc& plot);

// ---- the header's sections
// The limits text: "%-*s %s\n" lines (the list window's form "%s\t%s\n"
// when tabbed), then the Monte Carlo and stepping blocks (untabbed only).
std::string ListLimitsText(CG2DDoc& plot, bool tabbed);
void WriteLimitsSection(CG2DDoc& plot, std::FILE* stream);
// "Warnings" and one line per record of kinds 1, 2, 4, 5, 6; each line also
// goes to the error window.
void WriteParameterWarnings(CG2DDoc& plot, std::FILE* stream);
std::string ParameterWarningText(const ModelWarning& warning);
// Kind-3 records at the end of the run.
void WriteEndOfRunWarnings(CG2DDoc& plot, std::FILE* stream);
// "Alias:" and "%s=%s" per printed curve with an alias.
void WriteAliasList(CG2DDoc& plot, std::FILE* stream);

// End of run: end-of-run warnings into the document stream, every context
// stream closed, the document stream closed, the noise side files removed.
void FinishNumericOutput(CG2DDoc& plot);
// The "Num Out" settings of an analysis as a circuit file holds them, taken
// into the plot document's numeric-output settings. A file name read from
// a file stays a file's name (kept inside the circuit's folder); a name the
// user typed in this session is not replaced.
void TakeNumericOutputSettings(const AnalysisSettings& file, NumericOutputSettings& out);
// Before a save, the other way: the settings the document runs with, so
// that the file (and a batch run of it) writes what the desktop wrote.
void GiveNumericOutputSettings(const NumericOutputSettings& in, AnalysisSettings& file);

// Closes and removes the context's noise side file.
void CloseNoiseFile(CThread& context);

}  // namespace orvx
