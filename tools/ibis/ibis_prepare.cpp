// Version probe, checker run, table completion and repair, model
// classification and waveform synthesis from [Ramp].
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/files/file_search.h"
#include "core/files/protected_file.h"
#include "core/files/search_paths.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "expr/eval/evaluate.h"
#include "tools/ibis/ibis_translator.h"

namespace orvx {

// Returns the version class, or 0 when none was determined. lineCount is added to, not set: with a
// 0 result, a count above zero tells RunIbisChecker that the file was read but gave no version.
int ProbeIbisVersion(CIbisChecker& checker, const char* path, unsigned long& lineCount, int kind) {
  std::string name(path);
  std::FILE* f = checker.OpenIbisFile(name, kind);
  if (!f) return 0;
  int result = 0;
  if (IsEncryptedCircuitFile(f)) {
    ReportText(nullptr, 0, "The file '%s' is protected and must unprotect to proceed.", name.c_str());
    std::fclose(f);
    return 0;
  }
  char line[81];
  while (CIbisChecker::ReadLine(f, line, sizeof line)) {
    ++lineCount;
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    // The first line that starts with a bracket decides: if it is not the version keyword, the
    // break below ends the search with 0.
    if (*p != '[') continue;
    if (CIbisChecker::SameStart(p, "[IBIS Ver]", 10) || CIbisChecker::SameStart(p, "[IBIS_Ver]", 10)) {
      const char* q = std::strchr(p, ']') + 1;
      while (*q == ' ' || *q == '\t') ++q;
      // Just the first digit counts: 2.1 gives 2, while 3.2 and 5.0 both give 3.
      if (*q == '1') result = 1;
      else if (*q == '2') result = 2;
      else if (*q >= '3' && *q <= '9') result = 3;
    }
    break;
  }
  std::fclose(f);
  return result;
}

std::string IbisReportPath() {
  std::string name = kIbisReportFile;
  FindFileForKind(name, kPathData);
  return name;
}

int RunIbisChecker(CIbisChecker& checker, const char* path, const char* reportPath) {
  // The report is gathered in memory and written in one go through a
  // temporary file, so a failed write never leaves half a report.
  std::string report = "IBISCHK3 V3.2.8\n";
  checker.report = &report;
  checker.ResetCounters();
  // Old data must go first, since a non-null Data() below is taken as the outcome of this parse.
  checker.Free();
  unsigned long lines = 0;
  const int version = ProbeIbisVersion(checker, path, lines, 1);
  int result = 0;
  if (version == 1) checker.Validate11(path);
  else if (version > 1) checker.Validate(path);
  if (version && checker.Data()) {
    checker.Data()->versionClass = version;
  } else {
    if (version == 0 && lines > 0) {
      char text[96];
      std::snprintf(text, sizeof text, "ERROR (line %*lu) - IBIS Version Cannot Be Determined.  Exiting.\n", 4,
                    lines);
      report += text;
    } else {
      ReportText(nullptr, 0, "Unable to open file %s.", path);
    }
    result = 15055;
  }
  checker.report = nullptr;
  CTextFile file;
  const int written = ReplaceFileWith(reportPath, file, [&] { return file.WriteRaw(report.c_str()); });
  if (written) {
    ReportText(nullptr, 0, "Unable to open file %s.", reportPath);
    checker.Free();  // nothing to translate without the report the window shows
    return 15055;
  }
  return result;
}

// Copies the typ x value to min and max where the table has a single x column, then fills NA gaps
// between given values. With x 0, 1, 2, 3 and y 0, NA, NA, 6, row 1 becomes 2, and row 2, taken
// between rows 1 and 3, becomes 4. NA values at the start or end of a column lack a neighbour and
// stay NA.
void FillTableColumns(std::vector<IbisRow>& rows) {
  for (IbisRow& r : rows) {
    if (r.x.state[1] == kIbisGiven) break;
    for (int s = 1; s < 3; ++s) {
      r.x.v[s] = r.x.v[0];
      r.x.state[s] = r.x.state[0];
    }
  }
  for (std::size_t i = 1; i < rows.size(); ++i)
    for (int s = 0; s < 3; ++s) {
      if (rows[i].y.state[s] != kIbisNA) continue;
      std::size_t j = i;
      while (j < rows.size() && rows[j].y.state[s] == kIbisNA) ++j;
      if (j == rows.size() || !rows[i - 1].y.Given(s) || !rows[j].y.Given(s)) continue;
      const IbisRow& a = rows[i - 1];
      const IbisRow& b = rows[j];
      rows[i].y.v[s] = LinearInterpolate(a.y.v[s], b.y.v[s], rows[i].x.v[s], a.x.v[s], b.x.v[s]);
      rows[i].y.state[s] = kIbisGiven;
    }
}

namespace {

bool SetValue(IbisRow& row, int s, double v) {
  if (row.y.v[s] == v) return false;
  row.y.v[s] = v;
  return true;
}

// Makes one column follow the direction of most of its steps, rising on a tie. Each pass replaces
// runs that go against it by straight lines between their neighbours, until a pass changes nothing
// or n passes are done. With x 0 to 3, y 0, 2, 1, 3 becomes 0, 2, 2.5, 3.
void RepairColumn(std::vector<IbisRow>& rows, int s) {
  const std::size_t n = rows.size();
  auto x = [&](std::size_t k) { return rows[k].x.v[s]; };
  auto y = [&](std::size_t k) { return rows[k].y.v[s]; };
  int rises = 0, falls = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (y(i) > y(i - 1)) ++rises;
    else if (y(i) < y(i - 1)) ++falls;
  }
  const bool rising = !(falls > rises);
  auto line = [&](std::size_t from, std::size_t to, std::size_t a, std::size_t b, bool& changed) {
    const double ya = y(a), yb = y(b), xa = x(a), xb = x(b);
    for (std::size_t k = from; k <= to; ++k)
      changed |= SetValue(rows[k], s, LinearInterpolate(ya, yb, x(k), xa, xb));
  };
  for (std::size_t pass = 0; pass < n; ++pass) {
    bool changed = false;
    double last = y(0);
    std::size_t runStart = 0;  // 0: no run open
    for (std::size_t i = 1; i < n; ++i) {
      const double v = y(i);
      const bool against = rising ? v < last : v > last;
      if (against || (v == last && runStart)) {
        if (!runStart) runStart = i;
        // When row 1 already goes against the direction, the start is taken as wrong: last follows
        // the values until they turn, and the line through the next two rows is extended back. At
        // even x steps 5, 1, 2, 3 becomes 0, 1, 2, 3.
        if (runStart == 1) last = v;
        continue;
      }
      if (runStart == 1) {
        if (i + 1 < n) line(0, i - 1, i, i + 1, changed);
      } else if (runStart) {
        line(runStart, i - 1, runStart - 1, i, changed);
      }
      runStart = 0;
      last = y(i);
    }
    // A run reaching the end has no far neighbour, so the line through the two rows before it is
    // extended: 0, 1, 2, 1 becomes 0, 1, 2, 3.
    if (runStart >= 2) line(runStart, n - 1, runStart - 2, runStart - 1, changed);
    if (!changed) break;
  }
}

bool IsType(const IbisModel& m, std::initializer_list<IbisModelType> types) {
  for (IbisModelType t : types)
    if (m.type == t) return true;
  return false;
}

}  // namespace

