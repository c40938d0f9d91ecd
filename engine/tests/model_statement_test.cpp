/*
 * Reads .MODEL statements into a context's model list, binds the entries to parameter records and
 * writes models back as text, checking the results and the messages at each stage. Read adds a
 * statement and returns its entry index, Bind turns that index into a ModelRecord through
 * FindModel, and both leave their result code in last. Entries are numbered in reading order
 * within one test, so literal indices such as Entry(0) depend on the statements read before. Hooks
 * and switches live outside the fixture, so they have to be put back after a test.
 */
#include "engine/spice/model_statement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "circuit/circuit_services.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/spice/document_kind.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_text.h"
#include "engine/spice/reader_switches.h"
#include "engine/tests/text_contains.h"

namespace orvx {
namespace {

using testing_support::Contains;

// Holds one context with its define table, warning list and recorded messages for a test. Nothing
// is read in SetUp, so the first statement a test reads successfully becomes entry 0.
class ModelStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    // The table and the context point at each other. Both are members of the fixture, so neither
    // link outlives its target during a test.
    table.context = &context;
    context.definitions = &table;
    InitModelTypeTable();
    PrepareModelTables();
    ModelBindingHooks hooks;
    // The lambda reads the member when it is called, not when it is installed, so a test can set
    // analysis to false halfway and affect the binds that follow.
    hooks.analysisSelected = [this](CThread&) { return analysis; };
    hooks.warnings = [this](CThread&) { return &warnings; };
    SetModelBindingHooks(hooks);
  }
  void TearDown() override {
    // The installed hooks hold a pointer to this fixture. Left in place, they would be called with
    // a destroyed object by the next code that binds a model.
    SetModelBindingHooks({});
    SetModelLibraryHooks({});
    // The function returns a reference to a setting shared between tests. One test turns it off,
    // so it goes back to 1 here even when that test stops early.
    UnclosedModelParenWarning() = 1;
    FreeModelRecords(context);
    context.FreeAllObjects();
  }
  SourcePos At(int scope, int line = 0) {
    SourcePos place;
    place.placeKind = kModelPlaceText;
    place.macroInstance = scope;
    // For a text place the object field carries the line number packed as a word rather than a
    // pointer to an item.
    place.object = PlaceItemWord(line);
    return place;
  }
  int Read(const char* text, int scope = 1) {
    // The -1 is returned when the reader sets no index. Passing it on to Bind is allowed:
    // FindModel answers a missing entry with a null record and kErrAlreadyReported.
    int index = -1;
    last = ReadModelStatement(context, 0, text, At(scope), 0, &index);
    return index;
  }
  ModelListEntry& Entry(int i) { return CurrentModelList(context).entries[static_cast<std::size_t>(i)]; }
  ModelRecord* Bind(int entry) {
    // Cleared so that the code of an earlier Read cannot be taken for the result of this bind.
    last = 0;
    // The type -1 makes FindModel read the statement of the entry. An explicit type such as 1
    // would give a record of defaults instead.
    return FindModel(context, nullptr, -1, entry, false, false, &last);
  }
  double Value(const ModelRecord* m, const char* name) {
    // The index is looked up in the table of the record's own type, which LEVEL may have changed
    // from the keyword's type. The name must exist there: a -1 from the lookup would become a huge
    // index.
    return m->ModelValues[static_cast<std::size_t>(ModelParamIndex(m->modelType, name))];
  }
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  CThread context;
  CDefineTable table;
  ModelWarningList warnings;
  bool analysis = true;
  int last = 0;
};

TEST_F(ModelStatements, KeywordsLevelsAndParameterTextAreRead) {
  struct Case {
    const char* text;
    // The type follows the keyword alone, while the level type is the table that LEVEL selects.
    // NMOS is type 3: LEVEL=8 gives table 36, and the unknown LEVEL=999 stays on 3 without an
    // error at this stage.
    int type, level;
    // The outer parentheses and the commas between parameters turn into blanks, so "R=2, TC1"
    // keeps two blanks and a closing parenthesis leaves one at the end. Commas inside F(1,2) and
    // in PWL pairs belong to the values and stay.
    const char* params;
  } cases[] = {
      {".MODEL R1 R (R=2, TC1=0.1)", 14, 14, "R=2  TC1=0.1 "},
      {".model s1 sw(von=1 voff=0)", 10, 10, "VON=1 VOFF=0 "},
      {".MODEL P1 PWL(0,1 2,3)", kPwlModelType, kPwlModelType, "0,1 2,3 "},
      {".MODEL M8 NMOS(LEVEL=8 VTH0=0.5)", 3, 36, "LEVEL=8 VTH0=0.5 "},
      {".MODEL M3 NMOS LEVEL=3", 3, 3, "LEVEL=3"},
      {".MODEL M9 NMOS(LEVEL=999)", 3, 3, "LEVEL=999 "},
      {".MODEL Q1 NPN(IS=F(1,2))", 2, 2, "IS=F(1,2) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int i = Read(c.text);
    ASSERT_EQ(last, 0);
    ASSERT_GE(i, 0);
    EXPECT_EQ(Entry(i).modelType, c.type);
    EXPECT_EQ(Entry(i).levelType, c.level);
    EXPECT_EQ(Entry(i).parameterText, c.params);
  }
  // Entry 1 was written with the keyword sw and is marked for it. Entry 0, a resistor, is not.
  EXPECT_EQ(Entry(1).sw, 1);
  EXPECT_EQ(Entry(0).sw, 0);
  EXPECT_EQ(Entry(3).Label(), ".model M8 NMOS(...)");
  EXPECT_EQ(ModelLabel(Entry(3), 36), "NMOS M8");
  EXPECT_TRUE(host.errorWindow.empty());

  // Reading stores just the parent's name. The parent is looked up when the model is bound, so it
  // need not have been read yet.
  const int ako = Read(".MODEL Q2 AKO: Q1 NPN (BF=50)");
  EXPECT_TRUE(Entry(ako).hasAkoParent);
  EXPECT_EQ(Entry(ako).akoParentName, "Q1");
  // Without ":" the word AKO is the type keyword.
  Read(".MODEL Q3 AKO NPN");
  EXPECT_EQ(last, kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "AKO"));
}

