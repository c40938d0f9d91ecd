// Binary model libraries: the four versions read from byte layouts built
// here, the 6.11 writer, the conversion of old files, the list operations
// and the text export.
#include "tools/models/model_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "core/tests/le_bytes.h"
#include "tools/models/library_service.h"
#include "tools/models/library_text.h"

namespace orvx {
namespace {

// These are the type numbers the program uses in memory and in library files from version 5 on.
// Version 4 files have codes of their own, where for instance 2 can become 15.
constexpr int kOpamp = 0, kDiode = 1, kNpn = 2, kNmos = 3, kCore = 8, kRes = 14, kPnp = 15, kPmos = 16, kBsim3N = 36;

// Little-endian bytes of a library file.
struct Bytes : testing::LeBytes<Bytes> {
  Bytes& Field(const std::string& text, std::size_t width) { return Fixed(text, width); }
  // 4 + 4 + 12 + 4 = 24 bytes. With the 256 reserved bytes after it, the contents of a 6.x library
  // begin at byte 280, the offset used in several checks below.
  Bytes& Tagged(std::int32_t version) {
    Field("LBR", 4);
    I32(version);
    Field("Orvane", 12);
    I32(0);
    return *this;
  }
  // A 70-byte record.
  Bytes& Record(int length, const std::string& name, int type, const std::string& memo) {
    I16(length);
    Field(name, 24);
    I16(type);
    Field(memo, 42);
    return *this;
  }
};

class ModelLibraryTest : public ::testing::Test {
 protected:
  // The parameter tables are needed by Value and Default as well as by the library, so they are
  // prepared once before the first test.
  static void SetUpTestSuite() { PrepareModelTables(); }
  void SetUp() override { Services::SetMessages(&messages); }
  void TearDown() override { Services::SetMessages(nullptr); }
  // An unknown name is reported as a failure and gives 0. EXPECT is used because the ASSERT macros
  // need a function returning void.
  static double Value(const LibraryModel* m, const char* name) {
    const int i = ModelParamIndex(m->type, name);
    EXPECT_GE(i, 0) << name;
    return i >= 0 ? m->values[i] : 0;
  }
  // Some defaults depend on the sign of the device, so the type's polarity is passed along.
  static double Default(int type, int index) {
    return ModelParamRecord(type, index)->Default(ModelTypeRow(type).Polarity);
  }
  std::string Reported() const {
    std::string all;
    for (const auto& m : messages.messages) all += m.text + "\n";
    return all;
  }

