// The library window's decisions without a window: the type it opens on,
// the grid's columns, cell texts and fonts, storing typed values, copy
// names, the status help; and the limits dialog's cells.
#include "tools/models/library_window.h"

#include <gtest/gtest.h>

#include <string>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "catalog/model_value_check.h"
#include "core/tests/file_test_util.h"
#include "tools/model/mdl_limits.h"
#include "tools/models/library_text.h"
#include "tools/models/model_library.h"

namespace orvx {
namespace {

constexpr int kDiode = 1, kNpn = 2;

// Keeps the text of each report it is handed, so a test can count refusals and show that accepted
// values raise none.
struct RecordingOwner : IModelCheckOwner {
  void ReportModelCheck(const ModelCheckReport& report) override { reports.push_back(report.text); }
  std::vector<std::string> reports;
};

// The type tables are prepared once for the whole suite, while each test gets a new fixture and so
// starts with an empty library.
class LibraryWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
  // Names longer than the model's name array are cut by snprintf and stay terminated. The
  // reference is to the model held by the library, so values stored through it are what the
  // library sees.
  LibraryModel& Add(int type, const char* name) {
    LibraryModel* m = library.AddNewModel(type);
    std::snprintf(m->name, sizeof m->name, "%s", name);
    return *m;
  }
  CLBRDoc library;
};

TEST_F(LibraryWindowTest, OpensOnTheTypeWithTheMostModelsTheLowerIndexOnATie) {
  // With no models to count, the choice must still be a type the library can show.
  EXPECT_TRUE(IsLibraryModelType(MostPopulatedLibraryType(library)));
  Add(kNpn, "Q1");
  Add(kNpn, "Q2");
  Add(kDiode, "D1");
  EXPECT_EQ(MostPopulatedLibraryType(library), kNpn);
  Add(kDiode, "D2");
  // Two models each: the diode's index 1 wins over the transistor's 2.
  EXPECT_EQ(MostPopulatedLibraryType(library), kDiode);
}

TEST_F(LibraryWindowTest, GridTakesAsManyColumnsAsTheWidthHolds) {
  LibraryGridMetrics m;  // widest 8: pitch 140, value edit from 68 to 124
  const int left = 100;
  // The last column needs room only up to its value edit's right edge, not a full pitch. Four
  // columns take 100 + 420 + 124 + 20 = 664; at 663 the count drops to three. A width too small
  // for one column still gives one.
  struct {
    int width, columns;
  } cases[] = {{100 + 3 * 140 + 124 + 4 + 16, 4},
               {100 + 3 * 140 + 124 + 4 + 15, 3},
               {100 + 140 + 124 + 20, 2},
               {100 + 140 + 124 + 19, 1},
               {10, 1}};
  for (const auto& c : cases) EXPECT_EQ(LibraryGridColumns(m, c.width, left), c.columns) << c.width;
  // Whole rows, no more than the parameters, at most 110 cells.
  EXPECT_EQ(LibraryVisibleCells(m, 4, 100, 100 + 5 * 28 - 1, 500), 20);
  // Six parameters in four columns fill two rows, and the count is rounded up to whole rows: 8
  // cells, not 6.
  EXPECT_EQ(LibraryVisibleCells(m, 4, 100, 100 + 5 * 28 - 1, 6), 8);
  // The cap counts cells, not rows: 110 is no multiple of four.
  EXPECT_EQ(LibraryVisibleCells(m, 4, 0, 10000, 500), 110);
}

TEST_F(LibraryWindowTest, TypedValuesAreStoredCheckedOrRefused) {
  LibraryModel& q = Add(kNpn, "Q1");
  RecordingOwner owner;
  const int is = ModelParamIndex(kNpn, "IS");
  ASSERT_GE(is, 0);
  EXPECT_TRUE(LibraryCellIsDefault(q, is));
  LibraryCellStore r = StoreLibraryCellText(q, is, "2e-15", &owner, true);
  EXPECT_TRUE(r.stored && r.modified);
  EXPECT_EQ(q.values[is], 2e-15);
  EXPECT_FALSE(LibraryCellIsDefault(q, is));
  // A scale suffix is read; the same value again changes nothing.
  EXPECT_TRUE(StoreLibraryCellText(q, is, "3f", &owner, true).stored);
  // The suffix f scales by 1e-15, which may leave the last bit different from the literal, hence
  // the tolerant comparison.
  EXPECT_DOUBLE_EQ(q.values[is], 3e-15);
  EXPECT_FALSE(StoreLibraryCellText(q, is, "3e-15", &owner, true).modified);
  EXPECT_TRUE(owner.reports.empty());
  // A text that gives no value and a LEVEL of another type are refused.
  const double before = q.values[is];
  EXPECT_FALSE(StoreLibraryCellText(q, is, "what", &owner, true).stored);
  EXPECT_EQ(q.values[is], before);
  const int level = ModelParamIndex(kNpn, "LEVEL");
  ASSERT_GE(level, 0);
  const double levelBefore = q.values[level];
  // The only level listed for this type is 1, so 3 is refused though it is a valid number.
  EXPECT_FALSE(StoreLibraryCellText(q, level, "3", &owner, true).stored);
  EXPECT_EQ(q.values[level], levelBefore);
  // One report for each refusal; the list was still empty before them.
  EXPECT_EQ(owner.reports.size(), 2u);
  // "undefined" stores the not-given value where that is the default.
  LibraryModel& d = Add(kDiode, "D1");
  // Finds the first numeric parameter whose default is the not-given value. It stays -1 if the
  // type has none, which the assertion below catches before the index is used.
  int notGiven = -1;
  for (int i = 0; i < d.valueCount && notGiven < 0; ++i) {
    const ModelParameter* p = ModelParamRecord(kDiode, i);
    if (p && p->ValueType == kValueNumber && IsNotGiven(p->DefaultN)) notGiven = i;
  }
  ASSERT_GE(notGiven, 0);
  // A real value has to be stored first, or storing the default again would not count as a
  // modification.
  EXPECT_TRUE(StoreLibraryCellText(d, notGiven, "1", &owner, true).stored);
  // The word is read in any case, but the cell shows it in lower case.
  EXPECT_TRUE(StoreLibraryCellText(d, notGiven, "UNDEFINED", &owner, true).modified);
  EXPECT_TRUE(IsNotGiven(d.values[notGiven]));
  EXPECT_EQ(LibraryCellText(d, notGiven), "undefined");
  EXPECT_TRUE(LibraryCellIsDefault(d, notGiven));
}

TEST_F(LibraryWindowTest, CopyNamesAreCutMarkedAndMadeUnique) {
  EXPECT_EQ(LibraryCopyName("Q1", true), "Q1_copy");
  EXPECT_EQ(LibraryCopyName("Q1", false), "Q1");
  // 23 letters are cut to 18 so that the five of "_copy" still fit in 23.
  EXPECT_EQ(LibraryCopyName("ABCDEFGHIJKLMNOPQRSTUVW", true), "ABCDEFGHIJKLMNOPQR_copy");
  Add(kNpn, "Q1");
  EXPECT_EQ(UniqueLibraryModelName(library, kNpn, "Q1_copy"), "Q1_copy");
  // Differs only in case, yet it makes the name taken for this type; a diode may still use it.
  Add(kNpn, "q1_COPY");
  EXPECT_EQ(UniqueLibraryModelName(library, kNpn, "Q1_copy"), "Q1_copy1");
  EXPECT_EQ(UniqueLibraryModelName(library, kDiode, "Q1_copy"), "Q1_copy");
  // Past 22 characters the stem becomes "new", the counter going on.
  Add(kNpn, "ABCDEFGHIJKLMNOPQRSTUV");
  // The name has 22 characters, so a digit would make 23.
  EXPECT_EQ(UniqueLibraryModelName(library, kNpn, "ABCDEFGHIJKLMNOPQRSTUV"), "new1");
  Add(kNpn, "ABCDEFGHIJKLMNOPQRSTU");
  Add(kNpn, "ABCDEFGHIJKLMNOPQRSTU1");
  // 21 letters and a digit just fit in 22, so the stem is kept and the counter passes the 1
  // already taken.
  EXPECT_EQ(UniqueLibraryModelName(library, kNpn, "ABCDEFGHIJKLMNOPQRSTU"), "ABCDEFGHIJKLMNOPQRSTU2");
  // Outer blanks are trimmed; the inner blank and the dot become underscores.
  EXPECT_EQ(CleanLibraryModelName(kNpn, " Q 2.x "), "Q_2_x");
}

TEST_F(LibraryWindowTest, StatusHelpNamesTheParameterAndTheTypesLevels) {
  const int is = ModelParamIndex(kNpn, "IS");
  const std::string help = LibraryCellHelp(kNpn, is);
  // The name is padded to 12 characters before the colon.
  EXPECT_EQ(help.substr(0, 13), "IS          :");
  EXPECT_EQ(LibraryCellHelp(kNpn, ModelParamIndex(kNpn, "LEVEL")), "LEVEL       :Model level(1=Gummel-Poon)");
  EXPECT_EQ(LibraryCellHelp(kDiode, ModelParamIndex(kDiode, "LEVEL")),
            "LEVEL       :Model level(1=SPICE2G,2=PSPICE)");
  // An index of -1 gives an empty text.
  EXPECT_EQ(LibraryCellHelp(kNpn, -1), "");
}

// The limits dialog's cells over the program's tables.
TEST(MdlLimitsDialogCells, NaCellsAreReadOnlyLevelStaysRelativeAndCancelRestoresEveryType) {
  PrepareModelTables();
  orvx::testing::ScratchFolder dir;
  // The limit calls take no table argument, so they share one set of tables, which stays allocated
  // until FreeLimitTables at the end of the test.
  ASSERT_EQ(AllocateLimitTables(dir.Path("MDL.DAT")), 0);
  const int is = ModelParamIndex(kDiode, "IS"), level = ModelParamIndex(kDiode, "LEVEL");
  const int bf = ModelParamIndex(kNpn, "BF");
  // With the limit not fixed, the minimum shows NA and is locked, but the start value stays
  // editable.
  SetLimitFixed(kDiode, is, false);
  EXPECT_EQ(LimitCellText(kDiode, is, kLimitMinimum), "NA");
  EXPECT_TRUE(LimitCellReadOnly(kDiode, is, kLimitMinimum));
  EXPECT_FALSE(LimitCellReadOnly(kDiode, is, kLimitStart));
  EXPECT_FALSE(LimitRowCheckable(kDiode, level));
  SetLimitFixed(kDiode, level, true);
  // Asking for a fixed limit on LEVEL has no effect: the relative flag remains 1.
  EXPECT_EQ(LimitEntry(kDiode, level)->relative, 1);
  EXPECT_TRUE(LimitCellReadOnly(kDiode, level, kLimitStart));
  // Edits of two types, then Cancel: both back as they were.
  SaveLimitsForDialog();
  // Copies, not pointers: LimitEntry gives access to the live entries, which the edits below
  // change.
  const ParameterLimit diode = *LimitEntry(kDiode, is), npn = *LimitEntry(kNpn, bf);
  // IS must be fixed before its minimum can be typed over, as the cell was NA until now.
  SetLimitFixed(kDiode, is, true);
  StoreLimitCellText(kDiode, is, kLimitMinimum, "1e-18");
  StoreLimitCellText(kNpn, bf, kLimitStart, "250");
  // 1e-18 is 0.001 times 1e-15, shown with the suffix f and no leading zero.
  EXPECT_EQ(LimitCellText(kDiode, is, kLimitMinimum), ".001f");
  EXPECT_NE(LimitCellText(kNpn, bf, kLimitStart), DefaultLimitCellText(kNpn, bf, kLimitStart));  // bold
  RestoreSavedLimits();
  EXPECT_EQ(LimitEntry(kDiode, is)->relative, diode.relative);
  EXPECT_EQ(LimitEntry(kDiode, is)->minimum, diode.minimum);
  EXPECT_EQ(LimitEntry(kNpn, bf)->start, npn.start);
  EXPECT_EQ(LimitCellText(kNpn, bf, kLimitStart), DefaultLimitCellText(kNpn, bf, kLimitStart));
  FreeLimitTables();
}

}  // namespace
}  // namespace orvx