// Both BSIM4 levels read the one table with the defaults of their channel
// type; an AKO copy takes the version text as its own copy.
TEST_F(ModelStatements, Bsim4ModelsReadTheirTableByChannelType) {
  // The name vtho is spelled with the letter O and still sets VTH0, whose last character is a
  // zero.
  const int p = Read(".MODEL PCH PMOS(LEVEL=54 vtho=-0.4 VERSION=4.5)");
  const int n = Read(".MODEL NCH NMOS(LEVEL=14)");
  const int copy = Read(".MODEL PCH2 AKO: PCH PMOS(LEVEL=54 TOXE=2n)");
  ASSERT_EQ(Entry(p).levelType, 40);
  ASSERT_EQ(Entry(n).levelType, 39);
  ModelRecord* pch = Bind(p);
  ASSERT_NE(pch, nullptr) << LastError();
  EXPECT_DOUBLE_EQ(Value(pch, "VTH0"), -0.4);
  // U0 is not given, so it shows which defaults were used: 0.025 for the P channel here and 0.067
  // for the N channel below.
  EXPECT_DOUBLE_EQ(Value(pch, "U0"), 0.025);
  EXPECT_STREQ(pch->Text(27), "4.5");
  ModelRecord* nch = Bind(n);
  ASSERT_NE(nch, nullptr) << LastError();
  EXPECT_DOUBLE_EQ(Value(nch, "VTH0"), 0.7);
  EXPECT_DOUBLE_EQ(Value(nch, "U0"), 0.067);
  ModelRecord* pch2 = Bind(copy);
  ASSERT_NE(pch2, nullptr) << LastError();
  EXPECT_DOUBLE_EQ(Value(pch2, "VTH0"), -0.4);
  EXPECT_DOUBLE_EQ(Value(pch2, "TOXE"), 2e-9);
  EXPECT_STREQ(pch2->Text(27), "4.5");
  // The pointers must differ although the texts are equal. With a shared pointer, freeing one
  // record would leave the other with a dangling text.
  EXPECT_NE(pch2->Text(27), pch->Text(27));
  // The level that chose the row passes; the BSIM3 levels alike.
  ASSERT_NE(Bind(Read(".MODEL N49 NMOS(LEVEL=49)")), nullptr) << LastError();
  EXPECT_TRUE(host.errorWindow.empty()) << LastError();
}

TEST_F(ModelStatements, CaseAndLineBreaksFollowTheSwitches) {
  // Characters that do not belong to the parameters are replaced one for one by blanks. The line
  // break, the plus sign and the blank after it give three, and the closing parenthesis with the
  // note gives eight.
  const char* text = ".model Mixed D(is=1e-14\n+ rs=2) ; note";
  EXPECT_EQ(Entry(Read(text)).name, "MIXED");
  EXPECT_EQ(Entry(0).parameterText, "IS=1E-14   RS=2        ");
  // Emptied so that the second read of the same statement does not meet an entry of the same name,
  // type and scope, and starts again from index 0.
  CurrentModelList(context).FreeEntries();
  ScopedReaderSwitch keep(&SpiceReaderSwitches::keepCase, 1);
  const int i = Read(text);
  ASSERT_GE(i, 0);
  EXPECT_EQ(Entry(i).name, "Mixed");
  EXPECT_EQ(Entry(i).parameterText, "is=1e-14   rs=2        ");
}

TEST_F(ModelStatements, BadStatementsAreRefusedAndNotKept) {
  const int before = CurrentModelList(context).Count();
  // A line that is no .MODEL statement is not an error: the result is 0 and nothing is added. The
  // index pointer may be null.
  EXPECT_EQ(ReadModelStatement(context, 0, "R1 1 2 10", At(1), 0, nullptr), 0);
  Read(".MODEL");
  EXPECT_EQ(last, kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "name or its type"));
  Read(".MODEL OR D");
  EXPECT_EQ(last, kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "built-in name"));
  Read(".MODEL X1 FOO(A=1)");
  EXPECT_TRUE(Contains(LastError(), "Unknown model type FOO"));
  // Remembered to show that silent evaluation drops just the message. The same bad statement still
  // fails with the same code.
  const std::size_t shown = host.errorWindow.size();
  {
    ScopedReaderSwitch silent(&SpiceReaderSwitches::silentEvaluation, 1);
    Read(".MODEL X1 FOO(A=1)");
    EXPECT_EQ(last, kErrAlreadyReported);
  }
  EXPECT_EQ(host.errorWindow.size(), shown);
  EXPECT_EQ(CurrentModelList(context).Count(), before);

  ASSERT_GE(Read(".MODEL DUP D(IS=1)"), 0);
  // Names are compared without regard to case, so dup collides with DUP. A collision needs the
  // same name, type and scope together, as the two accepted reads below show.
  Read(".model dup D(IS=2)");
  EXPECT_EQ(last, kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "DUP is used twice"));
  EXPECT_GE(Read(".MODEL DUP NPN"), 0);   // another type
  EXPECT_GE(Read(".MODEL DUP D", 0), 0);  // another scope
}

TEST_F(ModelStatements, UnclosedParenthesisWarnsUntilTurnedOff) {
  // A missing closing parenthesis is a warning and not a refusal: the result is 0 and the entry is
  // kept even though a message appears.
  const int i = Read(".MODEL D1 D(IS=1e-14");
  EXPECT_EQ(last, 0);
  ASSERT_GE(i, 0);
  EXPECT_TRUE(Contains(LastError(), "not closed"));
  const std::size_t shown = host.errorWindow.size();
  UnclosedModelParenWarning() = 0;
  EXPECT_GE(Read(".MODEL D2 D(IS=1e-14"), 0);
  EXPECT_EQ(host.errorWindow.size(), shown);
}

TEST_F(ModelStatements, ParameterNamesAliasesAndTables) {
  // The first name ends in the letter O and the second in a zero. Both have to lead to the same
  // slot.
  EXPECT_EQ(ModelParamIndex(36, "VTHO"), ModelParamIndex(36, "VTH0"));
  EXPECT_EQ(ModelParamIndex(36, "VTH0"), 51);
  EXPECT_EQ(ModelParamIndex(7, "Z0"), 0);  // one swap finds ZO
  EXPECT_EQ(ModelParamIndex(2, "VA"), 4);  // alias of VAF
  EXPECT_EQ(ModelParamIndex(2, std::string(30, 'A')), -1);
  // The exact lookup does not exchange zero and O, but it still ignores case, so zo is found at 0.
  EXPECT_EQ(ModelParamIndexExact(7, "Z0"), -1);
  EXPECT_EQ(ModelParamIndexExact(7, "zo"), 0);
  EXPECT_EQ(ModelTypeOfText("NPN (BF=1)"), 2);
  // The keyword alone is not recognised: it takes text after it, as in the line above, to give
  // type 2.
  EXPECT_EQ(ModelTypeOfText("NPN"), -1);
  // Left unset on purpose of the last check: a type without binning parameters returns false and
  // must still write -1 into the outputs.
  int l, L, w, W;
  EXPECT_TRUE(BinningParamIndices(37, &l, &L, &w, &W));
  EXPECT_EQ((std::vector<int>{l, L, w, W}), (std::vector<int>{40, 41, 42, 43}));
  EXPECT_TRUE(BinningParamIndices(39, &l, &L, &w, &W));
  EXPECT_EQ((std::vector<int>{l, L, w, W}), (std::vector<int>{670, 671, 681, 682}));
  EXPECT_FALSE(BinningParamIndices(3, &l, &L, &w, &W));
  EXPECT_EQ(l, -1);
}

