// The readers of user waveform files and WAV files on small files written
// by the tests, broken ones included.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/file_codes.h"
#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/thread.h"
#include "engine/devices/source_records.h"
#include "engine/waveform_files/user_waveform_file.h"
#include "engine/waveform_files/wav_file.h"

namespace orvx::testing {
namespace {

// The reader wants this file type, version 2.00 (both 1.00 and 2.01 are refused) and a [Menu]
// section; the test of broken files changes them one at a time and gets kHeaderMismatch.
const char* kHeader =
    "[Main]\nFileType=USR\nVersion=2.00\nProgram=Orvane\n\n[Menu]\n;Simple    = T,X,Y\nWaveformMenu=a\n";

// Reads label from the text as a user source of a run against mainX would.
int Read(const std::string& text, const std::string& label, UserWaveformData& data,
         const std::string& mainX = "T", bool ac = false) {
  CTextFile file;
  EXPECT_EQ(file.OpenMemoryText(text), 0);
  UserWaveformRequest request;
  request.label = label;
  request.mainX = mainX;
  request.acType = ac;
  return ReadUserWaveform(file, nullptr, request, data);
}

// y holds a real and an imaginary part for each point, so the real part of point i is at 2 * i.
std::vector<double> Ys(const UserWaveformData& d) {
  std::vector<double> out;
  for (int i = 0; i < d.count; ++i) out.push_back(d.y[2 * static_cast<std::size_t>(i)]);
  return out;
}

TEST(UserWaveformFile, ReadsTheLabelledSectionInItsFormat) {
  // The label is matched without regard to case, as are the key label= and the variable t. The
  // first section is passed over for its label, and the third would give 77 if a later match won.
  const std::string text = std::string(kHeader) +
                           "\n[Waveform]\nLabel=other\nMainX=T\nLabelX=T\nLabelY=x\nFormat=SimpleNoX\n"
                           "Data Point Count=2\n0,9\n1,9\n"
                           "\n[Waveform]\nlabel=V(OUT)\nMainX=t\nLabelX=T\nLabelY=V(OUT)\nFormat=Simple\n"
                           "Data Point Count=3\n 0, 0, 1\n1m,1m,2k\n2e-3 2e-3 -3\n"
                           "\n[Waveform]\nLabel=V(OUT)\nMainX=T\nLabelX=T\nLabelY=second\nFormat=SimpleNoX\n"
                           "Data Point Count=1\n0,77\n";
  UserWaveformData d;
  ASSERT_EQ(Read(text, "v(out)", d), 0);
  // A return of 0 says that the file could be read, not that the label was there, so found is
  // checked on its own.
  ASSERT_TRUE(d.found);
  EXPECT_EQ(d.count, 3);
  EXPECT_EQ(d.mainX, (std::vector<double>{0, 1e-3, 2e-3}));
  // Suffixes are values; blanks separate fields as commas do; the first of
  // two sections with the same label is the one read.
  EXPECT_EQ(Ys(d), (std::vector<double>{1, 2000, -3}));
  EXPECT_TRUE(d.hasXColumn);
}

TEST(UserWaveformFile, FormatWithoutAKeyComesFromTheFirstLinesCommas) {
  const std::string head = std::string(kHeader) + "\n[Waveform]\nLabel=a\nMainX=F\nLabelX=F\nLabelY=a\n";
  // One object serves three reads, so each read has to replace the points of the one before.
  UserWaveformData d;
  // Two commas in an AC run: F, Y real, Y imaginary.
  ASSERT_EQ(Read(head + "Data Point Count=2\n1,2,3\n10,4,5\n", "a", d, "F", true), 0);
  ASSERT_EQ(d.count, 2);
  EXPECT_EQ(d.y, (std::vector<double>{2, 3, 4, 5}));
  // Four commas: F, X real, X imaginary, Y real, Y imaginary.
  ASSERT_EQ(Read(head + "Data Point Count=1\n1,1,0,6,7\n", "a", d, "F", true), 0);
  EXPECT_EQ(d.y, (std::vector<double>{6, 7}));
  // One comma: main X and Y.
  ASSERT_EQ(Read(head + "Data Point Count=1\n1,8\n", "a", d, "F", false), 0);
  EXPECT_EQ(d.y, (std::vector<double>{8, 0}));
}

TEST(UserWaveformFile, AgainstAnotherVariableASourceHoldsItsValueAtZero) {
  const std::string text = std::string(kHeader) +
                           "\n[Waveform]\nLabel=a\nMainX=T\nLabelX=T\nLabelY=a\nFormat=Simple\n"
                           "Data Point Count=3\n-1,-1,5\n0,0,6\n1,1,7\n";
  UserWaveformData d;
  // The run's variable is F but the section was recorded against T, so the three points shrink to
  // one: the Y at T = 0, which is 6, not the first point's 5.
  ASSERT_EQ(Read(text, "a", d, "F", true), 0);
  ASSERT_TRUE(d.found);
  EXPECT_EQ(d.singleValue, 1);
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.y[0], 6);
}

TEST(UserWaveformFile, RefusesOrFindsNothingInBrokenFiles) {
  const std::string section =
      "\n[Waveform]\nLabel=a\nMainX=T\nLabelX=T\nLabelY=a\nFormat=Simple\nData Point Count=1\n0,0,1\n";
  // A wrong header is an error code, but a file without a usable section for the label returns 0
  // with found false.
  const struct {
    const char* why;
    std::string text;
    int code;
    bool found;
  } cases[] = {
      {"version 1.00", "[Main]\nFileType=USR\nVersion=1.00\nProgram=Orvane\n[Menu]\n" + section,
       kHeaderMismatch, false},
      {"version 2.01", "[Main]\nFileType=USR\nVersion=2.01\nProgram=Orvane\n[Menu]\n" + section,
       kHeaderMismatch, false},
      {"no menu", "[Main]\nFileType=USR\nVersion=2.00\nProgram=Orvane\n" + section, kHeaderMismatch, false},
      {"other type", "[Main]\nFileType=CIR\nVersion=2.00\nProgram=Orvane\n[Menu]\n" + section,
       kHeaderMismatch, false},
      {"a CSV section", "\nLabel=a\nLabelX=T\nLabelY=a\nData Point Count=1\nT,T,a\n0,0,1\n", 0, false},
      {"no LabelX",
       std::string(kHeader) + "\n[Waveform]\nLabel=a\nMainX=T\nLabelY=a\nData Point Count=1\n0,0,1\n", 0,
       false},
      {"no data", std::string(kHeader) + "\n[Waveform]\nLabel=a\nMainX=T\nLabelX=T\nLabelY=a\n", 0, false},
      {"empty", "", 0, false},
      {"a declared count far beyond the data",
       std::string(kHeader) +
           "\n[Waveform]\nLabel=a\nMainX=T\nLabelX=T\nLabelY=a\nData Point Count=2000000000\n0,0,1\n",
       0, true},
  };
  // The case that declares 2000000000 points holds one line of data, so the count has to come from
  // the lines read, not from the key.
  for (const auto& c : cases) {
    UserWaveformData d;
    EXPECT_EQ(Read(c.text, "a", d), c.code) << c.why;
    EXPECT_EQ(d.found, c.found) << c.why;
    // Nothing beyond the points the file holds.
    EXPECT_LE(d.count, 1) << c.why;
  }
}

TEST(UserWaveformFile, NamesAndExtensions) {
  std::string p = "wave";
  // A bare name gets .USR; an extension already there is kept in its own case.
  DefaultUserFileExtension(p, false);
  EXPECT_EQ(p, "wave.USR");
  for (const char* kept : {"a.usr", "a.CSV"}) {
    p = kept;
    DefaultUserFileExtension(p, false);
    EXPECT_EQ(p, kept);
  }
  p = "a.wav";
  DefaultUserFileExtension(p, true);
  EXPECT_EQ(p, "a.wav");
  CThread t;
  t.analysisKind = kAnalysisHmDistortion;
  EXPECT_EQ(GetMainXName(t), "T");
  t.analysisKind = kAnalysisStability;
  EXPECT_EQ(GetMainXName(t), "F");
  t.analysisKind = kAnalysisDC;  // a DC run without its plot document: no sweep variable
  EXPECT_EQ(GetMainXName(t), "");
  // The separator is skipped before the field, not after it: the call steps over the blanks and
  // the comma, reads 6k as 6000 and stops right behind it, so the next call starts at the blank
  // before the next comma.
  const char* line = "  , 6k ,x";
  EXPECT_EQ(NextDataField(nullptr, line), 6000);
  EXPECT_STREQ(line, " ,x");
}

TEST(UserWaveformFile, AnOldPlainListIsConvertedWhenTheUserAgrees) {
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  ScratchFolder folder;
  CThread t;
  // The old file is a count, then that many Y values without times. The run's range supplies them:
  // 3 values over 0 to 1 are 1 / (3 - 1) = 0.5 apart.
  t.caseStartTime = 0;
  t.stopTime = 1;
  // Three values spread over the run's time range.
  const std::string path = folder.Write("old.usr", "3\n1\n2\n3\n");
  host.dialogAnswer = 7;  // No: left as it is, nothing loaded
  // 1 tells the caller that there is nothing to load; the bytes are compared to show that refusing
  // writes nothing.
  EXPECT_EQ(CheckOldUserFile(t, path), 1);
  EXPECT_EQ(ReadBytes(path), "3\n1\n2\n3\n");
  host.dialogAnswer = 6;  // Yes
  EXPECT_EQ(CheckOldUserFile(t, path), 0);
  CTextFile file;
  // The conversion rewrites the file in place, so the same path now opens as a waveform file with
  // the label below.
  ASSERT_EQ(file.OpenInputText(path.c_str()), 0);
  UserWaveformRequest request;
  request.label = "Label vs T";
  request.mainX = "T";
  UserWaveformData d;
  ASSERT_EQ(ReadUserWaveform(file, &t, request, d), 0);
  ASSERT_TRUE(d.found);
  EXPECT_EQ(d.mainX, (std::vector<double>{0, 0.5, 1}));
  EXPECT_EQ(Ys(d), (std::vector<double>{1, 2, 3}));
}

// ---- WAV

void Put(std::string& s, std::uint32_t v, int bytes) {
  // Low byte first, as WAV files store numbers. A negative sample cast to unsigned keeps its low
  // bytes, so -1 in three bytes is FF FF FF.
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A PCM file: RIFF, "fmt ", the extra chunks, then "data".
std::string Wav(int channels, int rate, int bits, const std::vector<std::int32_t>& samples,
                const std::string& extra = "", const std::string& beforeFmt = "") {
  std::string data;
  // 8-bit WAV samples are unsigned around 128, so -128 is stored as 0 and 127 as 255; the wider
  // depths are signed.
  for (std::int32_t v : samples) Put(data, static_cast<std::uint32_t>(bits == 8 ? v + 128 : v), bits / 8);
  std::string fmt = "fmt ";
  Put(fmt, 16, 4);
  Put(fmt, 1, 2);
  Put(fmt, static_cast<std::uint32_t>(channels), 2);
  Put(fmt, static_cast<std::uint32_t>(rate), 4);
  // Bytes per second, then bytes per frame: 2 channels of 16 bits at 1000 Hz give 4000 and 4.
  Put(fmt, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
  Put(fmt, static_cast<std::uint32_t>(channels * bits / 8), 2);
  Put(fmt, static_cast<std::uint32_t>(bits), 2);
  std::string body = "WAVE" + beforeFmt + fmt + extra + "data";
  Put(body, static_cast<std::uint32_t>(data.size()), 4);
  body += data;
  std::string file = "RIFF";
  // The RIFF size counts all that follows it, WAVE included, so the file is 8 bytes longer than
  // body.
  Put(file, static_cast<std::uint32_t>(body.size()), 4);
  return file + body;
}

// RIFF pads a chunk of odd length to an even one; no pad byte is added here, so pass an even
// number of bytes.
std::string Chunk(const char* id, const std::string& bytes) {
  std::string c = id;
  Put(c, static_cast<std::uint32_t>(bytes.size()), 4);
  return c + bytes;
}

// The bytes are opened for reading, which is why casting away const does no harm. ReadFrom leaves
// the file open and the caller closes it.
int ReadWav(const std::string& bytes, WavFileReader& reader) {
  std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  const int code = reader.ReadFrom(f);
  std::fclose(f);
  return code;
}

// The full scale is the largest positive value, 2^(bits - 1) - 1, so the most negative sample lies
// one step beyond it. Sample gives the stored integer unscaled, and -1 in 24 bits checks that the
// sign is extended.
TEST(WavFile, DecodesEveryDepthAtItsFullScale) {
  const struct {
    int bits;
    std::vector<std::int32_t> samples;
    double scale;
  } cases[] = {{8, {-128, 0, 127}, 127},
               {16, {-32768, 1, 32767}, 32767},
               {24, {-8388608, -1, 8388607}, 8388607},
               {32, {INT32_MIN, -2, INT32_MAX}, 2147483647}};
  for (const auto& c : cases) {
    WavFileReader r;
    ASSERT_EQ(ReadWav(Wav(1, 8000, c.bits, c.samples), r), 0) << c.bits;
    EXPECT_EQ(r.FullScale(), c.scale);
    ASSERT_EQ(r.SampleCount(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.Sample(k), c.samples[static_cast<std::size_t>(k)]) << c.bits;
  }
}

TEST(WavFile, ChunksBetweenFmtAndDataAreSkippedUpToTheTenth) {
  std::string nine, ten;
  // With nine extra chunks data is the tenth after fmt and is still found; with ten it is the
  // eleventh and the file is refused. The last one is empty, so the number of chunks decides, not
  // their size.
  for (int i = 0; i < 9; ++i) nine += Chunk("LIST", "abcd");
  ten = nine + Chunk("LIST", "");
  WavFileReader r;
  EXPECT_EQ(ReadWav(Wav(2, 100, 16, {1, 2, 3, 4}, nine), r), 0);
  EXPECT_EQ(r.channels, 2);
  EXPECT_EQ(r.Sample(3), 4);
  WavFileReader r2;
  EXPECT_EQ(ReadWav(Wav(2, 100, 16, {1, 2, 3, 4}, ten), r2), kErrBadWavFile);
}

TEST(WavFile, BrokenFilesAreRefusedWithoutAllocatingWhatTheyClaim) {
  std::string huge = Wav(1, 100, 16, {1, 2});
  // The data chunk claims 4 GB.
  const std::size_t at = huge.find("data") + 4;
  huge[at] = huge[at + 1] = huge[at + 2] = huge[at + 3] = static_cast<char>(0xFF);
  std::string noFmt = Wav(1, 100, 16, {1});
  // Byte 12 follows RIFF, the size and WAVE, four bytes each, so this renames the fmt chunk.
  noFmt.replace(12, 4, "junk");
  // The header takes 44 bytes. A cut at 30 falls inside the fmt fields, and one at 46 leaves one
  // of three samples.
  const struct {
    const char* why;
    std::string bytes;
  } cases[] = {{"LIST before fmt", Wav(1, 100, 16, {1}, "", Chunk("LIST", "xx"))},
               {"12 bits", Wav(1, 100, 12, {})},
               {"no RIFF", "RIFX" + Wav(1, 100, 16, {1}).substr(4)},
               {"no fmt", noFmt},
               {"cut in the header", Wav(1, 100, 16, {1}).substr(0, 30)},
               {"cut in the data", Wav(1, 100, 16, {1, 2, 3}).substr(0, 46)},
               {"data size beyond the file", huge},
               {"empty", ""}};
  for (const auto& c : cases) {
    WavFileReader r;
    EXPECT_EQ(ReadWav(c.bytes, r), kErrBadWavFile) << c.why;
    // A refused file may leave data behind, but no more than the file really holds, whatever size
    // its chunk claims.
    EXPECT_LE(r.data.size(), c.bytes.size()) << c.why;
  }
}

// A source named a pipe or a folder is refused by name, at once: opening
// the pipe would wait for a writer.
TEST(WavFile, ASourceNamingAPipeOrAFolderIsRefusedByName) {
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  ScratchFolder folder;
  const std::string pipe = folder.Path("in.wav");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string sub = folder.Path("sub.wav");
  ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
  const struct {
    std::string path;
    const char* shows;
  } cases[] = {{pipe, "is not a regular file"}, {sub, "Is a directory"}};
  for (const auto& c : cases) {
    CThread t;
    CWavFileSource s;
    s.fileName = c.path;
    host.errorWindow.clear();
    EXPECT_EQ(LoadWavFile(nullptr, t, s, 0), kErrAlreadyReported) << c.path;
    ASSERT_FALSE(host.errorWindow.empty()) << c.path;
    const std::string& text = host.errorWindow.back().text;
    EXPECT_NE(text.find(c.shows), std::string::npos) << text;
    EXPECT_EQ(text.find("%s"), std::string::npos) << text;
  }
}

TEST(WavFile, TheListingDescribesTheSourcesFile) {
  ScratchFolder folder;
  CThread t;
  CWavFileSource s;
  // Six samples in two channels are three frames, and 3 / 1000 Hz is the 0.003 s below.
  s.fileName = folder.Write("tone.wav", Wav(2, 1000, 16, {1, 2, 3, 4, 5, 6}));
  std::string text;
  DescribeWavFile(t, s, text);
  EXPECT_NE(text.find("tone.wav\n"), std::string::npos) << text;
  EXPECT_NE(text.find("        Channels        = 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("        Samples Per Sec = 1000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("        Bits Per Sample = 16\n"), std::string::npos) << text;
  EXPECT_NE(text.find("        Duration (Sec)  = 0.003\n"), std::string::npos) << text;
  s.fileName = folder.Path("missing.wav");
  text.clear();
  DescribeWavFile(t, s, text);
  EXPECT_EQ(text.find("Channels"), std::string::npos) << text;
  EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

}  // namespace
}  // namespace orvx::testing
