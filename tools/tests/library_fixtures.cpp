/*
 * Builds model library files as byte strings in four layouts, versions 4, 5, 6.1 and 6.11. Each
 * builder writes a header with its counts, then for each model a fixed record followed by its
 * block of numbers. Fields go out in call order through the shared byte writer, so the order and
 * widths of the calls are the file format. The standard set pairs these strings with file names
 * and mixes ordinary models with ones that a reader has to drop or default.
 */
#include "tools/tests/library_fixtures.h"

#include "core/tests/le_bytes.h"

namespace orvx::testing {

namespace {

struct Bytes : LeBytes<Bytes> {
  // Writes 4 + 4 + 12 + 4 = 24 bytes; with the 256 zeros that its callers add, the next count lies
  // at byte 280.
  Bytes& Tagged(std::int32_t version) {
    Fixed("LBR", 4);
    I32(version);
    Fixed("Orvane", 12);
    return I32(0);
  }
};

// A blockBytes of 0 or more is written as the declared length even when it disagrees with the
// numbers that follow; a negative one means the true size, so 15 values of width 4 give 60.
int BlockBytes(const FixtureModel& m, int width) {
  return m.blockBytes >= 0 ? m.blockBytes : static_cast<int>(m.values.size()) * width;
}

void Values(Bytes& f, const FixtureModel& m, int width) {
  for (double v : m.values) {
    if (width == 4)
      f.F32(static_cast<float>(v));
    else
      f.F64(v);
  }
}

// The 70-byte record of versions 5 and 6.x, then its block.
void Record70(Bytes& f, const FixtureModel& m, int width) {
  f.I16(BlockBytes(m, width)).Fixed(m.name, 24).I16(m.type).Fixed(m.memo, 42);
  Values(f, m, width);
}

}  // namespace

std::string Version4Library(const std::vector<FixtureModel>& models) {
  Bytes f;
  f.I16(4).I16(static_cast<int>(models.size())).I16(0);
  for (const FixtureModel& m : models) {
    f.I16(BlockBytes(m, 4)).Fixed(m.name, 10).I16(m.type).Fixed(m.memo, 42);
    Values(f, m, 4);
  }
  return f.data;
}

std::string Version5Library(const std::vector<FixtureModel>& models) {
  Bytes f;
  f.I16(5).I16(static_cast<int>(models.size())).I16(0);
  for (const FixtureModel& m : models) Record70(f, m, 4);
  return f.data;
}

std::string Version61Library(const std::vector<FixtureModel>& models) {
  Bytes f;
  f.Tagged(0x60001).Zeros(256).I32(static_cast<int>(models.size()));
  for (const FixtureModel& m : models) Record70(f, m, 8);
  return f.data;
}

std::string Version611Library(const std::vector<FixtureDictionary>& dictionary,
                              const std::vector<FixtureModel>& models) {
  Bytes f;
  // The low half of the version is the minor number, here 11, so 6.11 compares greater than 6.1.
  f.Tagged(0x6000b).Zeros(256).I32(static_cast<int>(dictionary.size()));
  for (const FixtureDictionary& d : dictionary) {
    f.I32(d.type).I32(static_cast<int>(d.names.size()));
    for (const std::string& n : d.names) f.Counted(n);
  }
  f.I32(static_cast<int>(models.size()));
  for (const FixtureModel& m : models) Record70(f, m, 8);
  return f.data;
}

namespace {

// Consecutive values differ from one another, so a parameter read from the wrong place shows up:
// Counting(3, 10) gives 10, 11, 12.
std::vector<double> Counting(int n, double first) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(first + i);
  return v;
}

}  // namespace

std::vector<FixtureFile> StandardLibraryFixtures() {
  constexpr int kDiode = 1, kNpn = 2, kNjf = 4, kCore = 8, kRes = 14, kBsim3N = 36;
  return {
      {"v4.lbr", Version4Library({
                     {"D1N914", kDiode, "switching", Counting(15, 1)},
                     {"Q2N3906", kNpn, "pnp general", Counting(40, 100)},
                     {"J.1", kNjf, "N-channel", Counting(12, 10)},
                     {"T1", 7, "", {1, 2}},  // code 7 names no type: dropped
                 })},
      {"v5.lbr", Version5Library({
                     {"R 1", kRes, "resistor", Counting(8, 1)},
                     {"K1", kCore, "", Counting(13, 1)},
                     {"B3.2", kBsim3N, "", Counting(373, 1000)},
                     {"C1", 12, "", {1, 2, 3}},  // no map, not the type's size: defaults
                 })},
      {"v61.lbr", Version61Library({
                      {"B3", kBsim3N, "", Counting(424, 0.5)},
                      {"K2", kCore, "core", Counting(8, 20)},
                      {"X", 200, "", {1, 2}},  // no such type: skipped
                  })},
      {"v611.lbr", Version611Library({{kNpn, {"IS", "GONE", "BF"}}, {kDiode, {}}},
                                     {
                                         {"Q1", kNpn, "memo", {1e-15, 9, 123}},
                                         {"D0", kDiode, "", {}},
                                     })},
  };
}

}  // namespace orvx::testing
