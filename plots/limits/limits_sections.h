// The [Limits] sections of the circuit file: the limit texts of each
// analysis window with its run and sweep options. The limit texts live in
// the analysis limits documents, which the document layer hands out through
// a resolver; the options live in the circuit's analysis settings records.
#pragma once

#include <functional>

#include "engine/gen/export_analysis_lines.h"

namespace orvx {

class CAnalysisLimitsDoc;
class CCirDoc;
class CircuitFileContext;
class SectionFileContext;
class SettingsKeyTable;
struct PlotRow;

// The limits document of an analysis kind of a circuit; null when none.
using LimitsDocResolver = std::function<CAnalysisLimitsDoc*(CCirDoc* circuit, int kind)>;
void SetLimitsDocResolver(LimitsDocResolver resolver);
// What the resolver gives; null without a resolver.
CAnalysisLimitsDoc* LimitsDocOf(CCirDoc* circuit, int kind);

int ReadWriteLimitsSection(CircuitFileContext& file);
// The transient, AC and DC limits of a circuit as a netlist export writes
// them (ranges, points, temperature, maximum step, sweeps and the run
// switches), with its transfer-function output and input, and each
// document as the record the shared statement formatters write (rows,
// stepping, Monte Carlo, watch list). Analyses without a limits document
// stay empty (no line).
CircuitAnalysisLimits ExportLimitsOfCircuit(CCirDoc* circuit);
// The plot rows of an analysis: [WaveForm] sections, one row each. Writing
// (from the [Limits] section of the analysis) gives every row the file
// keeps, the rows before the first a run generated; reading appends one row
// to the analysis the section names (Transient to Stability; others and
// lines before "Analysis" are ignored).
int WriteWaveFormSections(CircuitFileContext& file, CAnalysisLimitsDoc& limits, int kind);
int ReadWriteWaveFormSection(CircuitFileContext& file);
// The key table of a row's own fields for the file's direction and version
// (without "Plt", the curve style and the number formats).
void AddPlotRowKeys(SectionFileContext& file, PlotRow& row, int kind, SettingsKeyTable& table);

// Registers the [Limits] and [WaveForm] handlers with the circuit file's
// section table, and the step that gives a read file's stepping records to
// the plot documents.
void RegisterLimitsSections();

}  // namespace orvx
