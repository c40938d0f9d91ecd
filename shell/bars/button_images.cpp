/*
 * Keeps the names and pictures of the component buttons and the user's own images, and turns them
 * and the strip cells into plain pixel bitmaps. The settings section writes or fills those arrays;
 * after names change, ResolveComponentButtons looks them up through the installed sources and
 * gives the command rows their placement commands. MapComponentButtons has to run again when the
 * main entries change, because the entry lookups read its table. Strip pictures pass from the
 * strip source through recolouring into a cache from which MakeCommandBitmap cuts cells, so that
 * cache must be emptied when the button colours change. The state lives in function-local statics
 * handed out by reference, so a write through an accessor changes the shared copy.
 */
#include "shell/bars/button_images.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "core/commands/command_ids.h"
#include "core/log/verbose_log.h"
#include "core/profile/palette.h"
#include "core/profile/profile_file.h"
#include "core/resources/resource_texts.h"
#include "core/str/str.h"
#include "shell/bars/component_button_pictures.h"
#include "shell/bars/toolbar_ids.h"
#include "shell/prefs/shortcuts.h"

namespace orvx {
namespace {

ComponentButtonSources& ComponentSources() {
  static ComponentButtonSources sources;
  return sources;
}

// Indexed by button number 0..19. It is filled with -1 rather than left at zero, because 0 is a
// valid main-entry index.
std::array<int, kComponentButtonCount>& EntryOfButton() {
  static std::array<int, kComponentButtonCount> entries = [] {
    std::array<int, kComponentButtonCount> a;
    a.fill(-1);
    return a;
  }();
  return entries;
}

// The pixels already carry the button colours of the moment of loading, which is why a colour
// change makes them stale.
struct LoadedStrip {
  int resourceId = 0;
  ButtonBitmap bitmap;  // recoloured, colour values
};
std::vector<LoadedStrip>& StripCache() {
  static std::vector<LoadedStrip> cache;
  return cache;
}
std::function<bool(int, ButtonBitmap&)>& StripSource() {
  static std::function<bool(int, ButtonBitmap&)> source;
  return source;
}
std::function<void(std::int32_t, ButtonBitmap&)>& ShapeEditorPainter() {
  static std::function<void(std::int32_t, ButtonBitmap&)> painter;
  return painter;
}

constexpr int kNoComponentString = 14220;
constexpr std::uint32_t kRgbMask = 0xFFFFFF;

// Its own inverse, so it serves both directions between strip words and colour values: 0x112233
// becomes 0x332211. The top byte is dropped.
std::uint32_t SwapRedBlue(std::uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

// Black is 0 and counts as a drawn pixel; only the special transparent value counts as nothing.
bool ButtonImage::Empty() const {
  for (std::uint32_t p : *this)
    if (p != kTransparentPixel) return false;
  return true;
}

std::array<std::string, kComponentButtonCount>& ComponentButtonNames() {
  static std::array<std::string, kComponentButtonCount> names;
  return names;
}

std::array<ButtonImage, kComponentButtonCount>& ComponentButtonImages() {
  static std::array<ButtonImage, kComponentButtonCount> images;
  return images;
}

std::vector<ButtonImage>& UserButtonImages() {
  static std::vector<ButtonImage> images;
  return images;
}

// Never shrinks: a smaller, zero or negative count succeeds without a change. Growing may move the
// vector's storage, so references to user images taken earlier must not be used afterwards.
bool GrowUserButtonImages(int count) {
  if (count > kMaxUserButtonImages) return false;
  std::vector<ButtonImage>& images = UserButtonImages();
  if (count > static_cast<int>(images.size())) images.resize(static_cast<std::size_t>(count));
  return true;
}

void ResetComponentButtons() {
  ResetComponentButtonsInto(ComponentButtonImages().data(), ComponentButtonNames().data());
}

// Either pointer may be null to skip that half; one that is given must point to
// kComponentButtonCount elements. This lets a caller fill working copies without touching the live
// arrays.
void ResetComponentButtonsInto(ButtonImage* images, std::string* names) {
  for (int i = 0; i < kComponentButtonCount; ++i) {
    if (images) images[i] = DefaultComponentButtonImage(i);
    if (names) names[i] = DefaultComponentButtonNames()[static_cast<std::size_t>(i)];
  }
}

void SetComponentButtonSources(ComponentButtonSources sources) { ComponentSources() = std::move(sources); }

void ResolveComponentButtons() {
  std::vector<CommandDef>& rows = CommandTable();
  const ComponentButtonSources& sources = ComponentSources();
  for (int i = 0; i < kComponentButtonCount; ++i) {
    // Button i owns the command id kFirstComponentButton + i; a button without a command row is
    // passed over.
    const int row = FindCommandRow(kFirstComponentButton + i);
    if (row < 0) continue;
    CommandDef& r = rows[static_cast<std::size_t>(row)];
    // Cleared before the lookup so that an empty name, an absent source or an unknown component
    // leaves 0, which the second loop reads as missing.
    r.componentCmd = 0;
    const std::string& name = ComponentButtonNames()[static_cast<std::size_t>(i)];
    if (name.empty() || !sources.componentPosition) continue;
    const int position = sources.componentPosition(name);
    // The placement command is the offset into the component list: position 4 gives 25004.
    // Positions shift when the list changes, so the commands have to be resolved again then.
    if (position >= 0) r.componentCmd = kFirstComponentCommand + position;
  }
  // Entries of other groups and entries whose row lies outside the table are skipped before the
  // row is used as an index.
  for (ToolButtonEntry& e : MainEntries()) {
    if (e.group != kComponentButtonGroup || e.row < 0 || static_cast<std::size_t>(e.row) >= rows.size())
      continue;
    // This only hides. An entry hidden here is not shown again by a later run that finds the
    // component.
    if (rows[static_cast<std::size_t>(e.row)].componentCmd == 0) e.shown = 0;
  }
}

void MapComponentButtons() {
  // Reset first, so buttons no longer among the entries read as -1. If a button occurs twice, the
  // later entry wins.
  EntryOfButton().fill(-1);
  const std::vector<ToolButtonEntry>& entries = MainEntries();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (IsComponentButton(entries[i].commandId))
      EntryOfButton()[static_cast<std::size_t>(entries[i].commandId - kFirstComponentButton)] =
          static_cast<int>(i);
}

int ComponentButtonEntry(int button) {
  return button >= 0 && button < kComponentButtonCount ? EntryOfButton()[static_cast<std::size_t>(button)]
                                                       : -1;
}

// The name is compared without regard to case. A match that is hidden or has no entry does not end
// the search, so a later button with the same name can still be found. It relies on the table from
// MapComponentButtons.
std::int32_t FindComponentButton(const char* name) {
  if (!name) return -1;
  const std::vector<ToolButtonEntry>& entries = MainEntries();
  for (int i = 0; i < kComponentButtonCount; ++i) {
    if (strcasecmp(ComponentButtonNames()[static_cast<std::size_t>(i)].c_str(), name) != 0) continue;
    const int entry = ComponentButtonEntry(i);
    // The index was stored when the table was built, so it is checked against the present entries
    // before use.
    if (entry >= 0 && static_cast<std::size_t>(entry) < entries.size() &&
        entries[static_cast<std::size_t>(entry)].shown)
      return entries[static_cast<std::size_t>(entry)].commandId;
  }
  return -1;
}

void ComponentButtonText(std::int32_t buttonId, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  // The buffer holds a valid empty string before any lookup runs.
  buffer[0] = 0;
  std::string label;
  if (IsComponentButton(buttonId) && ComponentSources().componentLabel &&
      ComponentSources().componentLabel(
          ComponentButtonNames()[static_cast<std::size_t>(buttonId - kFirstComponentButton)], label)) {
    // A label longer than the buffer is cut to size - 1 characters and still terminated.
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", label.c_str());
    return;
  }
  LoadResText(buffer, size, kNoComponentString);
}

// ---------------------------------------------------------------- drawing

ButtonColors CurrentButtonColors() {
  // The order follows the fields of ButtonColors: text, shadow, face, highlight. The palette is
  // asked on every call, so drawing picks up new colours without any notice.
  return {ProgramColor(kColorSlotButtonText), ProgramColor(kColorSlotButtonShadow),
          ProgramColor(kColorSlotButtonFace), ProgramColor(kColorSlotButtonHighlight)};
}

// The pointer must lead to twenty images. Pixel (x, y) of image n lands at y * 320 + n * 16 + x:
// image 2, pixel (3, 1) goes to 355. Transparent pixels keep the face colour laid down first.
void DrawButtonImageStrip(ButtonBitmap& bitmap, const ButtonImage* images) {
  constexpr int kImages = kComponentButtonCount;
  bitmap.width = kButtonImageWidth * kImages;
  bitmap.height = kButtonImageHeight;
  bitmap.pixels.assign(static_cast<std::size_t>(bitmap.width * bitmap.height), CurrentButtonColors().face);
  for (int n = 0; n < kImages; ++n)
    for (int y = 0; y < kButtonImageHeight; ++y)
      for (int x = 0; x < kButtonImageWidth; ++x)
        if (images[n].At(x, y) != kTransparentPixel)
          bitmap.pixels[static_cast<std::size_t>(y * bitmap.width + n * kButtonImageWidth + x)] =
              images[n].At(x, y);
}

void DrawButtonImage(ButtonBitmap& bitmap, const ButtonImage& image) {
  bitmap.width = kButtonImageWidth;
  bitmap.height = kButtonImageHeight;
  bitmap.pixels.assign(static_cast<std::size_t>(kButtonImageWidth * kButtonImageHeight),
                       CurrentButtonColors().face);
  // Image and bitmap have the same width and row order, so one index serves both.
  for (std::size_t i = 0; i < image.size(); ++i)
    if (image[i] != kTransparentPixel) bitmap.pixels[i] = image[i];
}

// The 7 extra pixels split into 3 at the left and top and 4 at the right and bottom, so a 16 by 15
// cell gives 23 by 22. Pixels are copied unchanged, transparent ones included, so the source
// should already be drawn on the face colour.
void MakeFramedImage(ButtonBitmap& target, const ButtonBitmap& source, int cell, int cellWidth) {
  target.width = cellWidth + 7;
  target.height = source.height + 7;
  target.pixels.assign(static_cast<std::size_t>(target.width * target.height), CurrentButtonColors().face);
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < cellWidth; ++x) {
      // Cell 2 at width 16 reads source columns 32 to 47. Columns beyond the source are skipped
      // and stay face-coloured.
      const int sx = cell * cellWidth + x;
      if (sx < 0 || sx >= source.width) continue;
      target.pixels[static_cast<std::size_t>((y + 3) * target.width + x + 3)] = source.At(sx, y);
    }
}

// The rectangle is left, top, right, bottom. For {10, 20, 50, 50} and a 23 by 22 image, y is 20 +
// (30 - 22) / 2 = 24 and the centred x is 10 + (40 - 23) / 2 = 18.
ImagePlace FramedImagePlace(const int rect[4], int width, int height, bool centre) {
  ImagePlace p;
  p.y = rect[1] + (rect[3] - rect[1] - height) / 2;
  p.x = centre ? rect[0] + (rect[2] - rect[0] - width) / 2 : rect[0];
  return p;
}

// ---------------------------------------------------------------- strips

void RecolorStripWords(std::vector<std::uint32_t>& words, const ButtonColors& colors) {
  // Strip words hold red in bits 16 to 23: the replacements are swapped.
  const std::uint32_t fixed[4] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF};
  // Same order as the fixed colours: black takes text, dark grey shadow, light grey face, white
  // highlight.
  const std::uint32_t replacement[4] = {
      SwapRedBlue(colors.text & kRgbMask), SwapRedBlue(colors.shadow & kRgbMask),
      SwapRedBlue(colors.face & kRgbMask), SwapRedBlue(colors.highlight & kRgbMask)};
  for (std::uint32_t& w : words)
    for (int i = 0; i < 4; ++i)
      if ((w & kRgbMask) == fixed[i]) {
        w = (w & ~kRgbMask) | replacement[i];
        // Stop after one replacement: a text colour of 0x808080 would otherwise match the next
        // fixed colour and turn into the shadow colour.
        break;
      }
}

void SetStripSource(std::function<bool(int, ButtonBitmap&)> source) {
  StripSource() = std::move(source);
  // Bitmaps of the former source must go, and so must its failures, which are cached as empty
  // strips and would keep the new source from being asked.
  ClearStripCache();
}

bool LoadCommandBitmap(ButtonBitmap& bitmap, int resourceId) {
  bitmap = ButtonBitmap();
  ButtonBitmap words;
  // The pixel count must equal width times height, because At computes its index from the width
  // without a check of its own.
  if (!StripSource() || !StripSource()(resourceId, words) || words.width <= 0 || words.height <= 0 ||
      words.pixels.size() != static_cast<std::size_t>(words.width) * static_cast<std::size_t>(words.height))
    return false;
  RecolorStripWords(words.pixels, CurrentButtonColors());
  // Masking off the top byte also means that no strip pixel can equal kTransparentPixel, which has
  // bits set there.
  for (std::uint32_t& w : words.pixels) w = SwapRedBlue(w & kRgbMask);
  bitmap = std::move(words);
  return true;
}

void MakeCommandBitmap(ButtonBitmap& bitmap, std::int32_t commandId) {
  const int row = FindCommandRow(commandId);
  if (row < 0) return;
  const CommandDef& r = CommandTable()[static_cast<std::size_t>(row)];
  if (r.group == kComponentButtonGroup) return;
  std::vector<LoadedStrip>& cache = StripCache();
  const LoadedStrip* strip = nullptr;
  for (const LoadedStrip& s : cache)
    if (s.resourceId == r.bitmapId) strip = &s;
  if (!strip) {
    LoadedStrip loaded;
    loaded.resourceId = r.bitmapId;
    // A strip that cannot be loaded is remembered empty: nothing to report.
    LoadCommandBitmap(loaded.bitmap, r.bitmapId);
    cache.push_back(std::move(loaded));
    // The pointer is taken after push_back, which may have moved the cache's elements.
    strip = &cache.back();
  }
  bitmap.width = kButtonImageWidth;
  bitmap.height = kButtonImageHeight;
  // Starts transparent, so a failed strip or a cell beyond its edge yields a transparent picture
  // instead of stale pixels.
  bitmap.pixels.assign(static_cast<std::size_t>(kButtonImageWidth * kButtonImageHeight), kTransparentPixel);
  // The signed 16-bit reading turns 0xFFFF into cell -1, whose columns -16 to -1 all fail the
  // range test below.
  const int cell = static_cast<std::int16_t>(r.bitmapCell);
  for (int y = 0; y < kButtonImageHeight && y < strip->bitmap.height; ++y)
    for (int x = 0; x < kButtonImageWidth; ++x) {
      const int sx = cell * kButtonImageWidth + x;
      if (sx >= 0 && sx < strip->bitmap.width)
        bitmap.pixels[static_cast<std::size_t>(y * kButtonImageWidth + x)] = strip->bitmap.At(sx, y);
    }
  if (commandId == kCmdFileOpen && VerboseLevel() > 0) VerboseLog("bmp bits=%d\n", 32);
  // The painter works on the caller's copy after the cell is in place, so its colours do not get
  // into the cached strip.
  if ((commandId == kCmdLineAttributes || commandId == kCmdFillColour) && ShapeEditorPainter())
    ShapeEditorPainter()(commandId, bitmap);
}

void SetShapeEditorImagePainter(std::function<void(std::int32_t, ButtonBitmap&)> painter) {
  ShapeEditorPainter() = std::move(painter);
}

void ClearStripCache() { StripCache().clear(); }

// ---------------------------------------------------------------- settings

namespace {

// The test is strictly greater: at 0x9FFFF a name is taken as it stands, from 0xA0000 on it goes
// through str_unquote.
constexpr std::uint32_t kFirstUnquotedNameVersion = 0x9FFFF;
constexpr std::uint32_t kSkipFirstMaskVersion = 0x50028;

// The short forms T and 0 are the ones ParsePixel turns back into transparent and black.
std::string PixelText(const CProfileFile& file, std::uint32_t p) {
  if (p == kTransparentPixel) return "T";
  if (p == 0) return "0";
  return file.FormatColor(p);
}

// A row of one colour is written as a single value, so a fully transparent top row of image 3
// becomes BITMAP_COMP_DATA_3_0=T. Image numbers count from 1, rows from 0.
void WriteImageRows(CProfileFile& file, const char* prefix, int number, const ButtonImage& image) {
  for (int r = 0; r < kButtonImageHeight; ++r) {
    bool uniform = true;
    for (int x = 1; x < kButtonImageWidth; ++x) uniform = uniform && image.At(x, r) == image.At(0, r);
    std::string value = PixelText(file, image.At(0, r));
    for (int x = 1; x < kButtonImageWidth && !uniform; ++x) value += "," + PixelText(file, image.At(x, r));
    file.Printf("%s%d_%d=%s\n", prefix, number, r, value.c_str());
  }
}

std::uint32_t ParsePixel(const char* field) {
  while (*field == ' ' || *field == '\t') ++field;
  if (*field == '#') return ParseHtmlColor(field);
  if (*field == 'T') return kTransparentPixel;
  // strtoul stops at the comma, so the field need not be cut out of the line first. A field
  // without digits gives 0, black.
  return static_cast<std::uint32_t>(std::strtoul(field, nullptr, 10));
}

bool HasPrefix(const char* key, const char* prefix) {
  return strncasecmp(key, prefix, std::strlen(prefix)) == 0;
}

// A decimal number at *p (advanced past it); -1 without digits or when it
// does not fit.
long ReadNumber(const char*& p) {
  // strtol alone would accept leading blanks and a sign; asking for a digit first rules both out.
  if (*p < '0' || *p > '9') return -1;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old error would look like a failure
  // here.
  errno = 0;
  const long n = std::strtol(p, &end, 10);
  p = end;
  // Where long has 64 bits, a number can fit it and still be too big for int; the bound keeps the
  // callers' casts exact.
  return errno == 0 && n <= 0x7FFFFFFF ? n : -1;
}

void ReadImageRow(const char* key, char* value) {
  const bool component = HasPrefix(key, "BITMAP_COMP_DATA_");
  // The component and user prefixes have the same length, so one offset serves both.
  const char* p = key + std::strlen("BITMAP_COMP_DATA_");
  const long image = ReadNumber(p);
  // This refuses 0 and the -1 of a failed read, and makes sure there is a character to step over.
  if (image <= 0 || !*p) return;
  ++p;  // the separator
  const long row = ReadNumber(p);
  if (row < 0 || row >= kButtonImageHeight) return;
  ButtonImage* target = nullptr;
  if (component) {
    if (image > kComponentButtonCount) return;
    target = &ComponentButtonImages()[static_cast<std::size_t>(image - 1)];
  } else {
    // User images come into being as their rows are read: a first row for image 5 creates 1 to 5,
    // with 1 to 4 transparent.
    if (!GrowUserButtonImages(static_cast<int>(image))) return;
    target = &UserButtonImages()[static_cast<std::size_t>(image - 1)];
  }
  // A value without a comma is the short form of a one-coloured row and fills all 16 pixels.
  if (!std::strchr(value, ',')) {
    const std::uint32_t pixel = ParsePixel(value);
    for (int x = 0; x < kButtonImageWidth; ++x) target->At(x, static_cast<int>(row)) = pixel;
    return;
  }
  // With fewer than 16 fields the remaining pixels keep what they held; surplus fields are
  // ignored.
  const char* field = value;
  for (int x = 0; x < kButtonImageWidth && field; ++x) {
    target->At(x, static_cast<int>(row)) = ParsePixel(field);
    field = std::strchr(field, ',');
    if (field) ++field;
  }
}

// Files before the colour images held one 16-bit black-and-white mask per row.
void ReadOldMasks(const char* key, const char* value, std::uint32_t version) {
  const char* p = key + std::strlen("BITMAP_DATA_");
  const long button = ReadNumber(p);
  if (button < 1 || button > kComponentButtonCount) return;
  ButtonImage& image = ComponentButtonImages()[static_cast<std::size_t>(button - 1)];
  const char* field = value;
  // Lines of exactly this version carry one more field in front of the masks.
  if (version == kSkipFirstMaskVersion) {
    field = std::strchr(field, ',');
    if (field) ++field;
  }
  for (int r = 0; r < kButtonImageHeight && field; ++r) {
    const unsigned long mask = std::strtoul(field, nullptr, 10);
    // Bit 0 is the left column and a set bit is black: mask 5 blackens columns 0 and 2 and leaves
    // the rest transparent.
    for (int x = 0; x < kButtonImageWidth; ++x) image.At(x, r) = (mask >> x) & 1 ? 0 : kTransparentPixel;
    field = std::strchr(field, ',');
    if (field) ++field;
  }
}

}  // namespace

int ToolBitmapsSection(CProfileFile& file) {
  // Mode 1 writes, other modes read. Reading clears nothing beforehand, so names and images that
  // the file does not mention keep their contents.
  if (file.mode == 1) {
    file.WriteInt("BITMAP_COLS", kButtonImageWidth);
    file.WriteInt("BITMAP_ROWS", kButtonImageHeight);
    for (int i = 0; i < kComponentButtonCount; ++i) {
      const std::string& name = ComponentButtonNames()[static_cast<std::size_t>(i)];
      const ButtonImage& image = ComponentButtonImages()[static_cast<std::size_t>(i)];
      if (!name.empty()) file.Printf("\nBITMAP_NAME_%d=\"%s\"\n", i + 1, name.c_str());
      if (image.Empty()) continue;
      // The name line brings its own blank line in front; an image without a name needs one
      // printed here.
      if (name.empty()) file.Printf("\n");
      WriteImageRows(file, "BITMAP_COMP_DATA_", i + 1, image);
    }
    const std::vector<ButtonImage>& user = UserButtonImages();
    for (std::size_t k = 0; k < user.size(); ++k) {
      // Empty images are left out, but the others keep their numbers, so the commands they are
      // assigned to still find them.
      if (user[k].Empty()) continue;
      file.Printf("\n");
      WriteImageRows(file, "BITMAP_USER_DATA_", static_cast<int>(k + 1), user[k]);
    }
    return file.status;
  }
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    if (HasPrefix(key, "BITMAP_NAME_")) {
      const char* p = key + std::strlen("BITMAP_NAME_");
      const long i = ReadNumber(p);
      if (i < 1 || i > kComponentButtonCount) continue;
      if (file.version > kFirstUnquotedNameVersion) str_unquote(value);
      ComponentButtonNames()[static_cast<std::size_t>(i - 1)] = value;
    } else if (HasPrefix(key, "BITMAP_COMP_DATA_") || HasPrefix(key, "BITMAP_USER_DATA_")) {
      ReadImageRow(key, value);
    } else if (HasPrefix(key, "BITMAP_DATA_")) {
      ReadOldMasks(key, value, file.version);
    }
  }
  return file.status;
}

