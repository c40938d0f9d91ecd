#include "circuit/image_table.h"

#include <gtest/gtest.h>

#include <string>

#include "core/services/test_doubles.h"

namespace orvx {
namespace {

const unsigned char kLogo[] = {'P', 'N', 'G', 1, 2, 3};
const unsigned char kOther[] = {'G', 'I', 'F', 9};

TEST(EmbeddedImages, SharedBytesFreedWithTheirLastUser) {
  doubles::AcceptingPictures decoder;
  const int first = BindEmbeddedImage(kLogo, sizeof kLogo, "logo.png");
  ASSERT_GE(first, 0);
  // Pasted again: the same row, two users.
  EXPECT_EQ(BindEmbeddedImage(kLogo, sizeof kLogo, "logo.png"), first);
  EXPECT_EQ(ImageUseCount(first), 2);
  EXPECT_EQ(FindEmbeddedImage(kLogo, sizeof kLogo, "logo.png"), first);
  EXPECT_EQ(FindEmbeddedImage(kLogo, sizeof kLogo, "LOGO.png"), -1);  // names compare with case
  ASSERT_NE(EmbeddedImagePicture(first), nullptr);
  EXPECT_EQ(EmbeddedImagePicture(first)->width, 20);
  // The same bytes under another name are another row.
  const int renamed = BindEmbeddedImage(kLogo, sizeof kLogo, "copy.png");
  EXPECT_NE(renamed, first);
  ReleaseEmbeddedImage(renamed);

  ReleaseEmbeddedImage(first);  // one of two deleted: the bytes stay
  EXPECT_EQ(ImageUseCount(first), 1);
  EXPECT_EQ(ImageBytes(first).size(), sizeof kLogo);
  ReleaseEmbeddedImage(first);  // both: the row is free ...
  EXPECT_TRUE(ImageBytes(first).empty());
  EXPECT_EQ(EmbeddedImagePicture(first), nullptr);
  EXPECT_FALSE(AddImageUse(first));
  const int next = BindEmbeddedImage(kOther, sizeof kOther, "anim.gif");
  EXPECT_EQ(next, std::min(first, renamed));  // ... and the next picture takes it
  EXPECT_EQ(EmbeddedImageName(next), "anim.gif");
  ReleaseEmbeddedImage(next);
}

TEST(EmbeddedImages, UndecodableBytesAreNotStored) {
  doubles::AcceptingPictures decoder;
  decoder.refused.insert(std::string(reinterpret_cast<const char*>(kOther), sizeof kOther));
  EXPECT_EQ(BindEmbeddedImage(kOther, sizeof kOther, "bad.gif"), -1);
  EXPECT_EQ(FindEmbeddedImage(kOther, sizeof kOther, "bad.gif"), -1);
  EXPECT_EQ(BindEmbeddedImage(nullptr, 0, "none.png"), -1);
  // A document's own picture is kept all the same, without a decoded image.
  const int kept = BindEmbeddedImage(kOther, sizeof kOther, "bad.gif", true);
  ASSERT_GE(kept, 0);
  EXPECT_EQ(EmbeddedImagePicture(kept), nullptr);
  EXPECT_EQ(ImageBytes(kept).size(), sizeof kOther);
  ReleaseEmbeddedImage(kept);
}

}  // namespace
}  // namespace orvx
