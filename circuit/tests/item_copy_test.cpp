// Copying drawn items into a macro's scope: every kind is copied with what
// it owns, so freeing the copy leaves the original whole.
#include "circuit/item_copy.h"

#include <gtest/gtest.h>

#include "circuit/attributes.h"
#include "circuit/image_table.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/mem/mem.h"
#include "core/str/str.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;

class ItemCopyTest : public CircuitTest {};

TEST_F(ItemCopyTest, GraphicObjectsAndBusConnectorsAreCopiedWithWhatTheyOwn) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  ASSERT_EQ(c.AddMacroInstance(22, "X1", nullptr), 2);

  GraphicObjectItem* picture = c.NewGraphicObject();
  picture->objectType = kObjectPicture;
  picture->object = new GraphicPrimitive();
  picture->object->mode = 7;
  const unsigned char bytes[] = {1, 2, 3};
  picture->picture = new PictureRecord;
  picture->picture->sourceName = "logo.png";
  picture->picture->embedded = true;
  picture->picture->imageRow = BindEmbeddedImage(bytes, sizeof bytes, "logo.png");
  SetAttribute(picture, kAttrIdPart, "LOGO");
  BusItem* bus = c.NewBus();
  bus->nodeCount = 2;
  bus->lineNames = static_cast<char**>(alloc1(2, sizeof(char*)));
  bus->lineNames[0] = str_dup("D0");
  bus->lineNames[1] = str_dup("D1");
  bus->lineClasses = static_cast<std::int32_t*>(alloc1(2, sizeof(std::int32_t)));
  bus->lineClasses[1] = 1;
  bus->spacing = 3;

  auto* objectCopy = static_cast<GraphicObjectItem*>(CopyDrawingItem(c, *picture, 2));
  ASSERT_NE(objectCopy, nullptr);
  auto* busCopy = static_cast<BusItem*>(CopyDrawingItem(c, *bus, 2));
  ASSERT_NE(busCopy, nullptr);
  EXPECT_EQ(c.instances[2].firstItem, objectCopy);
  EXPECT_EQ(objectCopy->place.macroInstance, 2);
  EXPECT_EQ(objectCopy->objectType, kObjectPicture);
  ASSERT_NE(objectCopy->object, nullptr);
  EXPECT_NE(objectCopy->object, picture->object);
  EXPECT_EQ(objectCopy->object->mode, 7);
  ASSERT_NE(objectCopy->picture, nullptr);
  EXPECT_EQ(objectCopy->picture->imageRow, picture->picture->imageRow);
  EXPECT_EQ(ImageUseCount(picture->picture->imageRow), 2);
  EXPECT_STREQ(GetAttributeText(objectCopy, kAttrIdPart), "LOGO");
  ASSERT_EQ(busCopy->nodeCount, 2);
  EXPECT_NE(busCopy->lineNames, bus->lineNames);
  EXPECT_STREQ(busCopy->lineNames[1], "D1");
  EXPECT_EQ(busCopy->lineClasses[1], 1);
  EXPECT_EQ(busCopy->spacing, 3);

  // Freeing the copies leaves the originals and their image whole.
  c.DeleteItem(objectCopy);
  c.DeleteItem(busCopy);
  EXPECT_EQ(ImageUseCount(picture->picture->imageRow), 1);
  EXPECT_STREQ(bus->lineNames[0], "D0");
  c.FreeAllObjects();
}

}  // namespace
}  // namespace orvx