TEST_F(ModelStatements, ScopeWalkAndLibraries) {
  // X1 (instance 2) is made by a part at the top level, X1.X2 (3) by a part
  // inside X1.
  DrawingItem* top = context.NewItem(kItemComponent);
  top->place.macroInstance = 1;
  DrawingItem* inner = context.NewItem(kItemComponent);
  inner->place.macroInstance = 2;
  // The numbers are asserted because the scopes below are written as literals: 1 is the top level,
  // 2 is X1 and 3 is X1.X2.
  ASSERT_EQ(context.AddMacroInstance(kScopeSpiceSubcircuit, "X1", nullptr), 2);
  ASSERT_EQ(context.AddMacroInstance(kScopeSpiceSubcircuit, "X1.X2", nullptr), 3);
  // The scope of an instance's owner part is the next scope outwards. From 3 the search goes
  // through inner to 2, then through top to 1, and ends at the global scope 0.
  context.instances[2].owner = top;
  context.instances[3].owner = inner;

  const int global = Read(".MODEL G D", 0);
  const int topLevel = Read(".MODEL T D", 1);
  const int inX1 = Read(".MODEL S D", 2);
  const int inX2 = Read(".MODEL S D", 3);
  const int pnp = Read(".MODEL QP PNP", 1);
  const int lpnp = Read(".MODEL QL LPNP", 1);
  // Two statements are named S, and the nearest one wins: scope 3 finds its own and scope 2 finds
  // that of X1. From scope 1 neither is visible, since the search goes outwards and not into
  // subcircuits.
  EXPECT_EQ(FindModelEntry(context, 1, 3, "S", nullptr), inX2);
  EXPECT_EQ(FindModelEntry(context, 1, 2, "s", nullptr), inX1);
  EXPECT_EQ(FindModelEntry(context, 1, 3, "T", nullptr), topLevel);
  EXPECT_EQ(FindModelEntry(context, 1, 3, "G", nullptr), global);
  EXPECT_EQ(FindModelEntry(context, 1, 1, "S", nullptr), -1);
  // PNP and LPNP stand in for each other in both directions, so a request for either type accepts
  // a statement of the other.
  EXPECT_EQ(FindModelEntry(context, kModelLpnp, 2, "QP", nullptr), pnp);
  EXPECT_EQ(FindModelEntry(context, kModelPnp, 2, "QL", nullptr), lpnp);
  // A level variant finds the base-type statement.
  const int nmos = Read(".MODEL MN NMOS(KP=1)", 1);
  EXPECT_EQ(FindModelEntry(context, 36, 3, "MN", nullptr), nmos);

  int asked = 0;
  ModelLibraryHooks libraries;
  // Libraries are asked after the scopes have failed. The returned index is taken as the answer,
  // and a note explains a library that could not be used.
  libraries.search = [&](CThread&, int, int, std::string_view name, std::string* note) {
    ++asked;
    if (name == "BAD") *note = "broken library";
    return name == "LIB" ? global : -1;
  };
  SetModelLibraryHooks(libraries);
  EXPECT_EQ(FindModelEntry(context, 1, 3, "LIB", nullptr), global);
  std::string note;
  EXPECT_EQ(FindModelEntry(context, 1, 3, "BAD", &note), -1);
  EXPECT_EQ(note, "broken library");
  EXPECT_EQ(asked, 2);
  // Unlike FindModelEntry, which just returns -1, the lookup for a part also reports the missing
  // name.
  EXPECT_EQ(FindModelEntryForPart(context, top, 1, 1, "NOPE"), -1);
  EXPECT_TRUE(Contains(LastError(), "NOPE"));
}

TEST_F(ModelStatements, BinsAreChosenByInclusiveLimits) {
  Read(".MODEL NCH.1 NMOS(LEVEL=8 LMIN=0.1u LMAX=1u WMIN=1u WMAX=10u)");
  Read(".MODEL NCH.2 NMOS(LEVEL=8 LMIN=1u LMAX=10u WMIN=1u WMAX=10u)");
  Read(".MODEL NCH.3 NMOS(LEVEL=8 LMIN=1u)");  // no limits: never chosen
  // The two sizes are length and width, in that order. Here both sit exactly on the lower limits
  // of NCH.1.
  EXPECT_EQ(FindBinnedModelEntry(context, 36, 1, "NCH", 0.1e-6, 1e-6), 0);
  // A length of 1u fits NCH.1 as its maximum and NCH.2 as its minimum. The earlier statement in
  // the list wins.
  EXPECT_EQ(FindBinnedModelEntry(context, 36, 1, "NCH", 1e-6, 1e-6), 0);  // both ends inclusive
  EXPECT_EQ(FindBinnedModelEntry(context, 36, 1, "NCH", 5e-6, 5e-6), 1);
  EXPECT_EQ(FindBinnedModelEntry(context, 36, 1, "NCH", 20e-6, 5e-6), -1);
  EXPECT_EQ(FindBinnedModelEntry(context, 36, 1, "NCH", 5e-6, 20e-6), -1);
  // The limits are evaluated during a search and the entry is marked as checked. LMIN alone does
  // not count as limits, so this entry is looked at but cannot match.
  EXPECT_TRUE(Entry(2).binsChecked);
  EXPECT_FALSE(Entry(2).hasBinLimits);
  EXPECT_DOUBLE_EQ(Entry(1).lmax, 10e-6);
}