  testing::ScratchFolder dir;
  doubles::RecordingMessages messages;
};

TEST_F(ModelLibraryTest, CurrentVersionRoundTripsCellByCell) {
  CLBRDoc library;
  LibraryModel* q = library.AddNewModel(kNpn);
  ASSERT_NE(q, nullptr);
  std::strcpy(q->name, "Q2N2222");
  std::strcpy(q->memo, "General purpose");
  q->values[ModelParamIndex(kNpn, "BF")] = 255.9;
  // "Not given" is a stored value like the others and has to come back as such, not as the
  // default.
  q->values[ModelParamIndex(kNpn, "IS")] = kNotGiven;
  LibraryModel* d = library.AddNewModel(kDiode);
  // 23 and 41 characters are the longest texts that fit the 24- and 42-byte fields with their end
  // mark.
  const std::string name23(23, 'D'), memo41(41, 'm');
  std::strcpy(d->name, name23.c_str());
  std::strcpy(d->memo, memo41.c_str());
  d->values[ModelParamIndex(kDiode, "RS")] = 0.25;
  library.AddNewModel(kNpn);  // unnamed, defaults
  const std::string path = dir.Path("lib.lbr");
  ASSERT_EQ(library.WriteLibraryFile(path), 0);
  EXPECT_FALSE(library.modified);
  EXPECT_TRUE(IsBinaryModelLibrary(path));
  // Header, 256 reserved bytes, then the name table of the two types.
  const std::string bytes = testing::ReadBytes(path);
  // The explicit length keeps the zero byte; a plain literal would end after "LBR".
  EXPECT_EQ(bytes.substr(0, 4), std::string("LBR\0", 4));
  std::int32_t entries = 0;
  std::memcpy(&entries, bytes.data() + 24 + 256, 4);
  // The name table has one entry per type, not per model: two NPN models and a diode need two.
  EXPECT_EQ(entries, 2);

  CLBRDoc back;
  ASSERT_EQ(back.ReadLibraryFile(path, true), 0) << Reported();
  ASSERT_EQ(back.ModelCount(), 3);
  const LibraryModel* a = library.First();
  // Walks both lists in step. The count of 3 was asserted before, so the first list does not end
  // earlier than the second.
  for (const LibraryModel* b = back.First(); b; b = CLBRDoc::Next(b), a = CLBRDoc::Next(a)) {
    EXPECT_STREQ(a->name, b->name);
    EXPECT_STREQ(a->memo, b->memo);
    ASSERT_EQ(a->type, b->type);
    ASSERT_EQ(a->valueCount, b->valueCount);
    // Compares the bits, which also tells apart values that == takes for equal, such as 0 and -0.
    for (int i = 0; i < a->valueCount; ++i) EXPECT_EQ(std::memcmp(&a->values[i], &b->values[i], 8), 0) << i;
  }
  // Names are found without regard to case and to blanks around them.
  EXPECT_EQ(back.FindModelByName("  q2n2222 ", kNpn), back.First());
  EXPECT_EQ(back.FindModelByName(name23, kDiode)->memo, std::string(memo41));
  // A name that is too long is not cut down to the stored 23 characters, which would have made it
  // match.
  EXPECT_EQ(back.FindModelByName(name23 + "X", kDiode), nullptr);  // more than 23 characters
  EXPECT_EQ(back.FindModelByPattern("q2n*", kNpn), back.First());
  // Positions count within a type: the unnamed NPN model is at 1, although a diode was added
  // between the two NPN models.
  EXPECT_EQ(back.IndexOfModel("", kNpn), 1);
  EXPECT_EQ(back.CountModelsOfType(kNpn), 2);
  EXPECT_EQ(back.FindModelOfType(kNpn, 1)->name[0], '\0');
}

TEST_F(ModelLibraryTest, CurrentVersionMatchesCellsByName) {
  // An NPN entry that names BF, a name the type does not know and IS; no
  // entry for the diode type.
  Bytes f;
  // One table entry for NPN with three names; the records then hold their values in exactly that
  // order.
  f.Tagged(0x6000b).Zeros(256).I32(1).I32(kNpn).I32(3).Counted("BF").Counted("GONE").Counted("IS");
  // 24 bytes are the three doubles for BF, GONE and IS. The 9 of the unknown name is passed over,
  // so IS gets 1e-15 and not its neighbour's value.
  f.I32(2).Record(24, "Q1", kNpn, "memo").F64(123).F64(9).F64(1e-15);
  f.Record(0, "D1", kDiode, "").I32(99);  // trailing bytes are never read
  CLBRDoc library;
  ASSERT_EQ(library.ReadLibraryFile(dir.Write("names.lbr", f.data), true), 0) << Reported();
  ASSERT_EQ(library.ModelCount(), 2);
  const LibraryModel* q = library.First();
  EXPECT_EQ(Value(q, "BF"), 123);
  EXPECT_EQ(Value(q, "IS"), 1e-15);
  // A parameter the file does not name gets the type's default.
  EXPECT_EQ(Value(q, "VAF"), Default(kNpn, ModelParamIndex(kNpn, "VAF")));
  const LibraryModel* d = CLBRDoc::Next(q);
  for (int i = 0; i < d->valueCount; ++i) EXPECT_EQ(d->values[i], Default(kDiode, i)) << i;
}

// This version has no name table: the model count follows the reserved bytes, and the old position
// alone decides which parameter a value belongs to.
TEST_F(ModelLibraryTest, Version61TranslatesByPosition) {
  Bytes f;
  f.Tagged(0x60001).Zeros(256).I32(4);
  f.Record(56 * 8, "M1", kNmos, "");
  // Each value tells its old position, 1000 + i, so the checks below read as a map: 51 stays at
  // 51, 52 goes to 54 and 55 to 57.
  for (int i = 0; i < 56; ++i) f.F64(1000 + i);
  f.Record(8 * 8, "K1", kCore, "");
  for (int i = 0; i < 8; ++i) f.F64(10 + i);
  // The 16-byte block still has to be read past, or the next record would begin in the middle of
  // it.
  f.Record(16, "X", 200, "");  // no such type: skipped with its block
  f.F64(1).F64(2);
  const int resCount = ListedParamCount(kRes);
  // One value more than the type lists. Nothing says which one is extra, so none is taken over and
  // the model keeps its defaults.
  f.Record(8 * (resCount + 1), "R1", kRes, "");  // not the type's size: defaults
  for (int i = 0; i <= resCount; ++i) f.F64(5);
  CLBRDoc library;
  const std::string path = dir.Write("old.lbr", f.data);
  ASSERT_EQ(library.ReadLibraryFile(path, true), 0) << Reported();
  ASSERT_EQ(library.ModelCount(), 3);
  const LibraryModel* m = library.First();
  EXPECT_EQ(m->values[51], 1051);
  EXPECT_EQ(m->values[54], 1052);
  EXPECT_EQ(m->values[57], 1055);
  // This cell has no counterpart in the old layout.
  EXPECT_EQ(m->values[52], Default(kNmos, 52));
  const LibraryModel* k = CLBRDoc::Next(m);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(k->values[i], 10 + i);
  const LibraryModel* r = CLBRDoc::Next(k);
  EXPECT_EQ(r->values[0], Default(kRes, 0));
  // Converted: the old file is kept as old.A, the library is 6.11 now.
  EXPECT_TRUE(std::filesystem::exists(dir.Path("old.A")));
  // The backup is a byte-for-byte copy of the old file.
  EXPECT_EQ(testing::ReadBytes(dir.Path("old.A")), f.data);
  std::int32_t version = 0;
  // The version stands right behind the 4-byte tag.
  std::memcpy(&version, testing::ReadBytes(path).data() + 4, 4);
  EXPECT_EQ(version, 0x6000b);
}

TEST_F(ModelLibraryTest, Version5SinglePrecisionTablesAndBackupName) {
  Bytes f;
  // The old header is three 16-bit numbers, the version, the model count and a zero, with no tag
  // in front and no reserved bytes.
  f.I16(5).I16(3).I16(0);
  f.Record(32, "R 1", kRes, "resistor");
  for (float v : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}) f.F32(v);
  f.Record(52 * 4, "my.mod.2", kNpn, "");
  // The first cell is "not given", which must survive the way through single precision. The others
  // hold their old position, so 12 found in cell 13 means that old cell 12 went there.
  for (int i = 0; i < 52; ++i) f.F32(i == 0 ? static_cast<float>(kNotGiven) : static_cast<float>(i));
  f.Record(4 * 2, "B1", kBsim3N, "");  // a BSIM3 block shorter than its table
  f.F32(8).F32(2.5f);
  const std::string path = dir.Write("LIB.LBR", f.data);
  // Takes the first backup name, which forces the conversion on to the next letter.
  dir.Write("LIB.A", "taken");
  CLBRDoc library;
  ASSERT_EQ(library.ReadLibraryFile(path, true), 0) << Reported();
  ASSERT_EQ(library.ModelCount(), 3);
  const LibraryModel* r = library.First();
  EXPECT_STREQ(r->name, "R_1");
  EXPECT_STREQ(r->memo, "resistor");
  // A float is written as an engineering number with 12 decimals and read
  // back: 0.1f is 0.1000000014901161194..., so 100.000001490116m.
  EXPECT_DOUBLE_EQ(r->values[0], 0.100000001490116);
  // Simply widening the float would give 0.10000000149011612 with more digits than the text form
  // keeps.
  EXPECT_NE(r->values[0], static_cast<double>(0.1f));
  EXPECT_DOUBLE_EQ(r->values[3], 0.400000005960464);
  // The old layout has no cell 4: old cell 4, the 0.5, goes to 5, and old cell 7 goes to 8.
  EXPECT_EQ(r->values[4], Default(kRes, 4));
  EXPECT_EQ(r->values[5], 0.5);
  EXPECT_DOUBLE_EQ(r->values[8], 0.800000011920929);
  const LibraryModel* q = CLBRDoc::Next(r);
  EXPECT_STREQ(q->name, "my_mod_2");
  EXPECT_EQ(q->values[1], kNotGiven);
  EXPECT_EQ(q->values[13], 12);
  EXPECT_EQ(q->values[17], 13);
  EXPECT_EQ(q->values[55], 51);
  const LibraryModel* b = CLBRDoc::Next(q);
  // A block shorter than the table is accepted for this type, and its values are taken from the
  // front.
  EXPECT_EQ(b->values[0], 8);
  EXPECT_EQ(b->values[1], 2.5);
  // LIB.A was taken: the old file went to LIB.B.
  EXPECT_EQ(testing::ReadBytes(dir.Path("LIB.A")), "taken");
  EXPECT_EQ(testing::ReadBytes(dir.Path("LIB.B")), f.data);
  // With every backup name taken the file is read and left as it was.
  const std::string full = dir.Write("FULL.LBR", f.data);
  for (char letter = 'A'; letter <= 'Z'; ++letter) dir.Write(std::string("FULL.") + letter, "x");
  CLBRDoc kept;
  // Failing to convert is not a failure to read: the result is 0 and the models are there, with
  // only a message about the conversion.
  ASSERT_EQ(kept.ReadLibraryFile(full, true), 0);
  EXPECT_EQ(kept.ModelCount(), 3);
  EXPECT_EQ(testing::ReadBytes(full), f.data);
  EXPECT_NE(Reported().find("not converted"), std::string::npos) << Reported();
  CLBRDoc again;
  ASSERT_EQ(again.ReadLibraryFile(path, true), 0);
  EXPECT_EQ(again.ModelCount(), 3);
  EXPECT_STREQ(again.First()->name, "R_1");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("LIB.C")));  // read as 6.11: no second conversion
}

