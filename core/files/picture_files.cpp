/*
 * Builds and reads metafiles that carry one uncompressed bitmap, and chooses names for picture
 * files. The builders append little-endian fields to a byte vector, share PutDib for the bitmap,
 * and fill in sizes once the data behind them is complete. The readers walk the records, check
 * each size against the bytes that remain, and pass the first suitable bitmap record to ReadDib.
 * Pixels in memory run from the top row down with blue in the low byte, while the DIB rows written
 * here run from the bottom up.
 */
#include "core/files/picture_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/files/replace_file.h"
#include "core/folders/folders.h"

namespace orvx {

namespace {

// Writing byte by byte gives little-endian output on any host: 0x1234 becomes 34 12. Higher bits
// of v are dropped, so callers can pass wider values.
void Put16(std::vector<unsigned char>& out, std::uint32_t v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Overwrites four bytes that are already in the vector, so at + 4 must not exceed its size.
void Set32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t Get16(const unsigned char* p) { return p[0] | (static_cast<std::uint32_t>(p[1]) << 8); }
std::uint32_t Get32(const unsigned char* p) { return Get16(p) | (Get16(p + 2) << 16); }
std::int32_t GetS32(const unsigned char* p) { return static_cast<std::int32_t>(Get32(p)); }

// Bytes of one 24-bit DIB row, padded to four.
std::size_t RowBytes(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3}; }

// A bottom-up 24-bit DIB: the 40-byte information header, then the rows.
void PutDib(std::vector<unsigned char>& out, const PixelPicture& picture) {
  // Rows are padded to a multiple of four: a width of 2 has 6 pixel bytes, and (6 + 3) & ~3 gives
  // a row of 8.
  const std::size_t row = RowBytes(picture.width);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(picture.width));
  Put32(out, static_cast<std::uint32_t>(picture.height));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // no compression
  Put32(out, static_cast<std::uint32_t>(row * static_cast<std::size_t>(picture.height)));
  Put32(out, 3780);  // 96 pixels per inch in pixels per metre
  Put32(out, 3780);
  Put32(out, 0);
  Put32(out, 0);
  // A positive height in the header means that the bottom row comes first, so the last row of the
  // picture is written first.
  for (int y = picture.height - 1; y >= 0; --y) {
    const std::size_t start = out.size();
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t c = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      out.push_back(static_cast<unsigned char>(c & 0xFF));
      out.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
      out.push_back(static_cast<unsigned char>((c >> 16) & 0xFF));
    }
    while (out.size() - start < row) out.push_back(0);
  }
}

// The picture of a DIB of 24 or 32 bits without compression; bits may be
// apart from the header.
bool ReadDib(const unsigned char* header, std::size_t headerBytes, const unsigned char* bits,
             std::size_t bitBytes, PixelPicture* picture) {
  // A longer header is accepted too, because the fields used here keep their offsets. The picture
  // is not touched until all checks have passed.
  if (headerBytes < 40 || Get32(header) < 40) return false;
  const std::int32_t width = GetS32(header + 4), height = GetS32(header + 8);
  const std::uint32_t depth = Get16(header + 14), compression = Get32(header + 16);
  if (width <= 0 || height == 0 || (depth != 24 && depth != 32) || compression != 0) return false;
  // Widened before the sign change, because the most negative 32-bit height has no positive 32-bit
  // counterpart.
  const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
  if (width > 65535 || rows > 65535) return false;
  const std::size_t row = depth == 24 ? RowBytes(width) : static_cast<std::size_t>(width) * 4;
  // Checked before the pixels are allocated, so a header cannot ask for a picture larger than its
  // data supports.
  if (row * static_cast<std::size_t>(rows) > bitBytes) return false;
  picture->width = width;
  picture->height = static_cast<int>(rows);
  picture->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows), 0);
  for (std::int64_t y = 0; y < rows; ++y) {
    // A negative height marks rows stored from the top down. Otherwise they are read in reverse:
    // with 3 rows, picture row 0 comes from stored row 2.
    const std::int64_t from = height < 0 ? y : rows - 1 - y;
    const unsigned char* p = bits + static_cast<std::size_t>(from) * row;
    // The step is 3 or 4 bytes; the fourth byte of a 32-bit pixel is ignored.
    for (int x = 0; x < width; ++x, p += depth / 8)
      picture->pixels[static_cast<std::size_t>(y) * width + x] =
          p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
  }
  return true;
}

