// The plot documents' graphic objects through the file's records of them:
// what a save writes and a load gives back, and what stays a file record.
#include "plots/limits/plot_object_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "catalog/analysis_kinds.h"
#include "circuit/cir_thread.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/image_table.h"
#include "circuit/picture_object.h"
#include "core/mem/mem.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/plot_graphic_object.h"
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

// Every kind of object through a written circuit file and back: what the
// objects were is what they are again; the message text is not written,
// the default page, brackets and line width are not written either.
TEST_F(PlotObjectRecords, EveryKindGoesThroughTheFileUnchanged) {
  auto add = [&](int kind, int curve) {
    PlotGraphicObject* o = from.NewGraphicObject();
    o->objectKind = kind;
    o->recordIndex = o->recordIndex2 = curve;
    o->curveId = o->curveId2 = curve < 0 ? -1 : curve + 1;
    StyleForKind(*o, kind, PlotObjectStyle{});
    o->x1 = 1.25e-3, o->y1 = 0.5, o->x2 = 2.5e-3, o->y2 = 0.75;
    return o;
  };
  PlotGraphicObject* text = add(kObjText, -1);
  str_pcpy(&text->text, "gain=[g]\r\nline two");
  str_pcpy(&text->richText, "{\\rtf1 gain}");
  text->angle = 30;
  text->justifyH = 4, text->justifyV = 2;
  text->flags2 |= kObjEvaluateFormulas;
  std::memcpy(text->bracket, "{}", 3);
  text->fillColour = 0xC0FFC0;
  add(kObjLine, 0);
  PlotGraphicObject* tag = add(kObjTag, 1);
  tag->width = 3;
  str_pcpy(&tag->pageName, "P2");
  tag->branch = 2;  // shown with its branch's title, found again after a run
  tag->flags2 |= kObjTagShowsBranch;
  PlotGraphicObject* dimV = add(kObjVerticalMeasure, 0);
  dimV->recordIndex2 = 1, dimV->curveId2 = 2;
  dimV->level = 1.75e-3;
  PlotGraphicObject* dimH = add(kObjHorizontalMeasure, 1);
  dimH->level = 0.6;
  PlotGraphicObject* polygon = add(kObjPolygon, 0);
  ASSERT_EQ(EnsurePolygonCapacity(*polygon, 3), 0);
  const double xy[6] = {1e-3, 0.25, 0, 0.5, 3e-3, 0};
  std::memcpy(polygon->points, xy, sizeof xy);
  polygon->pointEdges[2] = 1;  // vertex 1: X at the minimum
  polygon->pointEdges[5] = 2;  // vertex 2: Y at the maximum
  polygon->fillColour = 0xFF;
  polygon->fillPattern = 4;
  polygon->behindCurves = 1;
  PlotGraphicObject* label = add(kObjText, 0);
  str_pcpy(&label->text, "R=1k");
  label->listKind = kListWaveformLabel;
  PlotGraphicObject* message = add(kObjText, -1);
  str_pcpy(&message->text, "Nothing to plot");
  message->listKind = kListMessage;

  std::unique_ptr<CCirDoc> cir(NewCircuitDocument());
  cir->EnsureAnalysis(kAnalysisTransient)->settingsPresent = 1;
  GiveGraphicObjectsToFile(from, cir->Analysis(kAnalysisTransient)->objects);
  std::string file;
  ASSERT_EQ(WriteCircuitText(cir.get(), kCircuitVersionCurrent, &file), 0);
  // What the object sections hold (each runs to the next section).
  std::string objects;
  for (std::size_t at = file.find("[AObject]"); at != std::string::npos; at = file.find("[AObject]", at + 1))
    objects += file.substr(at, file.find("\n[", at + 1) - at);
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = objects.find(what); at != std::string::npos; at = objects.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("[AObject]"), 7u) << file;  // not the message
  EXPECT_EQ(count("Nothing to plot"), 0u);
  EXPECT_EQ(count("Formula_Delim="), 1u);  // only the "{}" one
  EXPECT_EQ(count("Page="), 1u);           // only "P2"
  EXPECT_EQ(count("Weight="), 1u);         // only the tag's 3
  EXPECT_EQ(count("Pos=MIN,"), 1u);
  EXPECT_EQ(count(",MAX"), 1u);
  EXPECT_EQ(count("ShowBranch=True"), 1u);
  EXPECT_EQ(count("\nBranch=2"), 1u);

  std::unique_ptr<CCirDoc> back(NewCircuitDocument());
  ASSERT_EQ(LoadCircuitDocumentFromText(back.get(), "back.cir", file, kOpenQuiet), 0);
  ASSERT_EQ(TakeGraphicObjectsFromFile(back->Analysis(kAnalysisTransient)->objects, to), 0);
  ASSERT_EQ(to.graphicObjects.count, 7);
  const CNode* b = to.graphicObjects.head;
  for (const CNode* a = from.graphicObjects.head; a && b; a = a->next) {
    const auto& was = *static_cast<const PlotGraphicObject*>(a);
    if (was.listKind == kListMessage) continue;
    const auto& is = *static_cast<const PlotGraphicObject*>(b);
    b = b->next;
    SCOPED_TRACE(was.objectKind);
    EXPECT_EQ(is.objectKind, was.objectKind);
    EXPECT_EQ(is.recordIndex, was.recordIndex);
    EXPECT_EQ(is.curveId, was.curveId);
    if (was.objectKind == kObjVerticalMeasure || was.objectKind == kObjHorizontalMeasure) {
      EXPECT_EQ(is.recordIndex2, was.recordIndex2);
      EXPECT_EQ(is.curveId2, was.curveId2);
      EXPECT_DOUBLE_EQ(is.level, was.level);
    }
    EXPECT_EQ(is.lineColour, was.lineColour);
    EXPECT_EQ(is.fillColour, was.fillColour);
    EXPECT_EQ(is.fillPattern, was.fillPattern);
    EXPECT_EQ(is.width, was.width);
    EXPECT_EQ(is.behindCurves, was.behindCurves);
    EXPECT_EQ(is.listKind, was.listKind);
    EXPECT_EQ(is.flags2 & kObjTagShowsBranch, was.flags2 & kObjTagShowsBranch);
    if (was.objectKind == kObjTag) {
      EXPECT_EQ(is.branch, was.branch);
    }
    EXPECT_STREQ(is.text ? is.text : "", was.text ? was.text : "");
    EXPECT_STREQ(is.richText ? is.richText : "", was.richText ? was.richText : "");
    EXPECT_STREQ(is.pageName ? is.pageName : "Main", was.pageName);
    if (was.objectKind == kObjText) {
      EXPECT_EQ(is.angle, was.angle);
      EXPECT_EQ(is.flags2 & kObjEvaluateFormulas, was.flags2 & kObjEvaluateFormulas);
      EXPECT_EQ(std::string(is.bracket, 2), std::string(was.bracket, 2));
    }
    if (was.objectKind == kObjPolygon) {
      ASSERT_EQ(is.pointCount, 3);
      for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 2; ++c) {
          EXPECT_EQ(is.pointEdges[2 * i + c], was.pointEdges[2 * i + c]);
          if (!was.pointEdges[2 * i + c]) {
            EXPECT_DOUBLE_EQ(is.points[2 * i + c], was.points[2 * i + c]);
          }
        }
      }
    } else {
      EXPECT_DOUBLE_EQ(is.x1, was.x1);
      EXPECT_DOUBLE_EQ(is.y1, was.y1);
      if (was.objectKind != kObjText) {
        EXPECT_DOUBLE_EQ(is.x2, was.x2);
        EXPECT_DOUBLE_EQ(is.y2, was.y2);
      }
    }
  }
  // Unknown object names are passed over.
  std::unique_ptr<CCirDoc> odd(NewCircuitDocument());
  ASSERT_EQ(LoadCircuitDocumentFromText(odd.get(), "odd.cir",
                                        "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n[Transient]\r\n"
                                        "[AObject]\r\nObject=Hexagon\r\nPos=1,2,3,4\r\n",
                                        kOpenQuiet),
            0);
  EXPECT_TRUE(odd->Analysis(kAnalysisTransient)->objects.empty());
}

