// The translation run: the SPICE library of the loaded IBIS file with its
// header and summary, every buffer with its shared subcircuits, the rows
// without a model, and in library mode a test circuit driving each buffer.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/files/file_search.h"
#include "core/files/replace_file.h"
#include "core/files/search_paths.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "tools/ibis/ibis_translator.h"

namespace orvx {

namespace {

constexpr int kCorners[] = {kIbisTyp, kIbisMin, kIbisMax};

// The first row speaks for the whole column: a table whose first max value is NA counts as having
// no max corner, even when later rows give numbers.
bool TableHasCorner(const IbisTable& t, int corner) {
  return t.present && !t.rows.empty() && t.rows.front().y.Given(IbisCornerSlot(corner));
}

// The corner can drive both ways (or the one way an open model drives).
bool DrivesCorner(const IbisModel& m, int corner) {
  // An open model may lack the table for the side it does not drive, so that side is not asked
  // for. Other models need both: with pulldown given at typ and min but pullup at typ alone, min
  // is refused.
  return (m.openHigh || TableHasCorner(m.pulldown, corner)) &&
         (m.openLow || TableHasCorner(m.pullup, corner));
}

// A corner the model gives data for: a driver's tables, else its C_comp or
// a clamp table. A model with only typ columns is written for typ alone.
bool HasCorner(const IbisModel& m, int corner) {
  if (m.driver) return DrivesCorner(m, corner);
  return m.cComp.Given(IbisCornerSlot(corner)) || TableHasCorner(m.powerClamp, corner) ||
         TableHasCorner(m.gndClamp, corner);
}

bool Unsupported(IbisModelType t) {
  return t == IbisModelType::InputECL || t == IbisModelType::Terminator || t == IbisModelType::Series ||
         t == IbisModelType::SeriesSwitch || t == IbisModelType::ThreeStateECL || t == IbisModelType::Unknown;
}

double Vinh(const IbisModel& m) { return m.vinh.Given(0) ? m.vinh.v[0] : 2.0; }

}  // namespace

// Prints a field that may span several lines. The colon in the format must come before the %s,
// because everything after the leading * up to the colon is blanked for later lines. With a
// two-line value, a and then b, the second line is a * and blanks, with b directly under a.
void WriteHeaderField(CTextFile& out, const char* format, const std::string& value) {
  std::string text = value;
  // Carriage returns go first: in a text ending with two CR LF pairs they would stop the loop
  // below after one newline.
  std::erase(text, '\r');
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.empty()) return;
  std::string continuation = format;
  const std::size_t colon = continuation.find(':');
  if (colon != std::string::npos)
    for (std::size_t i = 1; i <= colon; ++i) continuation[i] = ' ';
  std::size_t start = 0;
  bool first = true;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A continuation keeps the file's indentation out: it aligns by the format.
    if (!first) line.erase(0, line.find_first_not_of(" \t"));
    out.Printf(first ? format : continuation.c_str(), line.c_str());
    first = false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

// Walks each model over the pin rows that use it. The result holds 1 for a row whose model was
// found, even when the model is then refused, so Translate reports just the rows left at 0.
// WriteSummary makes a dry run with write false to gather the model names, and Translate calls
// again with write true for the subcircuits.
std::vector<int> CIbisDlg::GenerateModels(CTextFile& out, bool write) {
  std::vector<int> found(pinRows.size(), 0);
  if (!data) return found;
  for (IbisModel& m : data->models) {
    m.processed = false;
    m.longestTime = 0;
    bool firstRow = true;
    for (std::size_t i = 0; i < pinRows.size(); ++i) {
      const IbisPinRow& row = pinRows[i];
      if (componentMode && !row.selected) continue;
      if (!row.pin || !str_equal_nocase(row.model, m.name)) continue;
      found[i] = 1;
      // Golden names carry no pin, as WriteTestInstance shows, so a second row of the same model
      // would define the same names again. The row is already marked as found.
      if (golden && (!m.driver || m.processed)) continue;
      if (Unsupported(m.type) || m.missingRamp) {
        m.incomplete = true;
        if (m.missingRamp)
          out.Printf("*** Incomplete Model=%s type=%s pin=%s. Missing Ramp\n", m.name.c_str(),
                     IbisModelTypeName(m.type), row.pin->pin.c_str());
        else
          out.Printf("*** Unsupported model type %s, instantance %s pin=%s\n", IbisModelTypeName(m.type),
                     m.name.c_str(), row.pin->pin.c_str());
        continue;
      }
      for (int c : kCorners) {
        if (componentMode && c != componentCorner) continue;
        if (batch && !(batch->corners & c)) continue;
        if (write) {
          char prompt[300];
          std::snprintf(prompt, sizeof prompt, "Processing Model %s\n", m.name.c_str());
          Services::Status().SetPrompt(prompt);
        }
        if (golden ? !DrivesCorner(m, c) : !HasCorner(m, c)) continue;
        corner = c;
        // The coefficient subcircuits are shared by the pins of a model, so they are made once per
        // corner, on the first row that gets this far. This has to precede the coefficientsMissing
        // test, which depends on the outcome.
        if (write && firstRow) ExtractSwitchingCoefficients(out, m);
        // Buffers whose coefficient subcircuits could not be made would
        // name subcircuits that do not exist: the library says so instead.
        if (!(write && (m.coefficientsMissing & c))) {
          if (golden && m.driver) {
            WriteBufferSubckt(out, *row.pin, m, write, 1);
            WriteBufferSubckt(out, *row.pin, m, write, 2);
          } else {
            WriteBufferSubckt(out, *row.pin, m, write, 0);
          }
        }
        // Tested in golden mode outside the corner loop, so the first row still gets all its
        // corners before later rows are skipped.
        m.processed = true;
      }
      firstRow = false;
    }
  }
  return found;
}

void CIbisDlg::WriteSummary(CTextFile& out) {
  // The lists are filled during the dry run below; without clearing, names from an earlier run
  // would be counted again.
  inputModels.clear();
  outputModels.clear();
  GenerateModels(out, false);
  out.Printf("*\n");
  if (!outputModels.empty()) {
    out.Printf("* Output Buffer Models:\n");
    for (const std::string& n : outputModels) out.Printf("*    %s\n", n.c_str());
    out.Printf("*\n");
  }
  if (!inputModels.empty()) {
    out.Printf("* Input Buffer Models:\n");
    for (const std::string& n : inputModels) out.Printf("*    %s\n", n.c_str());
    out.Printf("*\n");
  }
  out.Printf("* Total: %d Pin Models Created\n", static_cast<int>(outputModels.size() + inputModels.size()));
  out.Printf("*\n");
  if (golden && outputModels.empty()) out.Printf("* Warning no outputs specified\n*\n");
}

void CIbisDlg::WriteFileHeader(CTextFile& out) {
  out.Printf("*\n");
  if (data) {
    WriteHeaderField(out, "* Ver:          %s\n", data->ibisVer);
    WriteHeaderField(out, "* Name:         %s\n", data->fileName);
    WriteHeaderField(out, "* Rev:          %s\n", data->fileRev);
    WriteHeaderField(out, "* Date:         %s\n", data->date);
    WriteHeaderField(out, "* Source:       %s\n", data->source);
    WriteHeaderField(out, "* Notes:        %s\n", data->notes);
    WriteHeaderField(out, "* Disclaimer:   %s\n", data->disclaimer);
    WriteHeaderField(out, "* Copyright:    %s\n", data->copyright);
  }
  out.Printf("*\n");
  if (component) {
    WriteHeaderField(out, "* Component:    %s\n", component->name);
    WriteHeaderField(out, "* Manufacturer: %s\n", component->manufacturer);
  }
  WriteHeaderField(out, "* Output file:  %s\n", outputPath);
  out.Printf("*\n");
  WriteSummary(out);
}

// Writes one test instance for the corner held in the member. The number n keeps node and element
// names apart, so the caller must give each instance its own. The output request is appended to
// analysis instead of being written, because Translate puts those lines after .TRAN.
void CIbisDlg::WriteTestInstance(CTextFile& out, IbisModel& m, const IbisPin& pin, int n,
                                 std::string& analysis, const char* suffix) {
  // With a longest waveform of 5 ns, c is 20 ns: period 20 ns, delay 0.2 ns, edges 0.4 ns, width
  // 10 ns. Each half period is then about twice the waveform, which leaves the output time to
  // settle. Without a known time, c is 10 ns.
  const double c = m.longestTime > 0 ? 4 * m.longestTime : 1e-8;
  const double per = ToOneSignificantDigit(c), td = ToOneSignificantDigit(c / 100),
               tr = ToOneSignificantDigit(c / 50), pw = ToOneSignificantDigit(c / 2);
  longestTestPeriod = std::max(longestTestPeriod, 2 * per);
  const double vinh = Vinh(m), vinl = m.vinl.Given(0) ? m.vinl.v[0] : 0;
  out.Printf("V%d IN%d 0 PULSE (%g %g %g %g %g %g %g)\n", n, n, 0.9 * vinl, 1.1 * vinh, td, tr, tr, pw, per);
  const std::string modelName = IbisSafeName(m.name);
  const std::string g = modelName + "_" + IbisCornerName(corner) + suffix;
  std::string b = golden ? g : modelName + "_" + IbisSafeName(pin.pin) + "_" + IbisCornerName(corner);
  if (noSupplyPins) b += "_NOSP";
  const std::string o = g + "S";
  const char* bn = b.c_str();
  // Active-High gets a high level; everything else gets 0 V, which keeps an Active-Low buffer
  // enabled.
  out.Printf("VV%d EN%d 0 %g\n", n, n, m.enable == 1 ? 1.1 * vinh : 0.0);
  if (golden)
    out.Printf("X%d TRIG%d IN%d EN%d %s VCC%d VEE%d %s\n", n, n, n, n, bn, n, n, bn);
  else
    out.Printf("X%d IN%d EN%d %s VCC%d VEE%d %s\n", n, n, n, bn, n, n, bn);
  double refs[4];
  IbisReferenceVoltages(m, corner, refs);
  if (refs[1] == refs[3])
    out.Printf(
        "*** Warning, the ibis file has a probable error. The VE and VC power supply values should be "
        "different.\n");
  out.Printf("VC%d VCC%d 0 %g\n", n, n, refs[1]);
  out.Printf("VE%d VEE%d 0 %g\n", n, n, refs[3]);
  // An open model drives one way only, so the waveform's fixture is added as the load that pulls
  // the output back. Without a rising waveform for the corner no load is written.
  if (!golden && m.open)
    if (const IbisWaveform* w = SelectRisingWaveform(m, 1, corner)) {
      const std::string num = std::to_string(n), inner = "L_FIX" + num, source = "V_FIX" + num;
      WriteFixture(out, *w, num.c_str(), bn, inner.c_str(), source.c_str(), m, num.c_str());
    }
  bool check = false, complete = false;
  if ((m.goldenMask & corner) && m.driver && golden) {
    out.Printf("XP%d TRIG%d IN%d %s PWL_%s\n", n, n, n, o.c_str(), g.c_str());
    check = true;
    // An open model is complete with one rising waveform, any other driver needs a second one.
    complete = SelectRisingWaveform(m, m.open ? 1 : 2, corner) != nullptr;
  }
  char line[1200];
  if (!check)
    std::snprintf(line, sizeof line, "TRAN V([IN%d]) V([%s])\n", n, bn);
  else if (batch)
    std::snprintf(line, sizeof line, "TRAN V([IN%d]) V([%s]) V([%s]) DIFA(V([%s]),V([%s]),%s)\n", n, bn,
                  o.c_str(), bn, o.c_str(), batch->tolerance.c_str());
  else
    std::snprintf(line, sizeof line, "TRAN V([IN%d]) V([%s]) V([%s])\n", n, bn, o.c_str());
  analysis += n <= 2 ? ".PLOT " : ".PRINT ";
  analysis += line;
  out.Printf("*\n");
  if (check && !complete)
    out.Printf(
        "*Warning insufficient number of waveforms in IBIS file to assure good match to Golden waveforms.\n");
}

// The order is fixed: open the target, header with its dry run, buffers, unmatched rows, test
// circuit, commit. The early return for missing data leaves lastRunCode at 0, so an empty
// writtenLibrary is what shows that no library was made.
void CIbisDlg::Translate() {
  lastRunCode = 0;
  writtenLibrary.clear();
  if (pinRows.empty() || !data) return;
  longestTestPeriod = 0;
  for (IbisModel& m : data->models) m.goldenMask = m.coefficientsMissing = 0;

  CTextFile out;
  PendingFile pending;
  std::string path = outputPath;
  if (libraryMode) {
    FindFileForKind(path, kPathLibrary);
    outputPath = path;
    // Written beside the target and renamed over it only when complete, so
    // a failed run never spoils an earlier library.
    if (const int code = OpenPendingTextFile(path, out, pending, "wt")) {
      ReportMessage(nullptr, 0, "PE", code, path.c_str());
      lastRunCode = code;
      return;
    }
  } else {
    // Outside library mode the text goes to strings. In component mode, 0 holds the header, 1 the
    // output of GenerateModels, and 2 what follows once switchToBufferText is called.
    for (std::string& t : componentTexts) t.clear();
    out.OpenStringSink(&componentTexts[0]);
  }
  busy = true;
  auto previousSwitch = switchToBufferText;
  if (componentMode && !switchToBufferText)
    switchToBufferText = [this](CTextFile& sink) {
      sink.Close();
      sink.OpenStringSink(&componentTexts[2]);
    };
  WriteFileHeader(out);
  if (componentMode) {
    out.Close();
    out.OpenStringSink(&componentTexts[1]);
  }
  const std::vector<int> found = GenerateModels(out, true);
  std::string reported;
  for (std::size_t i = 0; i < pinRows.size(); ++i) {
    if (found[i] || (componentMode && !pinRows[i].selected)) continue;
    // Just the last reported name is remembered, so missing models A, A, B, A give three lines.
    if (!reported.empty() && str_equal_nocase(reported, pinRows[i].model)) continue;
    out.Printf("*** Did not find a Model for=%s\n", pinRows[i].model.c_str());
    reported = pinRows[i].model;
  }
  Services::Status().ClearPrompt();

  if (libraryMode) {
    out.Printf("*** TEST CIRCUIT FOR DRIVING THE BUFFER.\n");
    for (IbisModel& m : data->models) m.processed = false;
    int n = 0;
    std::string analysis;
    for (IbisModel& m : data->models) {
      if (m.incomplete) continue;
      const IbisPinRow* row = nullptr;
      for (const IbisPinRow& r : pinRows)
        if (r.pin && str_equal_nocase(r.model, m.name)) {
          row = &r;
          break;
        }
      if (!row) continue;
      for (int c : kCorners) {
        // Buffers with missing coefficients were not written, so an instance here would call a
        // subcircuit that does not exist.
        if (!DrivesCorner(m, c) || (m.coefficientsMissing & c)) continue;
        if (batch && !(batch->corners & c)) continue;
        corner = c;
        if (golden) {
          // A model that is not open gets both variants when it has two rising waveforms, and
          // _LOWVFIX alone when it has one. An open model uses its first waveform for _HIGHVFIX.
          bool low = false;
          if (!m.open && SelectRisingWaveform(m, 1, c)) {
            WriteTestInstance(out, m, *row->pin, n++, analysis, "_LOWVFIX");
            low = true;
          }
          if (SelectRisingWaveform(m, low ? 2 : 1, c))
            WriteTestInstance(out, m, *row->pin, n++, analysis, "_HIGHVFIX");
        } else {
          WriteTestInstance(out, m, *row->pin, n++, analysis, "");
        }
      }
    }
    // The run covers two periods of the slowest instance, 40 ns for a 20 ns period, in steps of a
    // thousandth of that. With no instance it falls back to 10 ns.
    const double p = longestTestPeriod > 0 ? longestTestPeriod : 1e-8;
    out.Printf("*\n");
    out.Printf(".TEMP 27\n");
    out.Printf(".TRAN %g %g 0 %g\n", 0.001 * p, p, 0.001 * p);
    out.WriteText(analysis.c_str());
    out.Printf(".END\n");
    if (const int code = CommitPendingTextFile(out, pending)) {
      ReportMessage(nullptr, 0, "PE", code, path.c_str());
      lastRunCode = code;
    } else {
      writtenLibrary = path;
      if (openLibrary) openLibrary(path);
    }
  } else {
    out.Close();
  }
  switchToBufferText = previousSwitch;
  busy = false;
}

}  // namespace orvx
