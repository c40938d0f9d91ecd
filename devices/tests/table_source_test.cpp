// The table source: segment search, corner smoothing, flat segments and
// the ends of the table, by hand values; its stamps on the element stand-in.
#include "devices/table/table_source.h"

#include <vector>

#include "devices/tests/device_fixture.h"
#include "engine/devices/family_table.h"

namespace orvx::testing {
namespace {

class TableSource : public DeviceTest {
 protected:
  CTableSourceRecord* Table(int kind, std::vector<double> points, int smoothing = 0, double fraction = 0.1) {
    auto* s = Add(kFamTableSource, new CTableSourceRecord);
    s->recordKind = kind;
    s->node1 = 1;
    s->outputPlus = 2;
    s->branch = 3;
    s->buffers[0] = std::move(points);
    s->tableCount = static_cast<std::int32_t>(s->buffers[0].size() / 2);
    s->smoothing.mode = smoothing;
    s->smoothing.fraction = fraction;
    return s;
  }
  static constexpr double kGmin = 1e-12;
};

TEST_F(TableSource, CornersAreSmoothedWithinTheirHalfWidth) {
  const std::vector<double> points = {0, 0, 1, 1, 2, 1, 3, 2, 4, 2};
  CTableSourceRecord* s = Table(41, points, 1);
  // The corner at x = 1 (slopes 1 then 0) with lambda = 0.1 of the spacing 1.
  TableValue r = TableSourceValue(*s, 1.05, true, 0.1, kGmin);
  EXPECT_NEAR(r.value, 0.99375, 1e-12);
  EXPECT_NEAR(r.slope, 0.25, 1e-9);
  EXPECT_EQ(r.segment, 2);
  // At the half-width's ends the curve meets the straight segments: before
  // it the previous segment, after it the next (slope GMIN, flat).
  r = TableSourceValue(*s, 0.9, true, 0.1, kGmin);
  EXPECT_NEAR(r.value, 0.9, 1e-12);
  EXPECT_NEAR(r.slope, 1, 1e-12);
  r = TableSourceValue(*s, 1.1, true, 0.1, kGmin);
  EXPECT_NEAR(r.value, 1, 1e-12);
  EXPECT_NEAR(r.slope, kGmin, 1e-12);
  // Off: the plain broken line.
  r = TableSourceValue(*s, 1.05, false, 0.1, kGmin);
  EXPECT_NEAR(r.value, 1, 1e-12);
  EXPECT_EQ(r.slope, kGmin);
  // Four points are never smoothed.
  CTableSourceRecord* four = Table(41, {0, 0, 1, 1, 2, 1, 3, 2}, 1);
  EXPECT_NEAR(TableSourceValue(*four, 1.05, true, 0.1, kGmin).value, 1, 1e-12);
}

TEST_F(TableSource, EndsExtendTheirSegmentsAndShortTablesStayDefined) {
  CTableSourceRecord* s = Table(41, {0, 0, 1, 2, 2, 3});
  struct Case {
    double g, value, slope;
  } cases[] = {{-1, -2, 2}, {0.5, 1, 2}, {1.5, 2.5, 1}, {4, 5, 1}};
  for (const Case& c : cases) {
    const TableValue r = TableSourceValue(*s, c.g, false, 0.1, kGmin);
    EXPECT_DOUBLE_EQ(r.value, c.value) << c.g;
    EXPECT_DOUBLE_EQ(r.slope, c.slope) << c.g;
  }
  // One point is a constant; none is refused with a message by the load.
  CTableSourceRecord* one = Table(41, {1, 7});
  EXPECT_EQ(TableSourceValue(*one, 3, false, 0.1, kGmin).value, 7);
  t.families[kFamTableSource].DeleteAllDevices();
  StandIn(6, 3);
  t.matrixReady = 1;
  Table(41, {});
  EXPECT_EQ(Load(kFamTableSource), kErrMessageReady);
}

TEST_F(TableSource, FlatSegmentStampsGminAndItsConstantTerm) {
  StandIn(6, 3);
  t.matrixReady = 1;
  t.options.GMIN = kGmin;
  CTableSourceRecord* s = Table(41, {0, 0, 1, 1, 2, 1});
  t.solution[1] = 1.5;
  ASSERT_EQ(Load(kFamTableSource), 0);
  EXPECT_EQ(std::vector<double>(cells.begin(), cells.begin() + 2), (std::vector<double>{-kGmin, kGmin}));
  EXPECT_DOUBLE_EQ(t.rhs[3], (1 + kGmin * 0.5) - kGmin * 1.5);
  EXPECT_EQ(s->segment, 2);
  AcceptTableSources(t.loadContext);
  EXPECT_EQ(s->acceptedSegment, 2);
  EXPECT_EQ(s->acceptedInput, 1.5);
  // A current output: the constant term to the output nodes.
  t.families[kFamTableSource].DeleteAllDevices();
  StandIn(4, 3);
  Table(39, {0, 0, 1, 2});
  t.solution[1] = 0.5;
  ASSERT_EQ(Load(kFamTableSource), 0);
  EXPECT_EQ(cells, (std::vector<double>{2, -2, -2, 2}));
  EXPECT_EQ(t.rhs[2], 0);
}

}  // namespace
}  // namespace orvx::testing
