// The compact-model kit binding against the project's own kit: start-up and
// the registry, the kit's reports and numeric callbacks, kit instances and
// parameter transfer.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "catalog/model_types.h"
#include "core/math/guarded_math.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/kit/kit_instance.h"
#include "devices/kit/kit_registry.h"
#include "devices/kit/kit_reports.h"
#include "engine/spice/model_binding.h"

using namespace orvx;
using namespace orvx::kit;

namespace {

// The binding's record, not the engine's view of it.
using kit::KitInstance;

// One report as CaptureReport saw it. Of the argument list just the first entry is kept, in text,
// and a null source or argument is stored as an empty string.
struct Sent {
  int code;
  std::string source;
  std::string text;
};
// The collectors are globals because the interface record and the report sink take plain function
// pointers, which cannot carry a fixture pointer. They outlive each test, so SetUp empties them.
std::vector<std::string> g_messages;
std::vector<Sent> g_reports;
std::vector<std::pair<char, std::string>> g_shown;

// A null text is turned into an empty string, since building a std::string from a null pointer is
// undefined.
void CaptureMessage(const char* text) { g_messages.emplace_back(text ? text : ""); }
// Both a null argument array and a null first entry are accepted; either one gives an empty text.
void CaptureReport(int code, const char* source, const char* const* args) {
  g_reports.push_back({code, source ? source : "", args && args[0] ? args[0] : ""});
}
// Receives what the lower-case sk_report_to_simulator and KitCheckFinite print, with the category
// letter 'W' or 'E'. The upper-case SK_report_to_simulator goes to CaptureMessage and
// CaptureReport instead.
void CaptureShown(char category, const char* text) { g_shown.emplace_back(category, text); }

// The program's record with routines that collect what they are sent.
SimulatorInterface CapturingInterface() {
  // This is a copy, so replacing the two routines leaves the program's own record as it was; the
  // allocation routines and limiting values stay the program's.
  SimulatorInterface i = ProgramSimulatorInterface();
  i.message = CaptureMessage;
  i.report = CaptureReport;
  return i;
}

// The whole name is compared, so "bjt504t" is still found while "bjt504" is hidden.
KitModelRecord* WithoutBjt504(const char* name) {
  return std::strcmp(name, "bjt504") == 0 ? nullptr : kitlib::FindKitModelRecord(name);
}

// A finder whose juncap record lacks its createModel routine; other names get the kit's own
// record. The altered record is a static copy, so the kit's table stays intact and the returned
// pointer remains valid after the call.
KitModelRecord* JuncapWithoutCreate(const char* name) {
  static KitModelRecord copy = [] {
    KitModelRecord r = *kitlib::FindKitModelRecord("juncap");
    r.createModel = nullptr;
    return r;
  }();
  return std::strcmp(name, "juncap") == 0 ? &copy : kitlib::FindKitModelRecord(name);
}

class KitBindingTest : public ::testing::Test {
 protected:
  // Each test starts with empty collectors and a fresh finite-check counter. Without the counter
  // reset, a test running after ten non-finite warnings would see no output at all.
  void SetUp() override {
    g_messages.clear();
    g_reports.clear();
    g_shown.clear();
    SetKitReportSink(CaptureShown);
    ResetKitFiniteCounter();
  }
  // Puts back every process-wide switch a test may have changed, also when an ASSERT ended the
  // test early: the kit's own record finder, no allocation failures (-1), the default report sink
  // and clipping messages on.
  void TearDown() override {
    ReleaseKitBinding();
    SetKitRecordFinder(nullptr);
    FailKitAllocationsAfter(-1);
    SetKitReportSink(nullptr);
    SetKitClippingSwitch(1);
  }
  // A failed ASSERT in here returns from Start alone; the calling test carries on with its next
  // statement.
  void Start() { ASSERT_EQ(InitKitBinding(&iface), 0); }

  // A made and set-up kit instance of a type.
  KitInstance* Make(int typeId) {
    // The checks are EXPECTs because ASSERT needs a function returning void. A failed creation
    // gives null, so callers test the result before using it; a made instance belongs to the
    // caller, who ends it with FreeKitInstance.
    KitInstance* k = nullptr;
    EXPECT_EQ(NewKitInstance(nullptr, typeId, GetKitKindKey(Definition(typeId)), &k), 0);
    if (!k) return nullptr;
    EXPECT_EQ(ConnectKitTerminals(k, k->definition->terminalCount), 0);
    EXPECT_EQ(SetUpKitTopology(k), 0);
    return k;
  }
  static KitDeviceDef* Definition(int typeId) {
    // Starts as null, so a type that is not registered gives a null definition.
    KitDeviceDef* d = nullptr;
    FindKitDeviceDef(typeId, &d);
    return d;
  }
  // Finds a parameter by exact-case name. The position serves both definition->settable and the
  // instance's settableValues, which run in parallel; -1 means the name is not there.
  static int SettableIndex(const KitInstance* k, const char* name) {
    for (int i = 0; i < k->definition->settableCount; ++i)
      if (std::strcmp(k->definition->settable[i].name, name) == 0) return i;
    return -1;
  }
  static double KitModelValue(const KitInstance* k, const char* name) {
    const KitModelRecord* r = GetKitModelOfInstance(k);
    double v = std::nan("");
    for (int i = 0; i < r->modelParamCount; ++i)
      if (r->descriptors[static_cast<std::size_t>(i)].name == name) k->model->Get(i, nullptr, &v);
    return v;
  }

  // The binding keeps a pointer to this record, not a copy, as KeptSimulatorInterface shows. It is
  // therefore a fixture member: it lives until after TearDown has released the binding.
  SimulatorInterface iface = CapturingInterface();
};

// ---------------------------------------------------------------- start-up

TEST_F(KitBindingTest, InterfaceRecordCarriesVersionFourAndTheLimitingValues) {
  const SimulatorInterface& i = ProgramSimulatorInterface();
  EXPECT_EQ(i.version, 4);
  // Listed in the same order as the expected values below, so the index printed on a failure names
  // the entry.
  const double* values[] = {i.limitingSlope,      i.forwardThreshold,   i.reverseStep,
                            i.proportionalStep,   i.maximumVoltageStep, i.reverseProportion,
                            i.minimumConductance, i.referenceCurrent,   i.limitingConductance};
  const double expected[] = {2.0, -1.0, 10.0, 10.0, 5.0, 0.19, 1e-12, 2e-7, 1e-4};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(*values[k], expected[k]) << k;
  // A request for zero bytes gives null instead of a block. Growing from null hands out cleared
  // memory, which is why the last of the four doubles reads 0.0.
  EXPECT_EQ(i.calloc(0), nullptr);
  auto* block = static_cast<double*>(i.realloc(nullptr, 4 * sizeof(double)));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[3], 0.0);
  EXPECT_EQ(i.realloc(block, 0), nullptr);  // frees
  i.free(nullptr);
}

