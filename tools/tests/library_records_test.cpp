// The record layouts of binary model libraries read from the fixture
// generator's files: every model listed with the values that differ from
// its type's defaults, the remap tables of the older layouts checked
// position by position, and the dictionary and buffer rules.
#include "tools/models/library_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "core/errors/fp_guard.h"
#include "core/files/bin_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "tools/models/model_library.h"
#include "tools/tests/library_fixtures.h"

namespace orvx {
namespace {

constexpr int kDiode = 1, kNpn = 2, kNjf = 4, kCore = 8, kRes = 14, kPnp = 15, kBsim3N = 36;

double Default(int type, int index) {
  return ModelParamRecord(type, index)->Default(ModelTypeRow(type).Polarity);
}

// "name TYPE memo: index=value ..." for the values that differ from the
// type's defaults.
std::string Listing(const CLBRDoc& library) {
  std::string out;
  for (const LibraryModel* m = library.First(); m; m = CLBRDoc::Next(m)) {
    out += std::string(m->name) + " " + GetModelTypeName(m->type) + " \"" + m->memo + "\":";
    for (int i = 0; i < m->valueCount; ++i) {
      if (m->values[i] == Default(m->type, i)) continue;
      char value[40];
      std::snprintf(value, sizeof value, " %d=%.15g", i, m->values[i]);
      out += value;
    }
    out += "\n";
  }
  return out;
}

// Stored position to today's index, as the remap tables give them: ranges
// a..b to c.., target -1 for dropped positions.
struct Range {
  int from, to, target;
};

void ExpectRemapped(const LibraryModel& m, const std::vector<Range>& ranges, double first) {
  std::map<int, double> expected;
  for (const Range& r : ranges)
    for (int p = r.from; p <= r.to; ++p)
      if (r.target >= 0) expected[r.target + p - r.from] = first + p;
  for (int i = 0; i < m.valueCount; ++i) {
    const auto it = expected.find(i);
    // Floats come back through a 12-decimal engineering text (1.001000000000K),
    // which can leave the last bit of a double.
    EXPECT_DOUBLE_EQ(m.values[i], it == expected.end() ? Default(m.type, i) : it->second)
        << m.name << " index " << i;
  }
}

class LibraryRecordsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
  void SetUp() override { Services::SetMessages(&messages); }
  void TearDown() override { Services::SetMessages(nullptr); }

  std::string Read(const std::string& name, CLBRDoc& library) {
    for (const auto& f : testing::StandardLibraryFixtures())
      if (f.name == name) {
        EXPECT_EQ(library.ReadLibraryFile(dir.Write(name, f.bytes), true), 0);
        const std::string text = Listing(library);
        std::cout << "--- " << name << "\n" << text;
        return text;
      }
    ADD_FAILURE() << name;
    return {};
  }

  testing::ScratchFolder dir;
  doubles::RecordingMessages messages;
};

TEST_F(LibraryRecordsTest, Version4) {
  CLBRDoc library;
  const std::string text = Read("v4.lbr", library);
  ASSERT_EQ(library.ModelCount(), 3);
  const LibraryModel* d = library.First();
  const LibraryModel* q = CLBRDoc::Next(d);
  const LibraryModel* j = CLBRDoc::Next(q);
  ExpectRemapped(*d,
                 {{0, 0, 1},
                  {1, 1, 11},
                  {2, 2, 2},
                  {3, 6, 12},
                  {7, 8, 17},
                  {9, 10, 24},
                  {11, 11, 16},
                  {12, 13, 6},
                  {14, 14, 26}},
                 1);
  // The memo begins with "pnp": a PNP model read through the NPN table.
  EXPECT_EQ(q->type, kPnp);
  ExpectRemapped(
      *q, {{0, 0, 2},    {1, 1, 8},    {2, 2, 40},   {3, 3, 1},    {4, 4, 39},   {5, 5, 25},   {6, 6, 22},
           {7, 7, 18},   {8, 8, 21},   {9, 9, 4},    {10, 10, 33}, {11, 11, 38}, {12, 12, 27}, {13, 13, 26},
           {14, 14, 24}, {15, 15, 23}, {16, 16, 29}, {17, 17, 10}, {18, 18, 3},  {19, 19, 9},  {20, 20, 6},
           {21, 21, 12}, {22, 22, 5},  {23, 23, 11}, {24, 24, 7},  {25, 25, 13}, {26, 26, 17}, {27, 27, 20},
           {28, 28, 19}, {29, 30, 35}, {31, 31, 34}, {32, 32, 37}, {33, 33, 28}, {34, 35, 30}, {36, 36, 41},
           {37, 38, 50}, {39, 39, 32}},
      100);
  EXPECT_EQ(j->type, kNjf);  // "N-channel" stays N
  EXPECT_STREQ(j->name, "J_1");
  ExpectRemapped(
      *j, {{0, 2, 0}, {3, 4, 4}, {5, 5, 7}, {6, 6, 6}, {7, 7, 9}, {8, 8, 3}, {9, 10, 14}, {11, 11, 10}}, 10);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "D1N914 DIODE \"switching\": 1=1 2=3 6=13 7=14 11=2 12=4 13=5 14=6 15=7 16=12 17=8 18=9 24=10 "
            "25=11 26=15");
}