TEST_F(ModelStatements, PartsShareABindingUnlessTheyMustNot) {
  const int d = Read(".MODEL D1 D(IS=2e-14 RS=10)");
  ModelRecord* a = Bind(d);
  ModelRecord* b = Bind(d);
  ASSERT_NE(a, nullptr);
  // Two parts that use the same plain model get one record, so a change made through one pointer
  // is seen through the other.
  EXPECT_EQ(a, b);
  EXPECT_DOUBLE_EQ(Value(a, "IS"), 2e-14);
  EXPECT_EQ(a->ModelGiven[static_cast<std::size_t>(ModelParamIndex(1, "RS"))], kGivenByUser);
  EXPECT_EQ(a->ModelGiven[static_cast<std::size_t>(ModelParamIndex(1, "N"))], kNotGivenFlag);
  EXPECT_TRUE(Entry(d).bound);
  ASSERT_EQ(a->ModelSnapshot->size(), static_cast<std::size_t>(ListedParamCount(1)));
  EXPECT_EQ(FindModelRecord(context, 1, 0, a->scopedName), a);

  // A tolerance makes the second bind produce a record of its own, so that parts can vary
  // separately. It refers to the first record as its source and shares the tolerance table with
  // it.
  const int dev = Read(".MODEL D2 D(RS=10 DEV=1%)");
  ModelRecord* c = Bind(dev);
  ModelRecord* e = Bind(dev);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(c, e);
  EXPECT_EQ(e->sourceModel, c);
  EXPECT_EQ(e->tolerances, c->tolerances);

  // Transmission lines get a record for each bind even without tolerances.
  const int t = Read(".MODEL T1 TRN(ZO=50 TD=1n)");
  ModelRecord* t1 = Bind(t);
  ModelRecord* t2 = Bind(t);
  ASSERT_NE(t1, nullptr);
  EXPECT_NE(t1, t2);

  // The option stops sharing for an ordinary diode too. It is set back to 0 so that the binds
  // below are not affected by it.
  context.options.PRIVATEANALOG = 1;
  EXPECT_NE(Bind(d), a);
  context.options.PRIVATEANALOG = 0;

  // Other types than -1/-2/CORE/UIO give the defaults without reading text.
  int result = 0;
  ModelRecord* defaults = FindModel(context, nullptr, 1, d, false, false, &result);
  ASSERT_NE(defaults, nullptr);
  EXPECT_NE(defaults, a);
  EXPECT_DOUBLE_EQ(Value(defaults, "IS"), ModelParamRecord(1, ModelParamIndex(1, "IS"))->DefaultN);
  EXPECT_EQ(FindModel(context, nullptr, -1, -1, false, false, &result), nullptr);
  EXPECT_EQ(result, kErrAlreadyReported);
}

TEST_F(ModelStatements, AkoModelsInheritAllButTheTemperatureParameters) {
  // The parent sets two temperature parameters as well as IS and N. The child takes IS, replaces N
  // with 1.2 and gets neither temperature, while the parent's own record keeps T_ABS at 50.
  const int parent = Read(".MODEL PAR D(IS=3e-14 N=1.5 T_ABS=50 T_MEASURED=30)");
  const int child = Read(".MODEL KID AKO:PAR D(N=1.2)");
  ModelRecord* m = Bind(child);
  ASSERT_NE(m, nullptr) << LastError();
  EXPECT_DOUBLE_EQ(Value(m, "IS"), 3e-14);
  EXPECT_DOUBLE_EQ(Value(m, "N"), 1.2);
  EXPECT_TRUE(IsNotGiven(Value(m, "T_ABS")));
  EXPECT_TRUE(IsNotGiven(Value(m, "T_MEASURED")));
  EXPECT_EQ(Entry(child).akoParentIndex, parent);
  ASSERT_NE(Entry(child).akoParentModel, nullptr);
  EXPECT_DOUBLE_EQ(Value(Entry(child).akoParentModel, "T_ABS"), 50);

  // LA names LB before LB exists, which reading accepts. The loop comes to light when LA is bound,
  // and the message names the model where it closed.
  const int loopA = Read(".MODEL LA AKO:LB D");
  Read(".MODEL LB AKO:LA D");
  EXPECT_EQ(Bind(loopA), nullptr);
  EXPECT_EQ(last, kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "loop (LA)"));

  const int orphan = Read(".MODEL ORPHAN AKO:NOBODY D");
  EXPECT_EQ(Bind(orphan), nullptr);
  EXPECT_TRUE(Contains(LastError(), "NOBODY is not found"));
}

TEST_F(ModelStatements, TolerancesAreReadAfterTheirParameter) {
  std::vector<std::string> rows;
  // Setting empty hooks returns the ones installed by SetUp. The tolerance hook is then added to
  // them, so the analysis and warning hooks stay in force.
  ModelBindingHooks hooks = SetModelBindingHooks({});
  hooks.addToleranceRow = [&rows](CThread&, std::string_view label, std::string_view parameter,
                                  std::string_view text, bool append) {
    // With append set, the text continues the row of the same parameter: LOT and DEV of RS end up
    // in one row.
    if (append && !rows.empty())
      rows.back() += std::string(text);
    else
      rows.push_back(std::string(label) + "|" + std::string(parameter) + "|" + std::string(text));
  };
  SetModelBindingHooks(hooks);
  const int d = Read(".MODEL D1 D(RS=10 LOT/1/GAUSS=5% DEV=1%)");
  ModelRecord* m = Bind(d);
  ASSERT_NE(m, nullptr) << LastError();
  const ToleranceRecord& t = (*m->tolerances)[static_cast<std::size_t>(ModelParamIndex(1, "RS"))];
  // The percentages are stored as absolute amounts of the parameter's value: 5% of 10 is 0.5 and
  // 1% of 10 is 0.1.
  EXPECT_DOUBLE_EQ(t.lot, 0.5);
  EXPECT_EQ(t.lotNumber, 1);
  EXPECT_EQ(t.lotDistribution, kDistributionGauss);
  EXPECT_DOUBLE_EQ(t.dev, 0.1);
  EXPECT_EQ(t.devNumber, kNoToleranceNumber);
  EXPECT_TRUE(m->hasTolerances);
  ASSERT_EQ(rows.size(), 1u);
  // Character 1 separates a tolerance's name from its value and character 2 separates two
  // tolerances. The literal is split because a hex escape takes in the hex digits that follow,
  // such as the 5 or the D and E of DEV.
  EXPECT_EQ(rows[0],
            ".model D1 D(...)|RS|LOT/1/GAUSS\x01"
            "5%\x02"
            "DEV\x01"
            "1%");
  const ToleranceRecord& untouched = (*m->tolerances)[0];
  // Slots without a tolerance hold -1 as the amount and 255 as the number, so an amount of 0
  // remains distinct from none.
  EXPECT_EQ(untouched.dev, -1);
  EXPECT_EQ(untouched.lotNumber, 255);

  EXPECT_EQ(Bind(Read(".MODEL D2 D(LOT=5% RS=1)")), nullptr);
  EXPECT_TRUE(Contains(LastError(), "LOT does not follow"));
  EXPECT_EQ(Bind(Read(".MODEL D3 D(RS=1 LOT/100=5%)")), nullptr);
  EXPECT_TRUE(Contains(LastError(), "Lot tolerance number must be below 100"));
  // Nineteen digits saturate instead of wrapping below the limit.
  EXPECT_EQ(Bind(Read(".MODEL D4 D(RS=1 DEV/9223372036854775817=5%)")), nullptr);
  EXPECT_TRUE(Contains(LastError(), "Dev tolerance number"));
  EXPECT_EQ(Bind(Read(".MODEL D5 D(RS=1 LOT/1/FOO=5%)")), nullptr);
  EXPECT_TRUE(Contains(LastError(), "/FOO"));

  ToleranceSpec spec;
  // The result is the count of characters consumed: three for LOT, one for the slash and seven for
  // UNIFORM make 11.
  EXPECT_EQ(ParseToleranceSpec("LOT/UNIFORM", spec), 11u);
  EXPECT_EQ(spec.distribution, kDistributionUniform);
  EXPECT_EQ(ParseToleranceSpec("DEV", spec, false), 0u);
  EXPECT_EQ(ParseToleranceSpec("lot/7/wcase", spec), 11u);
  EXPECT_EQ(spec.number, 7);
  EXPECT_EQ(spec.distribution, kDistributionWcase);
}