TEST_F(KitBindingTest, StartUpRegistersAllTypesAndReleaseAllowsANewStart) {
  Start();
  EXPECT_EQ(KitRegistryCount(), 66);
  // The registry holds room beyond its 66 entries: 4 places are still free after start-up.
  EXPECT_EQ(KitRegistryCapacity(), 70);
  KitDeviceDef* d = nullptr;
  ASSERT_EQ(FindKitDeviceDef(202, &d), 0);
  EXPECT_STREQ(d->type->typeName, "JC_2");
  EXPECT_STREQ(d->kitModelName, "jc_2");
  EXPECT_STREQ(d->kindKey, "JUNCAP");
  EXPECT_EQ(d->version, 4);
  EXPECT_EQ(d->terminalCount, 2);
  EXPECT_STREQ(d->nodeNames[0], "A");
  // The output names end with an empty string at position outputCount, so the list can be walked
  // without the count.
  EXPECT_STREQ(d->outputNames[d->outputCount], "");
  EXPECT_EQ(d->operations->setUpTopology, SetUpKitTopology);
  // Type id 203 is not registered. The lookup returns 3 and also clears the pointer that the
  // lookup of 202 had filled in.
  EXPECT_EQ(FindKitDeviceDef(203, &d), 3);
  EXPECT_EQ(d, nullptr);
  EXPECT_STREQ(GetKitTypeName(4255), "TNST_504");
  EXPECT_EQ(GetKitTypeName(4256), nullptr);
  EXPECT_STREQ(GetKitModelOfType(4255)->name, "bjt504t");

  // A second start-up changes nothing.
  EXPECT_EQ(InitKitBinding(&iface), 0);
  EXPECT_EQ(g_messages.back(), "Model library has already been initialised.\n");
  EXPECT_EQ(KitRegistryCount(), 66);

  // Release drops the entries, their storage and the kept interface pointer. That makes the next
  // Start a real start-up; without it the call would only send the "already been initialised"
  // message.
  EXPECT_EQ(ReleaseKitBinding(), 0);
  EXPECT_EQ(KitRegistryCount(), 0);
  EXPECT_EQ(KitRegistryCapacity(), 0);
  EXPECT_EQ(KeptSimulatorInterface(), nullptr);
  Start();  // registers again
  EXPECT_EQ(KitRegistryCount(), 66);
}

TEST_F(KitBindingTest, ArmedStartUpWaitsForTheFirstReaderAndRunsOnce) {
  // The after-routine is a lambda without captures, so its counter has to be static. It is set
  // back to 0 below because a static keeps its value when the test is repeated in one process.
  static std::atomic<int> afterRuns;
  afterRuns = 0;
  ArmKitBinding(&iface, [] {
    ++afterRuns;
    // The after-routine reads the registry it follows without waiting on itself.
    EXPECT_EQ(KitRegistryCount(), 66);
  });
  EXPECT_EQ(KeptSimulatorInterface(), nullptr);  // nothing bound yet
  // Atomic, because six threads may add to it at the same time.
  std::atomic<int> found{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 6; ++i)
    readers.emplace_back([&found] {
      // Each reader is a plain lookup with no start-up call of its own; the first one to arrive
      // triggers the armed start-up and the others must find the finished registry.
      KitDeviceDef* d = nullptr;
      if (FindKitDeviceDef(202, &d) == 0 && d && std::strcmp(d->kitModelName, "jc_2") == 0) ++found;
    });
  // The results may be read only after every reader has ended.
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(found, 6);
  EXPECT_EQ(afterRuns, 1);
  EXPECT_EQ(KitRegistryCount(), 66);
  EXPECT_EQ(KeptSimulatorInterface(), &iface);
  EXPECT_EQ(EnsureKitBinding(), 0);
  EXPECT_TRUE(g_messages.empty());  // one start-up, never an "already initialised"
}

TEST_F(KitBindingTest, ArmedStartUpKeepsItsResultAndReleaseDisarms) {
  SetKitRecordFinder(JuncapWithoutCreate);
  ArmKitBinding(&iface, nullptr);
  // The failure comes from the juncap record without createModel. The second call must give the
  // same 15 from the kept result, not a 0 because an attempt has already been made.
  EXPECT_EQ(EnsureKitBinding(), 15);
  EXPECT_EQ(EnsureKitBinding(), 15);
  EXPECT_EQ(KitRegistryCount(), 0);
  // Release also forgets the kept failure; otherwise the arming below would still answer 15.
  ReleaseKitBinding();
  SetKitRecordFinder(nullptr);

  ArmKitBinding(&iface, nullptr);
  // Releasing an armed but unstarted binding takes the arming away. The lookup that follows finds
  // nothing, and it accepts a null result pointer.
  EXPECT_EQ(ReleaseKitBinding(), 0);
  EXPECT_EQ(FindKitDeviceDef(202, nullptr), 3);  // released before it started: never starts
  EXPECT_EQ(KeptSimulatorInterface(), nullptr);
  // With nothing armed there is no start-up to run or to fail, so the answer is 0 although the
  // registry is empty.
  EXPECT_EQ(EnsureKitBinding(), 0);
}

TEST_F(KitBindingTest, BadInterfaceRecordsLeaveTheBindingStopped) {
  EXPECT_EQ(InitKitBinding(nullptr), 13);
  // The two neighbours of 4 show that the version must match exactly: a newer record is refused
  // just like an older one. A refused record is not kept.
  for (int version : {3, 5}) {
    SimulatorInterface bad = iface;
    bad.version = version;
    EXPECT_EQ(InitKitBinding(&bad), 14);
    EXPECT_EQ(KeptSimulatorInterface(), nullptr);
  }
  EXPECT_EQ(KitRegistryCount(), 0);
}

TEST_F(KitBindingTest, MissingKitModelSkipsExactlyItsTypes) {
  SetKitRecordFinder(WithoutBjt504);
  Start();
  // Two types rest on the hidden record, 754 (TNS_504) and 854 (TPS_504), so 66 - 2 = 64 remain.
  // Type 4255 stays because it uses the separate record "bjt504t".
  EXPECT_EQ(KitRegistryCount(), 64);
  EXPECT_EQ(FindKitDeviceDef(754, nullptr), 3);
  EXPECT_EQ(FindKitDeviceDef(854, nullptr), 3);
  EXPECT_EQ(FindKitDeviceDef(4255, nullptr), 0);
  // Comparing the whole list fixes the order of the two messages and shows that no other message
  // was sent.
  EXPECT_EQ(g_messages,
            (std::vector<std::string>{"Model 'TNS_504' is not available in the model library.\n",
                                      "Model 'TPS_504' is not available in the model library.\n"}));
}

// Unlike a missing record, which costs its own types and lets start-up go on, a record without
// createModel ends start-up with 15.
TEST_F(KitBindingTest, KitModelWithoutCreateModelStopsStartUp) {
  SetKitRecordFinder(JuncapWithoutCreate);
  EXPECT_EQ(InitKitBinding(&iface), 15);
  EXPECT_EQ(KitRegistryCount(), 0);  // juncap's JC_1 is the first name
}

TEST_F(KitBindingTest, OutOfMemoryGivesOneAndNeverEndsTheProcess) {
  // Each budget is the number of kit allocations that still succeed, and each is too small for a
  // whole start-up, so failures are met at the very beginning and at several depths.
  for (int allowed : {0, 3, 40, 180}) {
    FailKitAllocationsAfter(allowed);
    EXPECT_EQ(InitKitBinding(&iface), 1) << allowed;
    // The failure switch goes off first and the half-made binding is then released, so each round
    // begins from a stopped binding with working memory.
    FailKitAllocationsAfter(-1);
    ReleaseKitBinding();
  }
}

TEST_F(KitBindingTest, MosModel20RowsRegisterBeforeModel31And40) {
  Start();
  int mos20 = -1, mos31 = -1, psp = -1;
  // The positions in the registry are compared, which pins the order in which start-up adds the
  // types; the ids merely pick out the rows.
  for (int i = 0; i < KitRegistryCount(); ++i) {
    const int id = KitRegistryAt(i)->typeId;
    if (id == 1097) mos20 = i;
    if (id == 1231) mos31 = i;
    if (id == 2513) psp = i;
  }
  EXPECT_LT(mos20, mos31);
  EXPECT_LT(mos31, psp);
}

