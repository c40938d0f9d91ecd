#include "core/files/picture_files.h"

#include <gtest/gtest.h>

#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;

PixelPicture Gradient(int w, int h) {
  PixelPicture p;
  p.width = w, p.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.pixels.push_back(static_cast<std::uint32_t>((x * 40) << 16 | (y * 30) << 8 | 0x7F));
  return p;
}

std::uint32_t Word(const std::string& s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}

TEST(PlaceableMetafile, HeaderHasKeySignedBoxUnitsAndChecksum) {
  // Checksum by hand: 0xCDD7 ^ 0x9AC6 ^ 100 ^ 50 ^ 96 = 0x5727.
  const auto header = PlaceableHeader({0, 0, 100, 50}, 96);
  ASSERT_EQ(header.size(), 22u);
  const std::string h(header.begin(), header.end());
  EXPECT_EQ(Word(h, 0), 0xCDD7u);
  EXPECT_EQ(Word(h, 2), 0x9AC6u);
  EXPECT_EQ(Word(h, 14), 96u);
  EXPECT_EQ(Word(h, 20), 0x5727u);
  // A negative corner is kept as a signed word.
  const auto negative = PlaceableHeader({-2, 0, 0, 0}, 1);
  EXPECT_EQ(Word(std::string(negative.begin(), negative.end()), 6), 0xFFFEu);
}

TEST(PlaceableMetafile, WrittenFileReadsBackWithItsBoxAndPicture) {
  ScratchFolder dir;
  const PixelPicture picture = Gradient(5, 3);
  const auto wmf = BitmapWindowsMetafile(picture);
  ASSERT_FALSE(wmf.empty());
  // The standard header counts the whole metafile in words.
  EXPECT_EQ(Word(std::string(wmf.begin(), wmf.end()), 6) * 2, wmf.size());
  const std::string path = dir.Path("w.wmf");
  ASSERT_EQ(WritePlaceableMetafile(wmf, path, {-10, -20, 300, 200}, 1000), 1);
  EXPECT_EQ(ReadBytes(path).size(), 22 + wmf.size());

  std::vector<unsigned char> read;
  MetafileBox box;
  int inch = 0;
  ASSERT_TRUE(ReadPlaceableMetafile(path, &read, &box, &inch));
  EXPECT_EQ(read, wmf);
  EXPECT_EQ(box.left, -10);
  EXPECT_EQ(box.top, -20);
  EXPECT_EQ(box.right, 300);
  EXPECT_EQ(box.bottom, 200);
  EXPECT_EQ(inch, 1000);
  PixelPicture back;
  ASSERT_TRUE(ReadWindowsMetafileBitmap(read, &back));
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.pixels, picture.pixels);
}

TEST(PlaceableMetafile, RefusesFilesWithoutHeaderOrWithTooManyWords) {
  ScratchFolder dir;
  const auto wmf = BitmapWindowsMetafile(Gradient(2, 2));
  std::vector<unsigned char> read;
  MetafileBox box{1, 2, 3, 4};
  // A plain metafile without the placeable header is not read.
  const std::string plain = dir.Write("plain.wmf", std::string(wmf.begin(), wmf.end()));
  EXPECT_FALSE(ReadPlaceableMetafile(plain, &read, &box));
  EXPECT_EQ(box.right, 0);
  // A word count past the file's end is refused, not allocated.
  std::string big(reinterpret_cast<const char*>(PlaceableHeader({0, 0, 1, 1}, 96).data()), 22);
  big += std::string(wmf.begin(), wmf.end());
  big[22 + 6] = '\xFF', big[22 + 7] = '\xFF', big[22 + 8] = '\xFF', big[22 + 9] = '\x7F';
  EXPECT_FALSE(ReadPlaceableMetafile(dir.Write("big.wmf", big), &read, &box));
  EXPECT_TRUE(read.empty());
  EXPECT_FALSE(ReadPlaceableMetafile(dir.Path("none.wmf"), &read, &box));
  // Nothing to write writes nothing.
  EXPECT_EQ(WritePlaceableMetafile({}, dir.Path("empty.wmf"), {}, 96), 0);
}

