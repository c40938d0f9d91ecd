// A SPICE deck read through the real text path becomes device records: the
// device-line readers make the items, the expansion callbacks the devices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "catalog/spice_dispatch.h"
#include "circuit/component_def.h"
#include "engine/context/define_table.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/expansion.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/part_fixture.h"
#include "engine/tests/text_deck_fixture.h"

namespace orvx {
namespace {

using testing_support::Records;

using TextDeckDevices = testing_support::TextDeckFixture;

// Takes the deck through its three stages in order: the model statement, the device lines, then
// Expand, after which the device records are looked up by family.
TEST_F(TextDeckDevices, DividerAndDiodeDeck) {
  SourcePos place;
  place.placeKind = kModelPlaceText;
  place.macroInstance = 1;
  int entry = -1;
  // Entered separately and ahead of the deck, so that DM is already known when D1 refers to it.
  ASSERT_EQ(ReadModelStatement(context, 0, ".MODEL DM D(IS=1E-14 RS=2)", place, 0, &entry), 0) << LastError();
  // The first line is the title, not a device. The K suffix means 1000 and braces hold an
  // expression, so R2 comes to 3 * 1000 = 3000.
  ASSERT_EQ(ProcessSpiceText(context, "divider\nV1 IN 0 DC 10\nR1 IN OUT 1K\nR2 OUT 0 {3*1K}\nD1 OUT 0 DM 2\n.END\n"),
            0)
      << LastError();
  ASSERT_EQ(Expand(), 0) << LastError();

  auto resistors = Records<CResistorRecord>(context, kFamResistor);
  ASSERT_EQ(resistors.size(), 2u);
  EXPECT_DOUBLE_EQ(resistors[0]->resistance, 1000);
  EXPECT_DOUBLE_EQ(resistors[1]->resistance, 3000);
  // Node numbers are assigned while reading, so the test compares terminals with each other; only
  // ground has the fixed number 0.
  EXPECT_EQ(resistors[0]->node2, resistors[1]->node1);  // both on OUT
  EXPECT_EQ(resistors[1]->node2, 0);
  auto sources = Records<CIndependentSourceRecord>(context, kFamSpiceSource);
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_DOUBLE_EQ(sources[0]->description.dc, 10);
  EXPECT_EQ(sources[0]->node1, resistors[0]->node1);
  auto diodes = Records<CDiodeRecord>(context, kFamDiode);
  ASSERT_EQ(diodes.size(), 1u);
  // The 2 after the model name on the D1 line is the area factor.
  EXPECT_DOUBLE_EQ(diodes[0]->area, 2);
  EXPECT_EQ(diodes[0]->anode, resistors[0]->node2);
  EXPECT_NE(diodes[0]->model, nullptr);
}

}  // namespace
}  // namespace orvx