TEST_F(KitBindingTest, TypeTableRows) {
  // One expected table row: type name, kit record, id, level, polarity (0 or 1), kind key and the
  // kit model name.
  struct Row {
    const char* name;
    const char* model;
    int id, level, polarity;
    const char* kind;
    const char* text;
  };
  const Row rows[] = {
      {"JC_1", "juncap", 201, 1, 1, "JUNCAP", "jc_1"},
      {"JC_2", "juncap200", 202, 200, 0, "JUNCAP", "jc_2"},
      {"TN_504", "bjtd504", 554, 504, 0, "TN", "t_504s"},
      {"TPLT_500", "bjt500t", 4850, 500, 1, "TPLT", "tpl_500t"},
      {"MNT_11010", "mos11010t", 4495, 11010, 0, "MNT", "mg_11010t"},
      {"MPE_1102", "mos1102e", 1397, 1102, 1, "MPE", "me_1102"},
      {"MPT_4000", "mos40t", 4540, 40, 1, "MPT", "m_4000t"},
      {"MPE_2002", "mos2002e", 1322, 2002, 1, "MPE", "me_2002"},
      {"PSPNQSE_102", "pspnqs102e", 2812, 102, 0, "PSPNQSE", "pspnqs_102e"},
  };
  for (const Row& r : rows) {
    // The test never calls Start: the type table and this lookup by type name work without a
    // running binding.
    const KitTypeEntry* e = get_p_model_dependency(r.name);
    ASSERT_NE(e, nullptr) << r.name;
    EXPECT_STREQ(e->recordName, r.model);
    EXPECT_EQ(e->typeId, r.id);
    EXPECT_EQ(e->level, r.level);
    EXPECT_EQ(e->polarity, r.polarity);
    EXPECT_STREQ(e->kindKey, r.kind);
    EXPECT_STREQ(e->kitModelName, r.text);
  }
  // Unique names and ids; every kit model is one of the kit's records, and
  // the type's grouped noise names (the rows of its noise listing) are
  // that record's noise sources in its order.
  const KitTypeEntry* t = KitTypeTable();
  for (int i = 0; i < kKitTypeCount; ++i) {
    const KitModelRecord* record = kitlib::FindKitModelRecord(t[i].recordName);
    EXPECT_NE(record, nullptr) << t[i].recordName;
    // noiseSourceNames is a null-ended list in which an empty string closes a group. Dropping the
    // empty strings leaves the flat list that the kit record holds.
    std::vector<std::string> grouped;
    for (int k = 0; t[i].noiseSourceNames && t[i].noiseSourceNames[k]; ++k)
      if (t[i].noiseSourceNames[k][0] != '\0') grouped.emplace_back(t[i].noiseSourceNames[k]);
    // A missing record was reported by the EXPECT above, which does not stop the test, so the
    // pointer is checked before it is used.
    if (record) EXPECT_EQ(grouped, record->noiseSourceNames) << t[i].typeName;
    // Comparing each row with the rows before it covers every pair once.
    for (int k = 0; k < i; ++k) {
      EXPECT_NE(t[i].typeId, t[k].typeId);
      EXPECT_STRNE(t[i].typeName, t[k].typeName);
    }
  }
  EXPECT_EQ(kitlib::KitModelRecords().size(), 38u);
  EXPECT_EQ(get_p_model_dependency("jc_2"), nullptr);  // exact case only
}

TEST_F(KitBindingTest, KitDescriptorsAreTheProgramTablesRows) {
  // A kit record, the model type row whose parameters it must repeat in order, and whether the
  // substrate parameters of that row are left out.
  struct Case {
    const char* record;
    int row;
    bool withoutSubstrate;
  };
  const Case cases[] = {{"juncap", 104, false},   {"juncap200", 105, false}, {"bjt504", 44, false},
                        {"bjtd504t", 46, true},   {"bjt500", 48, false},     {"mos1100e", 50, false},
                        {"mos11021t", 76, false}, {"mos2002", 88, false},    {"mos3100", 90, false},
                        {"mos40t", 96, false}};
  // The names that row 46 lists but "bjtd504t" does not have. They are dropped from the table side
  // before comparing, and only for cases marked withoutSubstrate.
  const char* substrate[] = {"ISS", "IKS", "CJS", "VDS", "PS", "VGS", "AS"};
  for (const Case& c : cases) {
    const KitModelRecord* r = kitlib::FindKitModelRecord(c.record);
    // Both name lists are built in table order and compared whole, so a missing, extra or swapped
    // parameter fails alike.
    std::vector<std::string> table, kit;
    for (int i = 0; i < ModelTypeRow(c.row).ParamCount; ++i) {
      std::string name = ModelTypeRow(c.row).Params[i].Name;
      bool skip = false;
      for (const char* s : substrate) skip |= c.withoutSubstrate && name == s;
      if (!skip) table.push_back(name);
    }
    // The kit's own two computed quantities close the instance descriptors.
    for (int i = 0; i < r->modelParamCount + r->instanceParamCount - 2; ++i)
      kit.push_back(r->descriptors[static_cast<std::size_t>(i)].name);
    EXPECT_EQ(kit, table) << c.record;
    // LEVEL must come first and default to the record's own level; the instance test below relies
    // on it when it reads listedValues[0].
    EXPECT_EQ(r->descriptors[0].name, "LEVEL");
    EXPECT_EQ(r->descriptors[0].defaultN, r->level) << c.record;
  }
  const KitModelRecord* mos31 = kitlib::FindKitModelRecord("mos3100");
  for (const auto& d : mos31->descriptors) {
    if (d.name == "DCH") {
      EXPECT_EQ(d.defaultN, 1e21);
    }
  }
  // Three terminals, against the four of type 754 below, which agrees with the substrate
  // parameters left out above.
  EXPECT_EQ(kitlib::FindKitModelRecord("bjtd504")->terminalCount, 3);
}

TEST_F(KitBindingTest, NoiseGroupsOfTheTypes) {
  // Writes a name list as one string: a name is followed by a comma and an empty string becomes a
  // slash. The entries "Ids", "" give "Ids,/", so each slash marks the end of a group.
  auto flat = [](const char* const* list) {
    std::string s;
    for (int i = 0; list[i]; ++i) s += std::string(list[i]) + (list[i][0] ? "," : "/");
    return s;
  };
  const KitTypeEntry* jc2 = get_p_model_dependency("JC_2");
  EXPECT_EQ(jc2->noiseGroupCount, 1);
  EXPECT_EQ(flat(jc2->noiseGroupNames), "Iak,");
  EXPECT_EQ(flat(jc2->noiseSourceNames), "Ids,/");
  const KitTypeEntry* tns = get_p_model_dependency("TNS_504");
  EXPECT_EQ(flat(tns->noiseGroupNames), "Rc,Rb,Re,Ic,Ib,");
  // Five slashes for the five group names Rc, Rb, Re, Ic and Ib; the groups stand in the same
  // order in both lists.
  EXPECT_EQ(
      flat(tns->noiseSourceNames),
      "Rcc,/Rbc,Rbv,/Re,/Ic,IavlCC,IavlBB,IavlBC,/Ib,Ibfl,Ib3,Ib3fl,S1b1,S1b1fl,Iex,Iexfl,XIex,XIexfl,Isub,"
      "XIsub,/");
  for (const char* name : {"MNE_1102", "PSP_1020"})
    EXPECT_EQ(flat(get_p_model_dependency(name)->noiseSourceNames),
              "Sfl,/Sth1,Sth2,/Sig01,Sig02,Sig1,Sig2,/Sigth1,Sigth2,/");
  // The kit's sources and the grouped names agree for every type.
  for (int i = 0; i < kKitTypeCount; ++i) {
    const KitTypeEntry& e = KitTypeTable()[i];
    std::vector<std::string> grouped;
    for (int k = 0; e.noiseSourceNames[k]; ++k)
      if (e.noiseSourceNames[k][0]) grouped.emplace_back(e.noiseSourceNames[k]);
    EXPECT_EQ(grouped, kitlib::FindKitModelRecord(e.recordName)->noiseSourceNames) << e.typeName;
  }
}

