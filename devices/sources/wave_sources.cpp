/*
 * Plays stored waveforms as voltage sources, from loading the files to stamping the circuit. A run
 * first resets and loads the sources, then refreshes their value fields through Lookup, which
 * finds the segment around the present sweep value and interpolates. Lookup works on trial points
 * and notes its segment in segmentIndex; an accepted point copies that to searchIndex and updates
 * the enable trigger. The load stamps the stored value, refreshing it first only where the enable
 * expression follows the iteration. Small-signal runs go through WaveSourcesStamp instead, which
 * looks the value up itself.
 */
#include "devices/sources/wave_sources.h"

#include <algorithm>
#include <cmath>

#include "devices/common/small_signal.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/file_source_hooks.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/ac_system.h"
#include "engine/context/documents.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/devices/transient_context.h"
#include "engine/gen/expansion.h"
#include "engine/gen/info_listing.h"
#include "engine/run/run_utilities.h"
#include "engine/solve/guarded_load.h"
#include "engine/waveform_files/user_waveform_file.h"
#include "engine/waveform_files/wav_file.h"

namespace orvx {
namespace {

// The enable expression's tolerance kind: a voltage (RELTOL and VNTOL).
constexpr int kVoltageTolerance = 30;
// Breakpoints of a user source where its waveform changes by more than
// this fraction of the larger magnitude; magnitudes below the floor count
// as the floor.
constexpr double kChangeFraction = 1e-5;
constexpr double kMagnitudeFloor = 1e-50;

// The two distortion analyses step through time like a transient run, so they share its sweep
// variable and start value.
bool TransientType(const TransientContext& t) {
  return t.analysisKind == kAnalysisTransient || t.analysisKind == kAnalysisHmDistortion ||
         t.analysisKind == kAnalysisImDistortion;
}
bool AcType(const TransientContext& t) {
  return t.analysisKind == kAnalysisAC || t.analysisKind == kAnalysisStability;
}
bool UserStopped() { return RunKeyboard().stopFlag.load() != 0; }

// Devices in the family list that are not wave sources fail the cast and are passed over.
template <class Visit>
void EachSource(TransientContext& t, int family, Visit visit) {
  for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d))
    if (auto* s = dynamic_cast<CWaveUserSource*>(d)) visit(*s);
}

// The lookup both kinds share, over the points x[0..n-1] and their values
// y(i). startFollowsTime: a source not yet triggered starts at the present
// sweep value (transient runs).
template <class Y>
ComplexValue Lookup(TransientContext& t, CWaveUserSource& s, const double* x, int n, Y y,
                    bool startFollowsTime) {
  // A source with no points yields 0, which also protects the x[last] and y(0) reads below.
  if (n <= 0) return {};
  const int last = n - 1;
  const double sweepStart = SweepStartValue(t);
  if (s.enable.CheckInIteration(t.loadContext, kVoltageTolerance) == 0) {
    // Disabled: the waveform will start again from its beginning.
    s.repetitions = 0;
    s.triggered = 0;
    s.periodOffset = 0;
    // A source that still has the start value given by the reset shows its first point; one that
    // was triggered later holds the value at its last accepted segment. The clamp keeps the index
    // inside a table that may have become shorter.
    if (s.startValue == sweepStart) return y(0);
    return y(std::clamp(s.searchIndex, 0, last));
  }
  const double S = CurrentSweepValue(t);
  // Until an accepted point sets the trigger, start equals S, so the waveform stays at its
  // beginning however far time has moved. After that it runs from startValue: with a sweep start
  // of 0, a trigger at 2 and S at 5, local is 3.
  const double start = startFollowsTime && !s.triggered ? S : s.startValue;
  double local = sweepStart + S - start - s.periodOffset;
  // The last x value serves as the length of one repetition.
  const double period = x[last];
  // A trial point before a period the lookup already moved into (a step
  // that was not accepted) takes that period back, so the waveform does not
  // jump to its beginning.
  while (local < 0 && s.periodOffset > 0 && s.repetitions > 0 && period > 0) {
    // Undoes one wrap. With a period of 2, an offset of 4 and S at 3.5, local is -0.5; taking one
    // period back gives an offset of 2 and local 1.5. The indices return to 0 because they
    // belonged to the later repetition.
    s.periodOffset -= period;
    --s.repetitions;
    local += period;
    s.searchIndex = s.segmentIndex = 0;
  }
  // Each pass moves into the next repetition. With a period of 2 and local at 5, two passes leave
  // local at 1, periodOffset at 4 and repetitions at 2. A repeat of -1 never ends the loop here; a
  // repeat of 2 returns the last value on the second pass.
  while (s.searchIndex > last || local > x[last]) {
    ++s.repetitions;
    if (s.repeat != -1 && s.repetitions >= s.repeat) return y(last);
    // A waveform that ends at or before 0 cannot repeat: it holds its end.
    if (period <= 0) return y(last);
    s.periodOffset += period;
    local -= period;
    s.searchIndex = s.segmentIndex = 0;
  }
  // From the segment of the last accepted point; a point before it (a step
  // back in time) searches from the beginning.
  int i = s.searchIndex;
  // The forward search needs x in ascending order. It starts at the held index, so an ordinary
  // step scans only a few points.
  if (i > 0 && local < x[i]) i = 0;
  while (i < last && local > x[i]) ++i;
  if (i == 0) {
    s.segmentIndex = 0;
    return y(0);
  }
  // The search stops at the first point not below local. For x = 0, 1, 2 and local 1.5, i is 2 and
  // the segment is 1, giving f = 0.5. At local 1 exactly, i is 1 and the segment starts there, so
  // f is 0.
  const int segment = local == x[i] ? i : i - 1;
  s.segmentIndex = segment;
  if (segment >= last) return y(last);
  const double x0 = x[segment], x1 = x[segment + 1];
  const ComplexValue y0 = y(segment), y1 = y(segment + 1);
  // Two points at the same x form a vertical step. Returning the first value avoids dividing by
  // zero, and any later x uses the segment after the step.
  if (x1 == x0) return y0;
  const double f = (local - x0) / (x1 - x0);
  return {y0.re + (y1.re - y0.re) * f, y0.im + (y1.im - y0.im) * f};
}

