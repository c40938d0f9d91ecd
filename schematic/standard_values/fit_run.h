// One run of the fit-to-standard-values command over a circuit: the method,
// the report being built and its counters, and the texts of the report
// (the boxed header and the part-count tables).
#pragma once

#include <cstdint>
#include <string>

#include "circuit/sections.h"
#include "schematic/standard_values/standard_value_fitter.h"

namespace orvx {

class CDoc;
class CThread;

inline constexpr int kFitMethodCombinations = 1851;
inline constexpr int kFitMethodSingle = 1852;
inline constexpr const char* kFitUndoLabel = "Fix To Standard Values";

struct FitRun {
  CThread* document = nullptr;
  bool useCombinations = true;
  bool makeReport = true;
  std::string report;
  int matchedParts = 0;
  int unmatchedValues = 0;
  int totalParts = 0;
  bool skipMarkedParts = false;
  double largestError = 0;
  PartCountList partList;
  // The document whose undo list takes the command's step: the schematic
  // whose parts the context borrows (its snapshot holds the drawing items);
  // the context's own document when null.
  CDoc* undoDocument = nullptr;

  FitRun(CThread* doc, bool combinations, bool reportWanted)
      : document(doc), useCombinations(combinations), makeReport(reportWanted) {}

  // The part-count table of the run's part list for a kind ("" when empty);
  // its total is added to totalParts.
  void PartCountText(std::string& text, int kind);
  // The boxed summary that heads the command's report.
  std::string HeaderText() const;
};

// The process-wide settings of the command.
struct FitCommandSettings {
  int method = kFitMethodCombinations;
  std::int32_t createReport = 1;
};
FitCommandSettings& FitSettings();

}  // namespace orvx