TEST(EnhancedMetafile, CarriesFrameDescriptionAndPicture) {
  const PixelPicture picture = Gradient(4, 6);
  const auto emf = BitmapEnhancedMetafile(picture, 2000, 3000, {}, MetafileDescription());
  ASSERT_TRUE(IsEnhancedMetafile(emf));
  const std::string e(emf.begin(), emf.end());
  // Frame right and bottom in hundredths of a millimetre; total size.
  EXPECT_EQ(Word(e, 32), 2000u);
  EXPECT_EQ(Word(e, 36), 3000u);
  EXPECT_EQ(Word(e, 48) | Word(e, 50) << 16, emf.size());
  // "OV11", zero, blank, zero, zero in UTF-16 at offset 88.
  EXPECT_EQ(Word(e, 60), 9u);
  const char16_t expected[] = {u'O', u'V', u'1', u'1', 0, u' ', 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Word(e, 88 + 2 * i), static_cast<std::uint32_t>(expected[i])) << i;
  PixelPicture back;
  ASSERT_TRUE(ReadEnhancedMetafileBitmap(emf, &back));
  EXPECT_EQ(back.pixels, picture.pixels);
  // A metafile cut short is not read.
  PixelPicture none;
  EXPECT_FALSE(ReadEnhancedMetafileBitmap(std::vector<unsigned char>(emf.begin(), emf.begin() + 100), &none));
}

TEST(UniqueTempFile, NamesTitleThenNumberedAndReusesIdenticalBytes) {
  ScratchFolder dir;
  const std::string folder = dir.Dir().string() + "/";
  std::string path;
  EXPECT_EQ(MakeUniqueFileIn(folder, &path, "Clipboard.bmp", nullptr, 0), 0);
  EXPECT_EQ(path, folder + "Clipboard.bmp");
  dir.Write("Clipboard.bmp", "abc");
  EXPECT_EQ(MakeUniqueFileIn(folder, &path, "x/Clipboard.bmp", nullptr, 0), 0);
  EXPECT_EQ(path, folder + "Clipboard0.bmp");
  dir.Write("Clipboard0.bmp", "abcd");
  const unsigned char same[] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(MakeUniqueFileIn(folder, &path, "Clipboard.bmp", same, 4), 1);
  EXPECT_EQ(path, folder + "Clipboard0.bmp");
  // The same bytes' prefix is not the same file.
  EXPECT_EQ(MakeUniqueFileIn(folder, &path, "Clipboard.bmp", same, 2), 0);
  EXPECT_EQ(path, folder + "Clipboard1.bmp");
}

TEST(PictureNames, ImageExtensionsTitleHeadsAndLiveFileNames) {
  const std::string filter = "All Image Files (*.bmp;*.png)|*.bmp;*.png|BMP (*.bmp)|*.bmp|PNG (*.png)|*.png|";
  EXPECT_EQ(IsImageFileNameIn("/a/b.PNG", filter), 1);
  EXPECT_EQ(IsImageFileNameIn("b.bmp", filter), 1);
  EXPECT_EQ(IsImageFileNameIn("b.pn", filter), 0);
  EXPECT_EQ(IsImageFileNameIn("b", filter), 0);
  EXPECT_EQ(IsImageFileNameIn("b.cir", filter), 0);
  // Only the first 512 characters of the filter count.
  EXPECT_EQ(IsImageFileNameIn("b.gif", std::string(512, ' ') + "*.gif;"), 0);

  EXPECT_EQ(GetTitleHead("  Head : rest"), "Head");
  EXPECT_EQ(GetTitleHead(":x"), ":x");
  EXPECT_EQ(GetTitleHead(" plain "), "plain");

  EXPECT_EQ(LivePictureFileName("Transient Analysis"), "Transient Analysis.jpg");
  EXPECT_EQ(LivePictureFileName("AC Fourier:V(out)/2?"), "AC FourierV(out)2.jpg");
  EXPECT_EQ(LivePictureFileName("?:"), "Picture.jpg");

  // 100 pixels on a 320 mm, 1280 pixel wide screen: 2500 hundredths.
  EXPECT_EQ(PixelsToHimetric(100, 320, 1280), 2500);
  EXPECT_EQ(PixelsToHimetric(3, 1, 7), 42);
  EXPECT_EQ(PixelsToHimetric(5, 10, 0), 0);
}

}  // namespace
}  // namespace orvx
