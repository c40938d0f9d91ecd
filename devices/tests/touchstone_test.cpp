// Touchstone files: option lines, value formats, table ends, port counts,
// refusals with their line, the writer's layout and overwrite rule,
// conversions and the SPICE expansion.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/tests/file_test_util.h"
#include "devices/nport/nport.h"
#include "devices/tests/device_fixture.h"

namespace orvx::testing {
namespace {

// Whether a refusal is expected depends on the last argument: with an error pointer the parse must
// return kErrAlreadyReported, without one it must return 0, and the parser's own text is printed
// if it doesn't. The name t.s2p is fixed and only labels messages, since the port count comes from
// the argument. The check doesn't stop the test, so callers assert the number of points before
// indexing them.
TouchstoneData Read(const std::string& text, int ports, TouchstoneError* error = nullptr) {
  TouchstoneData data;
  TouchstoneError ignored;
  EXPECT_EQ(ParseTouchstoneText(text, ports, "t.s2p", data, error ? *error : ignored),
            error ? kErrAlreadyReported : 0)
      << (error ? "" : ignored.text);
  return data;
}

void ExpectNear(const ComplexValue& z, double re, double im) {
  EXPECT_NEAR(z.re, re, 1e-12);
  EXPECT_NEAR(z.im, im, 1e-12);
}

TEST(Touchstone, OptionLineDefaultsAndAnyOrder) {
  // With no option line the defaults apply: 1 is read in GHz as 1e9 Hz, and the pair 0.5 90 as
  // magnitude and degrees, which is 0 + 0.5j.
  TouchstoneData d = Read("! no option line\n1 0.5 90\n", 1);
  EXPECT_EQ(d.typeLetter, 'S');
  EXPECT_EQ(d.frequencyUnit, 1e9);
  EXPECT_EQ(d.referenceResistance, 50);
  EXPECT_EQ(d.dataFormat, TouchstoneFormat::MA);
  ASSERT_EQ(d.points.size(), 1u);
  EXPECT_EQ(d.points[0].frequency, 1e9);
  ExpectNear(d.points[0].matrix[0], 0, 0.5);

  // The four lines mean the same. Order, case and spacing may vary, but the number has to follow
  // its R.
  for (const char* line :
       {"# MHZ S RI R 75", "#r 75 ri s mhz", "# RI R 75 MHz S", "  # S  R 75   RI MHZ  "}) {
    d = Read(std::string(line) + "\n2 0.25 -0.5\n", 1);
    EXPECT_EQ(d.frequencyUnit, 1e6) << line;
    EXPECT_EQ(d.typeLetter, 'S') << line;
    EXPECT_EQ(d.dataFormat, TouchstoneFormat::RI) << line;
    EXPECT_EQ(d.referenceResistance, 75) << line;
    ASSERT_EQ(d.points.size(), 1u);
    EXPECT_EQ(d.points[0].frequency, 2e6);
    ExpectNear(d.points[0].matrix[0], 0.25, -0.5);
  }
}

TEST(Touchstone, MalformedFilesAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    int ports;
    const char* message;
    int line;
  } cases[] = {
      {"! c\n# GHZX\n1 0 0\n", 1,
       "Illegal Format # GHZX\nFormat: # [HX/KHZ/MHZ/GHZ/THZ] [S/Y/Z/G/H/A/T] [MA/DB/RI] [R n].", 2},
      {"# S R 0\n1 0 0\n", 1, "Illegal Format # S R 0\n", 1},
      {"# S R -50\n1 0 0\n", 1, "Illegal Format", 1},
      {"# Q\n", 1, "Illegal Format # Q", 1},
      {"# H\n1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", 3,
       "Parameter type can't be A or G or H or T while number of ports is greater than 2.", 1},
      {"! nothing\n\n", 1, "Can't find the table in the file t.s2p.", 0},
      {"1 0 0\n2 0.5 x1\n", 1, "'x1' is not a number.", 2},
      {"1 0 0 0 0 0 0\n", 2, "A two-port line needs 8 values after the frequency.", 1},
      {"1 0 0\n", 0, "Wrong number of ports", 0},
  };
  for (const Case& c : cases) {
    TouchstoneError error;
    TouchstoneData d = Read(c.text, c.ports, &error);
    // rfind from position 0 is a prefix test, so a case may give just the start of its message.
    EXPECT_EQ(error.text.rfind(c.message, 0), 0u) << c.text << " gave " << error.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    // A refusal leaves no partial table: in the 'x1' case the first line was good, yet its point
    // must not remain.
    EXPECT_TRUE(d.points.empty());
  }
  // A 3-port file may not be H, but a 2-port may.
  EXPECT_EQ(Read("# H\n1 0 0 0 0 0 0 0 0\n", 2).typeLetter, 'H');
}

TEST(Touchstone, TableEndsAndValueForms) {
  // The noise block's first frequency is not above the last one: the table
  // ends there. A first frequency of 0 is kept as 1e-9 Hz; 0 dB is 1.
  TouchstoneData d = Read(
      "# HZ S DB\n0 0 0 -6.020599913279624 0 -6.020599913279624 180 0 90\n"
      "10 0 0 0 0 0 0 0 0\n! noise\n5 1.5 0.5 30 0.3\n",
      2);
  // The file gives a two-port as 11, 21, 12, 22 while the matrix is stored by rows, so the second
  // pair lands in element 2 and the third in element 1. By hand, -6.0206 dB is 10^(-6.0206/20) =
  // 0.5; at 180 degrees it becomes -0.5, and 0 dB at 90 degrees is j.
  ASSERT_EQ(d.points.size(), 2u);
  EXPECT_EQ(d.points[0].frequency, 1e-9);
  ExpectNear(d.points[0].matrix[0], 1, 0);     // 11
  ExpectNear(d.points[0].matrix[2], 0.5, 0);   // 21
  ExpectNear(d.points[0].matrix[1], -0.5, 0);  // 12
  ExpectNear(d.points[0].matrix[3], 0, 1);     // 22
  // A line that does not begin like data ends the table.
  EXPECT_EQ(Read("1 0 0\nend\n2 0 0\n", 1).points.size(), 1u);

  // Three ports: rows continue over lines, blank lines are passed over, and
  // the end of the file ends a short last point.
  d = Read("# RI\n1 1 0 2 0\n   3 0\n\n 4 0 5 0 6 0 ! row 2\n 7 0 8 0 9 0\n2 1 1\n", 3);
  // The second point has one pair out of nine; the other eight elements read as zero. Three ports
  // are listed by rows, so nothing is swapped here and element k holds k + 1.
  ASSERT_EQ(d.points.size(), 2u);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(d.points[0].matrix[static_cast<std::size_t>(k)].re, k + 1);
  ExpectNear(d.points[1].matrix[0], 1, 1);
  ExpectNear(d.points[1].matrix[1], 0, 0);

  double dB = 0, degrees = 0;
  // Zero has no finite logarithm; the conversion gives -1000 dB at 0 degrees in its place.
  ComplexToDbDeg({0, 0}, &dB, &degrees);
  EXPECT_EQ(dB, -1000);
  EXPECT_EQ(degrees, 0);
}

TEST(Touchstone, PortCountFromTheExtension) {
  // 0 means the name gives no usable count. Three digits are already too many, a digit string
  // beyond the integer range must also give 0, and only the last extension counts: dir.s3p/f.y1p
  // has 1 port, not 3.
  for (auto [name, count] : std::vector<std::pair<const char*, int>>{{"amp.s2p", 2},
                                                                     {"/x/y.z4p", 4},
                                                                     {"a.S12P", 12},
                                                                     {"a.s0p", 0},
                                                                     {"a.sp", 0},
                                                                     {"noext", 0},
                                                                     {"a.s100p", 0},
                                                                     {"a.s99999999999999999999p", 0},
                                                                     {"dir.s3p/f.y1p", 1}})
    EXPECT_EQ(TouchstonePortCount(name), count) << name;
}

TEST(Touchstone, WriterLayoutAndRoundTrip) {
  std::vector<NPortPoint> points(1);
  points[0].frequency = 2e9;
  for (int k = 0; k < 9; ++k) points[0].matrix.push_back({k + 1.0, -(k + 1.0)});
  // The last argument divides the frequency: 2e9 / 1e9 is written as 2. Three ports take one line
  // per matrix row, with the frequency only on the first.
  EXPECT_EQ(FormatTouchstoneText(FormatTouchstoneOptions(1e9, 'Y', TouchstoneFormat::RI, 50), points, 3, 1e9),
            "# GHz Y RI R 50\n"
            "2 1 -1  2 -2  3 -3  \n"
            "   4 -4  5 -5  6 -6  \n"
            "   7 -7  8 -8  9 -9  \n");
  points[0].matrix.clear();
  for (int k = 0; k < 25; ++k) points[0].matrix.push_back({k + 1.0, 0});
  const std::string five = FormatTouchstoneText("#", points, 5, 1e6);
  // Lines of four pairs over the whole matrix: 25 pairs on 7 lines.
  EXPECT_EQ(five.rfind("#\n2000 1 0  2 0  3 0  4 0  \n   5 0  6 0  7 0  8 0  \n   9 0", 0), 0u) << five;
  // One option line and seven data lines make 8 line ends. As 25 = 6 * 4 + 1, the last line holds
  // a single pair.
  EXPECT_EQ(std::count(five.begin(), five.end(), '\n'), 8);
  EXPECT_EQ(five.substr(five.size() - 11), "\n   25 0  \n");
  // 2.5 matches no named unit, so the unit word is left out.
  EXPECT_EQ(FormatTouchstoneOptions(2.5, 'S', TouchstoneFormat::DB, 75.5), "# S DB R 75.5");

  // A two-port written in each format reads back the same values.
  CNPortDevice device;
  device.portCount = 2;
  device.typeLetter = 'S';
  device.frequencyUnit = 1e6;
  std::vector<NPortPoint> s(2);
  s[0].frequency = 1e6;
  // Elements 1 and 2 differ in both points, so exchanging 12 and 21 in only one of the writer and
  // the reader would show. The zero in the second point covers the decibel form, where it has no
  // finite value.
  s[0].matrix = {{0.1, 0.2}, {0.5, -0.5}, {0.9, 0}, {0, -0.3}};
  s[1].frequency = 3e6;
  s[1].matrix = {{0, 0}, {-1, 0}, {0.25, 0.25}, {1e-3, 0}};
  for (TouchstoneFormat format : {TouchstoneFormat::MA, TouchstoneFormat::DB, TouchstoneFormat::RI}) {
    // The text writer isn't told the format, so these pairs must already be in it: for MA the
    // fields re and im hold magnitude and degrees.
    std::vector<NPortPoint> written;
    ASSERT_EQ(ConvertNPortPoints(device, written, s, 'S', format), 0);
    const std::string text =
        FormatTouchstoneText(FormatTouchstoneOptions(1e6, 'S', format, 50), written, 2, device.frequencyUnit);
    const TouchstoneData back = Read(text, 2);
    ASSERT_EQ(back.points.size(), 2u) << text;
    for (std::size_t p = 0; p < 2; ++p) {
      EXPECT_DOUBLE_EQ(back.points[p].frequency, s[p].frequency);
      for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(back.points[p].matrix[k].re, s[p].matrix[k].re, 1e-14) << text;
        EXPECT_NEAR(back.points[p].matrix[k].im, s[p].matrix[k].im, 1e-14) << text;
      }
    }
  }
  // S to Y and back returns the input.
  std::vector<NPortPoint> y, again;
  ASSERT_EQ(ConvertNPortPoints(device, y, s, 'Y', TouchstoneFormat::RI), 0);
  // The conversion takes the type of its input from the device, so the letter must change before Y
  // data is passed in.
  device.typeLetter = 'Y';
  ASSERT_EQ(ConvertNPortPoints(device, again, y, 'S', TouchstoneFormat::RI), 0);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(again[0].matrix[k].re, s[0].matrix[k].re, 1e-13);
    EXPECT_NEAR(again[0].matrix[k].im, s[0].matrix[k].im, 1e-13);
  }
}