// Returns whether the table has a column that repair could act on, not whether anything changed,
// so PrepareTables can enable the repair box while repair is off.
bool RepairNonMonotonicTable(IbisTable& table, bool repair) {
  if (!table.present || table.untouched || table.rows.empty()) return false;
  bool hasColumn = false;
  for (int s = 0; s < 3; ++s) {
    if (!table.rows.front().y.Given(s)) continue;
    hasColumn = true;
    if (repair) RepairColumn(table.rows, s);
  }
  return hasColumn;
}

void CIbisDlg::PrepareTables() {
  bool any = false;
  if (data)
    for (IbisModel& m : data->models) {
      for (IbisTable* t : {&m.pullup, &m.pulldown, &m.gndClamp, &m.powerClamp})
        if (t->present) FillTableColumns(t->rows);
      for (auto* list : {&m.rising, &m.falling})
        for (std::size_t i = 0; i < list->size() && i < 2; ++i) FillTableColumns((*list)[i].rows);
      // Repair follows the filling because it reads the x value of each slot. The |= calls the
      // function for every table, where || would stop at the first hit.
      for (IbisTable* t : {&m.pullup, &m.pulldown, &m.gndClamp, &m.powerClamp})
        any |= RepairNonMonotonicTable(*t, repairNonMono);
    }
  repairBoxEnabled = any;
}

