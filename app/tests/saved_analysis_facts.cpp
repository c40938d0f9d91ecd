/*
 * Flattens one analysis kind's settings, spread over the record and its run and window parts, into
 * one struct.
 */
#include "app/tests/saved_analysis_facts.h"

#include "circuit/cir_thread.h"
#include "circuit/file/analysis_settings.h"

namespace orvx::testing {

SavedAnalysisFacts SavedAnalysis(const CCirDoc& document, int kind) {
  SavedAnalysisFacts facts;
  const AnalysisSettings* s = document.Analysis(kind);
  // No record: present stays false and the numbers -1, distinct from a stored 0.
  if (!s) return facts;
  // A record whose flag is 0 gives present false, yet the fields below are still copied.
  facts.present = s->settingsPresent != 0;
  facts.sweepType = s->sweepType;
  facts.runOption = s->runOption;
  facts.stateVariables = s->stateVarOption;
  facts.operatingPoint = s->run.operPoint;
  facts.autoScale = s->run.autoScaleRanges;
  facts.xGrids = s->window.display.xAxisGrids;
  facts.yGrids = s->window.display.yAxisGrids;
  facts.minorLogGrids = s->window.display.minorLogGrids;
  facts.sameYScales = s->window.sameYScales;
  facts.objects = s->objects;
  return facts;
}

}  // namespace orvx::testing