TEST(Touchstone, ExpansionIntoFrequencyTableSources) {
  CNPortDevice device;
  device.portCount = 1;
  device.typeLetter = 'Y';
  device.points.resize(2);
  device.points[0].frequency = 1000;
  device.points[0].matrix = {{1, 0}};
  device.points[1].frequency = 2000;
  device.points[1].matrix = {{0, 1}};
  std::string out;
  ASSERT_EQ(ExpandNPortPoints(device, out, "X1", {"IN", "0"}), 0);
  std::string table;
  // Each interval is cut into ten steps, interpolated in real and imaginary parts. At k = 5 the
  // value is 0.5 + 0.5j at 1500 Hz, that is -3.01 dB at 45 degrees; interpolating decibels would
  // have stayed at 0 dB.
  for (int k = 0; k < 10; ++k) {
    // As the expansion interpolates: a + (b - a) k / 10 per part.
    const double re = 1 + (0 - 1.0) * k / 10, im = 0 + (1 - 0.0) * k / 10;
    char entry[128];
    // The result is compared as text with 17 significant digits, so the arithmetic here must keep
    // the expansion's order of operations; an equivalent formula may differ in the last digit.
    std::snprintf(entry, sizeof entry, "\n+(%3.16e,%3.16e,%3.16e)", 1000 + k * 100.0,
                  20 * std::log10(std::hypot(re, im)), std::atan2(im, re) / (3.14159265358979323846 / 180));
    table += entry;
  }
  // The loop ends at 1900 Hz, so the last point is added once by itself: j is 0 dB at 90 degrees.
  table += "\n+(2.0000000000000000e+03,0.0000000000000000e+00,9.0000000000000000e+01)";
  EXPECT_EQ(out, "G_Y11_X1 IN 0 FREQ {V(IN,0)} =DB DEG " + table + " ; Expanded from X1\n" +
                     "R_Y11_X1 IN 0 1G ; Expanded from X1\n");
}

