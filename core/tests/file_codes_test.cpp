/*
 * Checks the mapping of file problems to message codes, from the path text, from errno and from
 * failed opens, and the mapping between SPICE dialect names and their ids. The same errno can end
 * in different codes, depending on whether a file was opened for reading or for writing.
 */
#include "core/files/file_codes.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/tests/file_test_util.h"

using namespace orvx;

// Both slashes separate folders, and a name without a folder gives 15952. A 0 concerns the text
// alone: no file is created here for the two paths that pass.
TEST(FileCodes, CheckFilePath) {
  const struct {
    const char* path;
    int code;
  } cases[] = {
      {nullptr, 15038},     {"", 15038},           {"a<b/c", 10960},
      {"plain.cir", 15952}, {"dir/a?.cir", 15010}, {"dir\\a*.cir", 15010},
      {"dir/a|b", 15010},   {"c:\\dir\\a.cir", 0}, {"/home/u/a.cir", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckFilePath(c.path), c.code) << (c.path ? c.path : "null");
}

// The two functions differ at errno 0: the non-zero form turns it into 15974, so a failure that
// left errno unset still gives an error. ECONNRESET, 104 on Linux, shows the folding: it becomes
// 15955, where plain addition to 15950 would give 16054.
TEST(FileCodes, ErrnoFolding) {
  const struct {
    int error, code, nonZero;
  } cases[] = {
      {-1, 15023, 15023},
      {-7, 15022, 15022},
      {0, 0, 15974},
      {ENOENT, 15952, 15952},
      {EACCES, 15963, 15963},
      {EINVAL, 15972, 15972},
      {ENOSPC, 15978, 15978},
      // Linux numbers beyond 34 take the original run time's numbers, never
      // reaching the string ids from 15993 on.
      {ENAMETOOLONG, 15988, 15988},
      {ENOTEMPTY, 15991, 15991},
      {EILSEQ, 15992, 15992},

      {ECONNRESET, 15955, 15955},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrnoToCode(c.error), c.code) << c.error;
    EXPECT_EQ(ErrnoToCodeNonZero(c.error), c.nonZero) << c.error;
  }
}

TEST(FileCodes, FailedOpensMapInvalidArgumentByDirection) {
  orvx::testing::ScratchFolder dir;
  const std::string existing = dir.Write("a.txt", "x\n");
  CTextFile in, out;
  // An invalid mode text makes the C library report EINVAL.
  EXPECT_EQ(in.OpenInput(existing.c_str(), "z"), 15010);
  // A failed open leaves the object without a mode or source index, so it does not look open.
  EXPECT_EQ(in.mode, 0u);
  EXPECT_EQ(in.sourceIndex, -1);
  // The same EINVAL gave 15010 for input; neither is the 15972 that ErrnoToCode gives for it.
  EXPECT_EQ(out.OpenOutput(existing.c_str(), "z"), 10960);
  EXPECT_EQ(in.OpenInputText(dir.Path("missing.txt").c_str()), 15952);
  EXPECT_EQ(out.OpenOutputText(dir.Path("no/such/folder.txt").c_str()), 15952);
}

TEST(SpiceDialect, NamesAndIds) {
  const char* names[] = {"SPICE2G", "PSPICE", "SPICE3", "HSPICE", "ORVXSPICE", "AMBIGUOUS"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(SpiceTypeFromName(names[i]), 19601 + i);
    EXPECT_STREQ(SpiceTypeName(19601 + i), names[i]);
  }
  EXPECT_EQ(SpiceTypeFromName("pspice"), 19602);
  // Part of a name is no match; unknown and null names share 19607, which has no name of its own.
  EXPECT_EQ(SpiceTypeFromName("spice"), 19607);
  EXPECT_EQ(SpiceTypeFromName(nullptr), 19607);
  EXPECT_EQ(SpiceTypeName(19607), nullptr);
  EXPECT_EQ(SpiceTypeName(19600), nullptr);
}