TEST_F(ModelLibraryTest, Version4CodesMemoPolarityAndNames) {
  // Names have 10 bytes in this version instead of 24, so a record is 56 bytes long.
  auto record4 = [](Bytes& f, int length, const std::string& name, int code, const std::string& memo) {
    f.I16(length).Field(name, 10).I16(code).Field(memo, 42);
  };
  Bytes f;
  f.I16(4).I16(4).I16(0);
  // The name fills all ten bytes with no room for an end mark and must come back whole. Code 2
  // with this memo is read as the PNP type.
  record4(f, 40 * 4, "Q2N3906xyz", 2, "pnp general");
  for (int i = 0; i < 40; ++i) f.F32(static_cast<float>(100 + i));
  record4(f, 52 * 4, "M.1", 3, "NMOS");
  for (int i = 0; i < 52; ++i) f.F32(static_cast<float>(i));
  // Dropped together with its 8 bytes, so that the diode behind it is still read from the right
  // place.
  record4(f, 8, "T1", 7, "");  // code 7 is no type: dropped
  f.F32(1).F32(2);
  record4(f, 15 * 4, "D1", 1, "");
  for (int i = 0; i < 15; ++i) f.F32(static_cast<float>(i + 1));
  CLBRDoc library;
  ASSERT_EQ(library.ReadLibraryFile(dir.Write("v4.lbr", f.data), true), 0) << Reported();
  ASSERT_EQ(library.ModelCount(), 3);
  const LibraryModel* q = library.First();
  EXPECT_EQ(q->type, kPnp);
  EXPECT_STREQ(q->name, "Q2N3906xyz");
  EXPECT_STREQ(q->memo, "pnp general");
  EXPECT_EQ(q->values[2], 100);  // 0 -> 2
  EXPECT_EQ(q->values[40], 102);  // 2 -> 40
  EXPECT_EQ(q->values[32], 139);  // 39 -> 32
  const LibraryModel* m = CLBRDoc::Next(q);
  EXPECT_EQ(m->type, kNmos);
  EXPECT_STREQ(m->name, "M_1");
  EXPECT_EQ(m->values[51], 51);
  const LibraryModel* d = CLBRDoc::Next(m);
  EXPECT_EQ(d->values[1], 1);    // 0 -> 1
  EXPECT_EQ(d->values[11], 2);   // 1 -> 11
  EXPECT_EQ(d->values[26], 15);  // 14 -> 26
}