// Gives each test a folder of its own, removed with all its contents afterwards, and helpers that
// keep file bytes exactly as they are.
class TouchstoneFiles : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    folder = orvx::testing::MakePrivateFolder("orvx_ts");
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    DeviceTest::TearDown();
  }
  std::string Write(const char* name, const std::string& text) {
    const std::string path = (folder / name).string();
    // Binary mode keeps the \r\n of the test data. The temporary stream closes at the end of this
    // statement, so the file is complete when the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Looks for the piece in both the error window and the dialogs. Messages from earlier steps of a
  // test still count, so each check needs a piece that only its own step can produce.
  bool Shown(const std::string& piece) const {
    for (const auto& e : host.errorWindow)
      if (e.text.find(piece) != std::string::npos) return true;
    for (const auto& d : host.dialogs)
      if (d.text.find(piece) != std::string::npos) return true;
    return false;
  }
  std::filesystem::path folder;
};

TEST_F(TouchstoneFiles, PinsMustMatchThePortsAndErrorsNameTheFileAndLine) {
  const std::string path = Write("amp.s2p", "# MHz S RI\r\n1 0 0 1 0 1 0 0 0\r\n");
  ComponentItem* part = Part("X1");
  SetAttribute(part, kAttrIdFile, path.c_str());
  CNPortDevice device;
  // A port takes two nodes: six nodes would be three ports against the file's two, and four nodes
  // match.
  part->nodeCount = 6;
  EXPECT_EQ(BindNPortFile(t, device, *part), kErrAlreadyReported);
  EXPECT_TRUE(Shown(kTouchstoneWrongPorts));
  part->nodeCount = 4;
  ASSERT_EQ(BindNPortFile(t, device, *part), 0);
  EXPECT_EQ(device.portCount, 2);
  std::string option;
  ASSERT_EQ(ReadTouchstoneFile(&t, device, part, nullptr, &option), 0);
  EXPECT_EQ(option, "# MHz S RI");
  ASSERT_EQ(device.PointCount(), 1);
  ExpectNear(device.points[0].matrix[1], 1, 0);

  device.fileName = Write("bad.s1p", "! header\n1 0 0\n2 0 zz\n");
  device.portCount = 1;
  EXPECT_EQ(ReadTouchstoneFile(&t, device, part), kErrAlreadyReported);
  EXPECT_EQ(device.PointCount(), 0);
  EXPECT_TRUE(Shown("line 3"));
  EXPECT_TRUE(Shown("bad.s1p"));

  // A pipe is refused by name before it is opened (the open would wait for
  // a writer).
  device.fileName = (folder / "pipe.s1p").string();
  ASSERT_EQ(::mkfifo(device.fileName.c_str(), 0600), 0);
  EXPECT_EQ(ReadTouchstoneFile(&t, device, part), kErrAlreadyReported);
  EXPECT_TRUE(Shown("not a regular file"));
  EXPECT_TRUE(Shown("pipe.s1p"));
}

