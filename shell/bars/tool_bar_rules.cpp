/*
 * Answers questions about the tool bars from plain values and shared tables, without touching a
 * window. Bar layout runs as a chain: the separator rule picks what shows, the wrap routine marks
 * row ends, and the size routine measures the rows from the same items and marks; the side-bar
 * routine repeats the last two with growing widths. The picture routines work on the process-wide
 * command table and user image list, where a number below the command count is a row and one from
 * kUserBitmapBase on is a position in the user list. Deleting an image therefore has to renumber
 * the rows that refer to later ones.
 */
#include "shell/bars/tool_bar_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "catalog/analysis_kinds.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/resources/resource_texts.h"
#include "shell/prefs/shortcuts.h"
#include "shell/main_window/language_catalogue.h"

namespace orvx {
namespace {

// The frame takes 3 cells at the left and top; with a 16 by 15 picture that leaves 4 at the right
// (23 - 3 - 16) and 4 at the bottom (22 - 3 - 15).
constexpr int kFramedWidth = 23, kFramedHeight = 22, kFrameInset = 3;

// The upper bound follows the current list, so a number that was valid before a deletion may fail
// afterwards.
bool IsUserImage(int imageNumber) {
  return imageNumber >= kUserBitmapBase &&
         imageNumber - kUserBitmapBase < static_cast<int>(UserButtonImages().size());
}

// The component button a row number shows the picture of, -1 for none.
int ComponentButtonOfRow(int row) {
  const std::vector<CommandDef>& rows = CommandTable();
  if (row < 0 || row >= kCommandCount || static_cast<std::size_t>(row) >= rows.size()) return -1;
  const std::int32_t id = rows[static_cast<std::size_t>(row)].id;
  return IsComponentButton(id) ? id - kFirstComponentButton : -1;
}

// The new number comes from the position at the end of the list. The image passed in may itself be
// an element of that list, which push_back allows, but pointers to user images obtained earlier
// may dangle after the call.
int AppendUserImage(const ButtonImage& image) {
  std::vector<ButtonImage>& user = UserButtonImages();
  if (static_cast<int>(user.size()) >= kMaxUserButtonImages) return -1;
  user.push_back(image);
  return kUserBitmapBase + static_cast<int>(user.size()) - 1;
}

}  // namespace

bool AnalysisAllowsCommand(std::int32_t commandId, int analysisKind) {
  switch (commandId) {
    case kCmdAddPerformancePlot:  // PERFADD
    case kCmdPerformancePlots:    // PERFWINDOWS
      return analysisKind != kAnalysisHmDistortion && analysisKind != kAnalysisImDistortion &&
             analysisKind != kAnalysisKindNone;
    case kCmdAddFFTWindow:   // FTTADD
    case kCmdFFTWindowList:  // FTTWINDOWS
      return analysisKind == kAnalysisTransient;
    case kCmdAddHarmonicPlot:  // HMDISTADD
    case kCmdHarmonicPlots:    // HMDISTWINDOWS
      return analysisKind == kAnalysisHmDistortion;
    case kCmdAddIntermodPlot:  // IMDISTADD
    case kCmdIntermodPlots:    // IMDISTWINDOWS
      return analysisKind == kAnalysisImDistortion;
    default:
      return true;
  }
}

// For button, separator, separator, button, all wanted, the first separator is dropped because
// another separator follows it, and the second shows. A separator that stays hidden leaves
// buttonBefore set, so a later one can still use the button before it.
std::vector<bool> ShownBarItems(std::span<const BarItemWant> items) {
  std::vector<bool> shown(items.size(), false);
  bool buttonBefore = false;  // a shown button since the start or the last shown separator
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].separator) {
      shown[i] = items[i].wanted;
      buttonBefore = buttonBefore || shown[i];
      continue;
    }
    if (!buttonBefore) continue;
    // The next item that is not a hidden button must be a shown button.
    std::size_t j = i + 1;
    while (j < items.size() && !items[j].separator && !items[j].wanted) ++j;
    // Running off the end means that no shown button follows, which hides a trailing separator.
    if (j < items.size() && !items[j].separator) {
      shown[i] = true;
      buttonBefore = false;
    }
  }
  return shown;
}

int NextToolBarSide(int side) {
  switch (side) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      return 3;
    default:
      return 0;
  }
}

