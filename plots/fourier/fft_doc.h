// The FFT window's document: each curve is the Fourier transform of one
// waveform of a transient plot (its source), shown as a magnitude, a dB
// level, a real or imaginary part, a phase, a magnitude relative to a
// reference bin or a distortion figure. The transform's set-up (time
// limits, points, method, floors) is the document's own FFT parameters
// record. An update transforms every run of the source; during and after
// stepped runs only the runs not yet transformed are added, one FFT branch
// per source run. Headless: the window shows it through the plot view.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalog/program_globals_records.h"
#include "engine/fourier/fft_setup.h"
#include "plots/performance/performance_doc.h"

namespace orvx {

class CCTDoc;

// The FFT functions: the ids are also the plot page's radio buttons.
inline constexpr int kFFTFunctionMag = 1656;
inline constexpr int kFFTFunctionDb = 1657;
inline constexpr int kFFTFunctionReal = 1658;
inline constexpr int kFFTFunctionThd = 1659;
inline constexpr int kFFTFunctionHarmn = 1660;
inline constexpr int kFFTFunctionDbHarmn = 1661;
inline constexpr int kFFTFunctionIMag = 1662;
inline constexpr int kFFTFunctionIhd = 1663;
inline constexpr int kFFTFunctionPhase = 1664;

struct FFTFunctionInfo {
  int id;
  const char* keyword;  // the circuit file's word
  const char* yLabel;   // %s: the transformed expression
  bool needsReference;
};
// The table row of an id; null for other ids.
const FFTFunctionInfo* FindFFTFunction(int id);
// The Y label of a row: the function's label around the waveform, which a
// chosen data window wraps first ("%s(%s)" with the window's keyword).
std::string FFTCurveLabel(int function, int window, const std::string& waveform);

// Curve settings an update gives its curves.
inline constexpr int kXKindFrequency = 70;  // 'F'
inline constexpr int kXKindTime = 84;       // 'T'
inline constexpr std::uint32_t kFFTBranchFlag = 0x80000;
inline constexpr std::int32_t kFFTBranchSize = 8192;
inline constexpr std::int32_t kFFTModeDistortion = 0x4000;  // THD, IHD
inline constexpr std::int32_t kFFTModePhase = 128;
inline constexpr std::int32_t kCurveNoPoints = 99;
// The update's failure, reported.
inline constexpr int kFFTUpdateFailed = 15055;

// ---- the transform steps on the work arrays (count values each)

// A(0) = |X(0)|/N, A(k) = 2|X(k)|/N into re, 0 into im, after the forward
// transform of the samples in re/im.
void AmplitudeBins(int count, int points, double re[], double im[]);
// The scaled transform from the raw one: Re X(0)/N, -Im X(0)/N, then twice
// that for k >= 1.
void ScaleTransform(int count, int points, double re[], double im[]);
// From amplitudes: bins up to r and above count/2 become 0; the others the
// amplitude (ihd) or the cumulative root-sum-square from r+1 (THD), in
// percent of A(r).
void HarmonicDistortion(int count, double amplitudes[], int reference, bool ihd);
// Every bin divided by bin r; a zero divisor multiplies by 1e50 instead.
void NormaliseToBin(int count, double values[], int reference);
// The first bin from 1 to n whose frequency i * step is within a relative
// 1e-4 of f; 1 when none is or f is not positive.
int GetBinIndex(double f, double step, int n);

// Whether a window is drawn again now: forced, its first time, or at least
// 100 ms after its last drawing.
class RepaintThrottle {
 public:
  static constexpr std::chrono::milliseconds kInterval{100};
  bool Due(std::chrono::steady_clock::time_point now, bool force);

 private:
  bool painted_ = false;
  std::chrono::steady_clock::time_point last_{};
};

class CFFTDoc : public CPDDoc {
 public:
  CFFTDoc();
  ~CFFTDoc() override;