void InstallComponentButtonSources() {
  // The position runs on across the libraries in order: with three definitions in the first, the
  // second one of the next has position 4. It must agree with the numbering of the placement
  // commands.
  SetComponentButtonSources({[](const std::string& name) {
                               int position = 0;
                               for (int i = 0; i < ComponentLibraryCount(); ++i)
                                 for (const auto& def : GetComponentLibrary(i)->definitions) {
                                   if (str_equal_nocase(def->name, name)) return position;
                                   ++position;
                                 }
                               return -1;
                             },
                             [](const std::string& name, std::string& label) {
                               const ComponentDef* def = FindComponentDef(name.c_str());
                               if (!def) return false;
                               label = FormatComponentLabel(def);
                               return true;
                             }});
}

void InstallButtonImageSources() {
  SetUserBitmapCountSource([] { return static_cast<int>(UserButtonImages().size()); });
  SetButtonImageSources({[](int n, ButtonImage& image) {
                           if (n < 0 || n >= static_cast<int>(UserButtonImages().size())) return false;
                           image = UserButtonImages()[static_cast<std::size_t>(n)];
                           return true;
                         },
                         [](int row, ButtonImage& image) {
                           ButtonBitmap bitmap;
                           MakeCommandBitmap(bitmap, CommandTable()[static_cast<std::size_t>(row)].id);
                           // MakeCommandBitmap leaves the bitmap empty for component buttons, so
                           // the size test reports "no image" for them and guards the copy.
                           if (bitmap.pixels.size() != image.size()) return false;
                           std::copy(bitmap.pixels.begin(), bitmap.pixels.end(), image.begin());
                           return true;
                         },
                         [](int button, ButtonImage& image) {
                           if (button < 0 || button >= kComponentButtonCount) return false;
                           image = ComponentButtonImages()[static_cast<std::size_t>(button)];
                           return true;
                         }});
}

}  // namespace orvx
