// The program's report host without windows: messages go into the batch
// report while it is open, and the parts, texts and places they name are
// described from the circuit's own records (part name, macro instance and
// its file, the line of a text deck a part or a statement was read from,
// a measurement statement's text and block).
#pragma once

#include <string>

#include "shell/services/autorun/autorun.h"

namespace orvx {

class ProgramReportHost : public BatchReportHost {
 public:
  CThread* CurrentCircuitContext() override;
  bool HasMacroInstances(CThread* context) override;
  bool MacroInstance(CThread* context, int index, ReportMacroInstance* out) override;
  std::string PartName(const DrawingItem* part) override;
  int PartTextLine(const DrawingItem* part) override;
  int PartMacroIndex(const DrawingItem* part) override;
  ReportGridText DescribeGridText(const GridTextItem* text) override;
  ReportSourcePos DescribeSourcePos(const SourcePos* pos) override;
  // A measurement statement: its text, its place and its block.
  ReportMeasure DescribeMeasure(const MeasureStatement* measure) override;
  std::string AnalysisBlockName(int index) override;
  // Without windows there is no error window: the warnings that runs list
  // there (unknown model parameters, values out of range, fired .WARNING
  // conditions) go into the batch report, where they count.
  void AddErrorMessage(const std::string& text, CThread* context, const DrawingItem* part,
                       const GridTextItem* grid, const SourcePos* place, bool raise, bool blankLine) override;
  // An analysis is being started or run.
  bool AnalysisRunActive() override;
  // The context is generating its circuit (reading its text or drawing)
  // and has reported something already: while the error window is shown
  // the later messages of the generation go there without a dialog.
  bool GeneratingCircuit(CThread* context) override;
  // While a Sanity Check runs its messages go into its report.
  bool SanityReportWriting() override;
  void WriteSanityMessage(const std::string& text) override;
  // While a worst-case calculation runs its messages go into its report.
  bool WorstCaseRecording() override;
  void RecordWorstCaseMessage(const std::string& caption, const std::string& text) override;
};

}  // namespace orvx
