// Plot curves as WAV files: the image of three curves in plot order at
// every depth read back by the program's reader and by the system's sox,
// the peak measurement, and playing through the stub player.
#include "plots/waveforms/wav_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/numbers/engineering_numbers.h"
#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/waveform_files/wav_file.h"
#include "plots/tests/branch_output_fixture.h"

namespace orvx {
namespace {

using testing::ScratchFolder;

// Checks the WAV output of three known curves sample by sample. The fixture puts one shared X
// column and three Y columns into the plot document, while Value and Expected work out separately
// what each stored sample must be. The tests save through SaveMarkedWaveformsAsWav or
// SaveCurveAsWav and read the result back with WavFileReader, sox or the in-memory image. A
// measuring call leaves its peak in plot.wavOutPeak, and the save that follows scales by it, so
// measuring has to come first.
constexpr const char* kSox = "/usr/bin/sox";

// Three curves stored at T = 0, 1m, 2m, 3m (a 1 kHz rate samples them
// exactly): a ramp, a constant -0.5 and an over-range 0, 2, -2, 0.
class WavWriter : public testing_support::BranchOutputFixture {
 protected:
  // Column 0 holds T and column 1 + c holds curve c, so columnCount is 4 and is set before Setup
  // prepares the store that SetPointValue fills.
  void SetUp() override {
    BranchOutputFixture::SetUp();
    plot.branches.resize(1);
    ASSERT_EQ(AllocPlotRecords(&plot.plotRecords, &plot.recordTotal, 3), 0);
    plot.recordCount = 3;
    plot.pointStore.columnCount = 4;
    ASSERT_EQ(plot.pointStore.Setup(0, 0, 0), 0);
    for (int i = 0; i < 4; ++i) {
      const double t = i * 1e-3;
      plot.SetPointValue(context, 0, i, &t);
      for (int c = 0; c < 3; ++c) {
        const double v = Value(c, i);
        plot.SetPointValue(context, 1 + c, i, &v);
      }
    }
    // Curve 1 has the lowest number and so becomes channel 0; the tests state the same order from
    // the file's side as {1, 0, 2}.
    const int order[] = {2, 1, 3};  // plot order: curve 1, curve 0, curve 2
    for (int c = 0; c < 3; ++c) {
      PlotWaveform& w = plot.plotRecords[c];
      w.xColumn = 0;
      w.yColumn = 1 + c;
      // The index of the last point, not a count: four points end at 3.
      w.lastPoint = {3};
      w.saveMark = 1;
      w.plotOrder = order[c];
    }
    // One sample per stored millisecond, so the expected values need no interpolation.
    plot.wavOutRate = 1000;
  }
  static double Value(int curve, int i) {
    const double over[] = {0, 2, -2, 0};
    return curve == 0 ? i / 3.0 : curve == 1 ? -0.5 : over[i];
  }
  // The sample the writer must store: limited to the peak 1, scaled and
  // truncated toward zero.
  static int Expected(int curve, int i, double full) {
    // Limiting comes before scaling, so curve 2 at 2 gives exactly full scale. At 16 bits curve 1
    // gives -0.5 x 32767 = -16383.5, stored as -16383 and not -16384.
    return ClampToInt(std::fmax(-1.0, std::fmin(1.0, Value(curve, i))) * full);
  }
  ScratchFolder folder;
};

TEST_F(WavWriter, EveryDepthReadsBackWithTheCurvesInPlotOrder) {
  const int fileOrder[] = {1, 0, 2};
  for (int bits : {8, 16, 24, 32}) {
    plot.wavOutBits = bits;
    const std::string path = folder.Path("out" + std::to_string(bits) + ".wav");
    ASSERT_EQ(SaveMarkedWaveformsAsWav(plot, context, path, kWavWrite), 0) << bits;
    WavFileReader reader;
    ASSERT_EQ(reader.Open(path), 0);
    ASSERT_EQ(reader.ReadHeader(), 0) << bits;
    ASSERT_EQ(reader.ReadData(), 0) << bits;
    EXPECT_EQ(reader.channels, 3);
    EXPECT_EQ(reader.sampleRate, 1000u);
    EXPECT_EQ(reader.bitsPerSample, bits);
    // Bytes in a frame of three channels: 9 at 24 bits, which makes 9000 bytes a second in the
    // next check.
    EXPECT_EQ(reader.blockAlign, 3 * bits / 8);
    EXPECT_EQ(reader.byteRate, 3000u * bits / 8);
    // Frames: trunc(3 ms x 1000) + 1.
    ASSERT_EQ(reader.SampleCount(), 12) << bits;
    // A RIFF size leaves out its own first 8 bytes, so a 44-byte header adds 36 to the data size.
    EXPECT_EQ(reader.riffSize, 36 + reader.dataSize);
    const double full = reader.FullScale();
    // Channels are interleaved, so frame i starts at sample 3 * i.
    for (int i = 0; i < 4; ++i)
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(reader.Sample(i * 3 + ch), Expected(fileOrder[ch], i, full))
            << bits << " bits, frame " << i << " channel " << ch;
  }
}

TEST_F(WavWriter, SoxReadsTheSameSamples) {
  if (access(kSox, X_OK) != 0) {
    // A machine without sox skips the test, unless this variable is set to something other than
    // empty or "0"; then a missing sox is a failure.
    const char* required = std::getenv("ORVX_REQUIRE_SOX");
    if (required && *required && std::string(required) != "0") FAIL() << kSox << " is required";
    GTEST_SKIP() << "no " << kSox;
  }
  const int fileOrder[] = {1, 0, 2};
  for (int bits : {8, 16, 24, 32}) {
    plot.wavOutBits = bits;
    const std::string path = folder.Path("s" + std::to_string(bits) + ".wav");
    ASSERT_EQ(SaveMarkedWaveformsAsWav(plot, context, path, kWavWrite), 0);
    // sox's text form: the time, then each channel at full scale 1 (the
    // integer over 2^(bits-1)).
    const std::string command = std::string(kSox) + " -V1 '" + path + "' -t dat - 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    // pclose waits for sox and gives its exit status. The output was read to its end first, and
    // since the command merges stderr into it, the failure message shows what sox complained
    // about.
    ASSERT_EQ(pclose(pipe), 0) << text;
    std::istringstream lines(text);
    std::string line;
    int frame = 0;
    // The writer's full scale is one less than the power of two sox divides by: at 8 bits 127
    // against 128. That is why the check multiplies by soxScale but takes Expected at full.
    const double full = bits == 8 ? 127 : bits == 16 ? 32767 : bits == 24 ? 8388607 : 2147483647.0;
    const double soxScale = std::ldexp(1.0, bits - 1);
    while (std::getline(lines, line)) {
      // Lines starting with a semicolon are the header of sox's text form and carry no samples.
      if (line.empty() || line[0] == ';') continue;
      std::istringstream fields(line);
      double time, v[3];
      ASSERT_TRUE(fields >> time >> v[0] >> v[1] >> v[2]) << line;
      EXPECT_NEAR(time, frame * 1e-3, 1e-9);
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(v[ch] * soxScale, Expected(fileOrder[ch], frame, full), 1e-3 * soxScale / full + 0.5)
            << bits << " bits, frame " << frame << " channel " << ch;
      ++frame;
    }
    // Without this count, output with no sample lines would pass, since the loop would check
    // nothing.
    EXPECT_EQ(frame, 4) << bits;
  }
}

TEST_F(WavWriter, MeasuringFindsThePeakAndPlayingUsesTheShellAbove16Bits) {
  int curves[] = {0, 2};
  ASSERT_EQ(SaveCurveAsWav(plot, context, curves, 2, 0, "", kWavMeasure), 0);
  // Curve 2 reaches both 2 and -2, equal in magnitude, and the positive one is expected.
  EXPECT_DOUBLE_EQ(plot.wavOutPeak, 2.0);
  // With the peak at 2 the over-range curve fits: 2 is full scale.
  plot.wavOutBits = 16;
  std::vector<unsigned char> image;
  // Static, so that the lambdas below can use them without a capture; the reset keeps a repeated
  // run in the same process from starting with old counts.
  static int memoryPlays = 0, shellOpens = 0;
  static std::string opened;
  memoryPlays = shellOpens = 0;
  WavPlayer player;
  player.playMemory = [](const unsigned char*, std::size_t) { return ++memoryPlays, true; };
  player.shellOpen = [](const std::string& path, const std::string&) { ++shellOpens, opened = path; };
  SetWavPlayer(player);
  ASSERT_EQ(SaveCurveAsWav(plot, context, curves, 2, 0, "", kWavPlay, &image), 0);
  // The 44-byte header, then 4 frames x 2 channels x 2 bytes: 60 in all.
  ASSERT_EQ(image.size(), 44u + 4 * 2 * 2);
  // Joins two little-endian bytes; the cast to 16 bits brings back the sign, so 0x8001 reads as
  // -32767.
  const auto sample = [&](int k) { return static_cast<std::int16_t>(image[44 + 2 * k] | image[45 + 2 * k] << 8); };
  EXPECT_EQ(sample(3), 32767);   // frame 1, curve 2 at 2
  EXPECT_EQ(sample(5), -32767);  // frame 2, curve 2 at -2
  EXPECT_EQ(memoryPlays, 1);
  EXPECT_EQ(shellOpens, 0);
  // Above 16 bits the sound goes out as a file through shellOpen, so the memory count stays at 1.
  plot.wavOutBits = 24;
  ASSERT_EQ(SaveCurveAsWav(plot, context, curves, 2, 0, "", kWavPlay, &image), 0);
  EXPECT_EQ(memoryPlays, 1);
  EXPECT_EQ(shellOpens, 1);
  EXPECT_EQ(std::filesystem::path(opened).filename(), "temp.wav");
  // SetWavPlayer takes no document, so the stub would stay in force after this test; a default
  // player replaces it before the file the shell was given is removed.
  SetWavPlayer(WavPlayer{});
  std::filesystem::remove(opened);
}

TEST_F(WavWriter, ANegativeMeasuredPeakScalesByItsMagnitude) {
  int curve = 1;  // -0.5 throughout
  ASSERT_EQ(SaveCurveAsWav(plot, context, &curve, 1, 0, "", kWavMeasure), 0);
  // The peak keeps its sign. Dividing by it as it stands would turn the curve over; by its
  // magnitude, -0.5 / 0.5 x 32767 gives the -32767 expected below.
  EXPECT_DOUBLE_EQ(plot.wavOutPeak, -0.5);
  plot.wavOutBits = 16;
  const std::string path = folder.Path("neg.wav");
  ASSERT_EQ(SaveCurveAsWav(plot, context, &curve, 1, 0, path, kWavWrite), 0);
  WavFileReader reader;
  ASSERT_EQ(reader.Open(path), 0);
  ASSERT_EQ(reader.ReadHeader(), 0);
  ASSERT_EQ(reader.ReadData(), 0);
  ASSERT_EQ(reader.SampleCount(), 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(reader.Sample(k), -32767) << k;
}

TEST_F(WavWriter, DefaultsComeFromTheLastFileRead) {
  plot.wavOutRate = plot.wavOutBits = 0;
  DefaultWavSettings(plot);
  EXPECT_EQ(plot.wavOutRate, kDefaultWavRate);
  EXPECT_EQ(plot.wavOutBits, kDefaultWavBits);
  // The first call filled both settings in, and zero marks them as unset again; otherwise the
  // values of the last file read would have nothing to replace.
  plot.wavOutRate = plot.wavOutBits = 0;
  plot.wavReadRate = 8000;
  plot.wavReadBits = 24;
  DefaultWavSettings(plot);
  EXPECT_EQ(plot.wavOutRate, 8000);
  EXPECT_EQ(plot.wavOutBits, 24);
}

}  // namespace
}  // namespace orvx