TEST_F(ModelStatements, ParameterTextRulesAndModelChecks) {
  // The definition's text is put in before the parameters are split, so it brings in a second
  // parameter. The statement is then read as IS=4e-14 RS=7 FOO=1 RS=1 RS=2.
  ASSERT_EQ(table.AddDefinition("DPARAMS", nullptr, "4e-14 RS=7", SourcePos(), kDefineKind, nullptr), 0);
  ModelRecord* m = Bind(Read(".MODEL D1 D(IS=DPARAMS FOO=1 RS=1 RS=2)"));
  ASSERT_NE(m, nullptr) << LastError();
  EXPECT_DOUBLE_EQ(Value(m, "IS"), 4e-14);
  EXPECT_DOUBLE_EQ(Value(m, "RS"), 2);  // the later value wins
  const std::vector<ModelWarning> w = warnings.Snapshot();
  // One warning is for the unknown FOO. The other two are for RS, which is given three times and
  // therefore repeated twice.
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].kind, 1);
  EXPECT_EQ(w[0].text, "FOO");
  EXPECT_EQ(w[1].kind, 2);
  EXPECT_EQ(w[2].kind, 2);

  // A level-2-only parameter makes the diode LEVEL 2.
  ModelRecord* d2 = Bind(Read(".MODEL DL D(ISR=1e-12)"));
  ASSERT_NE(d2, nullptr);
  EXPECT_DOUBLE_EQ(Value(d2, "LEVEL"), 2);
  // The flag sets a LEVEL chosen by the program apart from one the user wrote.
  EXPECT_EQ(d2->ModelGiven[0], kSetByProgram);

  // P2 lies two steps of a double above P1. Such a rounding difference is removed, which is why
  // the check below asks for exactly 1.0.
  ModelRecord* pul = Bind(Read(".MODEL PU PUL(P1=1 P2=1.0000000000000004 P3=2 P4=3 P5=4)"));
  ASSERT_NE(pul, nullptr) << LastError();
  EXPECT_EQ(Value(pul, "P2"), 1.0);
  EXPECT_EQ(Bind(Read(".MODEL PB PUL(P1=2 P2=1 P3=2 P4=3 P5=4)")), nullptr);
  EXPECT_TRUE(Contains(LastError(), "must not decrease"));
  EXPECT_EQ(Bind(Read(".MODEL S1 VSWITCH(VON=1 VOFF=1)")), nullptr);
  EXPECT_TRUE(Contains(LastError(), "VON must differ"));
  EXPECT_EQ(Bind(Read(".MODEL D9 D(T_ABS=10 T_REL_LOCAL=2)")), nullptr);
  EXPECT_TRUE(Contains(LastError(), "Only one of T_ABS"));

  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {
      {".MODEL B1 D(IS=)", "Missing <value> for the parameter IS"},
      {".MODEL B2 D(IS=1+)", "cannot be evaluated"},
      {".MODEL B3 D(=1)", "Missing <parameter name>"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    EXPECT_EQ(Bind(Read(b.text)), nullptr);
    EXPECT_EQ(last, kErrAlreadyReported);
    EXPECT_TRUE(Contains(LastError(), b.message)) << LastError();
  }

  // Without an analysis the value checks stay quiet.
  analysis = false;
  // Apart from its name this is the statement refused above as S1, so the different outcome comes
  // from the analysis flag alone.
  EXPECT_NE(Bind(Read(".MODEL S2 VSWITCH(VON=1 VOFF=1)")), nullptr);
}

TEST_F(ModelStatements, TransmissionLineValuesFallBackToPartAttributes) {
  DrawingItem* part = context.NewItem(kItemComponent);
  const int t = Read(".MODEL T1 TRN(ZO=50 TD=1n R={V(1)*2})");
  int result = 0;
  ModelRecord* m = FindModel(context, part, -1, t, false, false, &result);
  ASSERT_NE(m, nullptr) << LastError();
  // The value depends on a node voltage and cannot be a fixed number. The slot gets 0 and the
  // expression moves to the part's R_VALUE attribute. Without a part there is nowhere to keep it,
  // so the same text fails below.
  EXPECT_EQ(Value(m, "R"), 0);
  EXPECT_STREQ(GetAttributeText(part, LookupAttributeIndex("R_VALUE")), "{V(1)*2}");
  EXPECT_EQ(Bind(Read(".MODEL T2 TRN(ZO=50 TD=1n R={V(1)*2})")), nullptr);
}