// Each case damages one spot in a library that is correct up to there, then checks the result
// code, the message, the model list and the file itself.
TEST_F(ModelLibraryTest, BadFilesAreRefusedAndLeaveTheListAlone) {
  struct Case {
    const char* what;
    std::string bytes;
    // -1 stands for a header that is not accepted at all; such a file is reported even when
    // reporting is off.
    int code;  // with report off
    // Offsets count from the start of the file. The 288 is 280 plus the entry count and the model
    // count. The 300 adds to 280 the entry count, type, name count, the 4 bytes of "BF" with its
    // length, and the model count. The 6 is the length of the old header.
    int damagedAt = -1;  // the byte offset the report names
  };
  const std::string tagged = Bytes().Tagged(0x6000b).Zeros(256).data;
  const std::string v5 = Bytes().I16(5).data;
  const Case cases[] = {
      {"unknown version", Bytes().I16(6).I16(0).data, -1},
      {"other tagged version", Bytes().Tagged(0x60002).data, -1},
      {"short header", "LB", -1},
      {"truncated table", tagged + Bytes().I32(1).I32(kNpn).I32(2).Counted("BF").data, 15007},
      {"table beyond the file", tagged + Bytes().I32(1).I32(kNpn).data, 15009, 280},
      {"negative name count", tagged + Bytes().I32(1).I32(kNpn).I32(-5).data, 15009, 280},
      {"huge name count", tagged + Bytes().I32(1).I32(kNpn).I32(0x7fffffff).data, 15009, 280},
      {"huge name table", tagged + Bytes().I32(0x7fffffff).data, 15009, 280},
      {"negative string", tagged + Bytes().I32(1).I32(kNpn).I32(1).I16(-3).data, 15009, 280},
      {"type missing from the table",
       tagged + Bytes().I32(0).I32(1).Record(16, "D", kDiode, "").F64(1).F64(2).data, 15009, 288},
      {"size disagreeing with the table",
       tagged + Bytes().I32(1).I32(kNpn).I32(1).Counted("BF").I32(1).Record(16, "Q", kNpn, "").F64(1).F64(2).data,
       15009, 300},
      {"huge model count", tagged + Bytes().I32(0).I32(0x7fffffff).data, 15007},
      {"negative block", v5 + Bytes().I16(1).I16(0).Record(-8, "Q", kNpn, "").data, 15009, 6},
      {"short block", v5 + Bytes().I16(1).I16(0).Record(40, "Q", kNpn, "").Zeros(8).data, 15007},
      {"huge old count", v5 + Bytes().I16(0xffff).I16(0).data, 15007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CLBRDoc library;
    // One model is in the list beforehand, so a failed read that cleared or extended the list
    // would show in the final count.
    library.AddNewModel(kOpamp);
    messages.messages.clear();
    const std::string path = dir.Write("bad.lbr", c.bytes);
    // With report off, the caller gets the bare code and no message; with report on, the message
    // is given and the code becomes kErrAlreadyReported.
    const int code = library.ReadLibraryFile(path, false);
    if (c.code < 0) {
      EXPECT_EQ(code, kErrAlreadyReported);  // reported whatever the flag
      EXPECT_FALSE(Reported().empty());
      EXPECT_FALSE(IsBinaryModelLibrary(path));
    } else {
      EXPECT_EQ(code, c.code);
      EXPECT_TRUE(Reported().empty());
      EXPECT_EQ(library.ReadLibraryFile(path, true), kErrAlreadyReported);
      EXPECT_NE(Reported().find("bad.lbr"), std::string::npos) << Reported();
      if (c.damagedAt >= 0) {
        // The blank after the number ends it, so byte 28 could not pass for byte 280.
        EXPECT_NE(Reported().find("at byte " + std::to_string(c.damagedAt) + " "), std::string::npos)
            << Reported();
      }
    }
    EXPECT_EQ(library.ModelCount(), 1);
    EXPECT_EQ(testing::ReadBytes(path), c.bytes);  // never converted
  }
  CLBRDoc library;
  EXPECT_NE(library.ReadLibraryFile(dir.Path("missing.lbr"), false), 0);
}

TEST_F(ModelLibraryTest, PackRemovesUnnamedAndLaterDuplicatesThenSorts) {
  CLBRDoc library;
  for (auto [type, name] : std::vector<std::pair<int, const char*>>{
           {kNpn, "Q10"}, {kNpn, "Q1"}, {kDiode, "D1"}, {kNpn, "q1"}, {kNpn, ""}, {kNpn, "Q2"}, {18, "OUT"}}) {
    LibraryModel* m = library.AddNewModel(type);
    std::strcpy(m->name, name);
    // Marks the later duplicate, which differs from "Q1" only in case, so the test can see which
    // of the two was kept.
    std::strcpy(m->memo, type == kNpn && std::strcmp(name, "q1") == 0 ? "second" : "");
  }
  doubles::RecordingStatus status;
  Services::SetStatus(&status);
  ASSERT_EQ(library.PackLibrary(), 0);
  // The recorder is a local object, so it is taken out as soon as packing is done.
  Services::SetStatus(nullptr);
  std::vector<std::string> order;
  for (const LibraryModel* m = library.First(); m; m = CLBRDoc::Next(m)) order.push_back(m->name);
  // Types are sorted by name, DIODE before NPN, and the numbers inside model names by value: Q2
  // comes before Q10.
  EXPECT_EQ(order, (std::vector<std::string>{"D1", "Q1", "Q2", "Q10"}));  // digital type dropped
  EXPECT_EQ(library.ModelCount(), 4);
  EXPECT_STREQ(library.FindModelByName("Q1", kNpn)->memo, "");  // the first read is kept
  ASSERT_FALSE(status.prompts.empty());
  EXPECT_EQ(status.prompts[0], "Sorting DIODE                0%");
  EXPECT_EQ(status.prompts.back(), "Sorting NPN                  20%");  // 1 of 5 models before it
  // Packing clears its prompt when it is finished.
  EXPECT_TRUE(status.current.empty());
}

TEST_F(ModelLibraryTest, TheSimulatorReadsLibrariesThroughTheService) {
  CLBRDoc library;
  LibraryModel* q = library.AddNewModel(kNpn);
  std::strcpy(q->name, "QX");
  std::strcpy(q->memo, "note");
  q->values[ModelParamIndex(kNpn, "BF")] = 77;
  const std::string path = dir.Path("sim.lbr");
  ASSERT_EQ(library.WriteLibraryFile(path), 0);
  ModelLibraryDocuments service;
  std::vector<BinaryLibraryModel> models;
  ASSERT_EQ(service.ReadBinaryLibrary(nullptr, path, models), 0);
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].name, "QX");
  EXPECT_EQ(models[0].modelType, kNpn);
  EXPECT_EQ(models[0].comment, "note");
  // The values come in the order of the type's parameter table, one for each listed parameter, so
  // ModelParamIndex can be used on them.
  ASSERT_EQ(models[0].values.size(), static_cast<std::size_t>(ListedParamCount(kNpn)));
  EXPECT_EQ(models[0].values[static_cast<std::size_t>(ModelParamIndex(kNpn, "BF"))], 77);
  EXPECT_TRUE(service.IsBinaryModelLibrary(path));
  EXPECT_NE(service.ReadBinaryLibrary(nullptr, dir.Write("no.lbr", "junk"), models), 0);
  // The vector still held QX from the first read; a failed read empties it and leaves no old
  // models behind.
  EXPECT_TRUE(models.empty());
}