TEST_F(TouchstoneFiles, WriterNeverOverwritesUnasked) {
  CNPortDevice device;
  device.portCount = 1;
  device.frequencyUnit = 1e3;
  std::vector<NPortPoint> points(1);
  points[0].frequency = 5e3;
  points[0].matrix = {{0.5, 0.25}};
  const std::string path = Write("out.y1p", "old");
  // Without the overwrite flag an existing file is an error, and its content stays as it was.
  EXPECT_EQ(WriteTouchstoneFile(&t, device, points, 'Y', TouchstoneFormat::RI, path, false),
            kErrAlreadyReported);
  EXPECT_EQ(Slurp(path), "old");
  ASSERT_EQ(WriteTouchstoneFile(&t, device, points, 'Y', TouchstoneFormat::RI, path, true), 0);
  // 5e3 Hz in the device's unit of 1e3 is 5. The pair is written unchanged under the given type
  // and format, and lines in the file end in \r\n, unlike the formatted text above.
  EXPECT_EQ(Slurp(path), "# KHz Y RI R 50\r\n5 0.5 0.25  \r\n");
  // An agreed overwrite keeps the old content beside the new file, with bak_ put before the
  // extension.
  EXPECT_EQ(Slurp((folder / "out.bak_y1p").string()), "old");
}

}  // namespace
}  // namespace orvx::testing