TEST_F(KitBindingTest, ParameterListsOfJuncap) {
  const KitModelRecord* r = kitlib::FindKitModelRecord("juncap");
  for (int polarity : {0, 1}) {
    KitParamEntry *s, *l, *u;
    int ns, nl, nu;
    // Splits one record's descriptors into three lists: settable, listed and unlisted. It needs no
    // start-up, and the caller owns all three lists and frees them with std::free.
    ASSERT_EQ(BuildKitParamLists(r, polarity, &s, &ns, &l, &nl, &u, &nu), 0);
    EXPECT_EQ(ns, ModelTypeRow(104).ParamCount);  // every table row is settable
    // The entry after the last one is a terminator with an empty name, no default and the value
    // 1.0. MUT_add_device_def checks for it, as the test after this one shows with a wrong value.
    EXPECT_STREQ(s[ns].name, "");
    EXPECT_EQ(s[ns].hasDefault, 0);
    EXPECT_EQ(s[ns].defaultValue, 1.0);
    double type = 0;
    for (int i = 0; i < ns; ++i) {
      EXPECT_EQ(s[i].hasDefault, 1);
      if (std::strcmp(s[i].name, "TYPE") == 0) type = s[i].defaultValue;
    }
    // The same record serves both polarities; only the default of TYPE turns its sign, -1 for
    // polarity 1 and +1 for polarity 0.
    EXPECT_EQ(type, polarity == 1 ? -1.0 : 1.0);
    auto names = [](const KitParamEntry* list, int n) {
      std::vector<std::string> v;
      for (int i = 0; i < n; ++i) v.emplace_back(list[i].name);
      return v;
    };
    // The order matters to readers of an instance: listedValues[2] is the device temperature (TKD)
    // and unlistedValues[2] the thermal voltage (VTHERM).
    EXPECT_EQ(names(l, nl), (std::vector<std::string>{"LEVEL", "MULT", "TKD"}));
    EXPECT_EQ(names(u, nu), (std::vector<std::string>{"LEVEL", "MULT", "VTHERM"}));
    std::free(s);
    std::free(l);
    std::free(u);
  }
}

TEST_F(KitBindingTest, BadSettableTerminatorIsReportedAndRegisteredAnyway) {
  Start();
  // A null definition is accepted and ignored.
  EXPECT_EQ(MUT_add_device_def(nullptr), 0);
  // Allocated as start-up allocates, since release frees what it holds.
  auto* entries = static_cast<KitParamEntry*>(std::calloc(2, sizeof(KitParamEntry)));
  entries[0] = {"X", 1, 0.0, {0, 0, 0}};
  // The terminator carries 2.0 where 1.0 is expected; this alone brings the message below.
  entries[1] = {"", 0, 2.0, {0, 0, 0}};
  auto* def = static_cast<KitDeviceDef*>(std::calloc(1, sizeof(KitDeviceDef)));
  def->kindKey = "XK";
  def->level = 7;
  def->typeId = 9999;
  def->settable = entries;
  def->settableCount = 1;
  // Emptied here so that the count of one below belongs to this registration.
  g_reports.clear();
  EXPECT_EQ(MUT_add_device_def(def), 0);
  EXPECT_EQ(g_messages.back(), "the number of default arguments is incorrect in device: XK level 7");
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].code, 0);
  EXPECT_EQ(g_reports[0].source, "MUT_add_device_def");
  // The wrong terminator is reported but does not refuse the entry: it becomes number 66 after the
  // 66 of start-up. From then on the registry owns def and entries, so the test does not free
  // them.
  EXPECT_EQ(KitRegistryCount(), 67);
  EXPECT_EQ(KitRegistryAt(66), def);
  // The operations pointer was null after calloc; registration filled it in.
  EXPECT_EQ(def->operations, &KitOperationsTable());
}

// ---------------------------------------------------------------- reports

TEST_F(KitBindingTest, KitReportsByCode) {
  // Five distinct texts, so that a wrong or exchanged argument shows in the result. Code 2, for
  // example, uses the first, second and fifth. The null ends the list.
  const char* a[] = {"a1", "a2", "a3", "a4", "a5", nullptr};
  struct Case {
    int code;
    char category;
    const char* text;
  };
  const Case cases[] = {
      {2, 'W', "Parameter a1 in a2 clipped to a5.\n"},
      {3, 'W', "Junction a2 (model a1) has negative effective width after scaling. Value set to 1.0e-9.\n"},
      {4, 'W', "Junction a2 (model a1) has negative effective length after scaling. Value set to 1.0e-9.\n"},
      {5, 'W', "a1"},
      {6, 'W', "Attempting to set read-only parameter a2 (model a1).\n"},
      {7, 'W', "Attempting to set unknown parameter a2 (model a1).\n"},
      {10, 'W', "Device a1 instance a2 is too hot (a3 K)\n"},
      {11, 'E', "Out of memory"},
      {8, 'E', "sk_report_to_simulator: Unknown error!\n"},
      {12, 'E', "sk_report_to_simulator: Unknown error!\n"},
  };
  // Each case must give exactly one shown text, with category and wording both right. Codes 8 and
  // 12 have no text of their own and fall to the "Unknown error" line.
  for (const Case& c : cases) {
    g_shown.clear();
    sk_report_to_simulator(c.code, a);
    ASSERT_EQ(g_shown.size(), 1u) << c.code;
    EXPECT_EQ(g_shown[0].first, c.category) << c.code;
    EXPECT_EQ(g_shown[0].second, c.text) << c.code;
  }
  g_shown.clear();
  sk_report_to_simulator(0, a);
  EXPECT_TRUE(g_shown.empty());
  // A kit text is never a format; missing arguments read as empty.
  const char* percent[] = {"%d %s%n", nullptr};
  sk_report_to_simulator(5, percent);
  EXPECT_EQ(g_shown.back().second, "%d %s%n");
  // The list ends after its first entry, so the second and fifth arguments of the clipping text
  // come out empty and nothing is read past the null.
  const char* one[] = {"only", nullptr};
  sk_report_to_simulator(2, one);
  EXPECT_EQ(g_shown.back().second, "Parameter only in  clipped to .\n");
  // The count of running reports is back at zero, so every report above, the unknown codes
  // included, has closed what it opened.
  EXPECT_EQ(KitReportsInProgress(), 0);
}

TEST_F(KitBindingTest, KitTextsReachTheMessageRoutineUnformatted) {
  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  // Without a sink the texts go on to the report host, where they become dialogs.
  SetKitReportSink(nullptr);
  const char* text[] = {"100%d done %s", nullptr};
  sk_report_to_simulator(5, text);
  // Code 11 has a fixed text and needs no arguments, so a null list is allowed.
  sk_report_to_simulator(11, nullptr);
  ASSERT_EQ(host.dialogs.size(), 2u);
  // rfind with position 0 is a test for the beginning of the string; the dialog may add text after
  // the kit's.
  EXPECT_EQ(host.dialogs[0].text.rfind("100%d done %s", 0), 0u);
  EXPECT_EQ(host.dialogs[0].caption, "OV11 Warning");
  EXPECT_EQ(host.dialogs[1].text.rfind("Out of memory", 0), 0u);
  EXPECT_EQ(host.dialogs[1].caption, "OV11 Error");
}