TEST_F(ModelLibraryTest, ModelNames) {
  // For the BSIM3 type the last dot with what follows is a binning suffix and stays, while earlier
  // dots are replaced. An ordinary NPN name loses all its dots.
  EXPECT_EQ(CleanModelName(kBsim3N, "my.mod.2", '_'), "my_mod.2");
  EXPECT_EQ(CleanModelName(39, " NCH.2 ", '_'), "NCH.2");
  EXPECT_EQ(CleanModelName(kNpn, "my.mod.2", '_'), "my_mod_2");
  EXPECT_EQ(CleanModelName(kBsim3N, ".x", '_'), "_x");  // a leading dot is no binning suffix
  // Only the blank and the # are replaced; the other signs in this name are allowed.
  EXPECT_EQ(CleanModelName(kNpn, "a b$c%d_e-f*g+h/i#j", '_'), "a_b$c%d_e-f*g+h/i_j");
}

TEST_F(ModelLibraryTest, TextExport) {
  CLBRDoc library;
  LibraryModel* q = library.AddNewModel(kNpn);
  std::strcpy(q->name, "Q 1");
  std::strcpy(q->memo, "fast one");
  // The only value that differs from its default, and so the only parameter in the exported text.
  q->values[ModelParamIndex(kNpn, "BF")] = 200;
  library.AddNewModel(kNpn);
  library.AddNewModel(kNpn);
  LibraryModel* d = library.AddNewModel(kDiode);
  std::strcpy(d->name, "D1");
  library.AddNewModel(18);  // not a library type: not written
  // The profile is shared by the program; it is set for this export and emptied again right after
  // it.
  LibraryTextProfile() = {"Acme", "Ann"};
  const std::string path = dir.Path("out.LIB");
  ASSERT_EQ(ExportLibraryAsText(library, path), 0);
  LibraryTextProfile() = {};
  std::string text = testing::ReadBytes(path);
  // Lets the expected text use plain line ends.
  std::erase(text, '\r');
  // The diode was added after the NPN models but is written before them. Blanks in names become
  // underscores, a memo becomes a comment above its model, and unnamed models are numbered
  // Blank_1, Blank_2.
  EXPECT_EQ(text,
            "*****\n* out.LIB\n* Acme\n* Ann\n*****\n"
            "\n.MODEL D1 D ( )\n"
            "\n*** fast one\n.MODEL Q_1 NPN (BF=200)\n"
            "\n.MODEL Blank_1 NPN ( )\n"
            "\n.MODEL Blank_2 NPN ( )\n");
  std::string header;
  WriteTextLibraryHeader(header, "/a/b/lib.lib", true);
  // Only the file name is taken from the path.
  EXPECT_NE(header.find("* lib.lib\n"), std::string::npos);
  EXPECT_NE(header.find("* Generated by the Orvane Model program Version 11.2.0.3.\n"), std::string::npos);
}

