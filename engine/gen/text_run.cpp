/*
 * Runs the text of a SPICE document as a whole, after putting the documents around it into their
 * starting state. ProcessSpiceDocument reaches those documents only through the registered
 * ISpiceTextRunDocuments object, so the same path works headless, where the calls do nothing.
 * After the run, the tranRead and opRead flags in context.subcktReader decide what the document is
 * told. Two smaller readers expand their texts through the same definitions table: one looks for
 * noise outputs in AC plot rows, the other records initial conditions from grid texts.
 */
#include "engine/gen/text_run.h"

#include <atomic>

#include "circuit/file/settings_keys.h"
#include "circuit/grid_text.h"
#include "core/errors/result_codes.h"
#include "core/files/text_file.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/text/token_line.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/gen/analysis_statements.h"
#include "engine/gen/subckt_reader.h"

namespace orvx {

namespace {

constexpr int kFirstExpandingDialect = 19602;
constexpr int kLastExpandingDialect = 19605;

std::atomic<ISpiceTextRunDocuments*> g_documents{nullptr};

// The source-name index of the context's document.
int DocumentSourceIndex(CThread& context) {
  // An index already set on the context wins, and the path is registered only when there is none.
  // The result -1 stands for a document without a name, which the callers turn into an empty
  // string.
  if (context.fileNameIndex >= 0) return context.fileNameIndex;
  if (context.ownerDocument && !context.ownerDocument->pathName.empty())
    return AddSourceName(context.ownerDocument->pathName.c_str());
  return -1;
}

}  // namespace

ISpiceTextRunDocuments& SpiceTextRunDocuments() {
  // The fallback lives until the program ends, so callers get a usable object whether or not one
  // is registered.
  static ISpiceTextRunDocuments headless;
  ISpiceTextRunDocuments* documents = g_documents.load();
  return documents ? *documents : headless;
}

void SetSpiceTextRunDocuments(ISpiceTextRunDocuments* documents) { g_documents.store(documents); }

int ProcessSpiceDocument(CThread& context) {
  ISpiceTextRunDocuments& documents = SpiceTextRunDocuments();
  // A run context (filled from context 0 for the cases of a run) generates
  // the same circuit from the same text, but the documents around it are
  // context 0's: it neither sets them back nor writes what it read.
  if (context.contextIndex > 0) {
    const int sourceIndex = DocumentSourceIndex(context);
    CTextFile top;
    if (const int r = OpenOwnDocumentText(context, top, sourceIndex)) return r;
    context.subcktReader.topLevelFromDocument = true;
    const char* name = sourceIndex >= 0 ? GetSourceName(sourceIndex) : nullptr;
    return RunSpiceText(context, top, name ? name : "");
  }
  const int analysis = documents.SelectedAnalysis(context);
  const bool regenerating = context.regeneratingSections != 0;
  documents.ClearTextList(context, -1);
  // With no analysis chosen (-1), no analysis document is touched. While sections are being
  // regenerated, the stepping records, limits and run counter keep their values.
  if (analysis >= 0) {
    documents.ClearTextList(context, analysis);
    if (!regenerating) documents.ClearSteppingRecords(context, analysis);
  }

  const int sourceIndex = DocumentSourceIndex(context);
  CTextFile top;
  // The limits are reset only once the text has opened, so a failed open leaves them as they were.
  // The text lists are already empty by then.
  if (const int r = OpenOwnDocumentText(context, top, sourceIndex)) return r;
  if (!regenerating && analysis >= 0) {
    documents.ResetAnalysisLimits(context, analysis);
    documents.SetPssDefaults(context, analysis);
    documents.ResetRunCounter(context, analysis);
  }

  if (AnalysisStatementTarget* target = documents.StatementTarget(context))
    target->sensitivityOutputs.clear();

  SubcktReaderState& state = context.subcktReader;
  state.topLevelFromDocument = true;
  const char* name = sourceIndex >= 0 ? GetSourceName(sourceIndex) : nullptr;
  int result = RunSpiceText(context, top, name ? name : "");
  // The .PLOT and .PRINT lines become rows once the whole text is read.
  if (result == 0) result = ApplyPlotCommands(context);
  if (analysis >= 0) {
    // The operating-point-only flag needs a run without errors, whereas opRead is passed on after
    // a failed run too.
    if (result == 0 && !state.tranRead && state.opRead) documents.SetOperatingPointOnly(context);
    documents.SetOperatingPointRead(context, analysis, state.opRead);
  }
  return result;
}

bool PlotRowsUseNoise(CThread& context, int analysisKind, int dialect) {
  if (analysisKind != kAnalysisAC) return false;
  TokenLine fields;
  for (const AnalysisPlotRowText& row : SpiceTextRunDocuments().PlotRows(context, analysisKind)) {
    if (str_trim_blanks(row.plotGroup).empty() || str_trim_blanks(row.yExpression).empty()) continue;
    std::string expression = row.yExpression;
    if (dialect >= kFirstExpandingDialect && dialect <= kLastExpandingDialect && context.definitions) {
      std::string expanded;
      // A failed or empty expansion is no error here: the expression is then examined as it was
      // written.
      if (context.definitions->Substitute(expanded, 1, expression, 0, kSubstEvaluate, 0, nullptr, -1) == 0 &&
          !expanded.empty())
        expression = std::move(expanded);
    }
    if (fields.Split(expression.c_str(), 0)) continue;
    for (int i = 0; i < 2; ++i) {
      const std::string_view field = fields.Token(i);
      if (str_equal_nocase(field, "INOISE") || str_equal_nocase(field, "ONOISE")) return true;
    }
  }
  return false;
}

std::optional<std::string> ReadInitialConditionText(CThread& context, const GridTextItem& text) {
  if (!text.block.text) return std::nullopt;
  std::string line = text.block.text;
  if (context.definitions) {
    std::string expanded;
    if (context.definitions->Substitute(expanded, text.place.macroInstance, line, 0, kSubstEvaluate, 0,
                                        nullptr, -1) == 0 &&
        !expanded.empty())
      line = std::move(expanded);
  }
  // The split overwrites the context's shared tokenLine. It comes before the recording, so a text
  // that cannot be split records no condition.
  if (context.tokenLine.Split(line.c_str(), kTokenAnyNameChar)) return std::nullopt;
  SourcePos place;
  PlaceOfGridText(&place, &text);
  if (context.nodeConditions.RecordNodeCondition(line.c_str(), place)) return std::nullopt;
  return line;
}

}  // namespace orvx