// A DC sweep that writes the source's value owns it.
bool Swept(TransientContext& t, const CWaveUserSource& s) {
  // Ownership is decided by address: the sweep state holds pointers to the cells it writes, and
  // either one may be this source's value.
  if (t.analysisKind != kAnalysisDC || !t.runPlotDocument) return false;
  const DCSweepState& state = SweepStateOf(*t.runPlotDocument, *t.loadContext.owner);
  return state.cell[0] == &s.value || state.cell[1] == &s.value;
}

// Leaves a swept source untouched, since a lookup would overwrite the value the sweep has just
// written. Only the real part of a user source's complex value goes into the value field.
void RefreshValue(TransientContext& t, CWaveUserSource& s) {
  if (Swept(t, s)) return;
  if (auto* user = dynamic_cast<CUserFileSource*>(&s)) {
    ComplexValue v;
    UserSourceValue(t, &v, *user);
    s.value = v.re;
  } else if (auto* wav = dynamic_cast<CWavFileSource*>(&s)) {
    // The operating point of an AC or stability run sees no WAV signal:
    // its unit value is the small-signal excitation only.
    double v = 0;
    if (!AcType(t)) WavSourceValue(t, &v, *wav);
    s.value = v;
  }
}

// Relative test with a floor. From 1 to 1.00002 the difference 2e-5 exceeds about 1e-5, so it
// counts; from 1 to 1.000005 it does not. Two zeros compare 0 with 1e-55 and do not count.
bool Changes(double a, double b) {
  const double ma = std::max(std::fabs(a), kMagnitudeFloor), mb = std::max(std::fabs(b), kMagnitudeFloor);
  return std::fabs(b - a) > kChangeFraction * std::max(ma, mb);
}

int AddTime(TransientContext& t, double time) {
  std::uint32_t units = 0;
  // A time that cannot be expressed in units is skipped and counts as success, so the caller goes
  // on to its next point.
  if (!t.TimeToUnits(time, &units)) return 0;
  return t.AddBreakpoint(units, 0, 0, kBreakAnalog, 0, 0, 0);
}