TEST_F(KitBindingTest, BindingReportsGoToTheInterfaceRoutines) {
  Start();
  // The fourth entry is a suffix that follows the device name directly: "dev" and ".x" give
  // "device dev.x" in the clipping text. The third is the refused value and the fifth the clipped
  // one.
  const char* a[] = {"P", "dev", "1.5", ".x", "2.0", nullptr};
  SK_report_to_simulator(2, a);
  SK_report_to_simulator(8, a);
  SK_report_to_simulator(11, nullptr);
  // Switches off the clipping report, so the call below adds nothing and the count stays at three.
  // TearDown switches it on again.
  SetKitClippingSwitch(0);
  SK_report_to_simulator(2, a);  // silent
  ASSERT_EQ(g_reports.size(), 3u);
  // The binding changes the kit's codes into its own report codes: 2 becomes 4, 8 becomes 3 and 11
  // becomes 2.
  EXPECT_EQ(g_reports[0].code, 4);
  EXPECT_EQ(g_reports[0].text, "Parameter P in device dev.x has been clipped to 2.0");
  EXPECT_EQ(g_reports[1].code, 3);
  EXPECT_EQ(
      g_reports[1].text,
      "Parameter 'P' of instance 'dev' cannot be set to 1.5, because this will change the topology of the "
      "device");
  EXPECT_EQ(g_reports[2].code, 2);
  EXPECT_EQ(g_reports[2].text, "Out of memory");
  // The source differs by code: the width and length reports pass on the first argument "P", while
  // the too-hot report names the routine.
  const struct {
    int code, reportCode;
    const char* source;
    const char* text;
  } more[] = {
      {3, 4, "P",
       "Effective width in mos device dev becomes negative or zero, value set to small positive (1.0e-9) "
       "value"},
      {4, 4, "P",
       "Effective length in mos device dev becomes negative or zero, value set to small positive (1.0e-9) "
       "value"},
      {10, 2, "SK_report_to_simulator", "Device P instance dev is too hot (1.5 K)"},
  };
  for (const auto& m : more) {
    SK_report_to_simulator(m.code, a);
    EXPECT_EQ(g_reports.back().code, m.reportCode) << m.code;
    EXPECT_EQ(g_reports.back().source, m.source) << m.code;
    EXPECT_EQ(g_reports.back().text, m.text) << m.code;
  }
  // An unknown code reports 0 and puts its text through the message routine instead.
  SK_report_to_simulator(9, a);
  EXPECT_EQ(g_reports.back().code, 0);
  EXPECT_NE(g_messages.back().find("unknown error"), std::string::npos);
  // A long text is cut at 1023 characters.
  std::string huge(5000, 'x');
  const char* big[] = {huge.c_str(), nullptr};
  SK_report_to_simulator(5, big);
  EXPECT_EQ(g_messages.back().size(), 1023u);
}

TEST_F(KitBindingTest, InfOrNanCheckReportsTenTimesThenFallsSilent) {
  Start();
  KitInstance* k = Make(202);
  ASSERT_NE(k, nullptr);
  KitInstanceObject* object = k->handles->instance;
  // One bad value and one bad derivative on different outputs, so that both kinds of line appear:
  // the first as "Branch 'I(A_K)'", the second as a count for 'Q(A_K)'.
  object->outputs[0].value = std::numeric_limits<double>::quiet_NaN();
  object->outputs[1].derivatives[0] = std::numeric_limits<double>::infinity();
  object->branches[0].value = 0.25;
  // No device name is passed, which is why the first line reads '<unknown>'.
  KitCheckFinite(object, "occ", nullptr);
  std::vector<std::string> lines;
  for (auto& s : g_shown) lines.push_back(s.second);
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{
          "<WARNING> Infinite or NaN values found for instance:\n          '<unknown>' occurrence 'occ' "
          "(model 'JUNCAP')\n",
          "          Branch 'I(A_K)'", "\n", "          1 derivatives of branch 'Q(A_K)'", "\n",
          "          Input parameters. Voltages between positive and negative node:\n          "
          "Pos.Node             Neg.Node                    Voltage\n",
          std::string(10, ' ') + "A" + std::string(20, ' ') + "K" + std::string(23, ' ') + "2.50000e-01\n",
          "\n"}));
  // Together with the call above this makes ten. The tenth ends with the closing notice, and the
  // eleventh below prints nothing.
  for (int call = 2; call <= 10; ++call) {
    g_shown.clear();
    KitCheckFinite(object, "occ", "dev");
  }
  EXPECT_EQ(
      g_shown.back().second,
      "<WARNING> This warning was given 10 times. Following occurrences will not be given anymore.\n\n");
  g_shown.clear();
  KitCheckFinite(object, "occ", "dev");
  EXPECT_TRUE(g_shown.empty());
  FreeKitInstance(nullptr, k);
}

// ---------------------------------------------------------------- callbacks

TEST_F(KitBindingTest, JunctionLimiting) {
  const double is = 1e-14, c = 0.025, gm = 1e-12;
  {  // No saturation current: no current, the floor conductance.
    // The current starts at 1 so that the expected 0 has to be written by the routine and cannot
    // be left over.
    double v = 0.7, offset = 0, g = 0, i = 1;
    int limited = 0;
    KitJunctionLimit(0, &v, 0, c, &offset, &g, 0.42, gm, 0, 0, 5, &limited, &i);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(g, gm);
  }
  {  // Iteration 1: no limiting, the ideal diode.
    double v = 0.6, offset = 0, g = 0, i = 0;
    int limited = 0;
    KitJunctionLimit(is, &v, 0, c, &offset, &g, 0.42, gm, 0, 0, 1, &limited, &i);
    EXPECT_EQ(limited, 0);
    EXPECT_DOUBLE_EQ(i, is * (std::exp(0.6 / c) - 1));
    // The slope of IS*(exp(v/c) - 1) is IS*exp(v/c)/c, which equals (i + IS)/c. The offset below
    // is the current at zero volts of the tangent through this point.
    EXPECT_DOUBLE_EQ(g, (i + is) / c);
    EXPECT_DOUBLE_EQ(offset, i - 0.6 * g);
  }
  {  // From below the critical voltage a jump lands on half of it.
    double v = 2.0, offset = 0, g = 0, i = 0;
    int limited = 0;
    // The previous voltage 0 lies below the critical 0.42, and iteration 2 permits limiting, so
    // the jump to 2.0 is replaced by 0.42 / 2 = 0.21.
    KitJunctionLimit(is, &v, 0, c, &offset, &g, 0.42, gm, 0, 0, 2, &limited, &i);
    EXPECT_EQ(limited, 1);
    EXPECT_DOUBLE_EQ(v, 0.21);
    EXPECT_DOUBLE_EQ(i, is * (std::exp(0.21 / c) - 1));
  }
  {  // Above the exponent window a step is held to 1.5569142874267 thermal voltages.
    double v = 0.75, offset = 0, g = 0, i = 0;
    int limited = 0;
    // The step from 0.7 to 0.75 is two thermal voltages of 0.025. It is cut to about 1.557 of
    // them, 0.0389, so the voltage ends near 0.7389.
    KitJunctionLimit(is, &v, 0.7, c, &offset, &g, 0.42, gm, 0, 0, 2, &limited, &i);
    EXPECT_EQ(limited, 1);
    EXPECT_NEAR(v, 0.7 + 1.5569142874267 * c, 1e-12);
    // Disabled: unchanged.
    double w = 0.75;
    limited = 0;
    // The 1 after the minimum conductance turns limiting off. The same step as above passes
    // unchanged and the flag stays 0.
    KitJunctionLimit(is, &w, 0.7, c, &offset, &g, 0.42, gm, 1, 0, 2, &limited, &i);
    EXPECT_EQ(w, 0.75);
    EXPECT_EQ(limited, 0);
  }
  {  // The reverse bound of the limit flag.
    double v = -3.0, offset = 0, g = 0, i = 0;
    int limited = 0;
    // With the second flag set, the fall from 0.1 to -3.0 is stopped ten thermal voltages below
    // the previous voltage: 0.1 - 0.25 = -0.15.
    KitJunctionLimit(is, &v, 0.1, c, &offset, &g, 0.42, gm, 0, 1, 2, &limited, &i);
    EXPECT_DOUBLE_EQ(v, 0.1 - 10 * c);
  }
  // The charge form reads IS, 1/b and the critical voltage from the record.
  KitJunctionRecord junction;
  KitJunctionSetup(0, is, 2.0, 1 / c, 0.5, &junction);
  EXPECT_EQ(junction.referenceCurrent, 2e-7);
  // 0.025 * ln(2e-7 / 1e-14 + 1) is about 0.4203, the value that the blocks above pass rounded as
  // 0.42.
  EXPECT_NEAR(junction.criticalVoltage, c * std::log(2e-7 / is + 1), 1e-12);
  // The last two entries start at 9, so the 0 expected in result[4] shows that the routine wrote
  // it.
  double v = 0.3, result[6] = {0, 0, 0, 0, 9, 9};
  int limited = 0;
  KitJunctionLimitCharge(&v, 0, 0, 0, 0, 1, &limited, &junction, result);
  const double i = is * (std::exp(0.3 / c) - 1), g = (i + is) / c;
  EXPECT_DOUBLE_EQ(result[0], i);
  EXPECT_DOUBLE_EQ(result[2], g);
  // The charge has two parts: the conductance times the voltage with the factors 0.5 and c, and
  // 2.0 times i/IS. The 2.0 and the 0.5 are those given to KitJunctionSetup.
  EXPECT_DOUBLE_EQ(result[3], 0.3 * g * 0.5 * c + 2.0 * i / is);
  EXPECT_EQ(result[4], 0);
}

