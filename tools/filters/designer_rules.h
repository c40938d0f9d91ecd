// The window-free rules of the filter designer's pages: the Specifications
// fields with their ranges and how a typed text is taken, the automatic
// macro name, which stage-table cells may be edited, the compensating stage
// of a gain edit, the stage swaps, the topologies a stage may use, and the
// ideal response the Bode plot shows. The sheet's windows call these.
#pragma once

#include <string>
#include <vector>

#include "tools/filters/filter_design.h"

namespace orvx {

class CThread;

// One number box of the Specifications page.
struct SpecField {
  int id;
  double low, high;   // inclusive range
  bool checked;       // false: stored without a range check (centre frequencies)
  bool integer;       // an order box
  bool ripple;        // shows 3.0103 under Butterworth
  double* (*number)(FilterSpec&);
  int* (*count)(FilterSpec&);
};
const std::vector<SpecField>& SpecFields();
const SpecField* FindSpecField(int id);
// The box's text for the stored value ("%.16g", integers as integers; a
// ripple box under Butterworth shows 3.0103).
std::string SpecFieldText(const SpecField& field, const FilterSpec& spec);
// Takes a typed text: a number with an engineering suffix or an expression
// (in the context when given); stored only when it evaluates without error
// and lies within the range (orders truncated toward zero). True when
// stored. *shown gets the box's new text: the stored value in "%.17g".
bool ReadSpecField(const SpecField& field, const std::string& text, FilterSpec& spec, CThread* context,
                   std::string* shown);

// "%s_%s_%s_%s_%s" of the type letter, the response letters, the circuit
// letter and the two box texts; no folder, no extension.
std::string AutoMacroBaseName(int type, int response, const std::string& circuit, const std::string& first,
                              const std::string& second);
// The circuit letter of the active sheet: stage 1's topology letter, or "X"
// when another stage uses another topology.
std::string ActiveCircuitLetter(const CFilter& filter, int stages);
// The ids of the two boxes the name uses for the type and its mode.
void AutoMacroBoxes(int type, int mode, int* first, int* second);

// Topology names by code 0..7.
extern const char* const kTopologyMenuNames[8];
// available[k]: stage cell of topology k exists for (zeros, type); returns
// the first available code, or Fleischer-Tow (3) when none is.
int AvailableTopologies(const CFilter& filter, bool hasZeros, bool available[8]);

// The stage table's columns that have a stage meaning.
enum class StageColumn { kNone, kTopology, kGain, kF0, kQ0, kFN };
// Whether a cell of the column may be edited for row (0-based) of a table of
// rows rows, for the design's current type and response.
bool StageCellEditable(const CFilter& filter, StageColumn column, int row, int rows);
// A gain edit of row to gainDb: the stage's linear gain becomes 10^(dB/20)
// and a compensating row (the last editable one, or row 0 when row is that
// one) keeps the design's total gain; with one row the gain stays the total.
// The compensating row, -1 when there is none; *shownDb the edited row's
// value after the rule.
int EditStageGain(CFilter& filter, int row, double gainDb, int rows, double* shownDb);
// 20·log10|g|, -1000 for 0.
double GainDb(double linear);
// Swap of rows a and b: F0 and Q0 together, or FN alone.
void SwapStages(CFilter& filter, StageColumn column, int a, int b);

// The ideal response of the design over the plot range, as the Bode plot
// shows it: frequency, gain (dB, -1000 where |H| is 0 or the evaluation
// fails), phase (degrees, unwrapped) and group delay (seconds, from point 1).
struct IdealResponse {
  std::vector<double> frequency, gain, phase, delay;
};
// 15055 without the definitions the design run writes (none yet), or the
// evaluator's code of the first point that does not compile.
int ComputeIdealResponse(const CFilter& filter, int points, IdealResponse* out);

// The impulse (kind 1) or step (kind 2) response of the ideal transfer
// function at `points` times from 0 over ten periods of the design
// frequency, the span of the generated circuit's transient run.
struct TransientResponse {
  std::vector<double> time, value;
};
// 15055 without a design, or the evaluator's code when H does not evaluate.
int ComputeTransientResponse(const CFilter& filter, int kind, int points, TransientResponse* out);

}  // namespace orvx
