// Plot curves as PCM WAV sound files: the image built from the curves of
// one branch sampled at the output rate (one channel per curve, in plot
// order), written to a file, played, or only measured for its peak; the
// end-of-run output of the marked curves to a user or WAV file; and the
// channels of a WAV file offered like the waveforms of a user file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

class CG2DDoc;
class CThread;
struct WaveformMenuTarget;

// What SaveCurveAsWav does with the image.
inline constexpr int kWavPlay = 0;     // play it; the image is handed back
inline constexpr int kWavWrite = 1;    // write it to the path
inline constexpr int kWavMeasure = 2;  // only measure the peak

// The defaults of the output settings when they are 0.
inline constexpr int kDefaultWavRate = 11025;
inline constexpr int kDefaultWavBits = 16;

// The sound device and the shell behind playing. Without a registered
// player nothing plays: playing from memory and from a file fail, and a
// file given to the shell is left as written.
struct WavPlayer {
  // Plays an image asynchronously without the default sound; false when it
  // could not.
  bool (*playMemory)(const unsigned char* image, std::size_t size) = nullptr;
  bool (*playFile)(const std::string& path) = nullptr;
  // Opens the file with the shell's "open" verb in the folder.
  void (*shellOpen)(const std::string& path, const std::string& folder) = nullptr;
};
void SetWavPlayer(const WavPlayer& player);

// The 44-byte header of a PCM file (little-endian) for the given layout.
std::vector<unsigned char> WavHeader(int channels, int rate, int bits, std::uint32_t dataBytes);

// Builds the image of the curves (indices into the document's records) of
// the branch: frames at X = 0, 1/rate, ... up to the largest X of the
// curves, each value limited to +-peak and scaled to the full scale of the
// depth. kWavWrite writes it to the path (when one is given), kWavPlay
// plays it and hands it back in *played (the caller keeps it until playing
// stops), kWavMeasure stores the largest sampled value as the document's
// peak (when it is not 0). 0 or a file or memory code.
int SaveCurveAsWav(CG2DDoc& document, CThread* context, const int* curves, int count, int branch,
                   const std::string& path, int mode, std::vector<unsigned char>* played = nullptr);

// The marked curves (not digital) in plot order, for the branch chosen for
// the first of them; the path is used for kWavWrite only. 0 when none is
// marked.
int SaveMarkedWaveformsAsWav(CG2DDoc& document, CThread* context, const std::string& path, int mode,
                             std::vector<unsigned char>* played = nullptr);

// The next curve by plot-order number (the first on ties) not yet taken,
// marked taken; -1 when every curve is taken. restart clears every mark.
int NextCurveInPlotOrder(CG2DDoc& document, bool restart);

// Output rate and bits of 0 take the last-read file's or the defaults.
void DefaultWavSettings(CG2DDoc& document);

// Plays the WAV file of a source's FILE text (extension "WAV", found in the
// search folders): from the file when its depth is 16 bits or less, else
// (or when playing fails) through the shell. 0, or 15055 after the failure
// was reported.
int PlayWavFile(CThread* context, const std::string& fileText);

// The channels of a WAV file ("0", "1", ... at most 16) as waveform names
// with the file's name as the stem; nothing in AC, DC and stability runs.
void ListWavChannels(CThread* context, const std::string& path, WaveformMenuTarget& target);

// After a run: the marked curves to the document's waveform file, ".WAV"
// as sound, anything else as a user waveform file. Registered as the run's
// end-of-run hook by InstallWaveformFileWriters.
void WriteRunWaveforms(CG2DDoc& document, const std::string& name, bool wav);
void InstallWaveformFileWriters();

}  // namespace orvx