// Values of quantities that exist only during a run are kept for the run:
// the slot holds the value before it, the text is kept with its parameter
// and the context learns that a model needs the run; an AKO child inherits
// them until it gives the parameter itself.
TEST_F(ModelStatements, RunTimeValuesAreKeptForTheRun) {
  ModelRecord* plain = Bind(Read(".MODEL DP D(IS=1e-14 RS=2)"));
  ASSERT_NE(plain, nullptr) << LastError();
  EXPECT_TRUE(plain->runTimeValues.empty());
  EXPECT_EQ(context.runTimeModels, 0);
  ModelRecord* m = Bind(Read(".MODEL DT D(IS=1e-14 RS={1+TEMP/100} N=1)"));
  ASSERT_NE(m, nullptr) << LastError();
  // DP did not raise the count, as it has just fixed values. DT is the first model that needs the
  // run.
  EXPECT_EQ(context.runTimeModels, 1);
  const int rs = ModelParamIndex(m->modelType, "RS");
  ASSERT_EQ(m->runTimeValues.size(), 1u);
  // A kept value is a pair of the parameter's index and its text, braces included, so that it can
  // be evaluated again later.
  EXPECT_EQ(m->runTimeValues[0].first, rs);
  EXPECT_EQ(m->runTimeValues[0].second, "{1+TEMP/100}");
  ModelRecord* child = Bind(Read(".MODEL DC AKO:DT D(N=2)"));
  ASSERT_NE(child, nullptr) << LastError();
  EXPECT_EQ(child->runTimeValues.size(), 1u);
  ModelRecord* own = Bind(Read(".MODEL DO AKO:DT D(RS=5)"));
  ASSERT_NE(own, nullptr) << LastError();
  EXPECT_TRUE(own->runTimeValues.empty());
  EXPECT_EQ(Value(own, "RS"), 5);
  // A node voltage is the circuit evaluator's to judge.
  struct CircuitValues : IExpressionService {
    ExpressionOutcome Evaluate(CThread*, std::string_view text, unsigned, unsigned, int) override {
      ExpressionOutcome out;
      // Exactly one text is accepted, and it is flagged as a run-time value. Others get an error
      // code, which lets V(IN) below show that a refusal by the evaluator fails the bind.
      out.code = text == "{V(OUT)*2}" ? 0 : 1;
      out.runtime = out.code == 0;
      return out;
    }
  } circuit;
  Services::SetExpressions(&circuit);
  ModelRecord* node = Bind(Read(".MODEL DV D(RS={V(OUT)*2})"));
  ASSERT_NE(node, nullptr) << LastError();
  ASSERT_EQ(node->runTimeValues.size(), 1u);
  EXPECT_EQ(Bind(Read(".MODEL DW D(RS={V(IN)*2})")), nullptr);
  EXPECT_TRUE(Contains(LastError(), "V(IN)*2")) << LastError();
  // The evaluator is a local object, so it is unregistered before the test returns.
  Services::SetExpressions(nullptr);
  FreeModelRecords(context);
  EXPECT_EQ(context.runTimeModels, 0);
}

// ---- .MODEL text

std::vector<double> Defaults(int type) {
  // The values stand at their parameter indices, as FormatModelStatement expects them. Tests
  // change single slots and look at what is then written.
  std::vector<double> v(static_cast<std::size_t>(ListedParamCount(type)));
  for (int i = 0; i < ListedParamCount(type); ++i)
    v[static_cast<std::size_t>(i)] = NewModelValue(type, i, true);
  return v;
}

TEST_F(ModelStatements, StatementsAreFormattedWithTheParametersThatMatter) {
  EXPECT_EQ(FormatModelStatement(14, 80, 0, Defaults(14), "R0", false, {}, {}), ".MODEL R0 RES ( )");

  std::vector<double> trn = Defaults(7);
  trn[0] = 50;
  trn[1] = 1e-9;
  EXPECT_EQ(FormatModelStatement(7, 80, 0, trn, "T", false, {}, {}), ".MODEL T TRN (ZO=50 TD=1e-09)");
  // Slot 4 is R. Once it is set, ZO and TD are no longer written although their slots still hold
  // 50 and 1e-09.
  trn[4] = 2;
  EXPECT_EQ(FormatModelStatement(7, 80, 0, trn, "T", false, {}, {}), ".MODEL T TRN (R=2)");

  std::vector<double> bjt = Defaults(2);
  // Thirteen long values are enough to exceed 80 columns and force line breaks.
  for (const char* name : {"IS", "BF", "VAF", "IKF", "ISE", "NE", "BR", "RB", "RC", "CJE", "CJC", "TF", "TR"})
    bjt[static_cast<std::size_t>(ModelParamIndex(2, name))] = 1.234567e-3;
  const std::string wrapped = FormatModelStatement(2, 80, kModelTextPlusBreak, bjt, "QW", false, {}, {});
  EXPECT_TRUE(Contains(wrapped, "\r\n+ "));
  EXPECT_FALSE(Contains(wrapped, " \r\n"));
  std::size_t start = 0;
  // Measures the lines that end in a break. The limit of 80 does not include the break itself.
  for (std::size_t end; (end = wrapped.find("\r\n", start)) != std::string::npos; start = end + 2)
    EXPECT_LE(end - start, 80u);
  EXPECT_EQ(wrapped.back(), ')');

  std::vector<std::string> texts(static_cast<std::size_t>(ListedParamCount(2)));
  // The texts stand beside the values. A parameter marked undefined is left out, one whose text
  // reads as its value is skipped unless forced, and an expression is written as it stands.
  texts[static_cast<std::size_t>(ModelParamIndex(2, "IS"))] = "undefined";
  texts[static_cast<std::size_t>(ModelParamIndex(2, "BF"))] = "0.001234567";  // reads as its value
  texts[static_cast<std::size_t>(ModelParamIndex(2, "NF"))] = "{NF0}";
  const std::string list =
      FormatModelStatement(2, 20, kModelTextListOnly | kModelTextOneLine, bjt, "QW", false, {}, texts);
  EXPECT_FALSE(Contains(list, "IS="));
  EXPECT_FALSE(Contains(list, "BF="));
  EXPECT_TRUE(Contains(list, "NF={NF0}"));
  EXPECT_FALSE(Contains(list, "\r\n"));
  EXPECT_FALSE(Contains(list, ".MODEL"));
  EXPECT_NE(list.back(), ')');
  const std::string forced = FormatModelStatement(2, 80, kModelTextListOnly, bjt, "QW", true, {}, texts);
  EXPECT_TRUE(Contains(forced, "BF=0.001234567"));
  EXPECT_FALSE(Contains(forced, "IS="));
}

