// The waveform buffer store: names, accounting, the automatic save, and the
// file WFB.BIN in every version it reads, with fixtures built here field by
// field from the file's layout.
#include "plots/plot2d/waveform_buffers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/le_bytes.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

// The WFB.BIN fields on the shared little-endian layout.
struct Layout : testing::LeBytes<Layout> {
  // Appends the low n bytes of v, lowest first. The test on i also keeps the shift below 64 bits,
  // beyond which it would be undefined.
  Layout& N(std::uint64_t v, int n) {
    // Fields wider than 8 bytes are zero above the value.
    for (int i = 0; i < n; ++i) data += static_cast<char>(i < 8 ? (v >> (8 * i)) & 0xff : 0);
    return *this;
  }
  // A negative value keeps its two's complement bytes, so I(-1) writes four 0xFF bytes.
  Layout& I(std::int64_t v) { return N(static_cast<std::uint64_t>(v), 4); }
  Layout& Q(std::uint64_t v) { return N(v, 8); }
  Layout& D(double d) { return F64(d); }
  Layout& S(const std::string& s) { return Counted(s); }
  Layout& Header(std::uint32_t version) {
    // The explicit length keeps the zero byte, which a plain C string would lose. The header comes
    // to 4 + 4 + 12 + 4 = 24 bytes.
    Raw(std::string("WFB\0", 4));
    N(version, 4);
    return Fixed("Orvane", 12).Zeros(4);
  }
};

// The record the fixtures carry: two points, with or without imaginary parts.
void PutRecord(Layout& out, std::uint32_t version, const std::string& name, bool imaginary) {
  // Point count, then the flag that says whether imaginary pairs follow the points.
  out.I(2).I(imaginary ? 1 : 0);
  out.D(0).D(1e-3);                  // X values
  out.D(0).D(1).D(1e-3).D(2);        // points
  if (imaginary) out.D(0).D(0.5).D(0).D(-0.5);
  // The circuit name and the Y expression carry extra spaces on purpose: the reader is expected to
  // trim them.
  out.S(" rc.cir ").S(name).S("T").S("v(out)  ");
  // The axis titles came in after version 0x10001, so older records go straight on to the next
  // field.
  if (version > 0x10001) out.S("Time").S("Volts");
  out.I(1).I(1);                      // protected, X monotonic
  out.D(0).D(1e-3).D(1).D(2);         // extents
  out.I(1).I(0);                      // scale modes
  out.I(0);                           // digital
  if (version > 0x10000) out.I(0xFF).I(0xFF00).I(2).I(3).I(0x55).I(1);  // style 0-2, flag, reserved, 4
  out.I(2);                           // style 5
  out.Q(7).Q(9);
  out.N('T', 1).N('X', 1);
  out.I(0);                           // plot kind
  out.Q(1700000000);
  out.I(1).I(0);
  out.D(0).D(1).D(1e-3).D(2);         // low X, low Y, high X, high Y
}

class WaveformBufferFile : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetReportHost(&host);
    host.mainWindow = true;
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("wfb_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    path = (dir / "WFB.BIN").string();
  }
  void TearDown() override {
    Services::SetReportHost(nullptr);
    fs::remove_all(dir);
  }
  void Put(const Layout& layout) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(layout.data.data(), static_cast<std::streamsize>(layout.data.size()));
  }
  // A file that cannot be opened gives an empty string, so a comparison fails instead of crashing.
  std::string Written() {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  // A message may arrive as a dialog or as a line in the error window, so both are counted, and
  // MessageNames searches both.
  int Messages() const { return static_cast<int>(host.dialogs.size() + host.errorWindow.size()); }
  bool MessageNames(const std::string& text) const {
    for (const MessageRecord& m : host.dialogs)
      if (m.formattedText.find(text) != std::string::npos || m.text.find(text) != std::string::npos) return true;
    for (const auto& e : host.errorWindow)
      if (e.text.find(text) != std::string::npos) return true;
    return false;
  }

  doubles::RecordingReportHost host;
  fs::path dir;
  std::string path;
  WaveformBufferStore store;
};

