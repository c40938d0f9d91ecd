/*
 * Converts optimizer documents to and from key and value lines. Writing walks the documents in
 * index order and drops whatever the target version has no place for. Reading feeds one line at a
 * time to ReadLine, which remembers the document chosen by the last "Analysis" line, so that line
 * has to come before the rows it governs. After the last line, chosen documents without a method
 * get a default list.
 */
#include "tools/optimizer/optimize_section.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>
#include <string>

#include "core/profile/key_bindings.h"
#include "core/profile/profile_file.h"
#include "core/str/str.h"

namespace orvx {

namespace {

constexpr std::uint32_t Version(int major, int minor) {
  return static_cast<std::uint32_t>(major) << 16 | static_cast<std::uint32_t>(minor);
}

const char* const kAnalysisNames[kOptimizeDocumentCount] = {
    "Transient", "AC", "DC", "HmDistortion", "ImDistortion", "Stability", "DynamicAC", "DynamicDC"};
// Indexed by GoalKind, so the order must follow the enum. kGoalNone (3) has no entry here, and the
// writer leaves out its "That" line.
const char* const kGoalKindNames[3] = {"Minimizes", "Maximizes", "Equates"};

// Branch selections of goals: "Branch[k]" followed by the field's name.
void WriteBranch(CProfileFile& file, int goal, const PlotRowExtra& b) {
  char key[64];
  const auto put = [&](const char* field, std::int32_t value) {
    std::snprintf(key, sizeof key, "Branch[%d]%s", goal, field);
    file.WriteInt(key, value);
  };
  put("Temperature", b.temperature);
  put("MonteCarlo", b.monteCarlo);
  put("SecondSweep", b.secondSweep);
  put("Run", b.run);
  // Step selections of 0 are left out. Reading does not restore them explicitly: a step without a
  // line keeps the value its row already has.
  for (int s = 0; s < PlotRowExtra::kStepRows; ++s)
    if (b.steps[s]) {
      char field[16];
      std::snprintf(field, sizeof field, "Step%d", s);
      put(field, b.steps[s]);
    }
}

// Compares against capitals although WriteBranch writes mixed case, so the key must arrive in
// upper case. An unknown field is ignored.
void ReadBranch(PlotRowExtra& b, const char* field, const char* value) {
  const auto v = static_cast<std::int32_t>(std::strtol(value, nullptr, 10));
  if (std::strcmp(field, "TEMPERATURE") == 0) b.temperature = v;
  else if (std::strcmp(field, "MONTECARLO") == 0) b.monteCarlo = v;
  else if (std::strcmp(field, "SECONDSWEEP") == 0) b.secondSweep = v;
  else if (std::strcmp(field, "RUN") == 0) b.run = v;
  else if (std::strncmp(field, "STEP", 4) == 0) {
    char* end = nullptr;
    const long s = std::strtol(field + 4, &end, 10);
    // Takes "STEP3" as step 3, but refuses a bare "STEP", trailing characters as in "STEP3X", and
    // an index outside the array.
    if (end != field + 4 && *end == 0 && s >= 0 && s < PlotRowExtra::kStepRows) b.steps[s] = v;
  }
}

void WriteDocument(CProfileFile& file, int index, OptimizeDocument& doc) {
  const std::uint32_t v = file.version;
  const OptimizationProblem& p = doc.problem;
  file.WriteSectionHeader("Optimize");
  // Must be the first line of the section: the reader drops row lines as long as no analysis is
  // chosen.
  file.WriteValue("Analysis", OptimizeAnalysisName(index, v));
  if (v >= Version(9, 0) && !doc.numberFormat.empty()) file.WriteValue("Format", doc.numberFormat.c_str());
  for (int k = 0; k < p.ParamCount(); ++k) {
    const ValueChange& row = p.params[static_cast<std::size_t>(k)];
    // A leading star marks a disabled row, so a disabled target "R1" is stored as "*R1"; ReadLine
    // strips the star and clears Enabled.
    if (!row.Target.empty()) file.WriteIndexedValue("Find", k, ((row.Enabled ? "" : "*") + row.Target).c_str());
    if (!row.LowText.empty()) file.WriteIndexedValue("Low", k, row.LowText.c_str());
    if (v >= Version(10, 0) && !row.InitialText.empty()) file.WriteIndexedValue("Initial", k, row.InitialText.c_str());
    if (!row.HighText.empty()) file.WriteIndexedValue("High", k, row.HighText.c_str());
  }
  for (int k = 0; k < kConstraintCount; ++k)
    if (!p.constraints[k].empty()) file.WriteIndexedValue("Constraint", k, p.constraints[k].c_str());
  // Lets the reader create the whole goal table at once, including rows that have no kind,
  // function or target text.
  if (v >= Version(10, 0)) file.WriteInt("ThatCnt", p.GoalCount());
  for (int k = 0; k < p.GoalCount(); ++k) {
    const GoalRow& g = p.goals[static_cast<std::size_t>(k)];
    if (g.kind >= 0 && g.kind < 3) file.WriteIndexedValue("That", k, kGoalKindNames[g.kind]);
    if (!g.function.empty()) file.WriteIndexedValue("Function", k, g.function.c_str());
    if (!g.to.empty()) file.WriteIndexedValue("To", k, g.to.c_str());
    if (v >= Version(10, 0)) WriteBranch(file, k, g.branch);
  }
  if (v >= Version(10, 0)) {
    std::vector<ProfileKeyBinding> table;
    doc.problem.settings.BuildSettingsKeyTable(table);
    file.WriteBindings(table.data(), static_cast<int>(table.size()));
    // One "Method" line per entry, in run order. An entry whose method has no short name is
    // skipped.
    for (int i = 0; i < p.settings.methods.Count(); ++i)
      if (const char* name = MethodShortName(p.settings.methods[i].method)) file.WriteValue("Method", name);
  } else {
    file.WriteValue("Method", "Standard_Powell");
  }
  if (v >= Version(8, 0)) file.WriteBool("Update_Plot", p.updatePlot != 0);
  if (v >= Version(10, 0)) {
    file.WriteBool("Minimize_Plot", p.minimizePlot != 0);
    file.WriteBool("UseInitialValue", p.useInitialValue != 0);
  }
}

int WriteSections(CProfileFile& file, OptimizeDocuments& documents) {
  const std::uint32_t v = file.version;
  if (v < Version(7, 0)) return 0;
  // Before 9.0 the number format is shared, so document 0 supplies it in a section of its own,
  // ahead of any analysis. The caller has already made sure that document 0 exists.
  if (v < Version(9, 0)) {
    file.WriteSectionHeader("Optimize");
    file.WriteValue("Format", documents.docs[0]->numberFormat.c_str());
  }
  // Before 8.0 just the first three analyses are written, and they are written even when
  // hasOptimizerData is not set.
  const int last = v < Version(8, 0) ? 2 : kOptimizeDocumentCount - 1;
  for (int i = 0; i <= last; ++i) {
    OptimizeDocument* doc = documents.docs[i];
    if (!doc || (v >= Version(8, 0) && !doc->hasOptimizerData)) continue;
    WriteDocument(file, i, *doc);
  }
  return 0;
}

bool TrueText(const char* value) { return str_equal_nocase(value, "True"); }

// The index of "NAME[index]..." when the part before the bracket is name;
// -1 for another name or a negative index.
int IndexOf(const char* key, const char* name) {
  int index = -1;
  if (ParseIndexedKey(key, name, &index) != 0) return -1;
  return index;
}

void ReadLine(CProfileFile& file, OptimizeDocuments& documents, OptimizeDocument*& doc, const char* key,
              const char* text) {
  // A value reads back without its outer blanks, so it is kept without them
  // (control bytes in a damaged line can leave a blank in front).
  const std::string trimmed(str_trim_blanks(text));
  const char* value = trimmed.c_str();
  // Handled before the check for a chosen document, because a shared format stands ahead of any
  // "Analysis" line. It then goes to every document; from 9.0 on, a format after an "Analysis"
  // line belongs to that document alone.
  if (std::strcmp(key, "FORMAT") == 0) {
    if (doc && file.version >= Version(9, 0)) doc->numberFormat = value;
    else
      for (OptimizeDocument* d : documents.docs)
        if (d) d->numberFormat = value;
    return;
  }
  if (std::strcmp(key, "ANALYSIS") == 0) {
    const int index = OptimizeAnalysisIndex(value);
    // An unknown name clears the choice, so the lines after it are dropped instead of landing in
    // the previous document.
    doc = index >= 0 ? documents.docs[index] : nullptr;
    if (doc) {
      doc->hasOptimizerData = 1;
      // The file's methods replace the present list rather than extend it. If none follow,
      // ExchangeOptimizeSection fills in the defaults.
      doc->problem.settings.methods.Clear();
    }
    return;
  }
  if (!doc) return;
  OptimizationProblem& p = doc->problem;
  // Rows beyond these limits would outgrow the references a run binds or
  // what any table can show; such lines are damage and are passed over.
  const auto goal = [&](int k) -> GoalRow* {
    if (k < 0 || k >= kMaxGoalRowsRead) return nullptr;
    // Growing may move the table, so the returned pointer holds just until the next call that adds
    // rows.
    p.EnsureGoalRows(k);
    return &p.goals[static_cast<std::size_t>(k)];
  };
  const auto row = [&](int k) -> ValueChange* {
    if (k < 0 || k >= kMaxParamRows) return nullptr;
    p.EnsureParamRows(k);
    return &p.params[static_cast<std::size_t>(k)];
  };
  int k = -1;
  if (std::strcmp(key, "THATCNT") == 0) {
    const long n = std::strtol(value, nullptr, 10);
    // A count of 6 asks for row 5 and so makes six rows. The clamp comes before the cast, so a
    // huge count cannot wrap to a wrong index.
    if (n > 0) goal(static_cast<int>(std::min<long>(n, kMaxGoalRowsRead)) - 1);
  } else if ((k = IndexOf(key, "THAT")) >= 0) {
    if (GoalRow* g = goal(k)) {
      // A text that matches no kind leaves the row's kind as it was.
      for (int kind = 0; kind < 3; ++kind)
        if (str_equal_nocase(value, kGoalKindNames[kind])) g->kind = kind;
      if (str_equal_nocase(value, "None")) g->kind = kGoalNone;
    }
  } else if ((k = IndexOf(key, "FUNCTION")) >= 0) {
    if (GoalRow* g = goal(k)) g->function = value;
  } else if ((k = IndexOf(key, "TO")) >= 0) {
    if (GoalRow* g = goal(k)) g->to = value;
  } else if (std::strcmp(key, "UPDATE_PLOT") == 0) {
    p.updatePlot = TrueText(value);
  } else if (std::strcmp(key, "MINIMIZE_PLOT") == 0) {
    p.minimizePlot = TrueText(value);
  } else if (std::strcmp(key, "USEINITIALVALUE") == 0) {
    p.useInitialValue = TrueText(value);
  } else if (file.version < Version(10, 0) && std::strcmp(key, "METHOD") == 0) {
    // Before 10.0 any method name becomes Powell, whatever the value says, and lines beyond the
    // list's capacity are ignored.
    if (p.settings.methods.Count() < kMaxMethodListEntries) p.settings.methods.Append(kMethodPowell);
    p.settings.initializeEach = 1;
  } else if (std::strchr(key, '[') && IndexOf(key, "CONSTRAINT") != -1) {
    k = IndexOf(key, "CONSTRAINT");
    if (k >= 0 && k < kConstraintCount) p.constraints[k] = value;
  } else if ((k = IndexOf(key, "FIND")) >= 0) {
    if (ValueChange* r = row(k)) {
      // "*R1" gives a disabled row with target "R1"; "R1" gives an enabled one.
      r->Enabled = value[0] != '*';
      r->Target = value + (value[0] == '*' ? 1 : 0);
    }
  } else if ((k = IndexOf(key, "LOW")) >= 0) {
    if (ValueChange* r = row(k)) r->LowText = value;
  } else if ((k = IndexOf(key, "INITIAL")) >= 0) {
    if (ValueChange* r = row(k)) r->InitialText = value;
  } else if ((k = IndexOf(key, "HIGH")) >= 0) {
    if (ValueChange* r = row(k)) r->HighText = value;
  } else if ((k = IndexOf(key, "BRANCH")) >= 0) {
    if (GoalRow* g = goal(k)) {
      const char* close = std::strchr(key, ']');
      if (close) ReadBranch(g->branch, close + 1, value);
    }
  } else if (std::strchr(key, '[')) {
    // An indexed key of no row kind (a negative index among them).
  } else {
    // Every remaining key without a bracket belongs to the settings; from 10.0 on this includes
    // "Method".
    p.settings.ReadSettingsKey(file, key, value);
  }
}

}  // namespace

const char* OptimizeAnalysisName(int index, std::uint32_t version) {
  if (index < 0 || index >= kOptimizeDocumentCount) return nullptr;
  if (index == 3 && version < Version(10, 0)) return "Distortion";
  return kAnalysisNames[index];
}

int OptimizeAnalysisIndex(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < kOptimizeDocumentCount; ++i)
    if (str_equal_nocase(name, kAnalysisNames[i])) return i;
  // The older name is accepted for any file version, so both "Distortion" and "HmDistortion" lead
  // to index 3.
  return str_equal_nocase(name, "Distortion") ? 3 : -1;
}

