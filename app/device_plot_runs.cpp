#include "app/device_plot_runs.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "app/program_batch_host.h"
#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "engine/analysis/documents/analysis_doc.h"
#include "core/folders/folders.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "plots/curves/branch_titles.h"
#include "plots/limits/limits_doc.h"
#include "plots/numeric_output/level_crossing.h"

namespace orvx {
namespace {
std::string g_plotFolder;
}  // namespace

std::string DevicePlotFolder() {
  if (!g_plotFolder.empty() && IsFolder(g_plotFolder)) return g_plotFolder;
  std::string pattern = TempFolder();
  if (pattern.empty()) return {};
  pattern += "attplot-XXXXXX";
  g_plotFolder = ::mkdtemp(pattern.data()) ? pattern : std::string();
  return g_plotFolder;
}

void RemoveDevicePlotFolder() {
  if (g_plotFolder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(g_plotFolder, ignored);
  g_plotFolder.clear();
}

int RunDevicePlotDeck(ProgramBatchHost& host, const std::string& folder, const DevicePlotSetup& setup,
                      std::vector<DevicePlotCurve>* curves) {
  curves->clear();
  if (folder.empty()) return kErrAccessDenied;
  // The deck names a part by its element letter; the rows follow it.
  const DevicePlotSetup run = DevicePlotDeckSetup(setup);
  const std::string deck = DevicePlotDeck(run, "AttPlot", "");
  if (deck.empty()) return kErrInvalidArgument;
  const std::string path = folder + "/AttPlot.cir";
  CTextFile file;
  if (const int code = ReplaceFileWith(path, file, [&] { return file.WriteRaw(deck.c_str()); })) return code;
  CDoc* circuit = host.OpenCircuitFile(path, kKindSpiceText);
  if (!circuit) return kErrAlreadyReported;
  int code = 0;
  auto* cct = dynamic_cast<CCTDoc*>(circuit);
  // Plot is pressed while the attribute dialog is open, when a document
  // without a view leaves its own file out of the model libraries. This
  // test circuit has no view, and its part's model is in its own deck.
  if (CThread* zero = cct ? GetDocThread(cct) : nullptr) {
    zero->generation.skipDocumentLibrary = 1;
    zero->generation.copiedDocumentLibrary = path;
  }
  // The plot kinds number their analyses as the analysis kinds do.
  const int analysis = setup.analysisKind == kDevicePlotTransient ? kAnalysisTransient
                       : setup.analysisKind == kDevicePlotAC      ? kAnalysisAC
                                                                  : kAnalysisDC;
  host.StartAnalysis(circuit, analysis, false);
  auto* limits = cct ? dynamic_cast<CAnalysisLimitsDoc*>(cct->currentAnalysisDoc) : nullptr;
  if (!host.AnalysisCurrent(circuit) || !limits) {
    code = kErrAlreadyReported;
  } else {
    ApplyDevicePlotSetup(run, *limits);
    // The curves are made from the rows just written, then the run.
    CThread* zero = GetDocThread(cct);
    zero->runPlotDocument = limits;
    code = limits->SetupCurves(zero, true, 0, false);
    if (code == 0) code = limits->RunAnalysis(analysis);
  }
  auto* points = dynamic_cast<CAPDoc*>(limits);
  std::string title;
  if (code == 0 && limits && !setup.titleSuffix.empty()) {
    BranchTitleState state = limits->titleState;
    FillTitleStateFromRun(*limits, state, GetDocThread(cct));
    TitleExpansion all;
    all.allBranches = true;
    title = ExpandTitleMacros(*limits, state, GetDocThread(cct), setup.titleSuffix, all).value_or(std::string());
  }
  if (code == 0 && points) {
    const ColumnReader read = DocumentColumns(*points, GetDocThread(cct));
    for (const PlotWaveform& w : limits->InUseRecords()) {
      DevicePlotCurve curve;
      curve.titleSuffix = title;
      curve.xExpr = w.expressionText[0];
      curve.yExpr = w.expressionText[1];
      // Shown by the part's own name.
      for (std::size_t r = 0; r < run.rows.size() && r < setup.rows.size(); ++r)
        if (run.rows[r].xExp == curve.xExpr && run.rows[r].yExp == curve.yExpr) {
          curve.xExpr = setup.rows[r].xExp;
          curve.yExpr = setup.rows[r].yExp;
        }
      for (std::size_t b = 0; b < w.lastPoint.size(); ++b) {
        std::vector<std::pair<double, double>> run;
        const int first = b < w.firstPoint.size() && w.firstPoint[b] >= 0 ? w.firstPoint[b] : 0;
        for (int i = first; w.lastPoint[b] >= 0 && i <= w.lastPoint[b]; ++i)
          run.emplace_back(read(w.xColumn, i), read(w.yColumn, i));
        curve.branches.push_back(std::move(run));
      }
      curves->push_back(std::move(curve));
    }
  }
  host.CloseDocument(circuit);
  return code;
}

}  // namespace orvx