// lstat does not follow links, so a symbolic link whose target is missing still counts as a taken
// name.
bool FileExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Whether the file holds exactly these bytes.
bool FileHolds(const std::string& path, const unsigned char* bytes, std::size_t length) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<unsigned char> buffer(65536);
  std::size_t at = 0;
  bool same = true;
  while (same) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
    if (n == 0) break;
    // The length test comes first so that a file longer than the given bytes ends the loop before
    // memcmp could read past them.
    same = at + n <= length && std::memcmp(buffer.data(), bytes + at, n) == 0;
    at += n;
  }
  // Catches a shorter file, and a read error that looked like the end of the file.
  same = same && !std::ferror(f) && at == length;
  std::fclose(f);
  return same;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values other than EOF, hence the cast for bytes above 0x7F.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::vector<unsigned char> PlaceableHeader(const MetafileBox& box, int unitsPerInch) {
  std::vector<unsigned char> out;
  Put32(out, kPlaceableMetafileKey);
  Put16(out, 0);
  Put16(out, static_cast<std::uint16_t>(box.left));
  Put16(out, static_cast<std::uint16_t>(box.top));
  Put16(out, static_cast<std::uint16_t>(box.right));
  Put16(out, static_cast<std::uint16_t>(box.bottom));
  Put16(out, static_cast<std::uint16_t>(unitsPerInch));
  Put32(out, 0);
  // The checksum is the exclusive or of the ten 16-bit words before it; with it the header is 22
  // bytes long.
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum ^= Get16(out.data() + i);
  Put16(out, sum);
  return out;
}

int WritePlaceableMetafile(const std::vector<unsigned char>& metafile, const std::string& path,
                           const MetafileBox& box, int unitsPerInch) {
  if (metafile.empty()) return 0;
  const std::vector<unsigned char> header = PlaceableHeader(box, unitsPerInch);
  PendingFile pending;
  if (OpenPendingFile(path, pending) != 0) return 0;
  // The commit is reached only after both parts were written in full; a short write discards the
  // pending file and gives 0.
  if (std::fwrite(header.data(), 1, header.size(), pending.stream) != header.size() ||
      std::fwrite(metafile.data(), 1, metafile.size(), pending.stream) != metafile.size()) {
    DiscardPendingFile(pending);
    return 0;
  }
  return CommitPendingFile(pending) == 0 ? 1 : 0;
}

// The returned bytes start at the standard header, without the placeable one. On failure the box
// is zero, the metafile is empty and unitsPerInch keeps its value.
bool ReadPlaceableMetafile(const std::string& path, std::vector<unsigned char>* metafile, MetafileBox* box,
                           int* unitsPerInch) {
  *box = MetafileBox{};
  metafile->clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // Reads the placeable header and the 18-byte standard header together, as the latter holds the
  // word count needed for the size checks.
  unsigned char head[kPlaceableHeaderSize + 18];
  bool ok = std::fread(head, 1, sizeof head, f) == sizeof head && Get32(head) == kPlaceableMetafileKey;
  long fileSize = -1;
  if (ok && std::fseek(f, 0, SEEK_END) == 0) fileSize = std::ftell(f);
  // The word count comes from the file: more than the file holds is refused
  // before anything is allocated for it.
  const std::uint64_t bytes = ok ? static_cast<std::uint64_t>(Get32(head + kPlaceableHeaderSize + 6)) * 2 : 0;
  // The subtraction cannot wrap, because a file that filled head is longer than the placeable
  // header.
  ok = ok && fileSize >= 0 && bytes >= 18 &&
       bytes <= static_cast<std::uint64_t>(fileSize) - kPlaceableHeaderSize;
  if (ok) {
    metafile->resize(static_cast<std::size_t>(bytes));
    ok = std::fseek(f, kPlaceableHeaderSize, SEEK_SET) == 0 &&
         std::fread(metafile->data(), 1, metafile->size(), f) == metafile->size();
  }
  std::fclose(f);
  if (!ok) {
    metafile->clear();
    return false;
  }
  // The cast to 16 signed bits restores negative coordinates: 0xFFFF is read as -1.
  box->left = static_cast<std::int16_t>(Get16(head + 6));
  box->top = static_cast<std::int16_t>(Get16(head + 8));
  box->right = static_cast<std::int16_t>(Get16(head + 10));
  box->bottom = static_cast<std::int16_t>(Get16(head + 12));
  if (unitsPerInch) *unitsPerInch = static_cast<int>(Get16(head + 14));
  return true;
}