TEST_F(KitBindingTest, CriticalVoltageStepLimitAndExponentials) {
  double vc = 0;
  KitCriticalVoltage(1e-14, 0, 0.025, &vc);
  EXPECT_NEAR(vc, 0.420281, 1e-6);
  // Without a saturation current the logarithm has no meaning, and the fixed value 0.5 is given.
  KitCriticalVoltage(0, 0, 0.025, &vc);
  EXPECT_EQ(vc, 0.5);

  // The first iteration leaves both voltages alone. Later a step is held to 5 volts either way:
  // from 1.0 towards 7.5 it stops at 6.0, from 0.0 towards -6.0 at -5.0.
  for (int iteration : {1, 2}) {
    double up = 7.5, down = -6.0;
    int limited = 0;
    KitVoltageStepLimit(&up, 1.0, 0, iteration, &limited);
    KitVoltageStepLimit(&down, 0.0, 0, iteration, &limited);
    EXPECT_EQ(up, iteration == 1 ? 7.5 : 6.0);
    EXPECT_EQ(down, iteration == 1 ? -6.0 : -5.0);
    EXPECT_EQ(limited, iteration == 1 ? 0 : 1);
  }

  // The overflow reports below go through the bound interface, so the binding must be running from
  // here on.
  Start();
  double value = 0, derivative = 0;
  // The limit itself still counts as in range: value and derivative agree and nothing is reported.
  MUT_pstar_exp(87.4237, 0, &value, &derivative);
  EXPECT_EQ(value, limited_exp(87.4237));
  EXPECT_EQ(derivative, value);
  EXPECT_NEAR(value, 9.2818e37, 1e33);
  EXPECT_TRUE(g_reports.empty());
  // Just above the limit the value stays at its largest, the derivative drops to 0 and a report is
  // sent, so the result remains finite.
  MUT_pstar_exp(87.4238, 0, &value, &derivative);
  EXPECT_EQ(value, limited_exp(87.4237));
  EXPECT_EQ(derivative, 0);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].code, 1);
  EXPECT_EQ(g_reports[0].source, "MUT_pstar_exp");
  EXPECT_EQ(g_reports[0].text, "Overflow in exponent");

  double r[5] = {1, 1, 1, 1, 1};
  // The exponent is 2.0 * 44 = 88, just above 87.4237. The routine returns 5, holds the value and
  // clears the derivatives, which started at 1.
  KitExpCoefficients over{2.0, 1.0};
  EXPECT_EQ(MUT_pstar_explim(44.0, &over, r), 5);
  EXPECT_EQ(r[0], 9.281763e37);
  EXPECT_EQ(r[1] + r[2] + r[3] + r[4], 0);
  EXPECT_EQ(g_reports.back().source, "MUT_pstar_explim");
  // The exponent is 2.0 * 1.0 = 2. The first two derivatives bring factors 2 and 4, and the 0.5
  // enters the last two entries, the final one being 0.5e + 1.0e = 1.5e.
  KitExpCoefficients normal{2.0, 0.5};
  EXPECT_EQ(MUT_pstar_explim(1.0, &normal, r), 0);
  const double e = std::exp(2.0);
  EXPECT_DOUBLE_EQ(r[0], e);
  EXPECT_DOUBLE_EQ(r[1], 2 * e);
  EXPECT_DOUBLE_EQ(r[2], 4 * e);
  EXPECT_DOUBLE_EQ(r[3], e * 0.5);
  EXPECT_DOUBLE_EQ(r[4], e * 0.5 + e * 2 * 0.5);
}

TEST_F(KitBindingTest, SmallServices) {
  double t1 = 0, t2 = 0;
  int inside = 1;
  KitDeviceTemperatures(200, 50, 30, 50, -50, 250, &t1, &t2);
  // The inputs are in degrees Celsius and the results in kelvin: 523.15 K is 250 degrees and
  // 303.15 K is 30.
  EXPECT_DOUBLE_EQ(t1, 523.15);
  EXPECT_DOUBLE_EQ(t2, 303.15);
  KitDeviceTemperaturesFlagged(200, 50, 30, 50, -50, 250, &t1, &t2, &inside);
  EXPECT_EQ(inside, 0);
  KitDeviceTemperaturesFlagged(20, 5, 30, 0, -50, 250, &t1, &t2, &inside);
  EXPECT_EQ(inside, 1);

  // Each pair holds the default for one polarity first and for the other second. Mask 0x1 takes
  // the first values and gives polarity 85, 0x2 the second and gives 170; 0x4 matches neither and
  // returns 4.
  const KitDefaultPair defaults[2] = {{1.0, -1.0}, {3.0, 4.0}};
  int polarity = 0;
  double values[2] = {0, 0};
  EXPECT_EQ(KitDefaultsByPolarity(0x1, 0x1, 0x2, 2, defaults, &polarity, values), 0);
  EXPECT_EQ(polarity, 85);
  EXPECT_EQ(values[0], 1.0);
  EXPECT_EQ(KitDefaultsByPolarity(0x2, 0x1, 0x2, 2, defaults, &polarity, values), 0);
  EXPECT_EQ(polarity, 170);
  EXPECT_EQ(values[1], 4.0);
  EXPECT_EQ(KitDefaultsByPolarity(0x4, 0x1, 0x2, 2, defaults, &polarity, values), 4);

  KitIntList list;
  // Twelve appends go past the first growth steps of the list; the capacity then stands at 20, so
  // storage grows in blocks and not by single entries.
  for (int i = 0; i < 12; ++i) ASSERT_EQ(KitListAppend(&list, i), 0);
  EXPECT_EQ(list.capacity, 20);
  // Removal closes the gap: the entries after it move down by one, so items[3] is now 4, and the
  // freed last place is cleared. Removing 99, which is not in the list, changes nothing.
  KitListRemove(&list, 3);
  KitListRemove(&list, 99);
  EXPECT_EQ(list.count, 11);
  EXPECT_EQ(list.items[3], 4);
  EXPECT_EQ(list.items[11], 0);
  std::free(list.items);
  KitPointerList pointers;
  int x = 0, y = 0;
  KitListAppend(&pointers, &x);
  KitListAppend(&pointers, &y);
  KitListRemove(&pointers, &x);
  EXPECT_EQ(pointers.count, 1);
  EXPECT_EQ(pointers.items[0], &y);
  std::free(pointers.items);

  KitOutputRecord outputs[3] = {{5, nullptr}, {6, nullptr}, {7, nullptr}};
  double block[6] = {1, 1, 1, 1, 1, 1};
  const std::int32_t which[] = {2};
  // Clears just the outputs named in the index list. With 2 derivatives per output, output 2 owns
  // the block from 2 * 2 = 4, so entries 4 and 5 become 0 while entry 3 and the other outputs keep
  // their values.
  KitClearOutputs(outputs, 1, which, block, 2);
  EXPECT_EQ(outputs[2].value, 0);
  EXPECT_EQ(outputs[2].derivatives, block + 4);
  EXPECT_EQ(block[4] + block[5], 0);
  EXPECT_EQ(block[3], 1);
  EXPECT_EQ(outputs[1].value, 6);
}