TEST_F(LibraryRecordsTest, Version5) {
  // While an old library is converted the status bar says so; the prompt
  // shown before comes back.
  InitError();  // this thread owns the prompt
  doubles::RecordingStatus status;
  Services::SetStatus(&status);
  status.SetPrompt("Ready");
  CLBRDoc library;
  const std::string text = Read("v5.lbr", library);
  Services::SetStatus(nullptr);
  ASSERT_EQ(status.prompts.size(), 3u);
  EXPECT_EQ(status.prompts[1], "Converting library " + dir.Path("v5.lbr"));
  EXPECT_EQ(status.current, "Ready");
  ASSERT_EQ(library.ModelCount(), 4);
  const LibraryModel* r = library.First();
  const LibraryModel* k = CLBRDoc::Next(r);
  const LibraryModel* b = CLBRDoc::Next(k);
  const LibraryModel* c = CLBRDoc::Next(b);
  EXPECT_STREQ(r->name, "R_1");
  ExpectRemapped(*r, {{0, 3, 0}, {4, 7, 5}}, 1);  // parameter 4 keeps its default
  ExpectRemapped(*k, {{0, 0, -1}, {1, 3, 0}, {4, 4, -1}, {5, 8, 3}, {9, 12, -1}}, 1);
  EXPECT_STREQ(b->name, "B3.2");  // a BSIM3 name keeps its last "."
  ExpectRemapped(*b,
                 {{0, 8, 0},
                  {9, 9, -1},
                  {10, 12, 9},
                  {13, 13, 13},
                  {14, 14, 15},
                  {15, 17, 19},
                  {18, 18, 23},
                  {19, 20, 27},
                  {21, 21, -1},
                  {22, 40, 30},
                  {41, 246, 51},
                  {247, 276, 262},
                  {277, 279, -1},
                  {280, 280, 292},
                  {281, 283, -1},
                  {284, 340, 319},
                  {341, 352, 377},
                  {353, 356, -1},
                  {357, 372, 393}},
                 1000);
  ExpectRemapped(*c, {}, 0);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "R_1 RESISTOR \"resistor\": 1=2 2=3 3=4 5=5 6=6 7=7 8=8");  // R is 1 by default
}

TEST_F(LibraryRecordsTest, Version61) {
  CLBRDoc library;
  Read("v61.lbr", library);
  ASSERT_EQ(library.ModelCount(), 2);
  const LibraryModel* b = library.First();
  ExpectRemapped(*b,
                 {{0, 8, 0},
                  {9, 9, -1},
                  {10, 11, 9},
                  {12, 12, -1},
                  {13, 31, 11},
                  {32, 32, -1},
                  {33, 294, 30},
                  {295, 297, -1},
                  {298, 298, 292},
                  {299, 301, -1},
                  {302, 397, 293},
                  {398, 401, -1},
                  {402, 417, 393},
                  {418, 423, -1}},
                 0.5);
  const LibraryModel* k = CLBRDoc::Next(b);
  EXPECT_EQ(k->type, kCore);
  ExpectRemapped(*k, {{0, 6, 0}, {7, 7, -1}}, 20);
}

TEST_F(LibraryRecordsTest, CurrentVersionPlacesValuesByName) {
  CLBRDoc library;
  const std::string text = Read("v611.lbr", library);
  // Stored as IS, GONE, BF: each lands on its name, GONE is dropped, the
  // rest keep their defaults; the diode entry stores no values.
  const int is = ModelParamIndex(kNpn, "IS"), bf = ModelParamIndex(kNpn, "BF");
  ASSERT_LT(is, bf);  // stored in the other order
  EXPECT_EQ(text, "Q1 NPN \"memo\": " + std::to_string(is) + "=1e-15 " + std::to_string(bf) +
                      "=123\nD0 DIODE \"\":\n");
}