// The compact-model kit's types are chosen by keyword and truncated LEVEL;
// a new model holds the defaults of its polarity.
TEST_F(ModelStatements, KitModelTypesFollowKeywordAndLevel) {
  struct Case {
    const char* text;
    // LEVEL is cut to a whole number and not rounded: 2.7 selects level 2 and type 44, while 1.9
    // selects level 1 and the classic type 2.
    int type;
  } cases[] = {
      {".MODEL X NMOS (LEVEL=11011)", 54}, {".MODEL Y PMOS (LEVEL=11011)", 55},
      {".MODEL Q1 NPN (LEVEL=2.7)", 44},   {".MODEL Q2 NPN (LEVEL=1.9)", 2},
      {".MODEL Q3 NPN (LEVEL=500)", 48},   {".MODEL Q4 PNP (LEVEL=21)", 47},
      {".MODEL D1 D (LEVEL=200)", 105},    {".MODEL M1 PMOS (LEVEL=40004)", 97},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ModelRecord* m = Bind(Read(c.text));
    ASSERT_NE(m, nullptr) << LastError();
    EXPECT_EQ(m->modelType, c.type);
  }
  ModelRecord* n = Bind(Read(".MODEL XN NMOS (LEVEL=11011)"));
  ModelRecord* p = Bind(Read(".MODEL XP PMOS (LEVEL=11011)"));
  ASSERT_NE(n, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Value(n, "BET"), 0.0019215);
  EXPECT_EQ(Value(n, "THETH"), 1e-5);
  EXPECT_EQ(Value(n, "NFC"), 0);
  EXPECT_EQ(Value(p, "BET"), 0.0003814);
  EXPECT_EQ(Value(p, "THETH"), 0);
  EXPECT_EQ(Value(p, "NFC"), 3.627e-10);
  for (const ModelRecord* m : {n, p}) {
    EXPECT_EQ(Value(m, "VFB"), -1.05);
    EXPECT_EQ(Value(m, "MULT"), 1);
  }
  ModelRecord* mx = Bind(Read(".MODEL QM NPN (LEVEL=2 CBE0=1p)"));
  ASSERT_NE(mx, nullptr);
  // The statement says CBE0 with a zero and the table has CBEO with the letter O.
  EXPECT_EQ(Value(mx, "CBEO"), 1e-12);

  // The .MODEL text of a kit model: LEVEL always, then what differs from
  // the defaults of the model's own polarity.
  std::vector<double> values = Defaults(55);
  EXPECT_EQ(FormatModelStatement(55, 200, 0, values, "XP", false, {}, {}), ".MODEL XP PMOS (LEVEL=11011)");
  // This is the N-channel default, so on a P-channel model it differs from 0.0003814 and is
  // written. THETH=0 is the P-channel default and is left out, although it would differ for the N
  // channel.
  values[static_cast<std::size_t>(ModelParamIndex(55, "BET"))] = 0.0019215;
  values[static_cast<std::size_t>(ModelParamIndex(55, "THETH"))] = 0;
  EXPECT_EQ(FormatModelStatement(55, 200, 0, values, "XP", false, {}, {}),
            ".MODEL XP PMOS (LEVEL=11011 BET=0.0019215)");

  // A negative IS of a bipolar kit model is refused; other values pass.
  EXPECT_EQ(Bind(Read(".MODEL QB NPN (LEVEL=2 IS=-1e-17)")), nullptr);
  EXPECT_EQ(last, kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "IS")) << LastError();
  EXPECT_NE(Bind(Read(".MODEL QZ LPNP (LEVEL=500 IS=0 BF=-1)")), nullptr) << LastError();

  // No kit table has these levels: the statement stays on the classic
  // NMOS, whose LEVEL check lists the MOSFET levels.
  for (const char* text : {".MODEL M2 NMOS (LEVEL=20024)", ".MODEL M3 NMOS (LEVEL=20013)"}) {
    SCOPED_TRACE(text);
    const int i = Read(text);
    ASSERT_GE(i, 0);
    EXPECT_EQ(Entry(i).levelType, 3);
    EXPECT_EQ(Bind(i), nullptr);
    EXPECT_TRUE(Contains(LastError(), "Error: LEVEL must be 1,2,3,4,5,8,14,44,11001,")) << LastError();
  }
}

// PSP cards: the form by keyword and truncated LEVEL, the polarity's
// defaults, and a written text with LEVEL, the changed values and no TYPE.
TEST_F(ModelStatements, PspCardsChooseTheirFormAndWriteBack) {
  struct Case {
    const char* text;
    int type;
  } cases[] = {
      {".MODEL PE NMOS (LEVEL=102)", 98},       {".MODEL PG PMOS (LEVEL=1020)", 101},
      {".MODEL PB NMOS (LEVEL=1021)", 102},     {".MODEL PT NMOS (LEVEL=1020.8)", 100},
      {".MODEL NE PMOS (LEVEL=1027)", 107},     {".MODEL NG NMOS (LEVEL=10208)", 108},
      {".MODEL NB PMOS (LEVEL=10219)", 111},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ModelRecord* m = Bind(Read(c.text));
    ASSERT_NE(m, nullptr) << LastError();
    EXPECT_EQ(m->modelType, c.type);
    // None of these statements gives QMC, so the 1 is the default of the chosen form.
    EXPECT_EQ(Value(m, "QMC"), 1);
  }
  // No PSP form has these levels.
  for (const char* text : {".MODEL X1 NMOS (LEVEL=1022)", ".MODEL X2 NMOS (LEVEL=1028)"}) {
    const int i = Read(text);
    ASSERT_GE(i, 0) << text;
    // Type 3 is the classic NMOS, so reading keeps the statement and falls back to the keyword's
    // own table.
    EXPECT_EQ(Entry(i).levelType, 3) << text;
  }
  std::vector<double> values = Defaults(101);
  EXPECT_EQ(FormatModelStatement(101, 200, 0, values, "PG", false, {}, {}), ".MODEL PG PMOS (LEVEL=1020)");
  values[static_cast<std::size_t>(ModelParamIndex(101, "TOXO"))] = 1.5e-9;
  values[static_cast<std::size_t>(ModelParamIndex(101, "RGO"))] = 0;  // given, equal to the default
  EXPECT_EQ(FormatModelStatement(101, 200, 0, values, "PG", false, {}, {}),
            ".MODEL PG PMOS (LEVEL=1020 TOXO=1.5e-09)");
}

