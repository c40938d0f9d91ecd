/*
 * Checks how a CThread keeps device records in one list per family and what its calls over those
 * lists do. The tests put counted records into families through one helper, run an operation of
 * the list or of the whole context, then walk the links or read marks, sums and totals back.
 * Deletions are seen through a global counter, and item bindings through a global map, so a test
 * that uses either resets it first. Callback and binding registrations outlive a CThread, so the
 * tests that make them replace them with empty ones afterwards.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/devices/record_bases.h"

namespace orvx {

namespace {

// Shared by the tests of this file and never reset by itself: a test sets it to 0 directly before
// the call it measures, because records deleted earlier have counted too.
int g_deleted = 0;
struct CountedDevice : CTwoTerminalDevice {
  ~CountedDevice() override { ++g_deleted; }
};

// The header pointer is set by hand before the record is listed, and ExpectConsistent later
// compares it with the header it walks. While listed, the record is left to the context's own
// clean-up; after RemoveDevice the test has to delete it.
CountedDevice* Add(CThread& t, int family) {
  auto* d = new CountedDevice();
  d->header = &t.families[family];
  t.families[family].AddDevice(d);
  return d;
}

// One forward walk proves both directions: at each record the back link must equal the record
// visited before. On an empty list the loop does not run, so Last() has to be null and count 0.
// The slot checks demand that a header points at its own head and tail, which a header copied byte
// for byte from another would fail.
void ExpectConsistent(const CDeviceHeader& h) {
  int n = 0;
  const CDevice* previous = nullptr;
  for (const CDevice* r = h.First(); r; r = CDeviceHeader::Next(r)) {
    EXPECT_EQ(r->previous, previous);
    EXPECT_EQ(r->header, &h);
    previous = r;
    ++n;
  }
  EXPECT_EQ(h.Last(), previous);
  EXPECT_EQ(h.count, n);
  EXPECT_EQ(h.headSlot, &h.head);
  EXPECT_EQ(h.tailSlot, &h.tail);
}

TEST(engine_context_families, TableOrderNamesAndLoadPositions) {
  const auto& table = FamilyTable();
  // These texts are compared letter for letter, odd spellings included, so correcting a name in
  // the table makes the test fail.
  const std::map<int, std::string> named = {
      {0, "Resistor"},     {6, "Sine source"}, {41, "Spice Source"},    {47, "Flip FLop"},
      {62, "SPDTS witch"}, {63, "DPST witch"}, {66, "Loop Gain Probe"},
  };
  CThread t;
  std::set<int> positions;
  int loading = 0;
  for (int i = 0; i < kFamilyCount; ++i) {
    EXPECT_EQ(table[i].index, i);
    EXPECT_STREQ(t.allFamilies[i]->displayName, table[i].displayName);
    EXPECT_EQ(t.allFamilies[i]->owner, &t);
    if (table[i].loadPosition != kNoLoadPosition) {
      ++loading;
      positions.insert(table[i].loadPosition);
    }
  }
  for (const auto& [i, name] : named) EXPECT_EQ(table[i].displayName, name);
  // 46 loading families, 46 distinct positions, smallest 0 and largest 45 together prove that the
  // load order is 0 to 45 without a gap or a duplicate. A new loading family has to extend the
  // range and these numbers.
  EXPECT_EQ(loading, 46);
  EXPECT_EQ(positions.size(), 46u);
  EXPECT_EQ(*positions.begin(), 0);
  EXPECT_EQ(*positions.rbegin(), 45);
  EXPECT_EQ(table[kFamDiode].loadPosition, 0);
  EXPECT_EQ(table[kFamResistor].loadPosition, 39);
  EXPECT_EQ(table[kFamLoopGainProbe].loadPosition, 45);
  EXPECT_EQ(table[kFamMutualInductor].loadPosition, kNoLoadPosition);
}

TEST(engine_context_families, AddRemoveKeepsLinksConsistent) {
  CThread t;
  CDeviceHeader& h = t.families[kFamResistor];
  CountedDevice* a = Add(t, kFamResistor);
  CountedDevice* b = Add(t, kFamResistor);
  CountedDevice* c = Add(t, kFamResistor);
  ExpectConsistent(h);
  // RemoveDevice returns the record that followed the removed one, so a walk can go on while it
  // removes: taking b out of a, b, c gives c, and taking out the last one gives null.
  EXPECT_EQ(h.RemoveDevice(b), c);
  EXPECT_EQ(h.First(), a);
  EXPECT_EQ(h.Last(), c);
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->previous, a);
  EXPECT_EQ(b->next, nullptr);
  EXPECT_EQ(b->previous, nullptr);
  EXPECT_FALSE(b->IsListed());
  EXPECT_TRUE(c->IsListed());
  ExpectConsistent(h);
  h.RemoveDevice(a);
  EXPECT_EQ(h.RemoveDevice(c), nullptr);
  EXPECT_EQ(h.First(), nullptr);
  EXPECT_EQ(h.Last(), nullptr);
  EXPECT_EQ(h.count, 0);
  // Null records are ignored.
  h.AddDevice(nullptr);
  EXPECT_EQ(h.RemoveDevice(nullptr), nullptr);
  EXPECT_EQ(h.count, 0);
  // Removal unlinks a record without deleting it, so the three are freed here.
  delete a;
  delete b;
  delete c;
}

TEST(engine_context_families, TakeOverMovesTheWholeList) {
  CThread t;
  Add(t, kFamResistor);
  Add(t, kFamResistor);
  CDeviceHeader& target = t.setAside[0];
  target.TakeOverDevices(t.families[kFamResistor]);
  EXPECT_EQ(t.families[kFamResistor].count, 0);
  EXPECT_EQ(t.families[kFamResistor].First(), nullptr);
  EXPECT_EQ(t.families[kFamResistor].Last(), nullptr);
  EXPECT_EQ(target.count, 2);
  ExpectConsistent(target);
  ExpectConsistent(t.families[kFamResistor]);
  // Taking over must not delete anything; the counter starts here so that the 2 below comes from
  // DeleteAllDevices alone.
  g_deleted = 0;
  target.DeleteAllDevices();
  EXPECT_EQ(g_deleted, 2);
  EXPECT_EQ(target.count, 0);
  EXPECT_EQ(target.First(), nullptr);
}

std::vector<std::pair<int, int>> g_linkCalls;

TEST(engine_context_families, NodeLinksOnlyForFamiliesWithRecordsAndEmptySlots) {
  FamilyOperations ops;
  ops.declareNodeLinks = [](CDeviceHeader& h, int pass) {
    g_linkCalls.emplace_back(static_cast<CFamilyHeader&>(h).familyIndex, pass);
  };
  for (int f : {kFamResistor, kFamCapacitor, kFamInductor, kFamDiode}) RegisterFamilyOperations(f, ops);
  CThread t;
  // The inductor is added before the resistor, yet the expected calls list the resistor first: the
  // order is that of the families, not of the additions. The diode has a callback but no record
  // and is therefore not called.
  Add(t, kFamInductor);
  Add(t, kFamResistor);
  Add(t, kFamCapacitor);  // capacitors never report node links
  g_linkCalls.clear();
  t.DeclareAllNodeLinks(1);
  EXPECT_EQ(g_linkCalls, (std::vector<std::pair<int, int>>{{kFamResistor, 1}, {kFamInductor, 1}}));
  for (int f : {kFamResistor, kFamCapacitor, kFamInductor, kFamDiode}) RegisterFamilyOperations(f, {});

  // Families that load nothing: the loop-gain probe and timer set-up return 0.
  Add(t, kFamLoopGainProbe);
  Add(t, kFamTimer);
  EXPECT_EQ(t.families[kFamLoopGainProbe].LoadDevices(), 0);
  EXPECT_EQ(t.families[kFamLoopGainProbe].SetupDevices(), 0);
  EXPECT_EQ(t.families[kFamTimer].SetupDevices(), 0);
  // A kit family with records cannot run without the kit, and says so.
  Add(t, 9);
  // The failure is a return code with its text left in ErrorText.
  EXPECT_EQ(t.families[9].LoadDevices(), kErrMessageReady);
  EXPECT_NE(t.ErrorText.find("Mextram"), std::string::npos);
}

TEST(engine_context_families, NoiseTotals) {
  CThread t;
  t.families[kFamResistor].noiseTotal = 1.5;
  t.families[kFamDiode].noiseTotal = 2.0;
  t.families[kFamInductor].noiseTotal = 8.0;  // no records: not counted
  Add(t, kFamResistor);
  Add(t, kFamDiode);
  // 1.5 + 2.0 = 3.5; the inductor's 8.0 stays out because its list is empty. These values are
  // exact in binary, so plain equality is enough.
  EXPECT_EQ(t.SumFamilyNoise(), 3.5);
  t.ClearFamilyNoise();
  EXPECT_EQ(t.SumFamilyNoise(), 0.0);
}

TEST(engine_context_families, MarksSurviveTheMaskOfTheEveryRecordBit) {
  CThread t;
  CountedDevice* r = Add(t, kFamResistor);
  CountedDevice* d = Add(t, kFamDiode);
  t.MarkDeviceValues(r, 1);
  t.MarkDeviceVariables(d, 2);
  EXPECT_EQ(d->valueMark, 2);  // a variable mark also marks the value
  // Bit 4 is added to what is there: r then has value mark 1|4 = 5 and variable mark 4, d has 2|4
  // = 6 in both, and allMarks is 1|2|4 = 7. Masking with 3 takes bit 4 away again, which leaves r
  // with 1 and 0 and d with 2 and 2.
  t.SetDeviceMarks(4);
  EXPECT_EQ(t.allMarks, 7u);
  EXPECT_EQ(t.families[kFamInductor].valueMark, 4);  // every header too
  t.MaskDeviceMarks(3);
  EXPECT_EQ(r->valueMark, 1);
  EXPECT_EQ(r->variableMark, 0);
  EXPECT_EQ(d->valueMark, 2);
  EXPECT_EQ(d->variableMark, 2);
  EXPECT_EQ(t.families[kFamResistor].valueMark, 1);
  EXPECT_EQ(t.families[kFamDiode].variableMark, 2);
  EXPECT_EQ(t.families[kFamInductor].valueMark, 0);
  EXPECT_EQ(t.allMarks, 3u);
  t.ClearDeviceMarks();
  EXPECT_EQ(r->valueMark | d->valueMark | d->variableMark, 0);
  EXPECT_EQ(t.allMarks, 0u);
}

TEST(engine_context_families, ExpressionDevicesWord) {
  CThread t;
  t.NoteExpressionDevices();
  EXPECT_EQ(t.expressionDevices, 0);
  // Either of the two expression fields of a family is enough to set the context's word, so each
  // is tried with the other at 0.
  t.families[kFamSampleAndHold].secondExpressionDevices = 1;
  t.NoteExpressionDevices();
  EXPECT_EQ(t.expressionDevices, 1);
  t.families[kFamSampleAndHold].secondExpressionDevices = 0;
  t.families[kFamDependentSource].expressionDevices = 1;
  t.NoteExpressionDevices();
  EXPECT_EQ(t.expressionDevices, 1);
}

// The record binding of items, kept beside them for the test.
std::map<ComponentItem*, CDevice*> g_bound;

ComponentItem* NewPart(CThread& t, int instance, CDevice* record) {
  auto* item = static_cast<ComponentItem*>(t.NewItemByTable(kItemComponent));
  EXPECT_NE(item, nullptr);
  item->place.macroInstance = instance;
  g_bound[item] = record;
  return item;
}

TEST(engine_context_families, FreeDevicesKeepsTopLevelComponents) {
  g_bound.clear();
  // Reading through operator[] gives null for an item that was never bound, so an unknown item
  // counts as having no record.
  RegisterComponentRecordBinding({[](ComponentItem* item) { return g_bound[item]; },
                                  [](ComponentItem* item, CDevice* record) { g_bound[item] = record; }});
  {
    CThread t;
    CountedDevice* top = Add(t, kFamResistor);
    CountedDevice* inMacro = Add(t, kFamResistor);
    Add(t, kFamDiode);  // made inside an expansion, no item
    // Any non-null address will do here: the test never reads through it and just checks that
    // FreeDevices sets the kept record's model to null.
    top->model = reinterpret_cast<ModelRecord*>(&g_bound);
    ComponentItem* topItem = NewPart(t, 1, top);
    ComponentItem* macroItem = NewPart(t, 2, inMacro);
    ASSERT_NE(t.NewItemByTable(kItemWire), nullptr);  // not a component: never visited
    t.digitalTimeStep = 1e-9;
    ASSERT_EQ(t.AddBreakpoint(5, 0, 0, 0, 0, 0, 0), 0);
    g_deleted = 0;
    t.FreeDevices(1);
    // The macro part's record and the diode without an item are deleted; the record of the part in
    // instance 1 survives, unlisted and marked detached.
    EXPECT_EQ(g_deleted, 2);
    EXPECT_EQ(g_bound[topItem], top);
    EXPECT_EQ(top->detached, 1);
    EXPECT_EQ(top->model, nullptr);
    EXPECT_EQ(top->next, nullptr);
    EXPECT_EQ(g_bound[macroItem], nullptr);
    for (int i = 0; i < kFamilyCount; ++i) EXPECT_EQ(t.families[i].count, 0);
    EXPECT_EQ(t.breakpoints.Count(), 0);

    // The next generation lists the kept record again.
    top->detached = 0;
    t.families[kFamResistor].AddDevice(top);
    t.FreeDevices(1);
    EXPECT_EQ(g_bound[topItem], top);
    EXPECT_EQ(g_deleted, 2);
    // Without the flag nothing survives, kept records included.
    t.FreeDevices(0);
    EXPECT_EQ(g_bound[topItem], nullptr);
    // The kept record was in no family list any more, so the third deletion shows that FreeDevices
    // also reaches records through their items.
    EXPECT_EQ(g_deleted, 3);

    CountedDevice* listed = Add(t, kFamResistor);
    ComponentItem* other = NewPart(t, 1, listed);
    t.DeleteItemDevices();
    EXPECT_EQ(g_bound[other], nullptr);
    EXPECT_EQ(t.families[kFamResistor].count, 0);
    EXPECT_EQ(g_deleted, 4);
    t.FreeAllObjects();  // a context without a document only forgets its items
  }
  RegisterComponentRecordBinding({});
}

TEST(engine_context_families, RecordBasesStartEmpty) {
  CTableSourceRecordBase table;
  EXPECT_EQ(table.step, 0.1);
  EXPECT_EQ(table.node1, 0);
  CSampleHoldRecordBase sh;
  EXPECT_EQ(sh.expressions[1].compiled, nullptr);
  CLineRecordBase line;
  EXPECT_EQ(line.entries.count, 0);
  // The family index decides the conversion, not the object: the same record is accepted as family
  // 2 and gives null as family 5.
  EXPECT_EQ(AsPassiveRecord(&table, 2), &table);
  EXPECT_EQ(AsPassiveRecord(&table, 5), nullptr);
}

}  // namespace
}  // namespace orvx