// X and the run values advance by 0.5 and Y is the square of the index: 0, 1, 4, 9 and so on.
BufferCurveBranch Curve(const std::string& y, const std::string& x, int points) {
  BufferCurveBranch c;
  c.xExpression = x;
  c.yExpression = y;
  for (int i = 0; i < points; ++i) {
    c.runValues.push_back(i * 0.5);
    c.x.push_back(i * 0.5);
    c.y.push_back(static_cast<double>(i) * i);
  }
  return c;
}

TEST(WaveformBufferNames, UniqueNamesAndChanges) {
  WaveformBufferStore store;
  ASSERT_EQ(SaveCurveToBuffer(store, Curve("v(out)", "t", 3), 0), 0);
  ASSERT_EQ(SaveCurveToBuffer(store, Curve("v(out)", "t", 3), 0), 0);
  EXPECT_EQ(store.buffers[0].name, "v(out) vs. t");
  EXPECT_EQ(store.buffers[1].name, "v(out) vs. t#1");

  // Two curves are stored already, so these are buffers 2 and 3.
  const int a = store.AppendBuffer(), b = store.AppendBuffer();
  // A name of nothing but spaces counts as empty and falls back to "Waveform"; the second such
  // buffer gets a number.
  EXPECT_TRUE(store.SetBufferName(a, "   "));
  EXPECT_TRUE(store.SetBufferName(b, ""));
  EXPECT_EQ(store.buffers[a].name, "Waveform");
  EXPECT_EQ(store.buffers[b].name, "Waveform#1");

  // Outer white space is dropped and double quotes turn into single ones. A double quote inside
  // the name would end the quoted text early in the expression that BufferExpression builds below.
  EXPECT_TRUE(store.SetBufferName(b, "  say \"hi\"\t"));
  EXPECT_EQ(store.buffers[b].name, "say 'hi'");
  EXPECT_FALSE(store.SetBufferName(b, "say 'hi'"));  // its own name: no change
  EXPECT_TRUE(store.SetBufferName(b, "SAY 'HI'"));   // only the case differs: a change
  EXPECT_EQ(store.buffers[b].name, "SAY 'HI'");
  EXPECT_TRUE(store.SetBufferName(b, "WAVEFORM"));   // another's name without regard to case
  EXPECT_EQ(store.buffers[b].name, "WAVEFORM#1");
  // An index outside the store changes nothing and is reported as no change.
  EXPECT_FALSE(store.SetBufferName(-1, "x"));

  EXPECT_EQ(store.FindBufferByName("V(OUT) VS. T#1"), 1);
  EXPECT_EQ(store.FindBufferByName("nothing"), -1);
  EXPECT_EQ(BufferExpression("v(out) vs. t"), "Buffer(\"v(out) vs. t\")");
}

TEST(WaveformBufferStore, AccountingAndExtents) {
  WaveformBufferStore store;
  BufferCurveBranch ac = Curve("v(2)", "f", 4);
  ac.complexData = true;
  ac.xImaginary = {0, 0, 0, 0};
  ac.yImaginary = {0, -3, 0, 4};  // point 1: |(1, -3)|, point 3: |(9, 4)|
  ASSERT_EQ(SaveCurveToBuffer(store, Curve("v(1)", "t", 5), 0), 0);
  ASSERT_EQ(SaveCurveToBuffer(store, ac, 0), 0);
  // Each buffer counts 248 bytes of its own plus 24 for a real point (an X value and an X, Y pair)
  // or 40 with the imaginary pair: 368 + 408 = 776.
  EXPECT_EQ(store.TotalBufferBytes(), (248 + 5 * 24) + (248 + 4 * 40));
  EXPECT_EQ(CurveBufferBytes(10, false), 240u);
  EXPECT_EQ(CurveBufferBytes(10, true), 400u);
  EXPECT_TRUE(IsComplexAnalysis(1) && IsComplexAnalysis(5) && !IsComplexAnalysis(0));
  const WaveformBuffer& b = store.buffers[1];
  EXPECT_TRUE(b.hasImaginary);
  EXPECT_EQ(b.points[1], (BufferPoint{0.5, 1}));
  EXPECT_EQ(b.imaginary[1], (BufferPoint{0, -3}));
  // For complex data the Y extents are magnitudes. Point 0 gives 0 and point 3 gives the square
  // root of 81 + 16, about 9.85; the real parts alone would end at 9.
  EXPECT_DOUBLE_EQ(b.extents[2], 0);
  EXPECT_DOUBLE_EQ(b.extents[3], std::hypot(9, 4));
}

