// Any bytes as the value text of an independent source (evaluated, split
// into texts and into spans) and as the point file a piece-wise linear
// source reads: fields, tolerances, the PWL keywords and repeat blocks; the
// records read are then built into the run's tables (PWL repeats, NOISE),
// given their defaults and breakpoints, and looked up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "core/folders/folders.h"
#include "devices/sources/independent_sources.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/thread.h"
#include "engine/devices/source_records.h"
#include "engine/gen/source_values.h"
#include "fuzz_root.h"

namespace {

// What a transient run does with a source record: tables, defaults,
// breakpoints and a few lookups.
void PlayRecord(orvx::CThread& context, orvx::CIndependentSourceRecord& record) {
  using namespace orvx;
  context.stopTime = 1e-6;
  context.digitalTimeStep = context.stopTime * 1e-9;
  context.outputPoints = 51;
  context.analysisKind = kAnalysisTransient;
  BreakpointPreferences().excessiveSourcePointsWarning = 1;
  BuildSourceTable(context, record, true);
  if (BuildSourceTable(context, record, false) != 0) return;
  ApplySourceDefaults(context, record, SourcePrintStep(context, context.outputPoints));
  CheckPulseParameters(context, record);
  for (double time : {0.0, 1e-9, 0.5e-6, 1e-6, 2e-6}) {
    context.time = time;
    EvaluateSpiceSource(context, record);
  }
  context.breakpoints.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::WriteRootFile("points.txt", data, size);
  CThread context;
  ComponentItem* part = context.NewComponent();
  SetAttribute(part, kAttrIdPart, "V1");
  part->place.macroInstance = 1;
  {
    CIndependentSourceRecord record;
    if (ParseSourceValue(context, &record, nullptr, input, true, nullptr, part, "VALUE:", 0) == 0)
      PlayRecord(context, record);
  }
  SourceFieldTexts texts;
  ParseSourceValue(context, nullptr, nullptr, input, false, &texts, part, nullptr, 0);
  SourceFieldSpans spans;
  ParseSourceValue(context, nullptr, &spans, input, false, nullptr, part, nullptr, 0);
  for (const SourceFieldSpan& span : spans)
    if (span.start > span.end || span.end > static_cast<int>(input.size())) __builtin_trap();
  {
    CIndependentSourceRecord record;
    const std::string file = "PWL TIME_SCALE_FACTOR 2 FILE \"" + RootFolderPath("points.txt") + "\"";
    if (ParseSourceValue(context, &record, nullptr, file, true, nullptr, part, "VALUE:", 0) == 0)
      PlayRecord(context, record);
  }
  context.FreeAllObjects();
  return 0;
}