TEST_F(ModelStatements, ModelTextOfASectionAndOfExport) {
  // RS0 is not defined yet at this point. Reading does not evaluate values, so the reference is
  // kept as text.
  const int d = Read(".MODEL D1 D(IS=1e-14, RS={RS0})");
  ASSERT_EQ(table.AddDefinition("RS0", nullptr, "5", SourcePos(), kDefineKind, nullptr), 0);
  ModelTextSource source;
  EXPECT_EQ(FormatModelText(context, 1, 1, "D1", true, {}, &source), ".MODEL D1 D IS=1E-14  RS={RS0} ");
  EXPECT_EQ(source.index, d);
  // No RX has been read, so its text is built from the defaults of type 14 and the source index is
  // -1.
  EXPECT_EQ(FormatModelText(context, 1, 14, "RX", false, {}, &source), ".MODEL RX RES ( )");
  EXPECT_EQ(source.index, -1);

  std::string line = ".MODEL D1 D(IS=1e-14, RS={RS0})";
  // The line is rewritten with single blanks, the parentheses put back and a line break at the
  // end. D1 is already in the list for this scope, but that does not count as a duplicate here.
  ASSERT_EQ(NormalizeModelLine(context, At(1), line), 0);
  EXPECT_EQ(line, ".MODEL D1 D (IS=1E-14 RS={RS0})\n");
  std::string unknown = ".MODEL X FOO(A=1)";
  EXPECT_EQ(NormalizeModelLine(context, At(1), unknown), 0);
  // An unknown type is not an error for this function. It returns 0 and leaves the line as it was.
  EXPECT_EQ(unknown, ".MODEL X FOO(A=1)");
}

TEST_F(ModelStatements, WrittenTextReplacesTheStatementInItsPage) {
  ASSERT_EQ(context.SetSectionCount(1), 0);
  const int page = context.AddPage(0, kPageText, "Text", false);
  ASSERT_GE(page, 0);
  CTxtEdit* editor = context.GetPage(0, page)->textWindow;
  ASSERT_NE(editor, nullptr);
  editor->SetText("* models\r\n.MODEL D1 D(IS=1e-14\r\n+ RS=2)\r\n.MODEL D2 D(N=2)\r\nR1 1 0 1k\r\n");
  SourcePos place = At(1, 1);
  place.page = page;
  ASSERT_EQ(ReadModelStatement(context, 0, ".MODEL D1 D(IS=1e-14\n+ RS=2)", place, 0, nullptr), 0);
  place.object = PlaceItemWord(3);
  ASSERT_EQ(ReadModelStatement(context, 0, ".MODEL D2 D(N=2)", place, 0, nullptr), 0);

  // The text of entry 1 replaces the statement of entry 0. Both lines of D1 go, and the second D2
  // below is left alone.
  ASSERT_EQ(WriteModelText(context, 1, 1, 0, 1, true, false, false), 0);
  const std::string text = ".MODEL D2 D N=2 ";
  EXPECT_EQ(editor->GetText(), "* models\r\n" + text + "\r\n.MODEL D2 D(N=2)\r\nR1 1 0 1k\r\n");
  std::int64_t start = 0, end = 0;
  editor->GetSelection(&start, &end);
  // The first line has eight characters and a two-character break, so the new text starts at
  // offset 10. It is left selected.
  EXPECT_EQ(start, 10);
  EXPECT_EQ(end, 10 + static_cast<std::int64_t>(text.size()));
  EXPECT_EQ(PlaceItemNumber(Entry(1).place), 2);  // one line less above it
  // There is no entry 5 to replace, which is reported as an error.
  EXPECT_EQ(WriteModelText(context, 1, 1, 5, 1, false, true, false), kErrAlreadyReported);
}

// A statement in a part's text gets plain line breaks for its "+"
// continuations and the text is redrawn; a grid text shown in a page keeps
// them. With highlight a schematic shows the statement's page.
TEST_F(ModelStatements, WrittenTextReplacesPartAndGridTexts) {
  std::vector<const GridTextItem*> redrawn;
  std::vector<int> shown;
  // The previous hooks are kept and put back at the end, because these lambdas refer to local
  // vectors.
  const ModelTextHooks before = SetModelTextHooks({[&](CThread&, GridTextItem* t) { redrawn.push_back(t); },
                                                   [&](CThread&, int, int page) { shown.push_back(page); }});
  GridTextItem* part = context.NewGridText();
  GridTextItem* paged = context.NewGridText();
  ASSERT_TRUE(part && paged);
  part->block.text = str_dup(".MODEL D1 D(IS=1e-14)");
  paged->block.text = str_dup(".MODEL D3 D(N=3)");
  SourcePos place = At(1, 1);
  place.placeKind = kModelPlacePart;
  place.object = part;
  ASSERT_EQ(ReadModelStatement(context, 0, part->block.text, place, 0, nullptr), 0);
  place.placeKind = kModelPlaceGrid;
  // D2 is a grid statement known by a line number, while D3 below has the same place kind but
  // points at its text item.
  place.object = PlaceItemWord(7);
  ASSERT_EQ(
      ReadModelStatement(context, 0, ".MODEL D2 D(IS=1e-14\r\n+ RS=2 N=1.5\r\n+ BV=10)", place, 0, nullptr),
      0);
  place.placeKind = kModelPlaceGrid;
  place.object = paged;
  ASSERT_EQ(ReadModelStatement(context, 0, paged->block.text, place, 0, nullptr), 0);

  context.documentKind = kDocSchematic;
  ModelTextSource source;
  const std::string statement = FormatModelText(context, 1, 1, "D2", true, {}, &source);
  // Without a continuation in the source text, the comparison of broken and plain lines below
  // would prove nothing.
  ASSERT_NE(statement.find("\n+ "), std::string::npos) << statement;
  ASSERT_EQ(WriteModelText(context, 1, 1, 0, 1, false, false, true), 0);
  std::string plain = statement;
  // Removes the plus sign and the blank but keeps the line break before them. Every pass takes out
  // one continuation, so the loop ends.
  for (std::size_t at; (at = plain.find("\n+ ")) != std::string::npos;) plain.erase(at + 1, 2);
  EXPECT_EQ(std::string(part->block.text), plain);
  EXPECT_EQ(redrawn, std::vector<const GridTextItem*>{part});
  EXPECT_EQ(shown.size(), 1u);
  ASSERT_EQ(WriteModelText(context, 1, 1, 2, 1, false, true, false), 0);
  EXPECT_EQ(std::string(paged->block.text), statement);
  EXPECT_EQ(redrawn.size(), 1u);  // quiet
  // The translators give the parameters in the context's dialect.
  ModelTextHooks dialect;
  dialect.dialectText = [](CThread&, std::string_view text) { return "<" + std::string(text) + ">"; };
  // These hooks replace the recording ones completely. The dialect function is given the
  // parameters alone, so the .MODEL head stays outside the angle brackets.
  SetModelTextHooks(dialect);
  const std::string translated = FormatModelText(context, 1, 1, "D3", true, {}, &source);
  EXPECT_EQ(translated.rfind(".MODEL D3 D <", 0), 0u) << translated;
  EXPECT_EQ(translated.back(), '>');
  SetModelTextHooks(before);
}

}  // namespace
}  // namespace orvx
