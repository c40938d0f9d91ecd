// Switching coefficients by pre-simulation: a temporary circuit forces each
// reference waveform onto a copy of the buffer's tables and fixture, the
// simulator plots the coefficient formulas in a transient run, and the
// sampled curves become triggered PWL subcircuits of the output.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/errors/result_codes.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "tools/ibis/ibis_translator.h"

namespace orvx {

namespace {

// Rounds half away from zero, as the text of the sampling rules asks.
double RoundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// The largest point time of a waveform for the corner.
double LongestTime(const IbisWaveform* w, int corner) {
  double longest = 0;
  if (!w) return 0;
  const int s = IbisCornerSlot(corner);
  for (const IbisRow& r : w->rows)
    if (r.y.Given(s) && r.x.v[s] > longest) longest = r.x.v[s];
  return longest;
}

// Linear interpolation on a curve's points, walking on from the point the
// previous sample used (samples come in rising X).
double SampleAt(const PlottedCurvePoints& c, double x, std::size_t& cursor) {
  // Uses only indexes that both vectors have, in case their lengths differ.
  const std::size_t n = std::min(c.x.size(), c.y.size());
  if (n == 0) return 0;
  // Outside the curve the end values are held: the first point here, the last one below.
  if (n == 1 || x <= c.x[0]) return c.y[0];
  while (cursor + 1 < n && c.x[cursor + 1] < x) ++cursor;
  if (cursor + 1 >= n) return c.y[n - 1];
  // Between (0, 0) and (2, 10), x = 0.5 gives 10 * 0.5 / 2 = 2.5.
  const double x1 = c.x[cursor], x2 = c.x[cursor + 1];
  const double dx = x2 - x1;
  // Keeps the division away from points whose x does not rise.
  if (!(dx > 0)) return c.y[cursor + 1];
  return c.y[cursor] + (c.y[cursor + 1] - c.y[cursor]) * (x - x1) / dx;
}

// With two waveforms per edge, the pullup and pulldown coefficients Ku and Kd solve two equations,
// Ku * Ipu + Kd * Ipd = -I(VIO) - Ipc - Igc, one for each fixture. The plots give Ku and Kd for
// the rising edge, then for the falling edge, and kPushPull names the curves in that order. The
// element names must match those written to the temporary circuit.
const char* kPushPullPlots =
    ".PLOT TRAN\n"
    "+ ((-I(VIOR2)-((I(XGPUR1.G1)*(-I(VIOR2)-I(XGPCR2.G1)-I(XGCR2.G1))-I(XGPUR2.G1)*(-I(VIOR1)-I(XGPCR1.G1)\n"
    "+ "
    "-I(XGCR1.G1)))/"
    "(-I(XGPDR1.G1)*I(XGPUR2.G1)+I(XGPUR1.G1)*I(XGPDR2.G1)))*I(XGPDR2.G1)-I(XGPCR2.G1)-I(XGCR2.G1))/\n"
    "+ I(XGPUR2.G1)) 0,2.5\n"
    ".PLOT TRAN\n"
    "+ "
    "((I(XGPUR1.G1)*(-I(VIOR2)-I(XGPCR2.G1)-I(XGCR2.G1))-I(XGPUR2.G1)*(-I(VIOR1)-I(XGPCR1.G1)-I(XGCR1.G1)))/"
    "(\n"
    "+ -I(XGPDR1.G1)*I(XGPUR2.G1)+I(XGPUR1.G1)*I(XGPDR2.G1))) 0,2.5\n"
    ".PLOT TRAN\n"
    "+ ((-I(VIOF1)-((I(XGPUF2.G1)*(-I(VIOF1)-I(XGPCF1.G1)-I(XGCF1.G1))-I(XGPUF1.G1)*(-I(VIOF2)-I(XGPCF2.G1)\n"
    "+ "
    "-I(XGCF2.G1)))/"
    "(-I(XGPDF2.G1)*I(XGPUF1.G1)+I(XGPUF2.G1)*I(XGPDF1.G1)))*I(XGPDF1.G1)-I(XGPCF1.G1)-I(XGCF1.G1))/\n"
    "+ I(XGPUF1.G1)) 0,2.5\n"
    ".PLOT TRAN\n"
    "+ "
    "((I(XGPUF2.G1)*(-I(VIOF1)-I(XGPCF1.G1)-I(XGCF1.G1))-I(XGPUF1.G1)*(-I(VIOF2)-I(XGPCF2.G1)-I(XGCF2.G1)))/"
    "(\n"
    "+ -I(XGPDF2.G1)*I(XGPUF1.G1)+I(XGPUF2.G1)*I(XGPDF1.G1))) 0,2.5\n";

// One waveform per edge gives a single equation for two unknowns, so Kd is taken as 1 - Ku. The
// plots come in the same order as in kPushPullPlots, because both share the name list.
const char* kSingleCurvePlots =
    ".PLOT TRAN\n"
    "+ ((I(VIOR1)+I(XGPCR1.G1)+I(XGCR1.G1)+I(XGPDR1.G1))/(I(XGPDR1.G1)-I(XGPUR1.G1)))\n"
    ".PLOT TRAN\n"
    "+ (1-(I(VIOR1)+I(XGPCR1.G1)+I(XGCR1.G1)+I(XGPDR1.G1))/(I(XGPDR1.G1)-I(XGPUR1.G1)))\n"
    ".PLOT TRAN\n"
    "+ ((I(VIOF1)+I(XGPCF1.G1)+I(XGCF1.G1)+I(XGPDF1.G1))/(I(XGPDF1.G1)-I(XGPUF1.G1)))\n"
    ".PLOT TRAN\n"
    "+ (1-(I(VIOF1)+I(XGPCF1.G1)+I(XGCF1.G1)+I(XGPDF1.G1))/(I(XGPDF1.G1)-I(XGPUF1.G1)))\n";

// Creates the temporary circuit under a name of its own, so that two runs
// never write into one file.
int CreateTemporaryCircuit(const std::string& folder, std::string& path) {
  if (folder.empty()) return CreateUniqueTempFile("$IBIS2$", ".TMP", path);
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "/$IBIS2$%ld_%u.TMP", static_cast<long>(::getpid()), counter++);
    path = folder + name;
    // The x mode makes fopen fail if the file exists, so checking and creating are one step and
    // the name is reserved at once.
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (f) {
      std::fclose(f);
      return 0;
    }
    // Only a name already in use is worth another try; a missing folder or denied access would
    // fail the same way each time.
    if (errno != EEXIST) return kFileErrorBase + errno;
  }
  return kErrFileExists;
}

}  // namespace