std::vector<unsigned char> BitmapWindowsMetafile(const PixelPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height)
    return {};
  // Room for the standard header, which is filled in last because it holds the total size and the
  // size of the largest record.
  std::vector<unsigned char> out(18, 0);
  std::uint32_t largest = 0;
  // A record is a 4-byte size in words, a 2-byte function and its parameters. Four parameter bytes
  // therefore give 3 + 2 = 5 words; params must have an even length.
  auto record = [&](std::uint32_t function, const std::vector<unsigned char>& params) {
    const std::uint32_t words = static_cast<std::uint32_t>(3 + params.size() / 2);
    largest = std::max(largest, words);
    Put32(out, words);
    Put16(out, function);
    out.insert(out.end(), params.begin(), params.end());
  };
  std::vector<unsigned char> p;
  Put16(p, 0), Put16(p, 0);
  record(0x020B, p);  // window origin (y, x)
  p.clear();
  Put16(p, static_cast<std::uint32_t>(picture.height)), Put16(p, static_cast<std::uint32_t>(picture.width));
  record(0x020C, p);  // window extent (y, x)
  p.clear();
  Put16(p, 3);
  record(0x0107, p);  // stretch mode: colour on colour
  p.clear();
  // The stretch parameters run in reverse order of the drawing call: source height, width, y, x,
  // then the same for the destination. They take 22 bytes, the distance ReadWindowsMetafileBitmap
  // skips to reach the DIB.
  Put32(p, 0x00CC0020);  // copy the source
  Put16(p, 0);           // RGB colours
  Put16(p, static_cast<std::uint32_t>(picture.height)), Put16(p, static_cast<std::uint32_t>(picture.width));
  Put16(p, 0), Put16(p, 0);
  Put16(p, static_cast<std::uint32_t>(picture.height)), Put16(p, static_cast<std::uint32_t>(picture.width));
  Put16(p, 0), Put16(p, 0);
  PutDib(p, picture);
  record(0x0F43, p);
  // The record with function 0 ends the metafile.
  record(0x0000, {});
  // The standard header: memory metafile, 9 words, version 3, no objects.
  std::vector<unsigned char> head;
  Put16(head, 1), Put16(head, 9), Put16(head, 0x0300);
  Put32(head, static_cast<std::uint32_t>(out.size() / 2));
  Put16(head, 0);
  Put32(head, largest);
  Put16(head, 0);
  std::copy(head.begin(), head.end(), out.begin());
  return out;
}

// The length is given because the text contains zero characters, at which a plain literal would be
// cut off. The ninth character is the literal's own terminator.
std::u16string MetafileDescription() { return std::u16string(u"OV11\0 \0\0", 9); }

