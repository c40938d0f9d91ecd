// Live plot pictures as a user meets them: a picture object that shows the
// transient window asks for the run until there is one, shows a JPEG of
// the window after it, and loses it after a run when its window is gone,
// while a picture of another analysis keeps its own.
#include <gtest/gtest.h>

#include <QImage>
#include <QMdiSubWindow>

#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/image_table.h"
#include "core/services/picture_decoder.h"
#include "desktop/windows/documents/document_window_service.h"

namespace orvx::testing {
namespace {

class LivePicturesPath : public PlotWindowFixture {
 protected:
  static std::vector<GraphicObjectItem*> Pictures(CCirDoc& doc) {
    std::vector<GraphicObjectItem*> out;
    for (CNode* n = doc.circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemGraphicObject &&
          static_cast<GraphicObjectItem*>(item)->objectType == kObjectPicture)
        out.push_back(static_cast<GraphicObjectItem*>(item));
    }
    return out;
  }
};

TEST_F(LivePicturesPath, ATransientPictureFollowsTheRuns) {
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::size_t at = text.find("[Schematic]");
  ASSERT_NE(at, std::string::npos);
  // Window 1: the transient plot window.
  text.insert(at,
              "[Object]\r\nObject=Picture\r\nPx=300,40,460,160\r\nOrgName=Transient Analysis\r\n"
              "AutoCreatePic=True\r\nWinID=1\r\n\r\n"
              "[Object]\r\nObject=Picture\r\nPx=300,200,400,280\r\nOrgName=Transient Analysis\r\n"
              "AutoCreatePic=True\r\nWinID=1\r\n\r\n");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }));
    auto* host = dynamic_cast<CCirHostView*>(qobject_cast<QMdiSubWindow*>(window)->widget());
    ASSERT_TRUE(host && host->CircuitDocument());
    CCirDoc& doc = *host->CircuitDocument();
    ASSERT_EQ(Pictures(doc).size(), 2u);
    EXPECT_FALSE(Pictures(doc)[0]->picture && Pictures(doc)[0]->picture->image);

    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientUntil(user, w, [&] { return w.doc->HasPointData(); }));
    for (GraphicObjectItem* p : Pictures(doc)) {
      ASSERT_TRUE(p->picture && p->picture->image);
      EXPECT_TRUE(p->picture->embedded);
      EXPECT_EQ(p->picture->sourceName, "Transient Analysis");
      // A JPEG of the object's size, the temporary file gone.
      const std::vector<unsigned char> bytes = ImageBytes(p->picture->imageRow);
      ASSERT_GT(bytes.size(), 2u);
      EXPECT_EQ(bytes[0], 0xFF);
      EXPECT_EQ(bytes[1], 0xD8);
      EXPECT_EQ(p->picture->image->width, p->endX - p->x);
      EXPECT_EQ(p->picture->image->height, p->endY - p->y);
      EXPECT_EQ(EmbeddedImageName(p->picture->imageRow), "Transient Analysis.jpg");
    }
    EXPECT_TRUE(doc.modified);

    // The first now shows a window that is not there; the second an AC
    // window: after the next transient run only the first loses its image.
    GraphicObjectItem* gone = Pictures(doc)[0];
    GraphicObjectItem* other = Pictures(doc)[1];
    gone->windowId = 56;
    other->windowId = 55;
    other->picture->sourceName = "AC Analysis";
    ASSERT_TRUE(user.ChooseMenu("Transient", "Run"));
    EXPECT_TRUE(user.WaitUntil(
        [&] { return !gone->picture->image && user.FindMenuItem("Transient", "Run").enabled; }));
    user.Pump(100);
    EXPECT_FALSE(gone->picture->image);
    EXPECT_TRUE(other->picture->image != nullptr);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