// ---------------------------------------------------------------- instances

TEST_F(KitBindingTest, Juncap2InstanceTakesModelAndLineValuesByName) {
  Start();
  KitInstance* k = nullptr;
  EXPECT_EQ(NewKitInstance(nullptr, 203, "JUNCAP", &k), 3);
  EXPECT_EQ(k, nullptr);
  // This call answers 10, not 0, and still hands over an instance with version and type filled in,
  // which the caller must free.
  ASSERT_EQ(AllocKitInstance(nullptr, 202, "JUNCAP", &k), 10);
  EXPECT_EQ(k->version, 4);
  EXPECT_EQ(k->typeId, 202);
  FreeKitInstance(nullptr, k);
  FreeKitInstance(nullptr, nullptr);

  k = Make(202);
  ASSERT_NE(k, nullptr);
  EXPECT_STREQ(k->name, "JUNCAP");
  EXPECT_EQ(k->minimumConductance, 1e-15);
  // The type has two terminals, so asking for a third is refused with 15.
  EXPECT_EQ(ConnectKitTerminals(k, 3), 15);
  // The map is shifted by one: its first entry stands for kit node -1, and kit node n is found at
  // n + 1.
  EXPECT_EQ(k->handles->nodeMap[0], -1);  // kit node -1
  EXPECT_EQ(k->handles->nodeMap[1], 0);
  EXPECT_EQ(k->handles->nodeMap[2], 1);
  EXPECT_STREQ(k->handles->noiseGroupNames[0], "Iak");
  EXPECT_STREQ(k->handles->noiseSourceNames[0], "Ids");
  EXPECT_EQ(k->handles->instance->limiting->referenceCurrent, 2e-7);
  EXPECT_EQ(k->handles->instance->limiting->junctionLimit != nullptr, true);

  // A model of type 105 with TRJ changed; the device line gives AB and leaves
  // LS not given.
  ModelRecord model;
  model.Init(105);
  model.Allocate(0, 105);
  model.SetDefaults();
  const int trj = ModelParamIndex(105, "TRJ");
  const int ab = ModelParamIndex(105, "AB");
  ASSERT_GE(trj, 0);
  ASSERT_GE(ab, 0);
  model.ModelValues[static_cast<std::size_t>(trj)] = 35.0;
  model.ModelValues[static_cast<std::size_t>(ab)] = 1e-12;
  // One entry per parameter flagged kParamKitInstance, in the order of the list. Entries other
  // than AB hold 99.0 but are marked not given, so a 99 in the kit would betray an ignored mark.
  std::vector<KitLineValue> line;
  for (int i = 0; i < ListedParamCount(105); ++i)
    if (ModelParamRecord(105, i)->Flags & kParamKitInstance)
      line.push_back({i == ab ? 4e-12 : 99.0, i == ab});
  // The index -1 pushes all parameters. A value given on the line comes first, and otherwise the
  // model's value is taken, as TRJ and LS show.
  EXPECT_EQ(PushKitParameters(k, &model, line, -1), 0);
  EXPECT_EQ(k->settableValues[SettableIndex(k, "TRJ")], 35.0);
  EXPECT_EQ(k->settableValues[SettableIndex(k, "AB")], 4e-12);  // the line wins
  EXPECT_EQ(k->settableValues[SettableIndex(k, "LS")], model.ModelValues[ModelParamIndex(105, "LS")]);

  // One parameter pushed alone.
  model.ModelValues[static_cast<std::size_t>(trj)] = 40.0;
  // Naming one index pushes that parameter alone, and no line values are needed.
  EXPECT_EQ(PushKitParameters(k, &model, {}, trj), 0);
  EXPECT_EQ(k->settableValues[SettableIndex(k, "TRJ")], 40.0);

  // Scaling: a not-given value takes its default; one ulp above the marker is
  // a value like any other.
  const int dta = SettableIndex(k, "DTA");
  const int imax = SettableIndex(k, "IMAX");
  k->settableValues[dta] = kKitNotGiven;
  // The marker for "not given" is compared exactly, so the next representable number above it must
  // survive scaling untouched.
  const double aboveMarker = std::nextafter(kKitNotGiven, std::numeric_limits<double>::infinity());
  k->settableValues[imax] = aboveMarker;
  KitAnalysisContext context;
  context.temperature = 50.0;
  EXPECT_EQ(MIN_scale_device_parameters(k, &context), 0);
  EXPECT_EQ(GetKitEvalContext(&context)[0], 50.0);
  EXPECT_EQ(k->settableValues[dta], k->definition->settable[dta].defaultValue);
  EXPECT_EQ(k->settableValues[imax], aboveMarker);
  EXPECT_EQ(k->handles->instance->limiting->scaledValue, 1.7e36);
  EXPECT_EQ(k->listedValues[0], 200);     // LEVEL from the model
  EXPECT_EQ(k->listedValues[2], 323.15);  // the device temperature
  // The thermal voltage kT/q at 50 degrees, about 0.02785 V, worked out with the kit's own
  // constants.
  EXPECT_NEAR(k->unlistedValues[2], 1.3806226e-23 * 323.15 / 1.6021918e-19, 1e-12);

  // The model record shows what the kit holds.
  model.ModelValues[static_cast<std::size_t>(trj)] = 0;
  ReadBackKitModelValues(k, &model);
  EXPECT_EQ(model.ModelValues[static_cast<std::size_t>(trj)], 40.0);
  EXPECT_EQ(model.ModelValues[static_cast<std::size_t>(ModelParamIndex(105, "IMAX"))], aboveMarker);

  // Start values: n-type, as the kit gives them.
  ASSERT_EQ(k->branchCounts[0], 1);
  EXPECT_EQ(k->voltages[0].present, 0.0);
  EXPECT_EQ(k->voltages[0].kind, kKitVoltageDifference);
  EXPECT_EQ(k->voltages[0].posPosition, 0);
  EXPECT_EQ(k->voltages[0].negPosition, 1);
  EXPECT_EQ(k->branches[1].number, 1);  // terminator
  EXPECT_STREQ(k->branches[1].name, "");
  const double starts[] = {0.0, 0.6, 0.3};
  // Codes 240, 241 and 242 pick the start values 0.0, 0.6 and 0.3. The order ends with 240 to show
  // that the voltage also goes back to 0 after other choices.
  for (int code : {241, 242, 240}) {
    SelectKitStartValues(k, code);
    EXPECT_EQ(k->voltages[0].present, starts[code - 240]);
  }
  FreeKitInstance(nullptr, k);
}

TEST_F(KitBindingTest, StartValueSignRule) {
  Start();
  // TYPE decides the sign of the start values when it is 1 or -1, and for any value between the
  // type's polarity does: 0.2 on the p-type 201 gives -1, while 0.0 on 202 gives +1.
  struct Case {
    int typeId;
    double type;  // TYPE set on the model before the topology; NaN: left alone
    double sign;
  };
  const Case cases[] = {
      {201, std::nan(""), -1},  // JC_1 is p-type, its TYPE default -1
      {201, 1.0, +1},           // a p-type device whose model sets TYPE = 1
      {201, 0.2, -1},           // in between: the type's polarity
      {202, -1.0, -1},          {202, 0.0, +1}, {1094, std::nan(""), +1},  // MOS without TYPE: polarity
      {1194, std::nan(""), -1},
  };
  for (const Case& c : cases) {
    KitInstance* k = nullptr;
    ASSERT_EQ(NewKitInstance(nullptr, c.typeId, "X", &k), 0);
    // TYPE has to be set before the topology is made, because the signed start values are formed
    // there. NaN leaves the default; it is tested with isnan, since NaN equals nothing.
    if (!std::isnan(c.type)) {
      EXPECT_EQ(SetKitParameter(k, "type", c.type, 0), 0);
    }
    ASSERT_EQ(SetUpKitTopology(k), 0);
    // The remainder picks the second branch where there is one and the first where the instance
    // has a single branch.
    const kitlib::KitBranch& kb = k->handles->instance->branches[1 % k->branchCounts[0]];
    const BranchDescription& bd = k->branches[1 % k->branchCounts[0]];
    EXPECT_EQ(bd.start[1], c.sign * kb.start[1]) << c.typeId << " " << c.type;
    EXPECT_EQ(k->voltages[1 % k->branchCounts[0]].present, c.sign * kb.start[0]);
    FreeKitInstance(nullptr, k);
  }
}