// Serves both families and both passes. The user flag must match the family, because the static
// casts below rely on it for the concrete type. The first failing branch stamp ends the walk.
int WaveSourcesStamp(SmallSignalContext& t, int family, bool user, int flag) {
  TransientContext& run = *t.loadContext.transient;
  for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = dynamic_cast<CWaveUserSource*>(d);
    if (!s) continue;
    // The power pass reads the solved branch, stores current and power in the source and moves on,
    // so it reaches neither the right-hand side nor the branch stamp.
    if (flag != 0) {
      ComplexValue power, current;
      VoltageSourcePower(t, power, current, s->node1, s->node2, s->branch);
      KeepSourceValues(*s, current, power);
      continue;
    }
    // In a stability run the excitation stays 0, yet the branch is still stamped, so the source
    // acts as a short circuit.
    ComplexValue v{0, 0};
    if (t.analysisKind != kAnalysisStability) {
      if (user) {
        auto* u = static_cast<CUserFileSource*>(s);
        // A single-value user source supplies a unit excitation with no phase instead of a
        // looked-up value.
        if (u->singleValue)
          v = {1, 0};
        else
          UserSourceValue(run, &v, *u);
      } else {
        double w = 0;
        WavSourceValue(run, &w, *static_cast<CWavFileSource*>(s));
        v = {w, 0};
      }
    }
    s->acValue[0] = v.re;
    s->acValue[1] = v.im;
    // The right-hand side holds real and imaginary parts side by side: branch 3 uses entries 6 and
    // 7. Branch 0 is left out.
    const std::size_t k = 2 * static_cast<std::size_t>(s->branch);
    if (s->branch > 0 && k + 1 < t.rhs.size()) {
      t.rhs[k] += v.re;
      t.rhs[k + 1] += v.im;
    }
    if (const int code = StampBranch(t, s->branch, s->node1, s->node2)) return code;
  }
  return 0;
}

}  // namespace

double CurrentSweepValue(const TransientContext& t) {
  if (TransientType(t)) return t.time;
  if (t.analysisKind == kAnalysisDC) return t.expression.dcSweep;
  if (AcType(t)) return SmallSignalContextOf(*t.loadContext.owner).ac.frequency;
  return 0;
}

// Must follow the same choice of analysis kinds as CurrentSweepValue, because Lookup subtracts one
// scale from the other. An AC or stability run without a plot document starts from 0.
double SweepStartValue(const TransientContext& t) {
  if (TransientType(t)) return t.caseStartTime;
  if (t.analysisKind == kAnalysisDC) return t.expression.dcStart;
  if (AcType(t)) return t.runPlotDocument ? t.runPlotDocument->lower : 0;
  return 0;
}

void ResetWaveSource(TransientContext& t, CWaveUserSource& s) {
  s.searchIndex = s.segmentIndex = 0;
  s.periodOffset = 0;
  s.repetitions = 0;
  s.triggered = 0;
  // Lookup compares startValue with the sweep start to tell that a disabled source has not yet
  // played, so the reset has to store exactly that value.
  s.startValue = SweepStartValue(t);
  s.enable.lastValue = 0;
}

void UpdateWaveSourceEnable(TransientContext& t, CWaveUserSource& s) {
  double v = 0;
  if (s.enable.Evaluate(&v) != 0) {
    // Only the change from off to on records the time; while the source stays enabled its start
    // does not move. Switching off clears the trigger, so the next enabling starts the waveform
    // again from that time.
    if (!s.triggered) s.startValue = t.time;
    s.triggered = 1;
  } else {
    s.triggered = 0;
  }
}

void UserSourceValue(TransientContext& t, ComplexValue* value, CUserFileSource& s) {
  // The y array holds a real and an imaginary part per point, so its size counts half. With 100
  // points declared, 100 x values and 180 y numbers, 90 points are used.
  const int n = std::min<int>(s.pointCount, static_cast<int>(std::min(s.mainX.size(), s.y.size() / 2)));
  *value = Lookup(
      t, s, s.mainX.data(), n,
      [&s](int i) {
        return ComplexValue{s.y[2 * static_cast<std::size_t>(i)], s.y[2 * static_cast<std::size_t>(i) + 1]};
      },
      TransientType(t));
}