int ExchangeOptimizeSection(CProfileFile& file, OptimizeDocuments& documents, std::uint32_t flags) {
  if (!documents.docs[0] || (flags & kSkipOptimizeSections)) {
    if (file.mode == 1) return 0;
    // The section's lines are still consumed, so that reading goes on behind them and not in the
    // middle of the section.
    while (file.NextEntry()) {
    }
    return file.status;
  }
  if (file.mode == 1) return WriteSections(file, documents);
  OptimizeDocument* doc = nullptr;
  // A section may hold several "Analysis" lines, so each document chosen on the way is remembered
  // once.
  std::vector<OptimizeDocument*> selected;
  while (file.NextEntry()) {
    char* key = nullptr;
    char* value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    ReadLine(file, documents, doc, key, value);
    if (doc && std::find(selected.begin(), selected.end(), doc) == selected.end()) selected.push_back(doc);
  }
  // Every document the section selected gets a method list, also one that a
  // later "Analysis" line left behind (an empty list would run nothing).
  for (OptimizeDocument* d : selected) {
    OptimizerSettings& s = d->problem.settings;
    if (s.methods.Count() != 0) continue;
    // Files before 10.0 get Powell alone; newer ones get Powell, Hooke, Levenberg-Marquardt and
    // differential evolution, in that order.
    s.methods.Append(kMethodPowell);
    if (file.version >= Version(10, 0))
      for (int m : {kMethodHooke, kMethodLevenbergMarquardt, kMethodDifferentialEvolution}) s.methods.Append(m);
  }
  return file.status;
}

}  // namespace orvx