std::vector<unsigned char> BitmapEnhancedMetafile(const PixelPicture& picture, int frameWidth,
                                                  int frameHeight, const EmfReference& reference,
                                                  std::u16string_view description) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height)
    return {};
  std::vector<unsigned char> out;
  // Header (88 bytes and the description, padded to four).
  Put32(out, 1);
  Put32(out, 0);  // size, below
  Put32(out, 0), Put32(out, 0);
  // The bounds include their last pixel, hence width - 1 and height - 1; the frame below is in
  // hundredths of a millimetre.
  Put32(out, static_cast<std::uint32_t>(picture.width - 1)),
      Put32(out, static_cast<std::uint32_t>(picture.height - 1));
  Put32(out, 0), Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(frameWidth)), Put32(out, static_cast<std::uint32_t>(frameHeight));
  Put32(out, 0x464D4520);
  Put32(out, 0x10000);
  Put32(out, 0);  // bytes, below
  // The count covers the header, the bitmap and the end record, so it must change if a record is
  // added.
  Put32(out, 3);  // records
  Put16(out, 1), Put16(out, 0);
  Put32(out, static_cast<std::uint32_t>(description.size()));
  Put32(out, description.empty() ? 0 : 88);
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(reference.pixelsX)),
      Put32(out, static_cast<std::uint32_t>(reference.pixelsY));
  Put32(out, static_cast<std::uint32_t>(reference.millimetresX)),
      Put32(out, static_cast<std::uint32_t>(reference.millimetresY));
  // Nine characters take 18 bytes, which brings the header from 88 to 106; two zero bytes then pad
  // it to 108, since record sizes must be multiples of four.
  for (char16_t c : description) Put16(out, c);
  while (out.size() % 4) out.push_back(0);
  Set32(out, 4, static_cast<std::uint32_t>(out.size()));
  // The bitmap stretched over the picture's pixels.
  const std::size_t start = out.size();
  const std::size_t bits = RowBytes(picture.width) * static_cast<std::size_t>(picture.height);
  Put32(out, 81);
  Put32(out, 0);
  Put32(out, 0), Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(picture.width - 1)),
      Put32(out, static_cast<std::uint32_t>(picture.height - 1));
  Put32(out, 0), Put32(out, 0);  // destination
  Put32(out, 0), Put32(out, 0);  // source
  Put32(out, static_cast<std::uint32_t>(picture.width)),
      Put32(out, static_cast<std::uint32_t>(picture.height));
  // Offsets count from the start of this record: its fixed part is 80 bytes, the DIB header takes
  // 40, and the rows begin at 120. The order must match what PutDib appends.
  Put32(out, 80), Put32(out, 40);
  Put32(out, 120), Put32(out, static_cast<std::uint32_t>(bits));
  Put32(out, 0);
  Put32(out, 0x00CC0020);
  Put32(out, static_cast<std::uint32_t>(picture.width)),
      Put32(out, static_cast<std::uint32_t>(picture.height));
  PutDib(out, picture);
  Set32(out, start + 4, static_cast<std::uint32_t>(out.size() - start));
  // End of file.
  Put32(out, 14), Put32(out, 20), Put32(out, 0), Put32(out, 16), Put32(out, 20);
  // The total at offset 48 includes the end record, so it is set after that has been appended.
  Set32(out, 48, static_cast<std::uint32_t>(out.size()));
  return out;
}

bool IsEnhancedMetafile(const std::vector<unsigned char>& bytes) {
  // The size test comes first, so that the reads at offsets 0 and 40 stay inside the vector.
  return bytes.size() >= 88 && Get32(bytes.data()) == 1 && Get32(bytes.data() + 40) == 0x464D4520;
}

bool ReadEnhancedMetafileBitmap(const std::vector<unsigned char>& emf, PixelPicture* picture) {
  if (!IsEnhancedMetafile(emf)) return false;
  std::size_t at = 0;
  while (at + 8 <= emf.size()) {
    const std::uint32_t type = Get32(emf.data() + at), size = Get32(emf.data() + at + 4);
    // A size of at least 8 guarantees progress, and the comparison with the remaining bytes keeps
    // the next position inside the vector.
    if (size < 8 || size % 4 || size > emf.size() - at) return false;
    if (type == 14) return false;
    if (type == 81 && size >= 80) {
      const unsigned char* r = emf.data() + at;
      const std::uint32_t offBmi = Get32(r + 48), cbBmi = Get32(r + 52), offBits = Get32(r + 56),
                          cbBits = Get32(r + 60);
      // Each length is compared with what is left after its offset, as adding the two 32-bit
      // values could wrap. The first bitmap record decides the result, even when ReadDib refuses
      // it.
      if (offBmi > size || cbBmi > size - offBmi || offBits > size || cbBits > size - offBits) return false;
      return ReadDib(r + offBmi, cbBmi, r + offBits, cbBits, picture);
    }
    at += size;
  }
  return false;
}

bool ReadWindowsMetafileBitmap(const std::vector<unsigned char>& wmf, PixelPicture* picture) {
  // The second word is the header length in words, so a metafile that still has its placeable
  // header in front does not qualify.
  if (wmf.size() < 18 || Get16(wmf.data() + 2) != 9) return false;
  std::size_t at = 18;
  while (at + 6 <= wmf.size()) {
    // The size is doubled in 64 bits so that a large word count cannot wrap to a small one.
    const std::uint64_t bytes = static_cast<std::uint64_t>(Get32(wmf.data() + at)) * 2;
    const std::uint32_t function = Get16(wmf.data() + at + 4);
    if (bytes < 6 || bytes > wmf.size() - at || function == 0) return false;
    if (function == 0x0F43 && bytes >= 6 + 22 + 40) {
      const unsigned char* dib = wmf.data() + at + 6 + 22;
      const std::size_t dibBytes = static_cast<std::size_t>(bytes) - 6 - 22;
      // The bits are taken to follow the DIB header directly, at the length the header states for
      // itself.
      const std::size_t headerBytes = Get32(dib);
      if (headerBytes > dibBytes) return false;
      return ReadDib(dib, dibBytes, dib + headerBytes, dibBytes - headerBytes, picture);
    }
    at += static_cast<std::size_t>(bytes);
  }
  return false;
}

