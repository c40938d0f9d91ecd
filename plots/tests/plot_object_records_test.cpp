// The plot documents' graphic objects through the file's records of them:
// what a save writes and a load gives back, and what stays a file record.
#include "plots/limits/plot_object_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/mem/mem.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/documents/plot_graphic_object.h"
#include "plots/tests/column_plot.h"

namespace orvx {
namespace {

class PlotObjectRecords : public ::testing::Test {
 protected:
  void TearDown() override {
    from.graphicObjects.FreeAll();
    to.graphicObjects.FreeAll();
  }
  PlotGraphicObject* Tag() {
    PlotGraphicObject* tag = from.NewGraphicObject();
    tag->objectKind = kObjPointTag;
    tag->recordIndex = 1;
    tag->curveId = 12;
    tag->x1 = 1.5e-4, tag->y1 = 0.8, tag->x2 = 1.6e-3, tag->y2 = 1.4;
    tag->level = 1.1;
    tag->width = 3;
    tag->style[1] = 2;
    tag->lineColour = 0xff0000;
    tag->flags2 = 4;                 // a line end
    tag->flags = kObjHidden | 0x10;  // orphaned (not kept) and locked (kept)
    str_pcpy(&tag->expression, "Rise_Time(V(OUT),1,1,0.8,1.4)");
    str_pcpy(&tag->text, "Rise_Time(V(OUT),1,1,0.8,1.4)=1.4588m");
    str_pcpy(&tag->pageName, "Second");
    SetFormatSpec(&tag->formats[0], "6");
    SetFormatSpec(&tag->formats[1], "3");
    tag->font.height = 12;
    return tag;
  }
  ScopedServicesReset services;
  testing::ColumnPlot from, to;
};

TEST_F(PlotObjectRecords, APerformanceTagKeepsWhatIsTheUsersAndNotWhatItShowed) {
  PlotGraphicObject& tag = *Tag();
  tag.subKind = kObjHorizontalMeasure;
  const PlotObject record = FileRecordOf(tag);
  EXPECT_EQ(record.createdByObject, kObjHorizontalMeasure);  // its line's place is written
  EXPECT_EQ(record.type, kObjPointTag);
  EXPECT_EQ(record.text, "Rise_Time(V(OUT),1,1,0.8,1.4)");  // the expression
  EXPECT_EQ(record.curve, 1);
  EXPECT_EQ(record.aliasId1, 12);
  EXPECT_EQ(record.style.flags, 0x14);
  ASSERT_EQ(AddGraphicObjectFromRecord(to, record), 0);
  const auto& back = *static_cast<const PlotGraphicObject*>(to.graphicObjects.head);
  EXPECT_EQ(back.objectKind, kObjPointTag);
  EXPECT_STREQ(back.expression, tag.expression);
  EXPECT_EQ(back.text, nullptr);  // shown again by the next refresh with data
  EXPECT_EQ(back.recordIndex, 1);
  EXPECT_EQ(back.curveId, 12);
  EXPECT_EQ(back.x1, tag.x1);
  EXPECT_EQ(back.y2, tag.y2);
  EXPECT_EQ(back.level, tag.level);
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.style[1], 2);
  EXPECT_EQ(back.lineColour, 0xff0000u);
  EXPECT_EQ(back.flags2 & 0xF, 4u);
  EXPECT_EQ(back.flags, 0x10u);
  EXPECT_STREQ(back.pageName, "Second");
  EXPECT_STREQ(back.formats[0].text, "6");
  EXPECT_STREQ(back.formats[1].text, "3");
  EXPECT_EQ(back.font.height, 12);
}

TEST_F(PlotObjectRecords, PolygonsTextsAndCurveFitsComeBackAsTheyWere) {
  PlotGraphicObject* poly = from.NewGraphicObject();
  poly->objectKind = kObjPolygon;
  poly->pointCount = 2;
  poly->points = static_cast<double*>(MyMalloc(4 * sizeof(double)));
  poly->pointEdges = static_cast<std::uint8_t*>(MyMalloc(4));
  const double xy[4] = {1, 2, 3, 4};
  const std::uint8_t edges[4] = {0, 1, 2, 0};
  std::memcpy(poly->points, xy, sizeof xy);
  std::memcpy(poly->pointEdges, edges, sizeof edges);
  PlotGraphicObject* text = from.NewGraphicObject();
  text->objectKind = kObjText;
  str_pcpy(&text->text, "gain\r\nmargin");
  text->curveFit = new PlotCurveFit;
  text->curveFit->order = -1;
  text->curveFit->xFrom = "1m";
  text->curveFit->fitKind = kObjPolygon;
  std::vector<PlotObject> records;
  GiveGraphicObjectsToFile(from, records);
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(TakeGraphicObjectsFromFile(records, to), 0);
  const auto* p = static_cast<const PlotGraphicObject*>(to.graphicObjects.head);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->pointCount, 2);
  EXPECT_EQ(std::memcmp(p->points, xy, sizeof xy), 0);
  EXPECT_EQ(std::memcmp(p->pointEdges, edges, sizeof edges), 0);
  const auto* t = static_cast<const PlotGraphicObject*>(p->next);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->text, "gain\r\nmargin");
  ASSERT_NE(t->curveFit, nullptr);
  EXPECT_EQ(t->curveFit->order, -1);
  EXPECT_EQ(t->curveFit->xFrom, "1m");
  EXPECT_EQ(t->curveFit->fitKind, kObjPolygon);
}

TEST_F(PlotObjectRecords, EverySaveGivesTheDocumentsObjectsOnceAndKeepsPictures) {
  Tag();
  PlotObject picture;
  picture.type = kObjPicture;
  picture.pictureName = "logo.png";
  PlotObject readBefore;
  readBefore.type = kObjText;
  readBefore.text = "deleted since";
  std::vector<PlotObject> records = {readBefore, picture};
  GiveGraphicObjectsToFile(from, records);
  GiveGraphicObjectsToFile(from, records);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].type, kObjPicture);  // the plot documents keep no picture data
  EXPECT_EQ(records[1].type, kObjPointTag);
  // A load takes all but the picture, in place of what the document held.
  PlotGraphicObject* old = to.NewGraphicObject();
  old->objectKind = kObjLine;
  ASSERT_EQ(TakeGraphicObjectsFromFile(records, to), 0);
  ASSERT_NE(to.graphicObjects.head, nullptr);
  EXPECT_EQ(static_cast<PlotGraphicObject*>(to.graphicObjects.head)->objectKind, kObjPointTag);
  EXPECT_EQ(to.graphicObjects.head->next, nullptr);
}

}  // namespace
}  // namespace orvx
