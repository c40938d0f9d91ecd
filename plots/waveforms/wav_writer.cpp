/*
 * Turns plot curves into interleaved PCM frames, one channel per curve, and writes, plays or
 * measures them; it also plays WAV files found on the data paths and lists their channels.
 * SaveMarkedWaveformsAsWav gathers the marked curves through NextCurveInPlotOrder and hands them
 * to SaveCurveAsWav, which samples them and passes the finished image to WriteImage or PlayImage.
 * At the end of a run, the hook set by InstallWaveformFileWriters enters this path through
 * WriteRunWaveforms. Output rate, depth and peak live in the document and carry over between
 * calls, while the playback callbacks sit in one global that SetWavPlayer has to fill before
 * anything can sound.
 */
#include "plots/waveforms/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>

#include "core/errors/result_codes.h"
#include "core/files/bin_file.h"
#include "core/files/file_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/waveform_files/user_waveform_file.h"
#include "engine/waveform_files/wav_file.h"
#include "plots/waveforms/curve_sampling.h"
#include "plots/waveforms/user_file_writer.h"

namespace orvx {
namespace {

constexpr std::size_t kWavHeaderBytes = 44;
constexpr int kMaxListedChannels = 16;

// Starts with null callbacks, so each use tests the pointer before calling it.
WavPlayer g_player;

// Writes the low bytes of value, lowest first: 44100 (0xAC44) in 2 bytes gives 44 AC. The vector
// must already reach at + bytes, because nothing here grows it.
void PutLE(std::vector<unsigned char>& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// The largest positive sample, 2^(bits-1) - 1, serves both signs, so +peak and -peak land
// symmetrically, at 32767 and -32767 for 16 bits. SaveCurveAsWav admits only 8, 16, 24 and 32,
// which leaves 16 for the default case.
double FullScale(int bits) {
  switch (bits) {
    case 8:
      return 127.0;
    case 24:
      return 8388607.0;
    case 32:
      return 2147483647.0;
    default:
      return 32767.0;
  }
}

int CurveCount(const CG2DDoc& document) {
  return document.plotRecords ? std::min(document.recordCount, document.recordTotal) : 0;
}

// The length test comes first because size() - 4 would wrap around for shorter text.
bool IsWav(const std::string& path) {
  return path.size() >= 4 && str_equal_nocase(std::string_view(path).substr(path.size() - 4), ".WAV");
}

// Writes the image to a file through a temporary beside it.
int WriteImage(const std::string& path, const std::vector<unsigned char>& image) {
  CBinFile file;
  int code = file.OpenWrite(path.c_str());
  if (!code) code = file.Write(image.data(), image.size());
  // Close runs even after a failed open or write. The earlier code wins, but an error raised by
  // closing itself is still returned.
  const int closed = file.Close();
  return code ? code : closed;
}

// Plays an image, or (deeper than 16 bits, or when it cannot be played)
// hands "temp.wav" in the temporary folder to the shell.
int PlayImage(const std::vector<unsigned char>& image, int bits) {
  if (bits <= 16 && g_player.playMemory && g_player.playMemory(image.data(), image.size())) return 0;
  // The name is fixed, so each image played this way replaces the one before it.
  const std::string path = TempFilePath("temp.wav");
  const int code = WriteImage(path, image);
  if (code) return code;
  if (g_player.shellOpen) g_player.shellOpen(path, std::filesystem::path(path).parent_path().string());
  return 0;
}

}  // namespace

void SetWavPlayer(const WavPlayer& player) { g_player = player; }

std::vector<unsigned char> WavHeader(int channels, int rate, int bits, std::uint32_t dataBytes) {
  std::vector<unsigned char> h(kWavHeaderBytes, 0);
  std::memcpy(&h[0], "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 22052 data bytes give 36 + 22052 = 22088.
  PutLE(h, 4, static_cast<std::uint32_t>(kWavHeaderBytes - 8) + dataBytes, 4);
  std::memcpy(&h[8], "WAVE", 4);
  std::memcpy(&h[12], "fmt ", 4);
  PutLE(h, 16, 16, 4);
  PutLE(h, 20, 1, 2);
  PutLE(h, 22, static_cast<std::uint32_t>(channels), 2);
  PutLE(h, 24, static_cast<std::uint32_t>(rate), 4);
  // Bytes per second: two channels of 16 bits at 11025 give 2 * 2 * 11025 = 44100.
  PutLE(h, 28, static_cast<std::uint32_t>(bits / 8 * channels * rate), 4);
  PutLE(h, 32, static_cast<std::uint32_t>(channels * bits / 8), 2);
  PutLE(h, 34, static_cast<std::uint32_t>(bits), 2);
  std::memcpy(&h[36], "data", 4);
  PutLE(h, 40, dataBytes, 4);
  return h;
}

// Only zeros are filled in, and the result stays in the document, so a file read later with
// another rate does not change settings already chosen.
void DefaultWavSettings(CG2DDoc& document) {
  if (document.wavOutRate == 0) document.wavOutRate = document.wavReadRate ? document.wavReadRate : kDefaultWavRate;
  if (document.wavOutBits == 0) document.wavOutBits = document.wavReadBits ? document.wavReadBits : kDefaultWavBits;
}

int SaveCurveAsWav(CG2DDoc& document, CThread* context, const int* curves, int count, int branch,
                   const std::string& path, int mode, std::vector<unsigned char>* played) {
  if (count <= 0) return 0;
  DefaultWavSettings(document);
  const int rate = document.wavOutRate;
  const int bits = document.wavOutBits;
  if (rate <= 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return kErrBadWavFile;
  // A measured peak of curves below zero is negative: its magnitude is the
  // full scale (a limit range from -peak to peak needs peak > 0).
  double peak = std::fabs(document.wavOutPeak);
  if (!(peak > 0) || !std::isfinite(peak)) peak = 1;

  std::vector<CurveSampler> samplers;
  std::vector<bool> monotonic;
  double duration = 0;
  for (int c = 0; c < count; ++c) {
    const PlotWaveform& curve = document.plotRecords[curves[c]];
    // An invalid sampler is kept too, so that samplers[c] and channel c keep matching curves[c];
    // it just adds nothing to the duration.
    samplers.emplace_back(document, context, curve, branch);
    CurveSampler& s = samplers.back();
    monotonic.push_back(s.Monotonic(curve.xColumn));
    if (!s.Valid()) continue;
    // The last point's X is enough for a monotonic curve; otherwise the whole column has to be
    // searched for its maximum.
    duration = std::max(duration, monotonic.back() ? s.Value(curve.xColumn, s.Last()) : s.Max(curve.xColumn));
  }
  // A file cannot describe more than 4 GB of samples.
  // Curves that end before 0 still give their first frame.
  double frameCount = std::floor(duration * rate) + 1;
  if (!(frameCount >= 1)) frameCount = 1;
  const double bytes = frameCount * count * (bits / 8);
  // Computed in double and tested before the casts below, which would overflow on a huge or
  // infinite duration. The negated comparison also catches NaN.
  if (!(bytes < 4294967295.0 - kWavHeaderBytes)) return kErrOutOfMemory;
  const std::int64_t frames = static_cast<std::int64_t>(frameCount);
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(bytes);

  std::vector<unsigned char> image;
  if (mode != kWavMeasure) {
    try {
      image = WavHeader(count, rate, bits, dataBytes);
      // Sized in full up front because PutLE writes in place; the loop then advances by exactly
      // dataBytes and ends at the image's end.
      image.resize(kWavHeaderBytes + dataBytes, 0);
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
  }
  const double scale = FullScale(bits) / peak;
  const int width = bits / 8;
  bool anyMeasured = false;
  double measured = 0;
  std::size_t at = kWavHeaderBytes;
  for (std::int64_t k = 0; k < frames; ++k) {
    const double x = static_cast<double>(k) / rate;
    for (int c = 0; c < count; ++c) {
      const PlotWaveform& curve = document.plotRecords[curves[c]];
      double v = samplers[static_cast<std::size_t>(c)].ValueAt(curve.xColumn, curve.yColumn, x);
      if (mode == kWavMeasure) {
        // The first sample replaces the initial 0 unconditionally, so curves lying wholly below
        // zero give a negative result instead of 0.
        if (!anyMeasured || v > measured) measured = v;
        anyMeasured = true;
        continue;
      }
      // Clamping comes before scaling: with peak 2 at 16 bits, a value of 5 becomes 2 and then
      // 32767.
      v = std::clamp(v, -peak, peak) * scale;
      std::uint32_t sample = static_cast<std::uint32_t>(ClampToInt(v));
      // 8-bit WAV samples are unsigned with silence at 128, so -127, 0 and 127 become 1, 128 and
      // 255. The other depths keep two's complement, whose low bytes PutLE stores.
      if (bits == 8) sample = (sample + 128) & 0xFF;
      PutLE(image, at, sample, width);
      at += static_cast<std::size_t>(width);
    }
  }
  if (mode == kWavMeasure) {
    // A measured 0 leaves the previous peak in place.
    if (measured != 0) document.wavOutPeak = measured;
    return 0;
  }
  if (mode == kWavWrite) return path.empty() ? 0 : WriteImage(path, image);
  const int code = PlayImage(image, bits);
  // Moving the vector keeps its buffer at the same address, so the pointer already given to
  // playMemory stays good for as long as the caller holds *played.
  if (played) *played = std::move(image);
  return code;
}

// One selection step per call, with progress kept in the records' takenInOrder marks, so a walk
// must begin with restart true. Orders 2, 1, 1 return indices 1, 2, 0 and then -1.
int NextCurveInPlotOrder(CG2DDoc& document, bool restart) {
  const int n = CurveCount(document);
  if (restart)
    for (int i = 0; i < n; ++i) document.plotRecords[i].takenInOrder = 0;
  int best = -1;
  for (int i = 0; i < n; ++i) {
    const PlotWaveform& c = document.plotRecords[i];
    if (c.takenInOrder) continue;
    if (best < 0 || c.plotOrder < document.plotRecords[best].plotOrder) best = i;
  }
  if (best >= 0) document.plotRecords[best].takenInOrder = 1;
  return best;
}

int SaveMarkedWaveformsAsWav(CG2DDoc& document, CThread* context, const std::string& path, int mode,
                             std::vector<unsigned char>* played) {
  std::vector<int> curves;
  for (int i = NextCurveInPlotOrder(document, true); i >= 0; i = NextCurveInPlotOrder(document, false)) {
    const PlotWaveform& c = document.plotRecords[i];
    // Curves that are unmarked or digital are still taken by the walk, just not collected.
    if (!c.digital && c.saveMark) curves.push_back(i);
  }
  if (curves.empty()) return 0;
  // One branch serves all channels, picked from the first collected curve's own selection.
  const int branch = ExportBranchOf(document, curves[0], document.plotRecords[curves[0]].rowExtra);
  return SaveCurveAsWav(document, context, curves.data(), static_cast<int>(curves.size()), branch,
                        mode == kWavWrite ? path : std::string(), mode, played);
}

int PlayWavFile(CThread* context, const std::string& fileText) {
  std::string path = fileText;
  if (!IsWav(path)) path += ".WAV";
  std::vector<std::string> tried;
  int code = FindFileInPaths(path, kPathData, nullptr, &tried);
  if (code) {
    std::string folders;
    AppendTriedPaths(folders, tried);
    ReportMessage(context, 0, "MME", "File:", path.c_str(), "", folders.c_str(), kErrNoSuchFile);
    return kErrAlreadyReported;
  }
  WavFileReader reader;
  code = reader.Open(path);
  // The header must be read before bitsPerSample can decide between the player and the shell.
  if (!code) code = reader.ReadHeader();
  if (code) {
    ReportMessage(context, 0, "ME", "File:", path.c_str(), code);
    return kErrAlreadyReported;
  }
  if (reader.bitsPerSample <= 16 && g_player.playFile && g_player.playFile(path)) return 0;
  if (g_player.shellOpen) g_player.shellOpen(path, std::filesystem::path(path).parent_path().string());
  return 0;
}

void ListWavChannels(CThread* context, const std::string& path, WaveformMenuTarget& target) {
  if (context) {
    const int kind = context->analysisKind;
    if (kind == kAnalysisAC || kind == kAnalysisDC || kind == kAnalysisStability) return;
  }
  std::string found = path;
  if (!IsWav(found)) found += ".WAV";
  if (FindFileInPaths(found, kPathData, nullptr, nullptr) != 0) return;
  WavFileReader reader;
  if (reader.Open(found) != 0) return;
  (void)reader.ReadHeader();
  // The result of ReadHeader is ignored on purpose: once the format fields are in, the channel
  // count is usable even if a later part of the header failed.
  if (!reader.fmtRead) return;
  // The stem keeps its extension, so channel 0 of tone.wav is offered under "tone.wav" and "0".
  const std::string stem = std::filesystem::path(found).filename().string();
  const int channels = std::min<int>(reader.channels, kMaxListedChannels);
  for (int ch = 0; ch < channels; ++ch) AddCurveMenuItems(stem, std::to_string(ch), ch, target);
}

void WriteRunWaveforms(CG2DDoc& document, const std::string& name, bool wav) {
  if (document.probeMode) return;
  CThread* context = document.ownerDoc ? GetDocThread(document.ownerDoc) : nullptr;
  std::string path = name;
  if (context) {
    std::string found = path;
    // An existing file's resolved path is used as it is; only a name that was not found, or a
    // document without a thread, gets the default extension.
    if (FindUserFile(*context, found, true, nullptr) == 0) path = found;
    else DefaultUserFileExtension(path, true);
  } else {
    DefaultUserFileExtension(path, true);
  }
  document.waveformFileName = path;
  // Tested on the completed path, so a resolved name ending in .WAV selects sound output even when
  // wav is false.
  if (wav || IsWav(path)) {
    const int code = SaveMarkedWaveformsAsWav(document, context, path, kWavWrite);
    if (code) ReportMessage(context, 0, "ME", "File:", path.c_str(), code);
    return;
  }
  bool zeroPoints = false;
  (void)SaveMarkedWaveforms(document, context, path, &zeroPoints);
}

// WriteRunWaveforms returns nothing and reports WAV errors itself, so the hook answers 0 whatever
// the outcome.
void InstallWaveformFileWriters() {
  LifecycleHooks().writeWaveformFile = [](CG2DDoc& document, const std::string& path, bool wav) {
    WriteRunWaveforms(document, path, wav);
    return 0;
  };
}

}  // namespace orvx