TEST_F(LibraryRecordsTest, BlocksBeyondTheBufferOrOutOfShapeKeepDefaults) {
  using testing::FixtureModel;
  // A map's block shorter than its count fills only what it holds; an odd
  // size reads its whole positions; blocks past the buffer are passed over
  // and the next record is still read.
  const std::vector<FixtureModel> models = {
      {"R2", kRes, "", {1, 2}},
      {"Q3", kNpn, "", {7}, 6},
      {"BIG", kBsim3N, "", std::vector<double>(405, 3.0)},
      {"R3", kRes, "", {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  std::string bytes = testing::Version5Library(models);
  bytes.insert(bytes.begin() + 6 + 2 * 70 + 8 + 4, 2, '\0');  // the two bytes Q3's size claims past its float
  CLBRDoc library;
  ASSERT_EQ(library.ReadLibraryFile(dir.Write("odd.lbr", bytes), true), 0);
  ASSERT_EQ(library.ModelCount(), 4);
  const LibraryModel* r = library.First();
  ExpectRemapped(*r, {{0, 1, 0}}, 1);
  const LibraryModel* q = CLBRDoc::Next(r);
  ExpectRemapped(*q, {{0, 0, 1}}, 7);
  ExpectRemapped(*CLBRDoc::Next(q), {}, 0);
  ExpectRemapped(*CLBRDoc::Next(CLBRDoc::Next(q)), {{0, 3, 0}, {4, 7, 5}}, 1);

  // 6.1 takes up to 500 doubles: 501 is passed over.
  CLBRDoc tagged;
  ASSERT_EQ(
      tagged.ReadLibraryFile(dir.Write("big.lbr", testing::Version61Library({
                                                      {"B1", kBsim3N, "", std::vector<double>(501, 2.0)},
                                                      {"B2", kBsim3N, "", std::vector<double>(500, 4.0)},
                                                  })),
                             true),
      0);
  ASSERT_EQ(tagged.ModelCount(), 2);
  EXPECT_EQ(tagged.First()->values[0], Default(kBsim3N, 0));
  EXPECT_EQ(CLBRDoc::Next(tagged.First())->values[0], 4.0);
}

TEST_F(LibraryRecordsTest, DictionaryRoundTripAndLongNames) {
  const std::string path = dir.Path("dict.bin");
  std::array<bool, kModelTypeCount> used{};
  used[kDiode] = used[kRes] = true;
  {
    CBinFile out;
    ASSERT_EQ(out.OpenWrite(path.c_str()), 0);
    ASSERT_EQ(WriteParamDictionary(out, used), 0);
    // A type outside the table and a name longer than the name buffer.
    out.WriteInt(0);
    ASSERT_EQ(out.Close(), 0);
  }
  CBinFile in;
  ASSERT_EQ(in.OpenRead(path.c_str()), 0);
  ParamDictionaryMap map;
  ASSERT_EQ(ReadParamDictionary(in, map), 0);
  EXPECT_TRUE(map.present[kDiode]);
  EXPECT_FALSE(map.present[kNpn]);
  ASSERT_EQ(map.counts[kRes], ListedParamCount(kRes));
  for (int i = 0; i < map.counts[kRes]; ++i) EXPECT_EQ(map.index[kRes][i], i);
  EXPECT_GE(map.scratch.size(), static_cast<std::size_t>(ListedParamCount(kDiode)));
  map.Free();
  in.Close();

  const std::string longName(60, 'A');
  const std::string other =
      testing::Version611Library({{500, {"X", "Y"}}, {kRes, {longName, "R"}}}, {{"R9", kRes, "", {5, 7}}});
  CLBRDoc library;
  ASSERT_EQ(library.ReadLibraryFile(dir.Write("long.lbr", other), true), 0);
  ASSERT_EQ(library.ModelCount(), 1);
  ExpectRemapped(*library.First(), {{1, 1, ModelParamIndex(kRes, "R")}}, 6);
}

TEST_F(LibraryRecordsTest, WritesTheFuzzSeedsWhenAsked) {
  // ORVX_WRITE_LIBRARY_SEEDS=fuzz/corpus/model_library writes the fixtures
  // as the library reader's fuzz seeds (records_*.lbr).
  const char* folder = std::getenv("ORVX_WRITE_LIBRARY_SEEDS");
  if (!folder) GTEST_SKIP() << "set ORVX_WRITE_LIBRARY_SEEDS to a folder to write the seeds";
  for (const auto& f : testing::StandardLibraryFixtures()) {
    std::FILE* out = std::fopen((std::filesystem::path(folder) / ("records_" + f.name)).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(f.bytes.data(), 1, f.bytes.size(), out);
    std::fclose(out);
  }
}

}  // namespace
}  // namespace orvx