TEST_F(KitBindingTest, RefusedParametersGiveEightWithTheirTexts) {
  Start();
  KitInstance* k = Make(754);  // Mextram: RCBLI decides an internal node
  ASSERT_NE(k, nullptr);
  // RCBLI decides whether an internal node exists, so it is fixed once the topology is made. The
  // name is written in lower case and is still recognised.
  EXPECT_EQ(SetKitParameter(k, "rcbli", 1.0, 0), 8);
  ASSERT_FALSE(g_reports.empty());
  EXPECT_EQ(g_reports.back().code, 3);
  EXPECT_EQ(g_reports.back().source, "SK_report_to_simulator");
  EXPECT_EQ(g_reports.back().text,
            "Parameter 'rcbli' of instance 'TNS' cannot be set to 1.000000e+00, because this will change the "
            "topology of the device");
  // A value out of range is refused with the same code 8, but its text goes to the message routine
  // and not to the report routine.
  EXPECT_EQ(SetKitParameter(k, "MULT", -2.0, 0), 8);
  EXPECT_EQ(g_messages.back(), "Parameter 'MULT' of instance 'TNS' cannot be set to -2.000000e+00.\n");
  // The counts are kept so that the next two refusals can be shown to be silent: the code 8 alone
  // tells the caller.
  const std::size_t messages = g_messages.size(), reports = g_reports.size();
  EXPECT_EQ(SetKitParameter(k, "NOSUCH", 1.0, 0), 8);  // unknown: no text
  EXPECT_EQ(SetKitParameter(k, "TKD", 1.0, 0), 8);     // not settable
  EXPECT_EQ(g_messages.size(), messages);
  EXPECT_EQ(g_reports.size(), reports);
  EXPECT_EQ(SetKitParameter(k, "mult", 2.0, 0), 0);
  // Mextram's five internal nodes follow its four terminals.
  EXPECT_EQ(k->terminalCount, 4);
  // One entry for kit node -1, four terminals and five internal nodes make 10. The terminals take
  // numbers 0 to 3, so the first internal node, at position 5, gets 4.
  EXPECT_EQ(k->handles->nodeMapCount, 10);
  EXPECT_EQ(k->handles->nodeMap[5], 4);
  FreeKitInstance(nullptr, k);
}

TEST_F(KitBindingTest, InstanceCreationOutOfMemoryGivesOneWithoutLeaks) {
  Start();
  int successes = 0;
  // Moves the failing allocation one place further each round, through the creation and then the
  // topology.
  for (int allowed = 0; allowed < 30; ++allowed) {
    FailKitAllocationsAfter(allowed);
    KitInstance* k = nullptr;
    int code = NewKitInstance(nullptr, 754, "TNS", &k);
    if (code == 0) code = SetUpKitTopology(k);
    // Switched off before the checks and the release, so the rest of the round runs with working
    // memory. A failed creation may leave k null, which FreeKitInstance accepts.
    FailKitAllocationsAfter(-1);
    EXPECT_TRUE(code == 0 || code == 1 || code == 15) << allowed << " " << code;
    if (code == 0) ++successes;
    FreeKitInstance(nullptr, k);
  }
  // At least one budget was large enough for the whole sequence, so the rounds reached past its
  // last allocation.
  EXPECT_GT(successes, 0);
}

TEST_F(KitBindingTest, SurrogatePhysicsIsFiniteAndHandCheckable) {
  Start();
  KitAnalysisContext context;
  context.temperature = 27.0;
  KitInstance* d = Make(202);
  ASSERT_NE(d, nullptr);
  // Scaling fills in the defaults and the temperature quantities that the evaluation below reads.
  MIN_scale_device_parameters(d, &context);
  KitInstanceObject* diode = d->handles->instance;
  diode->branches[0].value = 0.6;
  ASSERT_EQ(diode->Evaluate(GetKitEvalContext(&context), 0x1F, nullptr), 0);
  // About 0.02586 V at 27 degrees, so 0.6 V is some 23 thermal voltages, well below the exponent
  // limit of 87.4237.
  const double vt = 1.3806226e-23 * 300.15 / 1.6021918e-19;
  EXPECT_NEAR(diode->outputs[0].value, 1e-14 * (std::exp(0.6 / vt) - 1), 1e-18);
  EXPECT_NEAR(diode->outputs[0].derivatives[0], 1e-14 * std::exp(0.6 / vt) / vt, 1e-16);
  EXPECT_EQ(diode->operatingPoint[1], diode->outputs[0].value);

  // A Mextram core in forward operation: the transport current through the
  // program's guarded exponential; a bias that overflows it is reported.
  KitInstance* q = Make(754);
  ASSERT_NE(q, nullptr);
  MIN_scale_device_parameters(q, &context);
  KitInstanceObject* bjt = q->handles->instance;
  bjt->branches[0].value = 0.65;  // vb2e1
  bjt->branches[1].value = -1.0;  // vb2c2
  ASSERT_EQ(bjt->Evaluate(GetKitEvalContext(&context), 0x0F, nullptr), 0);
  EXPECT_NEAR(bjt->outputs[0].value, 1e-14 * (std::exp(0.65 / vt) - std::exp(-1.0 / vt)), 1e-15);
  EXPECT_TRUE(g_reports.empty());  // rescaling keeps the topology parameters as they are
  // 3.0 V is about 116 thermal voltages, above the limit. The guarded exponential reports it and
  // holds its value, so the current stays finite.
  bjt->branches[0].value = 3.0;
  bjt->Evaluate(GetKitEvalContext(&context), 0x0F, nullptr);
  ASSERT_FALSE(g_reports.empty());
  EXPECT_EQ(g_reports.back().source, "MUT_pstar_exp");
  EXPECT_TRUE(std::isfinite(bjt->outputs[0].value));
  FreeKitInstance(nullptr, q);

  // Too hot: the kit's report reaches the user as a warning.
  context.temperature = 400.0;
  MIN_scale_device_parameters(d, &context);
  ASSERT_FALSE(g_shown.empty());
  EXPECT_EQ(g_shown.back(),
            (std::pair<char, std::string>('W', "Device juncap200 instance JUNCAP is too hot (673.15 K)\n")));
  // Emptied, and the temperature put back to 27, so that the check at the end concerns the MOS
  // evaluation alone.
  g_shown.clear();
  context.temperature = 27.0;

  KitInstance* m = Make(1094);
  ASSERT_NE(m, nullptr);
  KitInstanceObject* mos = m->handles->instance;
  mos->branches[0].value = 2.0;  // vds
  mos->branches[1].value = 1.5;  // vgs
  ASSERT_EQ(mos->Evaluate(GetKitEvalContext(&context), 0x2F, nullptr), 0);
  // A square law in saturation: half of 1e-4 times the square of an overdrive of 1 V gives 5e-5,
  // and its slope with respect to the gate voltage is 1e-4 * 1 = 1e-4.
  EXPECT_DOUBLE_EQ(mos->outputs[0].value, 1e-4 / 2 * 1.0);
  EXPECT_DOUBLE_EQ(mos->outputs[0].derivatives[1], 1e-4);
  for (const kitlib::KitNoiseSource& s : mos->noiseSources) EXPECT_TRUE(std::isfinite(s.value));
  EXPECT_TRUE(g_shown.empty());  // nothing non-finite
  FreeKitInstance(nullptr, d);
  FreeKitInstance(nullptr, m);
}

}  // namespace
