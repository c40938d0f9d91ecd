// Generation's measurement pass: the statements kept while the netlist was
// read are parsed at its end.
#include <string>
#include <string_view>

#include "engine/analysis/measure/measure_compile.h"
#include "engine/analysis/measure/measure_run.h"
#include "engine/analysis/measure/measure_statement.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"

namespace orvx {

void InstallMeasurementPasses() {
  InstallMeasureCompiler();
  RegisterGenPass(GenPass::kSetUpMeasurements, [](CThread& c, int) { return ParseStoredMeasures(c); });
  RegisterGenPass(GenPass::kClearMeasures, [](CThread& c, int) {
    ClearMeasures(c);
    return 0;
  });
  // Measurement statements are kept and parsed at the end of generation;
  // inside a .BEGIN_MEASURE block they belong to the block.
  RegisterSetUpReader(SetUpReader::kMeasure, [](CThread& c, std::string_view line, const PlaceRecord& place) {
    return StoreMeasureText(c, std::string(line), AsSourcePos(place));
  });
  RegisterSetUpReader(SetUpReader::kMeasureInBlock,
                      [](CThread& c, std::string_view line, const PlaceRecord& place) {
                        return AddMeasureBlockLine(c, std::string(line), AsSourcePos(place), c.measureBlockRow);
                      });
  RegisterSetUpReader(SetUpReader::kBeginMeasure, [](CThread& c, std::string_view line, const PlaceRecord& place) {
    int block = -1;
    const int rc = ParseMeasureBlockHeader(c, std::string(line), AsSourcePos(place), &block);
    c.measureBlockRow = block;
    return rc;
  });
}

}  // namespace orvx
