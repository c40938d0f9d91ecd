#include "plots/montecarlo/mc_doc.h"

#include <algorithm>
#include <cstdio>

#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"

namespace orvx {

CMCDoc::CMCDoc() {
  kind = kKindMonteCarlo;
  settings.autoTitle = 1;
  // A new window shows its statistics.
  settings.options[0] = 1;
  SetFormatSpec(&settings.formats[0], "2");
  SetFormatSpec(&settings.formats[1], "3");
}

int CMCDoc::UpdateResults() {
  messageText.clear();
  // The last update's error goes; a new one is shown over the histogram.
  RemoveMessageObjects();
  SetFormatSpec(&state.yFormat, "2");
  if (settings.formats[1].text[0]) state.xFormat = settings.formats[1];
  if (!source || settings.expression.empty()) {
    ResetResults();
    return 0;
  }
  const auto* plot = dynamic_cast<const CG2DDoc*>(parentPlot);
  // Only the runs added since the last update are evaluated while a run
  // adds them or the plot keeps its earlier runs; otherwise all again.
  const GlobalRunFlags& flags = RunFlags();
  const bool running = flags.runActive.load() != 0 || flags.runPaused.load() != 0;
  if (!running && !(plot && plot->KeepsRunData())) valuesDone = branchesDone = 0;
  state.KeepValues(valuesDone);
  const int listed = plot ? static_cast<int>(plot->branches.size()) : 0;
  MonteCarloValues collected;
  collected.functionName = settings.expression;
  // Collecting over several runs says which window it updates.
  const bool prompt = branchesDone == 0 && listed > 1;
  if (prompt) {
    char text[400];
    std::snprintf(text, sizeof text, kMcUpdatingPrompt, WindowTitle().c_str());
    Services::Status().SetPrompt(text);
  }
  const int code = source(settings.expression, branchesDone, collected);
  if (prompt) Services::Status().ClearPrompt();
  if (code) {
    ResetResults();
    messageText = collected.error.empty()
                      ? "The expression \"" + settings.expression + "\" could not be evaluated."
                      : collected.error + " (expression " + settings.expression + ")";
    ShowMessageText(messageText);
    return code;
  }
  // The lists grow with the runs listed, however many passes the run made.
  for (std::size_t i = 0; i < collected.values.size(); ++i) {
    const int branch = i < collected.runs.size() ? collected.runs[i] - 1 : branchesDone + static_cast<int>(i);
    const double x1 = i < collected.x1.size() ? collected.x1[i] : 0;
    const double x2 = i < collected.x2.size() ? collected.x2[i] : 0;
    state.AddValue(collected.values[i], branch, x1, x2);
  }
  valuesDone = std::max(valuesDone, state.ValueCount());
  int seen = listed;
  if (!state.runBranch.empty()) seen = std::max(seen, state.runBranch.back() + 1);
  branchesDone = std::max(branchesDone, seen);
  return 0;
}

void CMCDoc::ResetResults() {
  valuesDone = branchesDone = 0;
  state.ClearValues();
}

void CMCDoc::StepBack() {
  if (valuesDone > 0) --valuesDone;
  if (branchesDone > 0) --branchesDone;
}

std::string CMCDoc::TitleBody() const {
  if (!settings.autoTitle && !settings.titleText.empty()) return settings.titleText;
  return settings.expression;
}

std::string CMCDoc::WindowTitle() const { return kMcTitlePrefix + TitleBody(); }

std::optional<std::string> CMCDoc::GetTitleText(int, int, int) { return TitleBody(); }

}  // namespace orvx