int ToolTipStringId(int commandId, bool titleBlockEditor) {
  constexpr int kHelpButton = 9, kHelpText = 18009;
  constexpr int kNewShape = 12113, kRootTool = 17601, kNewTitleBlockText = 14007, kTitleBlockRootText = 14006;
  if (commandId == kHelpButton) return kHelpText;
  if (titleBlockEditor && commandId == kNewShape) return kNewTitleBlockText;
  if (titleBlockEditor && commandId == kRootTool) return kTitleBlockRootText;
  return commandId;
}

// The order matters: the spelling change comes before the shortcut is appended, so it never
// touches the shortcut's text, and the length limit comes last, so it covers both. A string
// without a second line returns early, so no tip consists of a shortcut alone.
std::string CommandTipText(int commandId, bool titleBlockEditor) {
  constexpr std::size_t kToolTipLength = 2000;
  char prompt[2048];
  LoadResText(prompt, sizeof prompt, ToolTipStringId(commandId, titleBlockEditor));
  const char* line = std::strchr(prompt, '\n');
  std::string text = line ? line + 1 : "";
  if (text.empty()) return text;
  if (BritishSpelling()) ColourSpelling(text);
  AppendCommandShortcut(commandId, text);
  if (text.size() > kToolTipLength) text.resize(kToolTipLength);
  return text;
}

// With width 30 and items of 10, 10, a separator of 4, 10 and 10, the fourth item would make 34,
// so the break goes on the separator and the last two items form a second row of 20. Each break
// lies at or after rowStart and moves it forward, so the walk ends even though i steps back.
std::vector<bool> WrapBarItems(std::span<const BarWrapItem> items, int width) {
  std::vector<bool> wraps(items.size(), false);
  int sum = 0;
  std::size_t rowStart = 0;  // the first item of the current row
  for (std::size_t i = 0; i < items.size(); ++i) {
    const BarWrapItem& item = items[i];
    if (!item.visible) continue;
    if (sum + item.width <= width) {
      sum += item.width;
      continue;
    }
    // The nearest shown separator at or before the item, in this row.
    std::size_t at = items.size();
    // Counting down from i + 1 includes the item itself, so a separator that overflows can end its
    // own row. The test before the decrement keeps the unsigned index from passing below zero.
    for (std::size_t j = i + 1; j-- > rowStart;)
      if (items[j].visible && items[j].separator) {
        at = j;
        break;
      }
    // Otherwise the last shown button before it.
    if (at == items.size())
      for (std::size_t j = i; j-- > rowStart;)
        if (items[j].visible && !items[j].separator) {
          at = j;
          break;
        }
    // The sum now exceeds the width, so the next shown item overflows in turn and the break falls
    // after this one or on that item if it is a separator.
    if (at == items.size()) {  // alone at its row's start
      sum += item.width;
      continue;
    }
    wraps[at] = true;
    rowStart = at + 1;
    sum = 0;
    // Items between the break and the one that overflowed are measured again as part of the new
    // row.
    i = at;  // the walk goes on after the break
  }
  return wraps;
}

// Using the example of two rows of 20 split by a separator, with rowHeight 22 and separatorGap 8,
// the first row adds 30 to the height and the second 22, giving 20 by 52. Marks missing at the end
// of wraps count as no break.
BarWrapSize WrappedBarSize(std::span<const BarWrapItem> items, const std::vector<bool>& wraps, int rowHeight,
                           int separatorGap) {
  BarWrapSize size;
  int row = 0;
  bool any = false;  // an item in the current row
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].visible) continue;
    const bool breaks = i < wraps.size() && wraps[i];
    if (!(breaks && items[i].separator)) {
      row += items[i].width;
      any = true;
    }
    if (breaks) {
      size.width = std::max(size.width, row);
      size.height += rowHeight + (items[i].separator ? separatorGap : 0);
      row = 0;
      any = false;
    }
  }
  // A last row without a mark is added here; when the last shown item carried a mark, nothing is
  // pending and no empty row is counted.
  if (any) {
    size.width = std::max(size.width, row);
    size.height += rowHeight;
  }
  return size;
}

// With buttonWidth 23 the widths tried are 1, 24, 47 and so on up to 162. The result is the limit
// to wrap at, not the measured width of the rows, which can be larger when a single item is wider
// than the limit.
int SideBarWrapWidth(std::span<const BarWrapItem> items, int buttonWidth, int rowHeight, int separatorGap,
                     int maxHeight, int maxWidth) {
  constexpr int kTries = 8;
  int width = 1;
  for (int t = 0; t < kTries; ++t) {
    width = 1 + t * buttonWidth;
    const BarWrapSize size = WrappedBarSize(items, WrapBarItems(items, width), rowHeight, separatorGap);
    if (size.height <= maxHeight || size.width > maxWidth) break;
  }
  return width;
}

