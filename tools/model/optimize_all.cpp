// The optimize-all run: every graph of every part with every method of its
// settings, and the percent-error table written beside the document.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "tools/model/fit_runner.h"
#include "tools/model/mdl_run_host.h"

namespace orvx {
namespace {

// One column for each possible method and one for the "Error" column after them.
constexpr int kColumns = kMaxMethodListEntries + 1;

// Two or more methods get an extra column for the best error: one method gives 1 column, three
// give 4.
int MethodColumns(const MdlGraph& graph) {
  const int n = std::min(graph.EffectiveSettings().methods.Count(), kMaxMethodListEntries);
  return n + (n >= 2 ? 1 : 0);
}

const char* ColumnName(const MdlGraph& graph, int column) {
  const MethodList& methods = graph.EffectiveSettings().methods;
  const int n = std::min(methods.Count(), kMaxMethodListEntries);
  if (column >= n) return "Error";
  const char* name = MdlMethodName(methods[column].method);
  return name ? name : "";
}

// Decides whether neighbouring parts share one header and one average line. A missing graph on
// either side counts as different.
bool SameGroup(const MdlPart& a, const MdlPart& b) {
  if (a.type != b.type || a.graphCount != b.graphCount) return false;
  for (int g = 0; g < a.graphCount; ++g) {
    const MdlGraph* ga = a.GetGraph(g);
    const MdlGraph* gb = b.GetGraph(g);
    if (!ga || !gb || !ga->EffectiveSettings().SameMethods(gb->EffectiveSettings())) return false;
  }
  return true;
}

// The All columns: graph 0's columns when the part has two or more graphs
// that all list graph 0's methods; else none.
int AllColumns(const MdlPart& part) {
  const MdlGraph* first = part.GetGraph(0);
  if (part.graphCount < 2 || !first) return 0;
  for (int g = 1; g < part.graphCount; ++g) {
    const MdlGraph* graph = part.GetGraph(g);
    if (!graph || !graph->EffectiveSettings().SameMethods(first->EffectiveSettings())) return 0;
  }
  return MethodColumns(*first);
}

// Callers pass a width of 7, which lines the numbers up with the header cells; longer text is cut
// at the buffer's end, not overrun.
std::string Cell(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string TextCell(const char* text) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%7s", text);
  return buffer;
}

// Sums over the parts of one group, by graph and column. The all members add up each part's own
// average over its graphs, and rows counts the finished parts.
struct GroupSums {
  double sum[kMdlMaxGraphs][kColumns] = {};
  int count[kMdlMaxGraphs][kColumns] = {};
  double allSum[kColumns] = {};
  int allCount[kColumns] = {};
  int rows = 0;
};

void WriteGroupHeader(CTextFile& file, const MdlPart& part, bool first) {
  if (!first) file.WriteRaw("\n\n");
  if (part.IsUser()) {
    file.WriteRaw("Device: User\n");
  } else {
    std::string name = GetModelTypeName(ModelTypeOfPart(part.type, part.polarity));
    if (name.size() > 19) name.resize(19);
    file.Printf("Device: %s\n", name.c_str());
  }
  // The label fills the ten characters that the part name takes in each row, and each column after
  // it is seven wide in both lines.
  std::string numbers = "Part Name ";
  std::string names(10, ' ');
  char cell[32];
  for (int g = 0; g < part.graphCount; ++g) {
    const MdlGraph* graph = part.GetGraph(g);
    if (!graph) continue;
    for (int c = 0; c < MethodColumns(*graph); ++c) {
      std::snprintf(cell, sizeof cell, "     %2d", g);
      numbers += cell;
      std::snprintf(cell, sizeof cell, " %6s", ColumnName(*graph, c));
      names += cell;
    }
  }
  const int all = AllColumns(part);
  for (int c = 0; c < all; ++c) {
    numbers += "    All";
    std::snprintf(cell, sizeof cell, " %6s", ColumnName(*part.GetGraph(0), c));
    names += cell;
  }
  file.Printf("%s\n%s\n", numbers.c_str(), names.c_str());
}

}  // namespace

// Runs the parts in document order and writes a row for each, with a header where a group starts
// and an average where it ends. Esc, the stop flag or a failed fit ends the run early, but the
// rows so far are still committed. The selected part, each part's current graph and the stop flag
// outside a batch are put back at the end or reset.
void MdlFitRunner::OptimizeAllParts(const std::string& documentPath) {
  MdlRunHost& host = GetMdlRunHost();
  doc.modified = true;
  std::string path = documentPath;
  SetFileExtension(path, "opt");
  CTextFile file;
  // Rows go to the pending file, and the table at path is only settled by the commit at the end.
  PendingFile pending;
  if (const int rc = OpenPendingTextFile(path, file, pending)) {
    ReportMessage(nullptr, 0, "fE", path.c_str(), rc);
    return;
  }
  file.Printf("Percent Error Analysis For %s\n", documentPath.c_str());
  const std::string company = host.CompanyName(), user = host.UserName();
  if (!company.empty() || !user.empty()) file.Printf("%s %s\n", company.c_str(), user.c_str());
  const std::string stamp = host.DateTimeStamp();
  if (!stamp.empty()) file.Printf("%s\n", stamp.c_str());
  file.WriteRaw("\n           Graph Number\n");
  // The answer is ignored: reading the key clears an earlier press, which would otherwise stop the
  // run after its first graph.
  host.EscapePressed();
  // In a batch the flag may already hold a stop meant for the whole batch, so it is left alone.
  if (!host.AutoRunActive()) host.SetStopFlag(false);

  MdlPart* savedPart = doc.currentPart;
  bool aborted = false;
  GroupSums group;
  runInProgress = true;
  for (int pi = 0; pi < doc.PartCount() && !aborted; ++pi) {
    MdlPart& part = *doc.Part(pi);
    const MdlPart* previous = pi > 0 ? doc.Part(pi - 1) : nullptr;
    if (!previous || !SameGroup(*previous, part)) {
      group = GroupSums{};
      WriteGroupHeader(file, part, pi == 0);
    }
    SanitisePartName(part.name);
    SelectPart(&part);
    if (part.type == kMdlOpamp)
      CheckOpampParameters(&file);
    else if (host.AutoRunOutputOpen())
      SetDefaultParameters(part, false);
    const int allColumns = AllColumns(part);
    // The loop below moves the current graph and the shown flags, so both are saved for the end of
    // the part.
    const int savedGraph = doc.currentGraph[part.type];
    const std::int32_t* savedFlag = ShownFlagOf(doc, part, savedGraph);
    const std::int32_t savedShown = savedFlag ? *savedFlag : 0;
    std::string row;
    double partSum[kColumns] = {}, addSum[kMdlMaxGraphs][kColumns] = {};
    int partCount[kColumns] = {}, addCount[kMdlMaxGraphs][kColumns] = {};
    // The second pass runs only for a MOSFET whose graph 2 ends the first at 50 percent or more.
    // The row and all sums start over, so nothing from the first pass is counted twice.
    for (int pass = 0; pass < 2; ++pass) {
      char name[32];
      std::snprintf(name, sizeof name, "%-10.10s", part.name.c_str());
      row = name;
      std::fill(std::begin(partSum), std::end(partSum), 0.0);
      std::fill(std::begin(partCount), std::end(partCount), 0);
      for (auto& r : addSum) std::fill(std::begin(r), std::end(r), 0.0);
      for (auto& r : addCount) std::fill(std::begin(r), std::end(r), 0);
      bool again = false;
      for (int j = 0; j < part.graphCount && !aborted; ++j) {
        if (!part.GetGraph(j)) continue;
        MdlGraph& graph = *part.GetGraph(j);
        doc.currentGraph[part.type] = j;
        host.SetModePane(kStrMdlFitting);
        graph.startTick = 0;
        const OptimizerSettings& settings = graph.EffectiveSettings();
        const int methods = std::min(settings.methods.Count(), kMaxMethodListEntries);
        // Grown, never shrunk, so that index m is valid for each method below.
        if (static_cast<int>(graph.results.size()) < methods)
          graph.results.resize(static_cast<std::size_t>(methods));
        std::vector<bool> ran(static_cast<std::size_t>(methods), false);
        if (graph.paramCount > 0) {
          if (PrepareGraphRun(part, j, true) == 0) {
            double best = kMdlNoBestError;
            double bestVector[kMdlMaxSlots] = {};
            bool haveBest = false, ranAny = false;
            // The copy of the best vector must fit the parameters, the slots and bestVector, so
            // the smallest of the three limits it.
            const int k =
                std::min(std::min(graph.paramCount, static_cast<int>(graph.slots.size())), kMdlMaxSlots);
            for (int m = 0; m < methods && !aborted; ++m) {
              const int code = settings.methods[m].method;
              // A method that does not apply keeps its ran entry false and prints as "...".
              if (!graph.MethodApplies(code, part.type, j)) continue;
              graph.runningMethod = code;
              char prompt[256];
              std::snprintf(prompt, sizeof prompt, "%s Optimizer %s %s",
                            MdlMethodName(code) ? MdlMethodName(code) : "", part.name.c_str(),
                            GetGraphMenuName(part, graph).c_str());
              host.SetPromptText(prompt);
              // Paired with the decrement after the repeats; an abort leaves only the inner loop,
              // so the count is still taken back.
              AdjustRunningOptimizerMethods(1);
              // Later methods start from fresh parameters when the settings ask for it. The second
              // pass over MOSFET graph 2 is exempt and goes on from the values it has.
              if (ranAny && settings.initializeEach && !(part.type == kMdlMosfet && j == 2 && pass == 1)) {
                InitGraphParameters(part, j);
                host.RedrawGraphs(-1, true);
              }
              graph.startTick = static_cast<std::int32_t>(host.TickCount());
              // Powell is run three times in a row on built-in parts, each run following on from
              // the last; other methods and user parts get one.
              const int repeats = code == kMethodPowell && !part.IsUser() ? 3 : 1;
              for (int r = 0; r < repeats; ++r) {
                host.ScrollDataToTop();
                // Leaves only the graph being fitted shown.
                for (int s = 0; s < part.graphCount; ++s)
                  if (std::int32_t* flag = ShownFlagOf(doc, part, s)) *flag = s == j ? 1 : 0;
                host.Relayout(3);
                // A graph of style 1 skips the fit, yet its method is still marked as run below.
                if (graph.style != 1 && OptimizeGraph(code, m) != 0) {
                  aborted = true;
                  break;
                }
              }
              AdjustRunningOptimizerMethods(-1);
              ranAny = true;
              ran[static_cast<std::size_t>(m)] = true;
              const double error = graph.results[static_cast<std::size_t>(m)].error;
              // The strict comparison keeps the earlier method on a tie.
              if (error < best) {
                best = error;
                haveBest = true;
                std::copy(doc.workValues, doc.workValues + k, bestVector);
              }
            }
            EndUserRun(part);
            // The last method need not be the best, so the vector saved at the lowest error is the
            // one transferred: after errors of 4.0, 2.5 and 3.1 the second method's values are
            // kept.
            if (haveBest) {
              part.TransferParameters(j, true, bestVector, part.values.data());
              part.TransferParameters(j, false, doc.workValues, part.values.data());
              doc.percentError[j] = best;
            }
          } else {
            EndUserRun(part);
          }
          RefreshAfterFit();
          graph.runningMethod = kMdlIdleMethod;
        }
        // Leaves the graph loop before this graph is added to the row, since the second pass
        // begins again at graph 0. That pass goes on whatever its error is.
        if (!aborted && pass == 0 && part.type == kMdlMosfet && j == 2 && doc.percentError[2] >= 50) {
          again = true;
          break;
        }
        const int columns = MethodColumns(graph);
        std::vector<double> values(static_cast<std::size_t>(columns), 0.0);
        std::vector<bool> counts(static_cast<std::size_t>(columns), false);
        // Fewer than two points give no meaningful error, so each column shows dots and nothing
        // enters the sums.
        if (graph.pointCount < 2) {
          for (int c = 0; c < columns; ++c) row += "    ...";
        } else {
          if (part.type == kMdlOpamp) {
            for (MethodResult& r : graph.results) r.error = 0;
            doc.percentError[j] = 0;
          } else {
            ComputePercentError();
          }
          for (int m = 0; m < methods; ++m) {
            const double e = graph.results[static_cast<std::size_t>(m)].error;
            if (graph.paramCount <= 0) {
              row += TextCell("NA");
            } else if (!ran[static_cast<std::size_t>(m)]) {
              row += TextCell("...");
            } else {
              row += TextCell(Cell("% 7.1f", e).c_str());
            }
            values[static_cast<std::size_t>(m)] = e;
            counts[static_cast<std::size_t>(m)] =
                graph.MethodApplies(settings.methods[m].method, part.type, j);
          }
          // The extra column carries the graph's own percent error beside those of the methods.
          if (methods >= 2) {
            row += graph.paramCount <= 0 ? TextCell("NA")
                                         : TextCell(Cell("% 7.1f", doc.percentError[j]).c_str());
            values[static_cast<std::size_t>(methods)] = doc.percentError[j];
            counts[static_cast<std::size_t>(methods)] = true;
          }
        }
        // The partial row is written here and then cleared, so the code after the passes does not
        // write it a second time.
        if (host.EscapePressed()) {
          file.Printf("%s\n", row.c_str());
          row.clear();
          host.SetStopFlag(true);
          aborted = true;
          break;
        }
        if (graph.paramCount > 0 && graph.pointCount >= 2)
          for (int c = 0; c < columns && c < kColumns; ++c) {
            if (!counts[static_cast<std::size_t>(c)]) continue;
            addSum[j][c] += values[static_cast<std::size_t>(c)];
            ++addCount[j][c];
            // allColumns is 0 unless all graphs list the same methods, so these sums only mix
            // graphs whose columns mean the same.
            if (c < allColumns) {
              partSum[c] += values[static_cast<std::size_t>(c)];
              ++partCount[c];
            }
          }
      }
      if (!again) break;
    }
    if (!aborted) {
      for (int c = 0; c < allColumns; ++c) {
        if (partCount[c] == 0) {
          row += "    ...";
        } else {
          // The group's All figure is an average of part averages: graph errors of 2 and 4 give 3
          // for one part, and with 5 from the next part the group shows 4. A part with more graphs
          // therefore weighs no more than another.
          const double average = partSum[c] / partCount[c];
          row += Cell("% 7.1f", average);
          group.allSum[c] += average;
          ++group.allCount[c];
        }
      }
      file.Printf("%s\n", row.c_str());
      ++group.rows;
      // Only a part that finished reaches the group sums; an aborted one just has its row written.
      for (int g = 0; g < kMdlMaxGraphs; ++g)
        for (int c = 0; c < kColumns; ++c) {
          group.sum[g][c] += addSum[g][c];
          group.count[g][c] += addCount[g][c];
        }
    } else if (!row.empty()) {
      file.Printf("%s\n", row.c_str());
    }
    doc.currentGraph[part.type] = savedGraph;
    // With more than one graph shown the flags are left as they are. With exactly one, as the fit
    // leaves them, the saved graph gets its old flag back.
    if (CountShownGraphs() == 1) {
      for (int s = 0; s < part.graphCount; ++s)
        if (std::int32_t* flag = ShownFlagOf(doc, part, s)) *flag = 0;
      if (std::int32_t* flag = ShownFlagOf(doc, part, savedGraph)) *flag = savedShown;
    }
    const MdlPart* next = doc.Part(pi + 1);
    // The average is due when the next part is absent or starts another group, and a group with a
    // single row gets none because it would repeat that row.
    if (!aborted && (!next || !SameGroup(part, *next)) && group.rows > 1) {
      std::string line = "Average   ";
      for (int g = 0; g < part.graphCount; ++g) {
        const MdlGraph* graph = part.GetGraph(g);
        for (int c = 0; graph && c < MethodColumns(*graph) && c < kColumns; ++c)
          line += group.count[g][c] ? Cell("% 7.1f", group.sum[g][c] / group.count[g][c]) : "    ...";
      }
      for (int c = 0; c < allColumns; ++c)
        line += group.allCount[c] ? Cell("% 7.1f", group.allSum[c] / group.allCount[c]) : "    ...";
      file.Printf("%s\n\n", line.c_str());
    }
    // Catches a stop raised by others during the part; the loop condition then ends the run.
    if (host.StopFlag()) aborted = true;
  }
  runInProgress = false;
  file.WriteRaw(
      "Zero and single data point graphs should always have zero error and are not counted in averages.\n");
  file.WriteRaw("\"...\" means not optimized and not counted in averages.\n");
  if (const int rc = CommitPendingTextFile(file, pending))
    ReportMessage(nullptr, 0, "fE", path.c_str(), rc);
  else
    host.ReopenInWindow(path);
  // A batch saves the document and keeps the stop flag for its later steps; outside one the flag
  // is cleared, so that stopping this run does not stop the next.
  if (host.AutoRunActive())
    doc.WriteFile(documentPath);
  else
    host.SetStopFlag(false);
  host.ClearPrompt();
  host.UpdateModePane();
  // The loop selected each part in turn, so the one selected before the run is chosen again.
  SelectPart(savedPart);
  host.ResetLayout();
}

}  // namespace orvx