TEST_F(ModelLibraryTest, GridOrderPassesOverHiddenBinning) {
  EXPECT_TRUE(IsLibraryModelType(kNpn));
  EXPECT_TRUE(IsLibraryModelType(kBsim3N));
  EXPECT_FALSE(IsLibraryModelType(18));
  const int all = ListedParamCount(kBsim3N);
  ShowBinningSetting() = 1;
  EXPECT_EQ(ShownParameterCount(kBsim3N), all);
  ShowBinningSetting() = 0;
  // With the setting off, positions count only the shown parameters, so a position in the grid is
  // in general not the index in the table.
  const int shown = ShownParameterCount(kBsim3N);
  EXPECT_LT(shown, all);
  int binning = -1;
  for (int i = 0; i < all && binning < 0; ++i)
    if (ModelParamRecord(kBsim3N, i)->Flags & kParamBinning) binning = i;
  ASSERT_GE(binning, 0);
  bool hidden = false;
  // -1 alone would not say why there is no position; the flag tells that the parameter exists but
  // is hidden.
  EXPECT_EQ(PositionOfParameter(binning, kBsim3N, &hidden), -1);
  EXPECT_TRUE(hidden);
  // Checks that the two functions are inverse to each other over all shown positions; one position
  // further there is no parameter and the result is -1.
  for (int p = 0; p < shown; ++p) {
    const int index = ParameterAtPosition(p, kBsim3N);
    ASSERT_GE(index, 0);
    EXPECT_EQ(PositionOfParameter(index, kBsim3N, &hidden), p);
    EXPECT_FALSE(hidden);
  }
  EXPECT_EQ(ParameterAtPosition(shown, kBsim3N), -1);
  // The setting is shared with the rest of the program, so the test leaves it at 0.
  ShowBinningSetting() = 0;
}

}  // namespace
}  // namespace orvx
