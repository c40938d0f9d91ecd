#include "plots/montecarlo/mc_doc.h"

#include <cstdio>

#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "engine/context/documents.h"

namespace orvx {

CMCDoc::CMCDoc() {
  kind = kKindMonteCarlo;
  settings.autoTitle = 1;
  SetFormatSpec(&settings.formats[0], "2");
  SetFormatSpec(&settings.formats[1], "3");
}

int CMCDoc::UpdateResults() {
  state.ClearValues();
  messageText.clear();
  SetFormatSpec(&state.yFormat, "2");
  if (settings.formats[1].text[0]) state.xFormat = settings.formats[1];
  if (!source || settings.expression.empty()) return 0;
  MonteCarloValues collected;
  collected.functionName = settings.expression;
  // Collecting over several runs says which window it updates.
  const auto* plot = dynamic_cast<const CG2DDoc*>(parentPlot);
  const bool prompt = plot && plot->branches.size() > 1;
  if (prompt) {
    char text[400];
    std::snprintf(text, sizeof text, kMcUpdatingPrompt, WindowTitle().c_str());
    Services::Status().SetPrompt(text);
  }
  const int code = source(settings.expression, collected);
  if (prompt) Services::Status().ClearPrompt();
  if (code) {
    messageText = collected.error.empty()
                      ? "The expression \"" + settings.expression + "\" could not be evaluated."
                      : collected.error + " (expression " + settings.expression + ")";
    return code;
  }
  // The lists grow with the runs listed, however many passes the run made.
  for (std::size_t i = 0; i < collected.values.size(); ++i) {
    const int branch = i < collected.runs.size() ? collected.runs[i] - 1 : static_cast<int>(i);
    const double x1 = i < collected.x1.size() ? collected.x1[i] : 0;
    const double x2 = i < collected.x2.size() ? collected.x2[i] : 0;
    state.AddValue(collected.values[i], branch, x1, x2);
  }
  return 0;
}

std::string CMCDoc::TitleBody() const {
  if (!settings.autoTitle && !settings.titleText.empty()) return settings.titleText;
  return settings.expression;
}

std::string CMCDoc::WindowTitle() const { return kMcTitlePrefix + TitleBody(); }

std::optional<std::string> CMCDoc::GetTitleText(int, int, int) { return TitleBody(); }

}  // namespace orvx
