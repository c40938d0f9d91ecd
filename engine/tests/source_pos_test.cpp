// Source positions: the constructors, the place reported for a part, and
// the origin chains behind parts of the generated circuit.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "core/source_names/source_names.h"
#include "engine/context/run_messages.h"

namespace orvx {
namespace {

// Every field of a place, in the order of the record.
std::string Fields(const PlaceRecord& p) {
  std::ostringstream out;
  out << p.placeKind << ' ' << p.macroInstance << ' ' << PlaceItemNumber(p) << ' ' << p.section << ' '
      << p.page << ' ' << p.column << ' ' << p.fileIndex;
  return out.str();
}

// Records of the circuit with their list tags, as the circuit's lists make
// them; their places are set by each test.
struct Records {
  Records() {
    static_cast<CNode&>(part).kind = kTagDrawingItem;
    static_cast<CNode&>(other).kind = kTagDrawingItem;
    static_cast<CNode&>(text).kind = kTagGridText;
  }
  DrawingItem part{};
  DrawingItem other{};
  GridTextItem text{};
};

TEST(SourcePosTest, Constructors) {
  EXPECT_EQ(Fields(SourcePos()), "0 0 0 0 0 0 -1");  // -1: 0 is a valid name index
  EXPECT_EQ(Fields(SourcePos::ForLimits(kLimitsAreaCurveRow, 7, 3, 4)), "6 2 7 3 0 0 4");
  EXPECT_EQ(Fields(SourcePos::ForLimits(kLimitsAreaField, 2, -1, -1)), "6 1 2 -1 0 0 -1");

  const SourcePos command = SourcePos::ForSource(kPlaceCommandLine, 0, "Command Line");
  const int index = AddSourceName("Command Line");
  EXPECT_EQ(Fields(command), "5 0 0 0 0 0 " + std::to_string(index));
  EXPECT_EQ(SourcePos::ForSource(kPlaceCommandLine, 0, "Command Line").fileIndex, index);  // every call
  EXPECT_STREQ(GetSourceName(index), "Command Line");
  const SourcePos library = SourcePos::ForSource(kPlaceNamedFile, 1, "/lib/Models.lib");
  EXPECT_EQ(library.placeKind, 3);
  EXPECT_EQ(library.macroInstance, 1);
  EXPECT_NE(library.fileIndex, index);
  EXPECT_EQ(Fields(SourcePos::ForSource(kPlaceCommandLine, 0, nullptr)), "5 0 0 0 0 0 -1");
}

TEST(SourcePosTest, PlaceOfAPart) {
  Records r;
  EXPECT_EQ(Fields(SourcePos::FromPart(nullptr)), Fields(SourcePos()));

  // Read from netlist text: its line, section, page and file; the reserved
  // word does not travel.
  InitTextPlace(&r.part.place, kPlaceTextLine, 3, 41, 2, 1, 9);
  r.part.place.column = 5;
  EXPECT_EQ(Fields(SourcePos::FromPart(&r.part)), "2 3 41 2 1 0 9");

  // Kinds 1 and 4 give the part itself, whether or not the chain behind it
  // ends in a text line, so the receiver can always follow it.
  r.part.place = PlaceRecord{kPlaceDrawingItem, 1, nullptr, 0, 2, 0, -1};
  SourcePos place = SourcePos::FromPart(&r.part);
  EXPECT_EQ(place.placeKind, kPlaceDrawingItem);
  EXPECT_EQ(place.object, &r.part);
  EXPECT_EQ(place.page, 2);
  EXPECT_EQ(ValueRefIsNumeric(place), 0);
  InitTextPlace(&r.text.place, kPlaceTextLine, 1, 12, 0, 0, -1);
  r.part.place = PlaceRecord{kPlaceGridText, 1, &r.text, 0, 0, 0, 4};
  place = SourcePos::FromPart(&r.part);
  EXPECT_EQ(place.placeKind, kPlaceGridText);
  EXPECT_EQ(place.object, &r.part);
  EXPECT_EQ(place.fileIndex, 4);
  EXPECT_EQ(ValueRefIsNumeric(place), 1);

  // Kinds that end a chain carry no item.
  r.part.place = PlaceRecord{kPlaceGenerated, 1, &r.text, 0, 0, 0, -1};
  EXPECT_EQ(SourcePos::FromPart(&r.part).object, nullptr);
}

TEST(SourcePosTest, OriginChains) {
  Records r;
  InitTextPlace(&r.text.place, kPlaceTextLine, 1, 7, 0, 0, -1);
  // A kind-4 origin to a part whose origin is kind 1 to a text line.
  r.part.place = PlaceRecord{kPlaceGridText, 1, &r.text, 0, 0, 0, -1};
  EXPECT_EQ(ValueRefIsNumeric(PlaceRecord{kPlaceDrawingItem, 1, &r.part, 0, 0, 0, -1}), 1);
  EXPECT_EQ(ValueRefIsNumeric(r.text.place), 1);

  SourcePos end;
  for (int kind : {kPlaceNone, kPlaceNamedFile, kPlaceCommandLine, kPlaceLimits, kPlaceGenerated}) {
    end.placeKind = kind;
    EXPECT_EQ(ValueRefIsNumeric(end), 0) << kind;
  }
  // Kinds 1 and 4 without a record to follow, or with a record of another
  // kind (a node being freed carries -1), end with 0.
  for (int kind : {kPlaceGridText, kPlaceDrawingItem})
    EXPECT_EQ(ValueRefIsNumeric(PlaceRecord{kind, 1, nullptr, 0, 0, 0, -1}), 0);
  static_cast<CNode&>(r.text).kind = -1;
  EXPECT_EQ(ValueRefIsNumeric(r.part.place), 0);
}

TEST(SourcePosTest, LoopingChainsEnd) {
  Records r;
  r.part.place = PlaceRecord{kPlaceGridText, 1, &r.part, 0, 0, 0, -1};  // itself
  EXPECT_EQ(ValueRefIsNumeric(r.part.place), 0);
  r.part.place = PlaceRecord{kPlaceDrawingItem, 1, &r.other, 0, 0, 0, -1};  // two records in a ring
  r.other.place = PlaceRecord{kPlaceGridText, 1, &r.part, 0, 0, 0, -1};
  EXPECT_EQ(ValueRefIsNumeric(r.part.place), 0);
  EXPECT_EQ(SourcePos::FromPart(&r.part).object, &r.part);
}

}  // namespace
}  // namespace orvx