double ToOneSignificantDigit(double x) {
  // The logarithm of 0 is not finite, so 0 gets a stand-by exponent and comes out as 0. For 3.7e-8
  // the exponent is -8, and 3.7 rounds to 4, giving 4e-8.
  const double e = x == 0 ? -50 : std::floor(std::log10(std::fabs(x)));
  const double scale = std::pow(10.0, e);
  return RoundHalfAway(x / scale) * scale;
}

double NearestPowerOfTen(double step) {
  // Rounds the exponent, not the value: 3e-11 has logarithm -10.52 and gives 1e-11, while 4e-11
  // has -10.4 and gives 1e-10.
  const double m = step == 0 ? -50 : RoundHalfAway(std::log10(std::fabs(step)));
  return std::pow(10.0, m);
}

// Writes a subcircuit that replays the reference waveforms: the rising one while TRIG is at or
// above goldenThreshold, the falling one below it. The threshold must already be set, which
// ExtractSwitchingCoefficients does.
void CIbisDlg::WriteGoldenCheckSubckt(CTextFile& out, const std::string& base, const std::string& rising,
                                      const std::string& falling) {
  const double t = goldenThreshold;
  const std::string name = "PWL_" + base;
  out.Printf("*\n.SUBCKT %s TRIG IN OUT;Golden waveform check\n", name.c_str());
  out.Printf("V1 RISE 0 DC  0 AC 1 0 PWL NOBRKPNTS TRIGGER={V(TRIG)>=%g} %s\n", t, rising.c_str());
  out.Printf("V2 FALL 0 DC  0 AC 1 0 PWL NOBRKPNTS TRIGGER={V(TRIG)<%g} %s\n", t, falling.c_str());
  // The current flows into the 1 ohm resistor R1, so V(OUT) has the same number as the selected
  // waveform voltage.
  out.Printf("G1 0 OUT  VALUE = {V(RISE)*(V(TRIG)>=%g)+V(FALL)*(V(TRIG)<%g)}\n", t, t);
  out.Printf("R1 0 OUT 1\n");
  out.Printf(".ENDS %s\n", name.c_str());
  out.Printf("*\n");
}