int PixelsToHimetric(int pixels, int millimetres, int resolution) {
  if (resolution <= 0) return 0;
  // The product can exceed an int, so it is formed as long long. 100 pixels on a screen of 1280
  // pixels and 320 millimetres give 2500, that is 25 millimetres; fractions are cut off.
  return static_cast<int>(static_cast<long long>(pixels) * millimetres * 100 / resolution);
}

// Tries a.jpg, a0.jpg, a1.jpg and so on. Returns 0 for a free name, 1 for an existing file with
// the same bytes, and -1 when the numbers run out. The folder must end with a separator, as none
// is added, and no file is created.
int MakeUniqueFileIn(const std::string& folder, std::string* path, std::string_view name,
                     const unsigned char* bytes, std::size_t length) {
  std::string_view file =
      name.substr(name.find_last_of("/\\") == std::string_view::npos ? 0 : name.find_last_of("/\\") + 1);
  const std::size_t dot = file.rfind('.');
  const std::string title(dot == std::string_view::npos ? file : file.substr(0, dot));
  const std::string extension(dot == std::string_view::npos ? std::string_view{} : file.substr(dot));
  for (long long n = -1; n < 1000000; ++n) {
    const std::string candidate = folder + title + (n < 0 ? std::string() : std::to_string(n)) + extension;
    if (!FileExists(candidate)) {
      *path = candidate;
      return 0;
    }
    // Without bytes there is nothing to compare, so a taken name is passed over.
    if (bytes && FileHolds(candidate, bytes, length)) {
      *path = candidate;
      return 1;
    }
  }
  path->clear();
  return -1;
}

int MakeUniqueTempFile(std::string* path, std::string_view name, const unsigned char* bytes,
                       std::size_t length) {
  const std::string folder = TempFolder();
  // An empty folder would turn the candidates into names in the current directory.
  if (folder.empty()) {
    path->clear();
    return -1;
  }
  return MakeUniqueFileIn(folder, path, name, bytes, length);
}

int IsImageFileNameIn(std::string_view path, std::string_view filter) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == file.size()) return 0;
  // A pattern counts when ';' or '|' follows it, so "*.jpg;" does not accept the extension .jp.
  // Patterns beyond the first 512 characters of the filter are ignored.
  const std::string text = Lower(filter.substr(0, std::min<std::size_t>(filter.size(), 512)));
  const std::string ext = Lower(file.substr(dot));
  return text.find("*" + ext + ";") != std::string::npos || text.find("*" + ext + "|") != std::string::npos
             ? 1
             : 0;
}

std::string GetTitleHead(std::string_view title) {
  const std::size_t colon = title.find(':');
  // "Net: 5" gives "Net", while a title that begins with a colon is kept whole.
  std::string_view head = colon != std::string_view::npos && colon > 0 ? title.substr(0, colon) : title;
  while (!head.empty() && head.front() == ' ') head.remove_prefix(1);
  while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
  return std::string(head);
}

std::string RemoveInvalidFileNameChars(std::string_view name) {
  static constexpr std::string_view kInvalid = "\"*/:<>?\\|";
  std::string out;
  for (char c : name)
    if (kInvalid.find(c) == std::string_view::npos && static_cast<unsigned char>(c) >= 0x20) out += c;
  return out;
}

std::string LivePictureFileName(std::string_view pictureName) {
  // Removing characters can leave a new blank or dot at the end, so trimming comes second: "a. ?"
  // becomes "a. " and then "a". A name with nothing left becomes Picture.jpg.
  std::string name = RemoveInvalidFileNameChars(pictureName);
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  if (name.empty()) name = "Picture";
  return name + ".jpg";
}

}  // namespace orvx
