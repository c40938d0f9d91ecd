#include "circuit/picture_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "circuit/image_table.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

std::shared_ptr<DecodedPicture> Frames(int count, std::vector<int> delays) {
  auto p = std::make_shared<DecodedPicture>();
  p->width = 20;
  p->height = 10;
  p->frameCount = count;
  p->frameDelays = std::move(delays);
  return p;
}

struct TimerLog {
  std::vector<bool> calls;
  TimerLog() {
    SetAnimationTimerHook([this](bool run) { calls.push_back(run); });
  }
  ~TimerLog() { SetAnimationTimerHook(nullptr); }
};

TEST(PictureAnimation, TheTimerRunsWhileAnAnimatedPictureIsLoaded) {
  TimerLog timer;
  PictureRecord still, first, second, wrongName;
  still.image = Frames(1, {0});
  SetupAnimation(still, "still.gif");
  EXPECT_FALSE(still.animated);  // one frame never starts the timer
  EXPECT_TRUE(timer.calls.empty());
  first.image = Frames(3, {5, 0, 2});
  second.image = Frames(2, {1, 1});
  wrongName.image = Frames(2, {1, 1});
  SetupAnimation(first, "a.GIF");
  SetupAnimation(first, "a.GIF");  // loaded again: counted once
  SetupAnimation(second, "dir/b.gif");
  SetupAnimation(wrongName, "b.png");
  EXPECT_TRUE(first.animated && second.animated && !wrongName.animated);
  EXPECT_EQ(AnimatedPictureCount(), 2);
  EXPECT_EQ(timer.calls, std::vector<bool>{true});  // started once
  ReleasePicture(first);
  EXPECT_EQ(timer.calls.size(), 1u);
  ReleasePicture(second);
  EXPECT_EQ(timer.calls, (std::vector<bool>{true, false}));  // the last one kills it
  EXPECT_EQ(AnimatedPictureCount(), 0);
}

TEST(PictureAnimation, FramesMoveOnAfterTheirDelays) {
  TimerLog timer;
  PictureRecord p;
  // Delays in hundredths; the second frame has none, the third is missing.
  p.image = Frames(3, {5, 0});
  SetupAnimation(p, "anim.gif");
  p.lastFrameTick = 1000;
  EXPECT_FALSE(NextFrame(p, 1040));  // 50 ms not passed
  EXPECT_FALSE(NextFrame(p, 1050));
  EXPECT_TRUE(NextFrame(p, 1051));
  EXPECT_EQ(p.currentFrame, 1);
  EXPECT_TRUE(NextFrame(p, 1052));  // delay 0: on every later tick
  EXPECT_EQ(p.currentFrame, 2);
  EXPECT_TRUE(NextFrame(p, 1053));  // no delay recorded: 0
  EXPECT_EQ(p.currentFrame, 0);     // and round again
  ReleasePicture(p);
  EXPECT_FALSE(NextFrame(p, 5000));  // released: still
}

TEST(PictureObjects, EmbeddingAFileKeepsItsBytes) {
  doubles::AcceptingPictures decoder;
  PictureRecord p;
  EXPECT_FALSE(SetPictureFile(p, "", "", false));
  EXPECT_FALSE(p.embedded);
  int w = 0, h = 0;
  GetPictureSize(p, &w, &h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  SetPictureName(p, "");
  EXPECT_EQ(p.sourceName, "Image");
  EXPECT_FALSE(SetPictureFile(p, "", "/no/such/picture.png", true));
}

// An embedded picture's bytes go out to a file unchanged (line ends and
// zero bytes included); a picture with no bytes writes nothing.
TEST(PictureObjects, EmbeddedBytesAreWrittenOutUnchanged) {
  doubles::AcceptingPictures decoder;
  const std::string bytes("GIF89a\r\n\0\x1a\n\xff", 12);
  PictureRecord p;
  p.embedded = true;
  p.imageRow = BindEmbeddedImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "a.gif");
  ASSERT_GE(p.imageRow, 0);
  const testing::ScratchFolder dir;
  EXPECT_EQ(WriteEmbeddedData(p, dir.Path("out.gif")), 0);
  EXPECT_EQ(testing::ReadBytes(dir.Path("out.gif")), bytes);
  PictureRecord none;
  EXPECT_NE(WriteEmbeddedData(none, dir.Path("none.gif")), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("none.gif")));
  ReleaseEmbeddedImage(p.imageRow);
}

class PictureFiles : public testing_support::CircuitTest {};

// A writer of a picture file first releases the pictures that show it
// (matched by the file they resolve to, ignoring case; embedded ones keep
// their bytes), then reloads what has no image.
TEST_F(PictureFiles, ReleasedBeforeAFileIsWrittenAndReloadedAfter) {
  doubles::AcceptingPictures decoder;
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  auto add = [&](const char* name, bool embedded) {
    GraphicObjectItem* object = c.NewGraphicObject();
    object->objectType = kObjectPicture;
    object->picture = new PictureRecord;
    object->picture->sourceName = name;
    object->picture->embedded = embedded;
    LoadPicture(*object->picture, "");
    return object;
  };
  GraphicObjectItem* shown = add("Plot.PNG", false);
  GraphicObjectItem* other = add("other.png", false);
  GraphicObjectItem* kept = add("plot.png", true);
  GraphicObjectItem* bare = c.NewGraphicObject();  // no picture record yet
  bare->objectType = kObjectPicture;
  ASSERT_TRUE(shown->picture->image && other->picture->image && kept->picture->image);

  EXPECT_TRUE(ReleasePicturesOfFile(c, "", "plot.png"));
  EXPECT_EQ(shown->picture->image, nullptr);
  EXPECT_EQ(shown->picture->sourceName, "Plot.PNG");
  EXPECT_NE(other->picture->image, nullptr);
  EXPECT_NE(kept->picture->image, nullptr);
  EXPECT_FALSE(ReleasePicturesOfFile(c, "", "none.png"));

  // Every picture without an image tries again on each reload: one whose
  // file still fails, and then once it is written. The bare object gets a
  // record but, without a name, nothing to load.
  decoder.refused.insert("Plot.PNG");
  const int decodes = decoder.fileDecodes;
  EXPECT_FALSE(ReloadMissingPictures(c, ""));
  EXPECT_EQ(decoder.fileDecodes, decodes + 1);
  ASSERT_NE(bare->picture, nullptr);
  EXPECT_EQ(bare->picture->image, nullptr);
  decoder.refused.clear();
  EXPECT_TRUE(ReloadMissingPictures(c, ""));
  EXPECT_NE(shown->picture->image, nullptr);
}

}  // namespace
}  // namespace orvx