TEST(WaveformBufferStore, AutoSaveEvictsOldestUnprotectedOfTheSamePair) {
  WaveformBufferStore store;
  store.autoSave = 1;
  store.memoryLimitMB = 1;
  // With 248 bytes added a curve takes 480248. Two make 960496, below the 1048576 of 1 MB, and a
  // third would make 1440744.
  const int big = 20000;  // 480000 bytes a curve: two fit in 1 MB, three do not
  const std::vector<BufferCurveBranch> run = {Curve("v(out)", "t", big)};
  AutoSaveRunState state;
  AutoSaveCurvesToBuffers(store, state, run, false, 1);
  AutoSaveCurvesToBuffers(store, state, run, false, 2);
  ASSERT_EQ(store.Count(), 2);
  store.buffers[0].isProtected = 1;  // the oldest is kept by its tick
  // The third save needs room. The buffer saved at time 1 is older but protected, so the one from
  // time 2 goes, which leaves times 1 and 3.
  AutoSaveCurvesToBuffers(store, state, run, false, 3);
  ASSERT_EQ(store.Count(), 2);
  EXPECT_EQ(store.buffers[0].savedTime, 1);
  EXPECT_EQ(store.buffers[1].savedTime, 3);

  // Another pair cannot make room: nothing of v(out) is removed for it.
  AutoSaveCurvesToBuffers(store, state, {Curve("v(in)", "t", big)}, false, 4);
  EXPECT_EQ(store.Count(), 2);
  // Larger than the whole limit, two points, imported data, a switch: skipped.
  BufferCurveBranch imported = Curve("v(x)", "t", 5);
  imported.importedData = true;
  AutoSaveCurvesToBuffers(store, state, {Curve("v(big)", "t", 50000), Curve("v(two)", "t", 2), imported}, false, 5);
  EXPECT_EQ(store.Count(), 2);
  // Sets one flag at a time on a fresh state, so each must stop the save by itself.
  for (auto flag : {&AutoSaveRunState::dynamicMode, &AutoSaveRunState::reRunning, &AutoSaveRunState::otherRunFlags,
                    &AutoSaveRunState::probeMode, &AutoSaveRunState::optimizerRun, &AutoSaveRunState::documentRunFlags}) {
    AutoSaveRunState skip;
    skip.*flag = true;
    AutoSaveCurvesToBuffers(store, skip, {Curve("v(3)", "t", 3)}, false, 6);
  }
  AutoSaveRunState branches;
  branches.branchCount = 2;
  AutoSaveCurvesToBuffers(store, branches, {Curve("v(3)", "t", 3)}, false, 6);
  EXPECT_EQ(store.Count(), 2);
  // The same small curve is saved once the state is ordinary, which shows that the flags and the
  // branch count held it back above, not a lack of room.
  AutoSaveCurvesToBuffers(store, state, {Curve("v(3)", "t", 3)}, false, 6);
  EXPECT_EQ(store.Count(), 3);
  store.autoSave = 0;
  AutoSaveCurvesToBuffers(store, state, {Curve("v(3)", "t", 3)}, false, 6);
  EXPECT_EQ(store.Count(), 3);
}

TEST_F(WaveformBufferFile, EmptyStoreIsFortyBytes) {
  store.memoryLimitMB = 12;
  store.autoSave = 1;
  ASSERT_EQ(WriteWaveformBuffers(store, path), 0);
  Layout expected;
  // After the 24-byte header come the limit in 8 bytes, the automatic save switch and the buffer
  // count in 4 each: 40 bytes.
  expected.Header(0x30000).Q(12).I(1).I(0);
  EXPECT_EQ(Written(), expected.data);
  EXPECT_EQ(Written().size(), 40u);
}

