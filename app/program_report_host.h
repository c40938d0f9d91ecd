// The program's report host without windows: messages go into the batch
// report while it is open, and the parts, texts and places they name are
// described from the circuit's own records (part name, macro instance and
// its file, the line of a text deck a part was read from).
#pragma once

#include <string>

#include "ui/services/autorun/autorun.h"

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
};

}  // namespace orvx