void CIbisDlg::PrepareModels() {
  if (!data) return;
  using T = IbisModelType;
  // Turns false when a waveform cannot be made: later models are still classified and marked but
  // get no synthesized waveforms.
  bool synthesize = true;
  for (IbisModel& m : data->models) {
    m.openLow = IsType(m, {T::OpenDrain, T::IOOpenDrain, T::OpenSink, T::IOOpenSink});
    m.openHigh = IsType(m, {T::OpenSource, T::IOOpenSource});
    m.open = m.openLow || m.openHigh;
    m.driver = m.open || IsType(m, {T::Output, T::IO, T::ThreeState, T::OutputECL, T::IOECL, T::ThreeStateECL});
    if (!m.driver || !m.rising.empty() || !m.falling.empty()) continue;
    if (!m.ramp.present) {
      m.incomplete = m.missingRamp = true;
      continue;
    }
    m.fromRamp = true;
    if (!synthesize) continue;
    constexpr double k = 1 / 0.6;  // [Ramp] gives the 20 % to 80 % swing
    IbisWaveform* rise = IbisNewWaveform(m.rising);
    IbisWaveform* fall = IbisNewWaveform(m.falling);
    if (!rise || !fall) {
      synthesize = false;
      continue;
    }
    for (IbisWaveform* w : {rise, fall}) {
      w->rFixture.v[0] = m.ramp.rLoad.Given(0) ? m.ramp.rLoad.v[0] : 50;
      w->rFixture.state[0] = kIbisGiven;
      w->rows.resize(100);
    }
    for (int s = 0; s < 3; ++s) {
      // A corner missing one of the four ramp values stays absent in both waveforms.
      if (!m.ramp.dvR.Given(s) || !m.ramp.dtR.Given(s) || !m.ramp.dvF.Given(s) || !m.ramp.dtF.Given(s))
        continue;
      double dvr = m.ramp.dvR.v[s] * k, dtr = m.ramp.dtR.v[s] * k;
      double dvf = m.ramp.dvF.v[s] * k, dtf = m.ramp.dtF.v[s] * k;
      // Both edges get the larger swing with their slopes kept: a rise of 2 V in 1 ns beside a
      // fall of 3 V becomes 3 V in 1.5 ns.
      const double swing = dvr > dvf ? dvr : dvf;
      if (dtr != 0 && dvr != 0) { dtr = dtr * swing / dvr; dvr = swing; }
      if (dtf != 0 && dvf != 0) { dtf = dtf * swing / dvf; dvf = swing; }
      for (int i = 0; i < 100; ++i) {
        IbisRow& r = rise->rows[i];
        r.x.v[s] = i * dtr / 100;
        r.y.v[s] = 0.2 + i * dvr / 100;
        r.x.state[s] = r.y.state[s] = kIbisGiven;
        IbisRow& f = fall->rows[i];
        f.x.v[s] = i * dtf / 100;
        // With i + 1 the fall starts where the rise ended: for a 2 V swing the rise runs from 0.2
        // to 2.18 V and the fall from 2.18 back to 0.2 V.
        f.y.v[s] = 0.2 + dvr - (i + 1) * dvf / 100;
        f.x.state[s] = f.y.state[s] = kIbisGiven;
      }
    }
  }
  for (IbisSelector& sel : data->selectors) {
    // Entries become indexes into data->models, so reordering the models afterwards would break
    // them. An entry without a match keeps -1.
    sel.models.assign(sel.entries.size(), -1);
    for (std::size_t e = 0; e < sel.entries.size(); ++e)
      for (std::size_t i = 0; i < data->models.size(); ++i)
        if (strcasecmp(sel.entries[e].c_str(), data->models[i].name.c_str()) == 0)
          sel.models[e] = static_cast<int>(i);  // the last of duplicate names wins
  }
}

}  // namespace orvx