TEST_F(WaveformBufferFile, WritesEveryFieldOfARecord) {
  BufferCurveBranch c = Curve("v(out)", "T", 2);
  c.x = {0, 1e-3};
  c.runValues = c.x;
  c.y = {1, 2};
  c.circuitName = "rc.cir";
  c.xTitle = "Time";
  c.yTitle = "Volts";
  // The members differ from one another so that a swapped pair shows up in the file. The fourth
  // one, 9, must not appear there at all.
  c.style = CurveStyle{0xFF, 0xFF00, 2, 9, 1, 2, 0x55};
  c.scaleModes[1] = 0;
  c.axisKind[0] = 'T';
  c.axisKind[1] = 'X';
  c.expressionFlags[0] = 7;
  c.expressionFlags[1] = 9;
  // The run's own range applies to X alone. Y has none and falls back to the curve's extents, 1 to
  // 2, which is why the record ends with the flags 1, 0 and the range 0, 1, 1e-3, 2.
  c.runRange[0] = true;
  c.runLow[0] = 0;
  c.runHigh[0] = 1e-3;
  ASSERT_EQ(SaveCurveToBuffer(store, c, 1700000000), 0);
  // Renaming after the save shows that the name is stored separately from the expressions, which
  // keep "T" and "v(out)".
  store.SetBufferName(0, "run");
  store.buffers[0].isProtected = 1;
  ASSERT_EQ(WriteWaveformBuffers(store, path), 0);

  Layout expected;
  // The 10 is the limit of a store nobody has changed, followed by the automatic save off and one
  // record.
  expected.Header(0x30000).Q(10).I(0).I(1);
  expected.I(2).I(0).D(0).D(1e-3).D(0).D(1).D(1e-3).D(2);
  expected.S("rc.cir").S("run").S("T").S("v(out)").S("Time").S("Volts");
  expected.I(1).I(1).D(0).D(1e-3).D(1).D(2).I(1).I(0).I(0);
  // Not the order of the members: the last one, 0x55, is written fourth, then a reserved 0, then
  // the fifth and sixth.
  expected.I(0xFF).I(0xFF00).I(2).I(0x55).I(0).I(1).I(2);
  expected.Q(7).Q(9).N('T', 1).N('X', 1).I(0).Q(1700000000).I(1).I(0);
  expected.D(0).D(1).D(1e-3).D(2);
  // The whole file is compared, so one field of the wrong width or in the wrong place is enough to
  // fail.
  EXPECT_EQ(Written(), expected.data);

  // Read back, and a second write keeps the first file as its backup.
  WaveformBufferStore back;
  ASSERT_EQ(ReadWaveformBuffers(back, path), 0);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.buffers[0].name, "run");
  EXPECT_EQ(back.buffers[0].style.rainbow, 0);  // style integer 3 is not stored
  ASSERT_EQ(WriteWaveformBuffers(back, path), 0);
  EXPECT_TRUE(fs::exists(dir / "WFB.bak_BIN"));
  EXPECT_EQ(Messages(), 0);
}