  FFTParameters fft{kFftParametersFftWindow};
  FFTSetup settings;
  std::int32_t transformedRuns = 0;
  // The messages of the last update, shown inside the plot.
  std::string messageText;
  // Set once the first update added the "Main" record of the limits.
  bool firstUpdateDone = false;
  // The window's title prefix.
  static constexpr const char* kTitlePrefix = "Fourier:";

  // A new FFT document bound to a source plot: its analysis kind, the
  // source, the circuit and a window number; not linked anywhere.
  static CFFTDoc* CreateForPlot(CG2DDoc& source);
  // Binds an existing document to a source plot the same way.
  void BindToSource(CG2DDoc& source);
  // A new row for the first time-domain curve of the source (or an empty
  // waveform): the function dB.
  PerformanceRow& AddFFTRow(const std::string& waveform, int function = kFFTFunctionDb);

  // Recomputes the curves from the source's stored runs; 0, 15055
  // (reported), 15002 or the first row's error.
  int UpdateFFT(int redraw);
  // What the sheet's format and colour pages changed in its working curves
  // into the rows the curves stand for (matched by row id), so that
  // rebuilding the curves keeps it: line and text style, number formats,
  // axis kinds, unit prefixes and names and, for the axes whose scale was
  // edited (rangeEdited[curve][axis]), the range and grid spacings with
  // automatic scaling off.
  static void StoreCurvesIntoRows(std::vector<PerformanceRow>& into, std::span<const PlotWaveform> curves,
                                  const std::vector<std::array<std::int32_t, 2>>& rangeEdited);
  // A curve made from its row as an update makes it (no points yet).
  void SetupCurveFromRow(PlotWaveform& curve, const PerformanceRow& row, bool rescale) const;
  // The source dropped its last run.
  void DropLastRun();
  // The source freed its run data.
  void ResetFFT();
  // Every release of the curves' data starts the transformed runs again.
  void FreeAnalysisData() override;
  // The source plot's label of a run (its stepped values, temperature,
  // case); with a text, the text's run macros expanded for that run.
  std::string GetRunLabel(int run, const std::string* text = nullptr);
  // The first row's Y label and the run's label (or the stored text made
  // a run label when the title is not generated); "Blank" without rows.
  std::optional<std::string> GetTitleText(int run, int b, int c) override;
  // "Fourier:" and the title.
  std::string WindowTitle();
  void OnCloseDocument() override;
  int GetDocData(int /*rescale*/, int /*skipCheck*/) override { return UpdateFFT(0); }
  int GetDocData() override { return UpdateFFT(0); }
  int Recalculate(int /*mode*/, int /*option*/) override { return UpdateFFT(1); }

  // What the update asks of the program: whether the worst-case dialog is
  // open (no update then) and whether the document has a view (headless
  // tests set it).
  bool assumeView = false;
  // Called at the end of every update (the window shows the title and the
  // messages again).
  std::function<void()> onUpdated;
  // The drawing of the updates that follow the source's runs.
  RepaintThrottle repaints;
  // The wait cursor on and off around an update (the window sets it).
  std::function<void(bool on)> waitCursor;
  // Curves transformed by the updates so far (the incremental update's test).
  int transforms = 0;

 private:
  bool AppendPoint(int curve, int branch, double x, double y);
  int TransformRun(int b, CG2DDoc& source, CThread* context, std::vector<double> work[4]);
};

// A circuit file's saved FFT window into a document (its FFT parameters,
// one row per saved curve, the window's colours, fonts and formats and the
// objects on its plots) and a document back into the record.
struct FFTWindow;
void FFTDocumentFromRecord(CFFTDoc& document, const FFTWindow& saved);
void FFTRecordFromDocument(FFTWindow& saved, const CFFTDoc& document);

// Every FFT window of the circuit's transient list updated (the source's
// end-of-run work); 0 or the first failure.
int UpdateFFTWindows(CCTDoc& circuit, int analysisKind, int force);

}  // namespace orvx