TEST_F(PlotObjectRecords, EverySaveGivesTheDocumentsObjectsOnceAndKeepsTitleBlocks) {
  Tag();
  PlotObject titleBlock;
  titleBlock.type = 19;
  PlotObject readBefore;
  readBefore.type = kObjText;
  readBefore.text = "deleted since";
  std::vector<PlotObject> records = {readBefore, titleBlock};
  GiveGraphicObjectsToFile(from, records);
  GiveGraphicObjectsToFile(from, records);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].type, 19);  // the plot documents keep no title blocks
  EXPECT_EQ(records[1].type, kObjPointTag);
  // A load takes all but the title block, in place of what the document held.
  PlotGraphicObject* old = to.NewGraphicObject();
  old->objectKind = kObjLine;
  ASSERT_EQ(TakeGraphicObjectsFromFile(records, to), 0);
  ASSERT_NE(to.graphicObjects.head, nullptr);
  EXPECT_EQ(static_cast<PlotGraphicObject*>(to.graphicObjects.head)->objectKind, kObjPointTag);
  EXPECT_EQ(to.graphicObjects.head->next, nullptr);
}

// Pictures live in the document: a load gives each its own record on the
// file's embedded bytes, a save writes them back, and copies (the undo
// record's, the clipboard's) are pictures of their own on the same bytes,
// so freeing any of them leaves the others whole.
TEST_F(PlotObjectRecords, PicturesComeBackAndEveryCopyHoldsItsOwnUseOfTheBytes) {
  const unsigned char bytes[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  // Kept undecodable, as the file reader keeps what it cannot show; one use
  // is the file record's.
  const int row = BindEmbeddedImage(bytes, sizeof bytes, "logo.png", true);
  ASSERT_GE(row, 0);
  PlotObject embedded;
  embedded.type = kObjPicture;
  embedded.pictureName = "logo.png";
  embedded.embedded = true;
  embedded.imageRow = row;
  embedded.keepAspectRatio = 1;
  embedded.pos[0] = 1e-3, embedded.pos[1] = 0.5, embedded.pos[2] = 2e-3, embedded.pos[3] = 1.5;
  PlotObject byName;
  byName.type = kObjPicture;
  byName.pictureName = "plots/photo.gif";
  ASSERT_EQ(TakeGraphicObjectsFromFile({embedded, byName}, to), 0);
  EXPECT_EQ(ImageUseCount(row), 2);
  auto* first = static_cast<PlotGraphicObject*>(to.graphicObjects.head);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->picture, nullptr);
  EXPECT_TRUE(first->IsPictureEmbedded());
  EXPECT_EQ(first->picture->imageRow, row);
  EXPECT_EQ(first->picture->sourceName, "logo.png");
  int w = 0, h = 0;
  EXPECT_EQ(first->GetPictureSize(&w, &h), 0);  // the headless decoder gives no image
  EXPECT_EQ(w, kDefaultPictureWidth);
  EXPECT_EQ(h, kDefaultPictureHeight);
  auto* second = static_cast<PlotGraphicObject*>(first->next);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->IsPictureEmbedded());
  EXPECT_EQ(second->picture->imageRow, -1);

  std::vector<PlotObject> saved;
  GiveGraphicObjectsToFile(to, saved);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].type, kObjPicture);
  EXPECT_EQ(saved[0].pictureName, "logo.png");
  EXPECT_TRUE(saved[0].embedded);
  EXPECT_EQ(saved[0].imageRow, row);
  EXPECT_EQ(saved[0].keepAspectRatio, 1);
  EXPECT_EQ(saved[0].pos[3], 1.5);
  EXPECT_EQ(saved[1].pictureName, "plots/photo.gif");
  EXPECT_FALSE(saved[1].embedded);
  EXPECT_EQ(saved[1].imageRow, -1);

  // A copy is one more use; freeing the original keeps the copy's bytes.
  auto* copy = static_cast<PlotGraphicObject*>(from.graphicObjects.NewNode(kPlotObjectType));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(CopyGraphicObject(&to, copy, *first, 0, 0, 0, 0, 0, 0), 0);
  from.graphicObjects.Add(copy);
  ASSERT_NE(copy->picture, nullptr);
  EXPECT_NE(copy->picture, first->picture);
  EXPECT_EQ(ImageUseCount(row), 3);
  to.graphicObjects.RemoveAndFree(first);
  EXPECT_EQ(ImageUseCount(row), 2);
  EXPECT_EQ(copy->picture->imageRow, row);
  EXPECT_EQ(ImageBytes(row).size(), sizeof bytes);
  // Emptying the document and the copy leaves only the file record's use.
  to.graphicObjects.FreeAll();
  from.graphicObjects.FreeAll();
  EXPECT_EQ(ImageUseCount(row), 1);
  ReleaseEmbeddedImage(row);
  EXPECT_TRUE(ImageBytes(row).empty());
}