TEST_F(WaveformBufferFile, ReadsEveryVersion) {
  struct Case {
    std::uint32_t version;
    int limitBytes;
    int records;
    bool imaginary;
  };
  // Version 0x20000 appears with a limit of 4 bytes as well as 8. The version number cannot tell
  // the two apart, so the reader has to find the width from the rest of the file, even when there
  // are no records.
  const Case cases[] = {{0x10000, 4, 1, false}, {0x10001, 4, 2, true}, {0x20000, 8, 1, false},
                        {0x20000, 8, 0, false}, {0x20000, 4, 2, false}, {0x20000, 4, 0, false},
                        {0x30000, 8, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.version << " limit " << c.limitBytes << " records " << c.records);
    Layout f;
    f.Header(c.version).N(25, c.limitBytes).I(1).I(c.records);
    for (int i = 0; i < c.records; ++i) PutRecord(f, c.version, "b" + std::to_string(i), c.imaginary);
    Put(f);
    WaveformBufferStore s;
    ASSERT_EQ(ReadWaveformBuffers(s, path), 0);
    EXPECT_EQ(s.memoryLimitMB, 25u);
    EXPECT_EQ(s.autoSave, 1);
    ASSERT_EQ(s.Count(), c.records);
    // A file without records has been checked completely by now, and buffers[0] would not exist.
    if (!c.records) continue;
    const WaveformBuffer& b = s.buffers[0];
    EXPECT_EQ(b.name, "b0");
    EXPECT_EQ(b.circuitName, "rc.cir");
    EXPECT_EQ(b.sourceExpression, "v(out)");
    EXPECT_EQ(b.hasImaginary, c.imaginary);
    EXPECT_EQ(b.points[1], (BufferPoint{1e-3, 2}));
    if (c.imaginary) {
      EXPECT_EQ(b.imaginary[1], (BufferPoint{0, -0.5}));
    }
    EXPECT_EQ(b.xTitle, c.version > 0x10001 ? "Time" : "");
    const CurveStyle def = DefaultBufferStyle();
    // The oldest version stores just the last style integer, so the other members must come from
    // the default style.
    if (c.version == 0x10000) {
      EXPECT_EQ(b.style.textColor, def.textColor);
      EXPECT_EQ(b.style.dataPointStyle, def.dataPointStyle);
    } else {
      EXPECT_EQ(b.style.lineColor, 0xFF00u);
      EXPECT_EQ(b.style.linePattern, 3);
      EXPECT_EQ(b.style.dataPointStyle, 1);
    }
    // The curve kind is the one style integer found in all versions, so it is checked outside the
    // branch.
    EXPECT_EQ(b.style.curveKind, 2);
    EXPECT_EQ(b.style.rainbow, def.rainbow);
    EXPECT_EQ(b.isProtected, 1);
    EXPECT_EQ(b.expressionFlags[1], 9u);
    EXPECT_EQ(b.axisKind[0], 'T');
    EXPECT_EQ(b.savedTime, 1700000000);
    // The last number of the record; it is right only if the fields before it were read at their
    // proper widths.
    EXPECT_DOUBLE_EQ(b.rangeHigh[1], 2);
  }
  EXPECT_EQ(Messages(), 0);
}

TEST_F(WaveformBufferFile, SilentFailuresLeaveTheStore) {
  // Gives the store something to lose: the three failures below must leave this buffer and the
  // limit of 3 alone.
  store.AppendBuffer();
  store.memoryLimitMB = 3;
  EXPECT_EQ(ReadWaveformBuffers(store, path), 15055);  // missing
  Layout foreign;
  foreign.data = std::string("XYZ\0", 4);
  // Apart from the signature the file is well formed, so the refusal can come from nothing else.
  foreign.N(0x30000, 4).N(0, 16).Q(1).I(0).I(0);
  Put(foreign);
  EXPECT_EQ(ReadWaveformBuffers(store, path), 5355);
  Layout cut;
  cut.Header(0x30000);
  // Ten bytes end inside the 24-byte header, which has an error code of its own.
  cut.data.resize(10);
  Put(cut);
  EXPECT_EQ(ReadWaveformBuffers(store, path), 15007);
  EXPECT_EQ(store.Count(), 1);
  EXPECT_EQ(store.memoryLimitMB, 3u);
  EXPECT_EQ(Messages(), 0);

  // Ends inside the count: no message, empty store, limit as before.
  Layout shortCount;
  // Half of the 4-byte count is present. The limit of 50 was complete before it, yet it must not
  // be taken over.
  shortCount.Header(0x30000).Q(50).I(1).N(0, 2);
  Put(shortCount);
  EXPECT_EQ(ReadWaveformBuffers(store, path), 0);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.memoryLimitMB, 3u);
  EXPECT_EQ(Messages(), 0);
}