// Works on one model at the current corner: writes its table subcircuits to out, builds and runs
// the temporary circuit, then writes one PWL subcircuit per coefficient. If that fails, the corner
// is marked in coefficientsMissing and the output carries an error line in place of the
// coefficients.
void CIbisDlg::ExtractSwitchingCoefficients(CTextFile& out, IbisModel& model) {
  const int c = corner;
  const double vinh = model.vinh.Given(0) ? model.vinh.v[0] : 2.0;
  // Half of Vinh, or 1 V when the model gives none and 2.0 is assumed. The trigger conditions
  // below use the same level.
  goldenThreshold = 0.5 * vinh;
  double refs[4];
  IbisReferenceVoltages(model, c, refs);
  std::string pu, pd, pc, gc;
  if (model.pullup.present) FormatTablePoints(pu, model.pullup.rows, c, nullptr, true);
  if (model.pulldown.present) FormatTablePoints(pd, model.pulldown.rows, c, nullptr, true);
  if (model.powerClamp.present) FormatTablePoints(pc, model.powerClamp.rows, c, &refs[1], true);
  if (model.gndClamp.present) FormatTablePoints(gc, model.gndClamp.rows, c, &refs[1], true);
  // Without a driver there is nothing to switch, so the tables alone are enough.
  if (!model.driver) {
    WriteTableSubckts(out, pu, pd, pc, gc, model.name.c_str(), model);
    return;
  }
  const std::string base = IbisSafeName(model.name) + "_" + IbisCornerName(c);
  auto missing = [&](const char* why) {
    // The corner value serves as a bit here, so failures of several corners add up in one mask.
    model.coefficientsMissing |= c;
    out.Printf("* Error: switching coefficients missing for model %s corner %s\n", model.name.c_str(),
               IbisCornerName(c));
    ReportText(nullptr, 0, "Switching coefficients missing for IBIS model %s corner %s: %s.",
               model.name.c_str(), IbisCornerName(c), why);
  };

  // An open model has one output device and needs one waveform per edge. It always goes into the
  // second position, r2 and f2, which is why the plot formulas for open models use the names
  // ending in 2.
  const IbisWaveform* r1 = model.open ? nullptr : SelectRisingWaveform(model, 1, c);
  const IbisWaveform* r2 = SelectRisingWaveform(model, r1 ? 2 : 1, c);
  const IbisWaveform* f1 = model.open ? nullptr : SelectFallingWaveform(model, 1, c);
  const IbisWaveform* f2 = SelectFallingWaveform(model, f1 ? 2 : 1, c);
  const int r = (r1 ? 1 : 0) + (r2 ? 1 : 0), f = (f1 ? 1 : 0) + (f2 ? 1 : 0);
  std::string pr1, pr2, pf1, pf2;
  if (r1) FormatTablePoints(pr1, r1->rows, c, nullptr, false);
  if (r2) FormatTablePoints(pr2, r2->rows, c, nullptr, false);
  if (f1) FormatTablePoints(pf1, f1->rows, c, nullptr, false);
  if (f2) FormatTablePoints(pf2, f2->rows, c, nullptr, false);
  double longest = 0;
  for (const IbisWaveform* w : {r1, r2, f1, f2}) longest = std::max(longest, LongestTime(w, c));

  std::string path;
  CTextFile tmp;
  int code = CreateTemporaryCircuit(temporaryFolder, path);
  if (code == 0) code = tmp.OpenOutput(path.c_str(), "wt");
  if (code != 0) {
    ReportMessage(nullptr, 0, "PE", code, path.c_str());
    missing("the temporary circuit could not be written");
    // The file may have been created before the open failed, so it is removed if it has a name.
    if (!path.empty()) std::remove(path.c_str());
    return;
  }
  const IbisData* d = data;
  if (d && !d->fileName.empty()) tmp.Printf("* File %s\n", d->fileName.c_str());
  tmp.Printf("* Process %s\n", IbisCornerName(c));
  tmp.Printf("* Component %s\n", component ? component->name.c_str() : "");
  // Each waveform gets its own copy of the buffer on its own node: 1, 3, 6 and 9. PWLR1 forces the
  // measured voltage onto node 1, and the 0 V source VIOR1 measures the current flowing on to the
  // fixture side.
  if (r1) {
    tmp.Printf("****** RISING CURVE 1 %g\n", WaveformVFixture(*r1, c));
    tmp.Printf("XGPUR1 1 VCC VCC 1 Pullup\n");
    tmp.Printf("XGPCR1 1 PCC PCC 1 POWER_Clamp\n");
    tmp.Printf("XGPDR1 1 VEE 1 VEE Pulldown\n");
    tmp.Printf("XGCR1  1 GCC 1 GCC GND_Clamp\n");
    WriteCompAndFixture(tmp, *r1, '1', '2', model, false);
    tmp.Printf("XVR1 1 0 PWLR1\n");
    tmp.Printf("VIOR1 1 OUTA2 0\n");
  }
  if (r2) {
    tmp.Printf("****** RISING CURVE 2 %g\n", WaveformVFixture(*r2, c));
    // An open-low model has no pullup and an open-high model no pulldown, so the missing device is
    // left out here and in the falling copy.
    if (!model.openLow) tmp.Printf("XGPUR2 3 VCC VCC 3 Pullup\n");
    tmp.Printf("XGPCR2 3 PCC PCC 3 POWER_Clamp\n");
    if (!model.openHigh) tmp.Printf("XGPDR2 3 VEE 3 VEE Pulldown\n");
    tmp.Printf("XGCR2 3 GCC 3 GCC GND_Clamp\n");
    WriteCompAndFixture(tmp, *r2, '2', '4', model, false);
    tmp.Printf("XVR2 3 0 PWLR2\n");
    tmp.Printf("VIOR2 3 OUTA4 0\n");
  }
  if (f1) {
    tmp.Printf("****** FALLING CURVE 1 %g\n", WaveformVFixture(*f1, c));
    tmp.Printf("XGPUF1 6 VCC VCC 6 Pullup\n");
    tmp.Printf("XGPCF1 6 PCC PCC 6 POWER_Clamp\n");
    tmp.Printf("XGPDF1 6 VEE 6 VEE Pulldown\n");
    tmp.Printf("XGCF1  6 GCC 6 GCC GND_Clamp\n");
    WriteCompAndFixture(tmp, *f1, '3', '7', model, false);
    tmp.Printf("XVF1 6 0 PWLF1\n");
    tmp.Printf("VIOF1 6 OUTA7 0\n");
  }
  if (f2) {
    tmp.Printf("****** FALLING CURVE 2 %g\n", WaveformVFixture(*f2, c));
    if (!model.openLow) tmp.Printf("XGPUF2 9 VCC VCC 9 Pullup\n");
    tmp.Printf("XGPCF2 9 PCC PCC 9 POWER_Clamp\n");
    if (!model.openHigh) tmp.Printf("XGPDF2 9 VEE 9 VEE Pulldown\n");
    tmp.Printf("XGCF2 9 GCC 9 GCC GND_Clamp\n");
    WriteCompAndFixture(tmp, *f2, '4', '8', model, false);
    tmp.Printf("XVF2 9 0 PWLF2\n");
    tmp.Printf("VIOF2 9 OUTA8 0\n");
  }
  tmp.Printf("************\n");
  // refs is in the order of IbisReferenceVoltages, not the order written here: 0 is the power
  // clamp, 1 the pullup, 2 the gnd clamp and 3 the pulldown.
  tmp.Printf("V47 VCC 0 %g\n", refs[1]);
  tmp.Printf("V46 VEE 0 %g\n", refs[3]);
  tmp.Printf("V48 PCC 0 %g\n", refs[0]);
  tmp.Printf("V49 GCC 0 %g\n", refs[2]);
  tmp.Printf("************\n");
  // The unnamed copies for the temporary circuit, then the named ones of
  // the output; the name list takes only the named ones.
  WriteTableSubckts(tmp, pu, pd, pc, gc, nullptr, model);
  WriteTableSubckts(out, pu, pd, pc, gc, model.name.c_str(), model);

  if (!model.open && r1) {
    tmp.Printf("*\n.SUBCKT PWLR1 1 2\n");
    tmp.Printf("V1 1 2 DC  0 AC 1 0 PWL %s\n", pr1.c_str());
    tmp.Printf(".ENDS PWLR1\n*\n");
    if (golden) WriteGoldenCheckSubckt(out, base + "_LOWVFIX", pr1, pf1);
  }
  if (golden && (model.open || r1)) {
    WriteGoldenCheckSubckt(out, base + "_HIGHVFIX", pr2, pf2);
    model.goldenMask |= c;
  }
  if (r2) {
    tmp.Printf(".SUBCKT PWLR2 1 2\n");
    tmp.Printf("V1 1 2 DC  0 AC 1 0 PWL %s\n", pr2.c_str());
    tmp.Printf(".ENDS PWLR2\n*\n");
    model.goldenMask |= c;
  }
  if (!model.open && f1) {
    tmp.Printf(".SUBCKT PWLF1 1 2\n");
    tmp.Printf("V1 1 2 DC  0 AC 1 0 PWL %s\n", pf1.c_str());
    tmp.Printf(".ENDS PWLF1\n*\n");
  }
  if (f2) {
    tmp.Printf(".SUBCKT PWLF2 1 2\n");
    tmp.Printf("V1 1 2 DC  0 AC 1 0 PWL %s\n", pf2.c_str());
    tmp.Printf(".ENDS PWLF2\n*\n");
  }
  tmp.Printf("************\n");
  tmp.Printf(".TEMP 27\n");
  // Keeps the largest time seen so far in the model, so a later corner with shorter waveforms does
  // not lower it.
  model.longestTime = std::max(model.longestTime, longest);
  // Runs for five times the longest waveform, rounded to one digit: 6.2 ns gives 31 ns and so
  // 3e-8. The print step is 1/200 of that, 1.5e-10. With no usable time, 10 ns is taken.
  double stop = ToOneSignificantDigit(5 * longest);
  if (stop == 0) stop = 1e-8;
  tmp.Printf(".TRAN %g %g 0 %g\n", 0.005 * stop, stop, 0.005 * stop);
  int plots = 0;
  // The formulas need as many rising as falling waveforms. r2 is tested first, since it means
  // either an open model or a full pair per edge; r1 alone leads to the single-curve formulas.
  if (r == f && r2) {
    if (model.openLow) {
      tmp.Printf(".PLOT TRAN ((-I(VIOR2)-I(XGPCR2.G1)-I(XGCR2.G1))/I(XGPDR2.G1))\n");
      tmp.Printf(".PLOT TRAN ((-I(VIOF2)-I(XGPCF2.G1)-I(XGCF2.G1))/I(XGPDF2.G1))\n");
      plots = 2;
    } else if (model.openHigh) {
      tmp.Printf(".PLOT TRAN ((-I(VIOR2)-I(XGPCR2.G1)-I(XGCR2.G1))/I(XGPUR2.G1))\n");
      tmp.Printf(".PLOT TRAN ((-I(VIOF2)-I(XGPCF2.G1)-I(XGCF2.G1))/I(XGPUF2.G1))\n");
      plots = 2;
    } else {
      tmp.WriteText(kPushPullPlots);
      plots = 4;
    }
  } else if (r == f && r1) {
    tmp.WriteText(kSingleCurvePlots);
    plots = 4;
  }
  tmp.Printf(".END\n");
  // Closed before the run so that buffered text is on disk when the simulator reads it. A failed
  // close also stops the run below.
  const int closeCode = tmp.Close();
  if (closeCode != 0) ReportMessage(nullptr, 0, "PE", closeCode, path.c_str());
  if (plots == 0) {
    std::remove(path.c_str());
    missing(r != f ? "the rising and falling waveform counts differ" : "no waveform has this corner");
    return;
  }

  // The pre-simulation and its samples.
  TransientTextRunResult run;
  code = closeCode ? closeCode : Services::TransientTextRun().RunTransient(path, run);
  // Removed right after the run, before its result is looked at, so the failure path leaves no
  // file behind.
  std::remove(path.c_str());
  // The loop below indexes the curves up to plots, so too few of them must stop here.
  if (code != 0 || static_cast<int>(run.curves.size()) < plots) {
    missing(code ? "the pre-simulation failed" : "the pre-simulation plotted too few curves");
    return;
  }
  const double s = run.startTime;
  double h = stop - s;
  // With a span of 3e-8 and 101 points the raw step is 3e-10, which becomes 1e-10 and yields 301
  // samples. The points setting is thus a guide and not an exact count.
  if (points > 1) h = NearestPowerOfTen((stop - s) / (points - 1));
  if (!(h > 0)) h = stop > s ? stop - s : 1e-8;
  const std::string prefix = base + "_";
  const char* z = libraryMode ? "*\n" : "\n";
  char rising[96], falling[96];
  std::snprintf(rising, sizeof rising, "(V(TRIG)>=%g)*(V(EN)>=%g)", goldenThreshold, goldenThreshold);
  // The exact opposite of the rising condition: the falling curve is triggered as soon as either
  // TRIG or EN is below the threshold.
  std::snprintf(falling, sizeof falling, "((V(TRIG)>=%g)*(V(EN)>=%g))==0", goldenThreshold, goldenThreshold);
  // The order of each list must follow the .PLOT lines written above, since curve j is stored
  // under name j.
  static const char* const kOpenLow[] = {"VKDR", "VKDF"};
  static const char* const kOpenHigh[] = {"VKUR", "VKUF"};
  static const char* const kPushPull[] = {"VKUR", "VKDR", "VKUF", "VKDF"};
  const char* const* names = model.openLow ? kOpenLow : model.openHigh ? kOpenHigh : kPushPull;
  const double expected = (stop - s) / h + 1;
  for (int j = 0; j < plots; ++j) {
    const std::string coefficient = names[j];
    // The third letter tells pullup from pulldown and the fourth rising from falling, so "VKDR" is
    // a rising pulldown and gets node 14.
    const bool up = coefficient[2] == 'U', rise = coefficient[3] == 'R';
    const char* node = up ? (rise ? "10" : "11") : (rise ? "14" : "15");
    std::string text;
    // Only a size estimate to avoid regrowth; the cap keeps a tiny step from reserving a huge
    // block.
    text.reserve(static_cast<std::size_t>(std::min(expected, 1e6)) * 26 + 128);
    char line[160];
    std::snprintf(line, sizeof line, "%s.SUBCKT %s%s TRIG %s IN EN\n%s %s 0 PWL NOBRKPNTS TRIGGER={%s}\n+", z,
                  prefix.c_str(), coefficient.c_str(), node, coefficient.c_str(), node,
                  rise ? rising : falling);
    text += line;
    // Starts at 0 for each curve, because SampleAt only moves it forward.
    std::size_t cursor = 0;
    // A hair over the stop time still counts: sums of h rarely meet it exactly.
    const double last = stop + 1e-6 * h;
    for (long k = 0;; ++k) {
      // Computed from k rather than by adding h each time, so rounding errors do not build up over
      // a long curve.
      const double x = s + static_cast<double>(k) * h;
      // The test on k lets the first sample through in any case, so the PWL list is never empty.
      if (k > 0 && x > last) break;
      std::snprintf(line, sizeof line, " (%g,%g)", x,
                    SampleAt(run.curves[static_cast<std::size_t>(j)], x, cursor));
      text += line;
      // Starts a SPICE continuation line after every fifth point to keep lines short.
      if ((k + 1) % 5 == 0) text += "\n+";
    }
    std::snprintf(line, sizeof line, "\n.ENDS %s%s\n%s", prefix.c_str(), coefficient.c_str(), z);
    text += line;
    out.WriteText(text.c_str());
    if (subcktNames) subcktNames->push_back(prefix + coefficient);
  }
}

}  // namespace orvx