// The document's pictures as the program's walks meet them: reloading
// loads each (one that failed tries again), a picture file being written
// releases only the pictures that show it by name, and an animated one
// moves on once its delay has passed.
TEST_F(PlotObjectRecords, ReloadReleaseAndAnimateTheDocumentsPictures) {
  doubles::AcceptingPictures decoder;
  EXPECT_FALSE(to.ReloadPictures());  // no picture objects
  PlotGraphicObject* shown = to.NewGraphicObject();
  PlotGraphicObject* other = to.NewGraphicObject();
  ASSERT_TRUE(shown && other);
  shown->objectKind = other->objectKind = kObjPicture;
  SetPictureName(*shown->GetPicture(), "/pictures/wave.gif");
  SetPictureName(*other->GetPicture(), "/pictures/other.png");
  decoder.refused.insert("/pictures/wave.gif");
  EXPECT_TRUE(to.ReloadPictures());
  EXPECT_FALSE(shown->picture->image);
  EXPECT_TRUE(other->picture->image);
  decoder.refused.clear();
  EXPECT_TRUE(to.ReloadPictures());  // the failed one is tried again
  ASSERT_TRUE(shown->picture->image);

  EXPECT_TRUE(to.ReleasePicturesOfFile("/PICTURES/WAVE.GIF"));  // names compared ignoring case
  EXPECT_FALSE(shown->picture->image);
  EXPECT_EQ(shown->picture->sourceName, "/pictures/wave.gif");  // the name stays
  EXPECT_TRUE(other->picture->image);
  EXPECT_FALSE(to.ReleasePicturesOfFile("/pictures/none.png"));

  // Two frames of 5 hundredths each: a step every 50 ms.
  decoder.width = 8;
  shown->LoadPicture(to.PictureFolder());
  ASSERT_TRUE(shown->picture->image);
  shown->picture->image->frameCount = 2;
  shown->picture->image->frameDelays = {5, 5};
  const int animatedBefore = AnimatedPictureCount();
  SetupAnimation(*shown->picture, shown->picture->sourceName);
  EXPECT_EQ(AnimatedPictureCount(), animatedBefore + 1);
  shown->picture->lastFrameTick = 1000;
  EXPECT_FALSE(to.AdvanceAnimatedPictures(1050));
  EXPECT_TRUE(to.AdvanceAnimatedPictures(1051));
  EXPECT_EQ(shown->picture->currentFrame, 1);
  // Freeing the object stops its animation.
  to.graphicObjects.RemoveAndFree(shown);
  EXPECT_EQ(AnimatedPictureCount(), animatedBefore);
}

}  // namespace
}  // namespace orvx