TEST_F(WaveformBufferFile, DamagedFilesAreReportedOnceAndKeepCompleteRecords) {
  auto twoRecords = [](std::uint32_t version, int limitBytes) {
    Layout f;
    f.Header(version).N(10, limitBytes).I(0).I(2);
    PutRecord(f, version, "first", false);
    PutRecord(f, version, "second", false);
    return f;
  };
  struct Case {
    const char* what;
    Layout file;
    int kept;
  };
  std::vector<Case> cases;
  Layout truncated = twoRecords(0x30000, 8);
  // Five bytes off the end fall into the last number of the second record. The first record is
  // complete and is kept.
  truncated.data.resize(truncated.data.size() - 5);
  cases.push_back({"truncated", truncated, 1});
  Layout truncated2 = twoRecords(0x20000, 4);  // fails both ways: reported once
  truncated2.data.resize(truncated2.data.size() - 5);
  cases.push_back({"truncated 0x20000", truncated2, 1});
  Layout negativeCount;
  negativeCount.Header(0x30000).Q(10).I(0).I(-1);
  cases.push_back({"negative count", negativeCount, 0});
  Layout hugeCount;
  // More than two billion records are announced and none follow, so the count cannot be taken as
  // the amount to read or reserve.
  hugeCount.Header(0x30000).Q(10).I(0).I(0x7FFFFFFF);
  cases.push_back({"huge count", hugeCount, 0});
  Layout hugePoints;
  // At 40 bytes a point these would need about 86 GB, while the file ends right after the flag.
  hugePoints.Header(0x30000).Q(10).I(0).I(1).I(0x7FFFFFFF).I(1);
  cases.push_back({"huge point count", hugePoints, 0});
  Layout badString = twoRecords(0x30000, 8);
  // Skips the 40 bytes before the records, then the point count, the imaginary flag, two X values
  // and two points: 40 + 56 = 96.
  const std::size_t firstRecord = 40 + (4 + 4 + 16 + 32);  // the second string of the first record
  // Past the 2-byte length and the 8 characters of " rc.cir " lies the length of "first", and the
  // last 1 picks its high byte. The length 5 turns into 0x8005, which is -32763 as a signed 16-bit
  // number.
  badString.data[firstRecord + 2 + 8 + 1] = '\x80';          // high byte of the name's length
  cases.push_back({"negative string length", badString, 0});

  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing both lists makes the checks below count the messages of this case alone.
    host.dialogs.clear();
    host.errorWindow.clear();
    Put(c.file);
    WaveformBufferStore s;
    EXPECT_EQ(ReadWaveformBuffers(s, path), 15055);
    EXPECT_EQ(s.Count(), c.kept);
    if (c.kept) {
      EXPECT_EQ(s.buffers[0].name, "first");
    }
    EXPECT_TRUE(MessageNames(path));
    // At most one dialog, since the message may have gone to the error window instead.
    EXPECT_LE(host.dialogs.size(), 1u);
  }

  // A version outside the set.
  host.dialogs.clear();
  host.errorWindow.clear();
  Layout future;
  // Nothing but the version number is out of order here, so that is what gets reported.
  future.Header(0x40000).Q(10).I(0).I(0);
  Put(future);
  EXPECT_EQ(ReadWaveformBuffers(store, path), 15055);
  EXPECT_TRUE(MessageNames(path));
}

TEST_F(WaveformBufferFile, OverlongTextsStayReadable) {
  // A text longer than a counted string can hold is cut at 32767 bytes, so
  // the file never carries a length its reader refuses.
  BufferCurveBranch c = Curve(std::string(40000, 'y'), "t", 3);
  ASSERT_EQ(SaveCurveToBuffer(store, c, 0), 0);
  // The second save produces the same overlong name and needs a number to stay distinct. The name
  // must be shortened to make room for it, or cutting at the limit would remove the number again.
  ASSERT_EQ(SaveCurveToBuffer(store, c, 0), 0);
  EXPECT_EQ(store.buffers[0].sourceExpression.size(), 32767u);
  EXPECT_LE(store.buffers[1].name.size(), 32767u);
  EXPECT_NE(store.buffers[0].name, store.buffers[1].name);
  ASSERT_EQ(WriteWaveformBuffers(store, path), 0);
  WaveformBufferStore back;
  ASSERT_EQ(ReadWaveformBuffers(back, path), 0);
  ASSERT_EQ(back.Count(), 2);
  // Names of this length have to survive the file unchanged, number included.
  EXPECT_EQ(back.buffers[1].name, store.buffers[1].name);
}

TEST_F(WaveformBufferFile, FailedWriteKeepsTheOldFile) {
  Layout old;
  old.Header(0x30000).Q(10).I(0).I(0);
  Put(old);
  // A folder that does not exist cannot take the temporary file.
  const std::string missing = (dir / "no such folder" / "WFB.BIN").string();
  EXPECT_EQ(WriteWaveformBuffers(store, missing), 15055);
  EXPECT_TRUE(MessageNames(missing));
  // The existing file lies in the folder above the missing one and must not be touched by the
  // failure.
  EXPECT_EQ(Written(), old.data);
  // One entry is left, WFB.BIN itself: the failed write made neither a backup nor the missing
  // folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left
}

}  // namespace
}  // namespace orvx