void WavSourceValue(TransientContext& t, double* value, CWavFileSource& s) {
  *value = 0;
  // The unit value returns before the samples are looked at, so it does not depend on a loaded
  // file.
  if (AcType(t)) {
    *value = 1;
    return;
  }
  const int n = std::min<int>(s.pointCount, static_cast<int>(std::min(s.times.size(), s.samples.size())));
  if (t.analysisKind == kAnalysisDC || n <= 0) return;
  *value = Lookup(
               t, s, s.times.data(), n,
               [&s](int i) {
                 return ComplexValue{s.samples[static_cast<std::size_t>(i)], 0};
               },
               t.analysisKind == kAnalysisTransient)
               .re;
}

// The name of the main X variable is fetched once for the run and used for each source. Loading
// stops at the first failure, and later sources keep whatever they held.
int LoadUserSources(CG2DDoc* document, TransientContext& t) {
  CThread& owner = *t.loadContext.owner;
  const std::string mainX = GetMainXName(owner);
  for (CDevice* d = t.families[kFamUserSource].First(); d; d = CDeviceHeader::Next(d))
    if (auto* s = dynamic_cast<CUserFileSource*>(d))
      if (const int code = LoadUserWaveforms(document, owner, mainX.c_str(), *s)) return code;
  return 0;
}

int LoadWavSources(CG2DDoc* document, TransientContext& t) {
  for (CDevice* d = t.families[kFamWavSource].First(); d; d = CDeviceHeader::Next(d))
    if (auto* s = dynamic_cast<CWavFileSource*>(d))
      if (const int code = LoadWavFile(document, *t.loadContext.owner, *s, s->channel)) return code;
  return 0;
}

void ResetUserSources(TransientContext& t) {
  EachSource(t, kFamUserSource, [&t](CWaveUserSource& s) { ResetWaveSource(t, s); });
}
void ResetWavSources(TransientContext& t) {
  EachSource(t, kFamWavSource, [&t](CWaveUserSource& s) { ResetWaveSource(t, s); });
}
void UpdateUserSourceEnables(TransientContext& t) {
  EachSource(t, kFamUserSource, [&t](CWaveUserSource& s) { UpdateWaveSourceEnable(t, s); });
}
void UpdateWavSourceEnables(TransientContext& t) {
  EachSource(t, kFamWavSource, [&t](CWaveUserSource& s) { UpdateWaveSourceEnable(t, s); });
}

// Lookups on trial points write segmentIndex, so copying it only at an accepted point keeps a
// rejected step from moving the start of the next search.
void HoldSegment(CDeviceHeader& header) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d))
    if (auto* s = dynamic_cast<CWaveUserSource*>(d)) s->searchIndex = s->segmentIndex;
}

int AddUserBreakpoints(TransientContext& t) {
  for (CDevice* d = t.families[kFamUserSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = dynamic_cast<CUserFileSource*>(d);
    if (!s) continue;
    const int n = std::min<int>(s->pointCount, static_cast<int>(std::min(s->mainX.size(), s->y.size() / 2)));
    // The tests for the first and last index come first in the condition below, so the reads at i
    // - 1 and i + 1 stay inside the table.
    for (int i = 0; i < n; ++i) {
      // A stop request ends the walk with 0, not with an error; breakpoints already added remain.
      if (UserStopped()) return 0;
      // Every corner: a point whose value differs from its next or its
      // previous one (a falling segment has its corners too).
      const bool add =
          i == 0 || i == n - 1 ||
          Changes(s->y[2 * static_cast<std::size_t>(i)], s->y[2 * static_cast<std::size_t>(i + 1)]) ||
          Changes(s->y[2 * static_cast<std::size_t>(i - 1)], s->y[2 * static_cast<std::size_t>(i)]);
      if (add)
        if (const int code = AddTime(t, s->mainX[static_cast<std::size_t>(i)])) return code;
    }
  }
  return 0;
}

int AddWavBreakpoints(TransientContext& t) {
  const double end = t.stopTime;
  for (CDevice* d = t.families[kFamWavSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = dynamic_cast<CWavFileSource*>(d);
    if (!s) continue;
    const int n =
        std::min<int>(s->pointCount, static_cast<int>(std::min(s->times.size(), s->samples.size())));
    if (n <= 0) continue;
    const double interval = n > 1 ? s->times[1] - s->times[0] : 0;
    const double period = s->times[static_cast<std::size_t>(n - 1)] + interval;
    for (int r = 0; r < s->repeat; ++r) {
      const double base = r * period;
      if (base > end) break;  // later periods lie beyond the run
      for (int i = 0; i < n; ++i) {
        if (UserStopped()) return 0;
        const double within = s->times[static_cast<std::size_t>(i)];
        // Sample times ascend, so the first one beyond the stop time ends this pass.
        if (within > end) break;
        if (const int code = AddTime(t, base + within)) return code;
      }
    }
  }
  return 0;
}

int UpdateWaveSourceValues(TransientContext& t, bool onlyIterationDependent) {
  for (int family : {static_cast<int>(kFamUserSource), static_cast<int>(kFamWavSource)})
    EachSource(t, family, [&](CWaveUserSource& s) {
      // The narrow pass touches only sources whose enable expression has its refresh mark set; the
      // full pass refreshes them all.
      if (!onlyIterationDependent || s.enable.refresh) RefreshValue(t, s);
    });
  return 0;
}

void WaveSourceNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d))
    if (auto* s = dynamic_cast<CWaveUserSource*>(d)) AddNodeLink(*header.owner, pass, s->node1, s->node2);
}