// With a rectangle of 46 by 44 at 0,0 each cell is 2 pixels wide: x = 6 gives column 0, x = 37
// gives column 15, and x = 5 or 38 falls on the frame. The outputs are written only when the
// result is true.
bool PreviewPixel(int x, int y, const int rect[4], int* column, int* row) {
  const int left = rect[0], top = rect[1], width = rect[2], height = rect[3];
  if (width <= 0 || height <= 0 || x < left || y < top || x >= left + width || y >= top + height)
    return false;
  const int c =
      static_cast<int>(std::floor((x - left) / (static_cast<double>(width) / kFramedWidth))) - kFrameInset;
  const int r =
      static_cast<int>(std::floor((y - top) / (static_cast<double>(height) / kFramedHeight))) - kFrameInset;
  if (c < 0 || c >= kButtonImageWidth || r < 0 || r >= kButtonImageHeight) return false;
  *column = c;
  *row = r;
  return true;
}

void PastePixels(ButtonImage& image, const ButtonBitmap& source) {
  const int w = std::min(source.width, kButtonImageWidth), h = std::min(source.height, kButtonImageHeight);
  // A source with fewer pixels than its stated size leaves the image untouched, since the loops
  // below would read past its end.
  if (source.pixels.size() < static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height))
    return;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.At(x, y) = source.At(x, y);
}

// Deleting the second user image sets rows at kUserBitmapBase + 1 to -1 and moves those at
// kUserBitmapBase + 2 down to kUserBitmapBase + 1; rows with lower numbers stay. Rows and list
// must change together, or later rows would show the wrong picture.
bool DeleteUserButtonImage(int imageNumber) {
  if (!IsUserImage(imageNumber)) return false;
  for (CommandDef& row : CommandTable()) {
    if (row.image == imageNumber)
      row.image = -1;
    else if (row.image > imageNumber)
      --row.image;
  }
  std::vector<ButtonImage>& user = UserButtonImages();
  user.erase(user.begin() + (imageNumber - kUserBitmapBase));
  return true;
}

std::vector<int> EditorImageNumbers() {
  std::vector<int> numbers;
  const std::vector<CommandDef>& rows = CommandTable();
  // For a row the image number is its index in the table, so the index itself is listed.
  for (int row = 0; row < kCommandCount && static_cast<std::size_t>(row) < rows.size(); ++row)
    if (IsComponentButton(rows[static_cast<std::size_t>(row)].id) ||
        rows[static_cast<std::size_t>(row)].bitmapId != 0)
      numbers.push_back(row);
  for (int k = 0; k < static_cast<int>(UserButtonImages().size()); ++k)
    numbers.push_back(kUserBitmapBase + k);
  return numbers;
}

bool EditableImage(int imageNumber) {
  return IsUserImage(imageNumber) || ComponentButtonOfRow(imageNumber) >= 0;
}

// The pointer leads into the live shared list, so changes show up there at once. For a user image
// it must not be kept across adding or deleting one.
ButtonImage* EditableImagePixels(int imageNumber) {
  if (IsUserImage(imageNumber))
    return &UserButtonImages()[static_cast<std::size_t>(imageNumber - kUserBitmapBase)];
  const int button = ComponentButtonOfRow(imageNumber);
  return button >= 0 ? &ComponentButtonImages()[static_cast<std::size_t>(button)] : nullptr;
}

bool ImageOfNumber(int imageNumber, ButtonImage& image) {
  return MakeButtonImage(image, imageNumber, false) != 0;
}

// Editable pictures are tried first so that their transparent pixels stay transparent; only a
// drawn built-in picture gets the face colour. The result is also -1 when the number has no
// picture at all.
int CopyToNewUserImage(int imageNumber) {
  if (const ButtonImage* own = EditableImagePixels(imageNumber)) return AppendUserImage(*own);
  ButtonImage drawn;
  if (!ImageOfNumber(imageNumber, drawn)) return -1;
  // The built-in picture as the button shows it, on the face colour.
  const std::uint32_t face = CurrentButtonColors().face;
  for (std::uint32_t& p : drawn)
    if (p == kTransparentPixel) p = face;
  return AppendUserImage(drawn);
}

int NewUserImage() { return AppendUserImage(ButtonImage()); }

}  // namespace orvx