int WaveSourceSetup(CDeviceHeader& header) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = dynamic_cast<CWaveUserSource*>(d);
    if (!s) continue;
    // The load later stamps through this branch, so set-up has to succeed for each source first; a
    // failure ends the walk with its code.
    if (int code = header.load->AllocBranchElements(s->branch, s->node1, s->node2)) return code;
  }
  return 0;
}

int WaveSourceLoad(CDeviceHeader& header) {
  TransientContext& t = *header.load->transient;
  return GuardedLoad(header, "CWaveUserSource::LoadDevice", [&t](CDevice* d) {
    auto* s = dynamic_cast<CWaveUserSource*>(d);
    if (!s) return 0;
    // A source whose enable expression reads the circuit follows every
    // Newton iteration of a time point.
    if (s->enable.refresh && TransientType(t)) RefreshValue(t, *s);
    // The factor scales only what is stamped; the value field keeps the full value.
    t.loadContext.StampVoltageSource(s->branch, t.loadContext.sourceFactor * s->value);
    const double i = t.solution[static_cast<std::size_t>(s->branch)];
    // Power is minus voltage times branch current: 5 V across the nodes with -2 A in the branch
    // gives 10 W. It is added to the total only for marked sources.
    if (s->variableMark) {
      s->power =
          -(t.solution[static_cast<std::size_t>(s->node1)] - t.solution[static_cast<std::size_t>(s->node2)]) *
          i;
      t.loadContext.powerTotals[0] += s->power;
    }
    if (s->valueMark) s->current = i;
    return 0;
  });
}

// A file source's AC value is looked up at the sweep's present value (the
// run's transient view knows it).
int UserSourcesAC(SmallSignalContext& t, int flag) { return WaveSourcesStamp(t, kFamUserSource, true, flag); }
int WavSourcesAC(SmallSignalContext& t, int flag) { return WaveSourcesStamp(t, kFamWavSource, false, flag); }

void ListWavDataFiles(CThread& context, InfoDataFiles& files) {
  LoadContext& t = LoadContextOf(context);
  for (CDevice* d = t.families[kFamWavSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = dynamic_cast<CWavFileSource*>(d);
    if (!s) continue;
    InfoDataFiles::WavSource entry;
    DescribeWavFile(context, *s, entry.description);
    FindWavSourceFile(context, *s, entry.file, nullptr);
    files.wavSources.push_back(std::move(entry));
  }
}

// Resetting comes before loading and covers both families, so positions from an earlier run case
// never meet the new tables. If a user source fails to load, the WAV files are not read.
int LoadWaveSourceFiles(TransientContext& run) {
  ResetUserSources(run);
  ResetWavSources(run);
  if (const int code = LoadUserSources(run.runPlotDocument, run)) return code;
  return LoadWavSources(run.runPlotDocument, run);
}

// Moves the sources back to their start without reading the files again.
void RewindWaveSources(TransientContext& run) {
  ResetUserSources(run);
  ResetWavSources(run);
}

// To be called only for accepted points: it fixes the search position and lets the enable
// expressions start or stop sources at the present time.
void HoldWaveSources(TransientContext& run) {
  HoldSegment(run.families[kFamUserSource]);
  HoldSegment(run.families[kFamWavSource]);
  UpdateUserSourceEnables(run);
  UpdateWavSourceEnables(run);
}

}  // namespace orvx
