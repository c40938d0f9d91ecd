/*
 * Carries out menu commands on a circuit document by working directly on its linked lists of items
 * and grid texts. Display options come from one table, so switching an option and showing its
 * check mark read the same row. The commands that edit the selection walk both lists, save the
 * undo step before their first change and call DocumentChanged after the last. Alignment takes two
 * calls: FindAlignReference picks an object and its rectangle, then AlignSelection moves the
 * others to it. CountSelected takes a mask throughout: 1 for items, 2 for grid texts, 8 for
 * attribute texts, and 11 for all three.
 */
#include "schematic/schematic_commands.h"

#include <algorithm>
#include <cmath>

#include "circuit/attributes.h"
#include "circuit/grid_snap.h"
#include "circuit/grid_text.h"
#include "circuit/item_bounds.h"
#include "circuit/pane_geometry.h"
#include "core/commands/command_ids.h"
#include "core/profile/font_faces.h"
#include "core/profile/palette.h"
#include "core/str/str.h"
#include "core/text/rich_text.h"
#include "schematic/ctwindow/clipboard_text.h"
#include "schematic/items_extent.h"

namespace orvx {
namespace {

// What a display option sets: a show flag of the file (renumbering the
// nodes after it or not), the title-block border mode, the title block, or
// the grid style.
struct DisplayOption {
  int id;
  enum Kind { kShow, kBorder, kTitleBlock, kGrid } kind;
  // The title-block row does not use its value, since that option is a plain on and off switch.
  int value;  // the show flag's index, the border mode, the grid style
  // ApplyDisplayOption returns this to tell its caller that the nodes have to be numbered again.
  bool renumber;
};
// In a kShow row the value indexes settings.show, so a wrong number would flip another option's
// flag. The border rows use 1 and 2 because switching a border off writes 0. The grid rows store
// their own command id, which is also what layout.gridType holds. The order of the rows is the
// order DisplayOptionCommands returns.
constexpr DisplayOption kDisplayOptions[] = {
    {kCmdNodeNumbers, DisplayOption::kShow, 0, true},
    {kCmdNodeVoltages, DisplayOption::kShow, 1, true},
    {kCmdPinConnections, DisplayOption::kShow, 5, true},
    {kCmdConnWarn, DisplayOption::kShow, 6, true},
    {kCmdCrossHair, DisplayOption::kShow, 7, false},
    {kCmdCompText, DisplayOption::kShow, 8, false},
    {kCmdGridTextShown, DisplayOption::kShow, 9, false},
    {kCmdBorder, DisplayOption::kBorder, 1, false},
    {kCmdBorderSingle, DisplayOption::kBorder, 2, false},
    {kCmdTitleBlock, DisplayOption::kTitleBlock, 0, false},
    {kCmdGridNone, DisplayOption::kGrid, kCmdGridNone, false},
    {kCmdGridNormal, DisplayOption::kGrid, kCmdGridNormal, false},
    {kCmdGridBold5, DisplayOption::kGrid, kCmdGridBold5, false},
    {kCmdGridBold6, DisplayOption::kGrid, kCmdGridBold6, false},
    {kCmdGridBoldUser, DisplayOption::kGrid, kCmdGridBoldUser, false},
    {kCmdGraphPaper, DisplayOption::kGrid, kCmdGraphPaper, false}};

// Returns a pointer into the constant table, so it stays valid for the whole run. Null means that
// the id is no display option.
const DisplayOption* FindDisplayOption(int id) {
  for (const DisplayOption& option : kDisplayOptions)
    if (option.id == id) return &option;
  return nullptr;
}

bool Selected(const ItemStyle& style) { return (style.flags & kStyleSelected) != 0; }

// The section and page numbers are not enough: the object must also have macroInstance 1.
bool OnPage(const PlaceRecord& place, int section, int page) {
  return place.macroInstance == 1 && place.section == section && place.page == page;
}

Rect Grown(Rect r, int by) { return Rect{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// The comparisons are strict, so rectangles that just share an edge do not meet: 0 to 10 and 10 to
// 20 fail on 10 < 10. SelectNextObject therefore grows one of the two before it asks.
bool Meets(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool EmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

Rect TextRectOf(const GridTextItem* text) { return GridTextRect(text); }

}  // namespace

const std::vector<int>& DisplayOptionCommands() {
  // The list is built on the first call and shared by later ones, so callers may keep the
  // reference.
  static const std::vector<int> ids = [] {
    std::vector<int> all;
    for (const DisplayOption& option : kDisplayOptions) all.push_back(option.id);
    return all;
  }();
  return ids;
}

bool IsDisplayOptionCommand(int id) { return FindDisplayOption(id) != nullptr; }

// An id outside the table changes nothing and returns false, the same answer as for an option that
// needs no renumbering.
bool ApplyDisplayOption(CircuitFileSettings& settings, int id) {
  const DisplayOption* option = FindDisplayOption(id);
  if (!option) return false;
  switch (option->kind) {
    case DisplayOption::kGrid:
      // Choosing the style already in force switches the grid off. Choosing GRID_NONE twice leaves
      // it at GRID_NONE, because both branches then give the same value.
      settings.layout.gridType = settings.layout.gridType == option->value ? kCmdGridNone : option->value;
      break;
    case DisplayOption::kBorder:
      // The two border modes exclude each other because they share one field. From mode 1,
      // BORDERONE gives 2 directly; a second BORDERONE gives 0.
      settings.titleBlockBorder = settings.titleBlockBorder == option->value ? 0 : option->value;
      break;
    case DisplayOption::kTitleBlock:
      settings.titleBlock = settings.titleBlock ? 0 : 1;
      break;
    case DisplayOption::kShow:
      // Any nonzero flag counts as on and becomes 0, so the field holds 0 or 1 after the first
      // switch.
      settings.show[option->value] = settings.show[option->value] ? 0 : 1;
      break;
  }
  return option->renumber;
}

// Must mirror ApplyDisplayOption case by case, or the menu would show a state the command does not
// toggle. kCmdShowGrid has no row in the table, which is why it is answered before the lookup.
bool DisplayOptionChecked(const CircuitFileSettings& settings, int id) {
  // The grid styles' drop-down is checked while any grid shows.
  if (id == kCmdShowGrid) return settings.layout.gridType != kCmdGridNone;
  const DisplayOption* option = FindDisplayOption(id);
  if (!option) return false;
  switch (option->kind) {
    case DisplayOption::kGrid:
      return settings.layout.gridType == option->value;
    case DisplayOption::kBorder:
      return settings.titleBlockBorder == option->value;
    case DisplayOption::kTitleBlock:
      return settings.titleBlock != 0;
    case DisplayOption::kShow:
      return settings.show[option->value] != 0;
  }
  return false;
}

double FitZoom(double need) {
  // Only NaN differs from itself. Without this test every `ZoomStep(i) < need` would be false for
  // it and the loop would end on the last, smallest factor.
  if (!(need == need)) return 1.0;
  // The table runs from 16 down to 0.25: the last factor still at least
  // `need`, 16 when none is.
  double chosen = ZoomStep(0);
  // The factors fall as i grows, so the loop can stop at the first one that is too small. A need
  // of 20 stops at once and keeps 16; a need of 0.1 never stops and ends on 0.25.
  for (int i = 0; i < kZoomSteps; ++i) {
    if (ZoomStep(i) < need) break;
    chosen = ZoomStep(i);
  }
  return chosen;
}

// Makes Fit a toggle. With current 2, previous 4 and a fit of 2, the pair becomes current 4,
// previous 2. The next call finds that the fit differs from 4 and goes back to current 2, previous
// 4.
void ChooseFitZoom(double need, double* current, double* previous) {
  double chosen = FitZoom(need);
  if (chosen == *current) chosen = *previous;
  // Catches a previous zoom that is zero, negative or NaN, so that no unusable factor becomes the
  // current one.
  if (!(chosen > 0)) chosen = 1.0;
  *previous = *current;
  *current = chosen;
}

// Covers the selection of the whole circuit, since neither loop looks at the section or page.
// Objects already in the wanted state are not counted, so a call that changes nothing saves no
// undo step and returns 0.
int SetSelectionEnabled(CCirDoc& document, bool enable) {
  CCirThread& c = document.circuit;
  int changed = 0;
  // Has to run before the flag is written, so that the undo step holds the old state. The counter
  // goes up on each call, but the step is saved just on the first.
  auto step = [&] {
    if (changed++ == 0) document.SaveUndo(enable ? "Enable" : "Disable");
  };
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (!Selected(item->style)) continue;
    if (enable) {
      if (!item->style.disabled) continue;
      step();
      item->style.disabled = 0;
    } else {
      // Graphic objects are skipped only when disabling. Enabling has no such test, so one that is
      // already disabled can still be enabled.
      if (item->kind == kItemGraphicObject || item->style.disabled) continue;
      step();
      item->style.disabled = 1;
    }
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (!Selected(text->style)) continue;
    if (enable) {
      if (!text->style.disabled) continue;
      step();
      text->style.disabled = 0;
    } else {
      // Flag texts follow the same pattern: they cannot be disabled here, but they can be enabled.
      if ((text->flags & kGridTextFlagMarker) || text->style.disabled) continue;
      step();
      text->style.disabled = 1;
    }
  }
  if (changed) document.DocumentChanged();
  return changed;
}

// A marker with an empty text is no flag, which also lets FlagLabel append the text without
// testing for null.
bool IsFlagText(const GridTextItem& text) {
  return (text.flags & kGridTextFlagMarker) && text.block.text && text.block.text[0] && text.place.section >= 0 &&
         text.place.macroInstance == 1;
}

// The pointers belong to the circuit's list and hold only as long as those grid texts exist. They
// come in list order, which fixes the ids in the flags' menu.
std::vector<GridTextItem*> FlagTexts(const CCirThread& circuit) {
  std::vector<GridTextItem*> out;
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (IsFlagText(*text)) out.push_back(text);
  }
  return out;
}

// With one section and two schematic pages, a flag "A" on page "P2" reads "P2:A". With a second
// section named "S" in the file, a flag there reads "S:P2:A", however many pages the section has.
std::string FlagLabel(const CCirThread& circuit, const GridTextItem& flag) {
  std::string label;
  const int section = flag.place.section;
  const char* page = "";
  int schematicPages = 0;
  if (const CircuitSection* s = circuit.GetSection(section)) {
    page = s->GetPageName(flag.place.page);
    // The comparison adds 1 for a schematic page and 0 for another, so text pages do not bring in
    // the page prefix.
    for (int i = 0; i < s->pageCount; ++i) schematicPages += s->pages[i].Type == kPageSchematic;
  }
  if (!page) page = "";
  if (circuit.GetSectionCount() > 1) {
    const char* name = circuit.GetSectionName(section);
    label = std::string(name ? name : "") + ":" + page + ":";
  } else if (schematicPages >= 2) {
    label = std::string(page) + ":";
  }
  return label + flag.block.text;
}

std::vector<FlagMenuEntry> FlagMenuEntries(const CCirThread& circuit) {
  std::vector<FlagMenuEntry> out;
  for (GridTextItem* flag : FlagTexts(circuit)) {
    const int i = static_cast<int>(out.size());
    // Flags beyond the last id get no entry, so an id never runs into the commands that follow the
    // range.
    if (kCmdFlagFirst + i > kCmdFlagLast) break;
    // The test for i > 0 keeps the first entry from opening a column of its own. Entries 20, 40
    // and so on start new ones.
    out.push_back({kCmdFlagFirst + i, FlagLabel(circuit, *flag), i > 0 && i % kFlagMenuColumn == 0, flag});
  }
  return out;
}

// Steps through the objects around one spot, with the items first and the grid texts after them.
// The caller keeps searchRect between calls: if it were taken afresh from each new selection, the
// search would drift away from the starting place.
void* SelectNextObject(CCirDoc& document, int section, int page, Rect* searchRect) {
  CCirThread& c = document.circuit;
  void* lastItem = nullptr;
  void* lastText = nullptr;
  const int items = c.CountSelected(1, &lastItem), texts = c.CountSelected(2, &lastText);
  // The count covers the whole circuit, so a second selected object on another page also stops the
  // command.
  if (items + texts != 1) return nullptr;
  auto* item = items ? static_cast<DrawingItem*>(lastItem) : nullptr;
  auto* text = texts ? static_cast<GridTextItem*>(lastText) : nullptr;
  // An empty rectangle marks the start of a new search and is filled from the object selected now.
  if (EmptyRect(*searchRect)) *searchRect = item ? GetBoundingRect(item) : TextRectOf(text);
  if (item) item->style.flags &= ~kStyleSelected;
  if (text) text->style.flags &= ~kStyleSelected;
  const Rect wanted = *searchRect;
  // Growing by 2 lets close neighbours count, and shapes with no width or height as well: a line
  // at x 5 becomes 3 to 7.
  auto itemMeets = [&](CNode* n) {
    auto* i = static_cast<DrawingItem*>(n);
    return OnPage(i->place, section, page) && Meets(Grown(GetBoundingRect(i), 2), wanted);
  };
  auto textMeets = [&](CNode* n) {
    auto* t = static_cast<GridTextItem*>(n);
    return OnPage(t->place, section, page) && Meets(Grown(TextRectOf(t), 2), wanted);
  };
  auto firstFrom = [](CNode* from, auto meets) -> CNode* {
    for (CNode* n = from; n; n = n->next)
      if (meets(n)) return n;
    return nullptr;
  };
  CNode* found = nullptr;
  bool foundText = false;
  if (text) {
    // The search runs through the later texts, then all items, then the texts from the head. The
    // last pass reaches the starting text again, so a lone object finds itself.
    if ((found = firstFrom(text->next, textMeets))) foundText = true;
    else if ((found = firstFrom(c.items.head, itemMeets))) foundText = false;
    else if ((found = firstFrom(c.gridTexts.head, textMeets))) foundText = true;
  } else {
    // The same circle entered from an item: later items, then all grid texts, then the items from
    // the head.
    if ((found = firstFrom(item->next, itemMeets))) foundText = false;
    else if ((found = firstFrom(c.gridTexts.head, textMeets))) foundText = true;
    else if ((found = firstFrom(c.items.head, itemMeets))) foundText = false;
  }
  if (!found) {
    // Nothing of the page meets it (not even itself): it stays selected.
    if (item) item->style.flags |= kStyleSelected;
    if (text) text->style.flags |= kStyleSelected;
    return item ? static_cast<void*>(item) : static_cast<void*>(text);
  }
  if (foundText)
    static_cast<GridTextItem*>(found)->style.flags |= kStyleSelected;
  else
    static_cast<DrawingItem*>(found)->style.flags |= kStyleSelected;
  return found;
}

AlignReference FindAlignReference(CCirDoc& document, int section, int page) {
  AlignReference ref;
  CCirThread& c = document.circuit;
  // The page paints its items (with their attribute texts) before its grid
  // texts: the first selected object met that way.
  for (CNode* n = c.items.head; n; n = n->next) {
    // An item is tested before its attribute texts, so when both are selected the item becomes the
    // reference.
    auto* item = static_cast<DrawingItem*>(n);
    if (!OnPage(item->place, section, page)) continue;
    if (Selected(item->style)) {
      ref.item = item;
      ref.rect = GetBoundingRect(item);
      break;
    }
    for (CNode* a = item->attributes.head; a; a = a->next) {
      auto* attribute = static_cast<AttributeNode*>(a);
      // Bit 0 of the state marks an attribute text as selected by itself, apart from its item.
      if (attribute->state & 1) {
        ref.attribute = attribute;
        ref.attributeOwner = item;
        ref.rect = attribute->textRect;
        break;
      }
    }
    // The inner break leaves just the attribute loop; this one ends the walk over the items.
    if (ref.attribute) break;
  }
  if (!ref.Exists())
    for (CNode* n = c.gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (OnPage(text->place, section, page) && Selected(text->style)) {
        ref.text = text;
        ref.rect = TextRectOf(text);
        break;
      }
    }
  // Without a reference the section and page stay at -1, and AlignSelection refuses on Exists().
  if (ref.Exists()) ref.section = section, ref.page = page;
  return ref;
}

// Each kind of object moves in its own way: grid texts by their position, components and buses by
// their attribute texts alone, graphic objects with both end points. Items of other kinds stay
// where they are. The reference itself is left out.
bool AlignSelection(CCirDoc& document, const AlignReference& ref, int kind, const std::string& label) {
  if (!ref.Exists() || kind < 1 || kind > 4) return false;
  CCirThread& c = document.circuit;
  bool changed = false;
  auto step = [&] {
    if (!changed) document.SaveUndo(label.c_str());
    changed = true;
  };
  // Kinds 1 and 2 move in x only, 3 and 4 in y only. With the reference's left at 40 and a text's
  // left at 100, kind 1 gives dx = 40 - 100 = -60.
  const Rect& r = ref.rect;
  // How far a rectangle moves so that its edge meets the reference's.
  auto shift = [&](const Rect& t, int* dx, int* dy) {
    *dx = kind == 1 ? r.left - t.left : kind == 2 ? r.right - t.right : 0;
    *dy = kind == 3 ? r.top - t.top : kind == 4 ? r.bottom - t.bottom : 0;
  };
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text == ref.text || !Selected(text->style) || !OnPage(text->place, ref.section, ref.page)) continue;
    int dx = 0, dy = 0;
    shift(TextRectOf(text), &dx, &dy);
    // An object already on the edge is passed over before step(), so aligning an aligned selection
    // leaves no undo step behind.
    if (dx == 0 && dy == 0) continue;
    step();
    text->x += dx, text->y += dy;
    // Snapping comes after the move, so a snapping text may end slightly off the edge. Its
    // rectangle is computed last, from the final position.
    if (text->gridSnap) {
      const GridPoint snapped = SnapToGrid({text->x, text->y});
      text->x = snapped.x, text->y = snapped.y;
    }
    text->textRect = GridTextRect(text);
  }
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item == ref.item || !OnPage(item->place, ref.section, ref.page)) continue;
    const bool whole = Selected(item->style);
    if (item->kind == kItemComponent || item->kind == kItemBus) {
      for (CNode* a = item->attributes.head; a; a = a->next) {
        auto* attribute = static_cast<AttributeNode*>(a);
        // A selected item brings all its attribute texts along; otherwise an attribute text needs
        // its own selected bit.
        if (attribute == ref.attribute || !(whole || (attribute->state & 1))) continue;
        int dx = 0, dy = 0;
        shift(attribute->textRect, &dx, &dy);
        if (dx == 0 && dy == 0) continue;
        step();
        attribute->offsetX += dx, attribute->offsetY += dy;
        // The stored rectangle moves together with the offset, so it agrees with the new position
        // at once.
        attribute->textRect = Rect{attribute->textRect.left + dx, attribute->textRect.top + dy,
                                   attribute->textRect.right + dx, attribute->textRect.bottom + dy};
        item->attributesDirty = 1;
      }
    } else if (item->kind == kItemGraphicObject && whole) {
      int dx = 0, dy = 0;
      shift(GetBoundingRect(item), &dx, &dy);
      if (dx == 0 && dy == 0) continue;
      step();
      // Both points move by the same amount, which keeps the object's size and direction.
      item->x += dx, item->y += dy, item->endX += dx, item->endY += dy;
      item->boundsDirty = 1;
    }
  }
  if (changed) document.DocumentChanged();
  return changed;
}

namespace {

// A grid text's rich text given a font (face, size and effects) or a colour
// throughout; the rest of each character's formatting stays. Text that
// cannot be read as rich text is left as it is.
void RestyleRichText(GridTextItem& text, const FontDesc* font, const std::uint32_t* colour) {
  // Builds new colour and face tables holding just what the formats use, renumbers the formats to
  // match and writes the text again. Exactly one of font and colour is passed by the callers here;
  // the null one means that this part keeps its values.
  if (!text.block.richText) return;
  RichText rich;
  if (!rich.Load(text.block.richText)) return;
  std::vector<RichFormat> formats = rich.Formats();
  std::vector<std::uint32_t> colours;
  std::vector<std::string> faces;
  // Index 0 stands for the automatic colour, so entries in the new table count from 1. Indices out
  // of range also become 0. With colours {red}, a format that uses blue appends it and gets index
  // 2.
  const auto colourIndex = [&](int k) {
    if (k <= 0 || k >= static_cast<int>(rich.Colours().size())) return 0;
    const std::uint32_t value = rich.Colours()[static_cast<std::size_t>(k)];
    if (value == kAutoRichColour) return 0;
    auto at = std::find(colours.begin(), colours.end(), value);
    if (at == colours.end()) at = colours.insert(colours.end(), value);
    return static_cast<int>(at - colours.begin()) + 1;
  };
  // Faces count from 0, unlike colours, so no 1 is added.
  const auto faceIndex = [&](const std::string& name) {
    auto at = std::find(faces.begin(), faces.end(), name);
    if (at == faces.end()) at = faces.insert(faces.end(), name);
    return static_cast<int>(at - faces.begin());
  };
  for (RichFormat& f : formats) {
    f.background = colourIndex(f.background);
    if (colour) {
      auto at = std::find(colours.begin(), colours.end(), *colour);
      if (at == colours.end()) at = colours.insert(colours.end(), *colour);
      f.colour = static_cast<int>(at - colours.begin()) + 1;
    } else {
      f.colour = colourIndex(f.colour);
    }
    if (font) {
      f.font = faceIndex(FontFaceName(font->face));
      // A height of 0 stands for the program's default height. Sizes are stored in half points, so
      // 10 points are written as 20.
      const int height = font->height ? font->height : ProgramDefaultFontHeight();
      f.halfPoints = 2 * FontHeightToPoints(height);
      f.bold = (font->style & kFontBold) != 0;
      f.italic = (font->style & kFontItalic) != 0;
      f.underline = (font->style & kFontUnderline) != 0;
      f.strikeOut = (font->style & kFontStrikeOut) != 0;
    } else if (f.font >= 0) {
      f.font = faceIndex(rich.FontName(f.font));
    }
  }
  const std::string written = WriteRichText(rich.Plain(), formats, colours, faces);
  // The old text is freed only once the copy exists, so a failed allocation leaves the text
  // unchanged.
  if (char* copy = str_dup(written.c_str())) {
    str_free(&text.block.richText);
    text.block.richText = copy;
  }
}

}  // namespace

// The wide signed result leaves -1 free for "no colour", since a 32-bit unsigned colour never
// turns negative in it.
std::int64_t SelectionColour(const CCirDoc& document) {
  const CCirThread& c = document.circuit;
  void* item = nullptr;
  void* text = nullptr;
  void* attribute = nullptr;
  const int items = c.CountSelected(1, &item), texts = c.CountSelected(2, &text),
            attributes = c.CountSelected(8, &attribute);
  if ((items || texts) && !attributes)
    return texts ? static_cast<GridTextItem*>(text)->font.colour : static_cast<DrawingItem*>(item)->style.borderColour;
  if (attributes && attribute) return static_cast<AttributeNode*>(attribute)->font.colour;
  return -1;
}

bool ApplyColourToSelection(CCirDoc& document, std::uint32_t colour) {
  CCirThread& c = document.circuit;
  if (c.CountSelected(11, nullptr) == 0) return false;
  document.SaveUndo("Color Change");
  const bool byDefault = colour == ColorDefault;
  const GraphicStyle& pen = document.fileSettings.defaultObjectPen;
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    const CircuitPage* page = c.GetPage(item->place.section, item->place.page);
    // For ColorDefault the colour is looked up on the item's own page, so objects on different
    // pages can get different colours.
    const std::uint32_t attributeColour = byDefault && page ? page->display.attributeFont.colour : colour;
    const bool whole = Selected(item->style);
    for (CNode* a = item->attributes.head; a; a = a->next) {
      auto* attribute = static_cast<AttributeNode*>(a);
      if (whole || (attribute->state & 1)) attribute->font.colour = attributeColour;
    }
    // The attribute loop runs before this test because attribute texts can be selected while their
    // item is not.
    if (!whole) continue;
    if (item->kind == kItemGraphicObject) {
      if (byDefault) {
        item->style.borderColour = pen.lineColor;
        item->style.fillColour = pen.fillColor;
      } else {
        item->style.borderColour = colour;
        if (item->style.fillColour != ColorNone) item->style.fillColour = pen.fillColor;
      }
    } else {
      item->style.borderColour = colour;
      // An item without a fill stays without one; recolouring must not make it solid.
      if (item->style.fillColour != ColorNone) item->style.fillColour = colour;
    }
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (!Selected(text->style)) continue;
    const CircuitPage* page = c.GetPage(text->place.section, text->place.page);
    text->font.colour = byDefault && page ? page->display.gridTextFont.colour : colour;
    // Rich text carries colours of its own, so it gets the resolved colour too, not the
    // ColorDefault marker when a page default was found.
    const std::uint32_t shown = text->font.colour;
    RestyleRichText(*text, nullptr, &shown);
  }
  document.DocumentChanged();
  return true;
}

bool MoveGridTextsToTextPage(CCirDoc& document, int section, int page, int textPage, std::int64_t* start,
                             std::int64_t* end) {
  CCirThread& c = document.circuit;
  CircuitPage* target = c.GetPage(section, textPage);
  if (!target || !IsTextPageType(target->Type)) return false;
  std::vector<GridTextItem*> moved;
  std::string text;
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* t = static_cast<GridTextItem*>(n);
    // A grid text without a text is not collected and therefore stays on the schematic.
    if (!Selected(t->style) || !OnPage(t->place, section, page) || !t->block.text) continue;
    moved.push_back(t);
    text += "\r\n";
    text += t->block.text;
  }
  if (moved.empty()) return false;
  document.SaveUndo("Move Text");
  // Deleting waits until the walk is over, because removing a node inside the loop would break its
  // next pointer. The texts were joined earlier, while they still existed.
  for (GridTextItem* t : moved) c.DeleteGridText(t);
  // Texts "A" and "B" arrive as a line break before each. After page text "X" the range is 1 to 7
  // and includes the first break. After "X" with a closing line break that first break is dropped
  // and the range is 3 to 7.
  std::string pageText = CCirThread::GetPageText(*target);
  // The moved lines start on a line of their own.
  if (!pageText.empty() && pageText.size() >= 2 && pageText.compare(pageText.size() - 2, 2, "\r\n") == 0)
    text.erase(0, 2);
  else if (pageText.empty())
    text.erase(0, 2);
  *start = static_cast<std::int64_t>(pageText.size());
  pageText += text;
  *end = static_cast<std::int64_t>(pageText.size());
  CCirThread::SetPageText(*target, pageText);
  document.DocumentChanged();
  return true;
}

bool MoveTextToSchematic(CCirDoc& document, int section, int textPage, std::int64_t start, std::int64_t end,
                         GridPoint at) {
  CCirThread& c = document.circuit;
  CircuitPage* source = c.GetPage(section, textPage);
  const int schematic = c.GetCurrentSchematicPage(section);
  CircuitPage* target = c.GetPage(section, schematic);
  if (!source || !IsTextPageType(source->Type) || !target || target->Type != kPageSchematic) return false;
  std::string pageText = CCirThread::GetPageText(*source);
  // The end is limited to start or later, so a reversed range becomes empty and nothing changes.
  start = std::clamp<std::int64_t>(start, 0, static_cast<std::int64_t>(pageText.size()));
  end = std::clamp<std::int64_t>(end, start, static_cast<std::int64_t>(pageText.size()));
  if (start == end) return false;
  const std::string moved = pageText.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  document.SaveUndo("Move Text");
  pageText.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  CCirThread::SetPageText(*source, pageText);
  GridTextPlacement placement;
  placement.section = section;
  placement.page = schematic;
  placement.font = target->display.gridTextFont;
  placement.pageDefaults = true;
  placement.gridSnap = target->display.gridTextSnap;
  placement.justifyH = target->display.gridTextJustifyH;
  placement.justifyV = target->display.gridTextJustifyV;
  placement.fileIndex = c.fileNameIndex;
  // The new texts are collected in a list of their own, so the loop below handles just these. The
  // list needs the node size and free callback of the circuit's grid texts because its nodes end
  // up there.
  CNodeList made;
  made.Init();
  made.nodeSize = c.gridTexts.nodeSize;
  made.freeCallback = c.gridTexts.freeCallback;
  AppendGridTextsFromText(moved, made, placement);
  c.SetSelection(0, 0, 11, false);
  while (CNode* n = made.head) {
    // A node has one set of links, so it must leave this list before it joins the circuit's.
    made.Unlink(n);
    auto* t = static_cast<GridTextItem*>(n);
    // The drawing point is added to the position each text already has, which keeps the lines'
    // arrangement to one another.
    t->x += at.x;
    t->y += at.y;
    t->place.section = section;
    t->place.page = schematic;
    t->place.macroInstance = 1;
    t->style.flags |= kStyleSelected;
    t->UpdateFlags();
    c.gridTexts.AddTail(n);
  }
  document.DocumentChanged();
  return true;
}

// An attribute text is preferred, then a grid text, then an item. An item offers the font of its
// first attribute or, without attributes, its page's attribute font.
bool SelectionFont(const CCirDoc& document, FontDesc* font) {
  const CCirThread& c = document.circuit;
  void* item = nullptr;
  void* text = nullptr;
  void* attribute = nullptr;
  c.CountSelected(1, &item);
  c.CountSelected(2, &text);
  c.CountSelected(8, &attribute);
  if (attribute) {
    *font = static_cast<AttributeNode*>(attribute)->font;
  } else if (text) {
    *font = static_cast<GridTextItem*>(text)->font;
  } else if (item) {
    const auto* i = static_cast<DrawingItem*>(item);
    if (i->attributes.head) {
      *font = static_cast<AttributeNode*>(i->attributes.head)->font;
    } else if (const CircuitPage* page = c.GetPage(i->place.section, i->place.page)) {
      *font = page->display.attributeFont;
    }
  } else {
    return false;
  }
  return true;
}

bool ApplyFontToSelection(CCirDoc& document, const FontDesc& font) {
  CCirThread& c = document.circuit;
  if (c.CountSelected(11, nullptr) == 0) return false;
  document.SaveUndo("Font Change");
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    const bool whole = Selected(item->style);
    bool changed = false;
    for (CNode* a = item->attributes.head; a; a = a->next) {
      auto* attribute = static_cast<AttributeNode*>(a);
      if (!whole && !(attribute->state & 1)) continue;
      attribute->font.Copy(font);
      changed = true;
    }
    // Marked only when an attribute really got the font; an item without selected texts is left
    // alone.
    if (changed) item->attributesDirty = 1;
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (!Selected(text->style)) continue;
    text->font.Copy(font);
    RestyleRichText(*text, &text->font, nullptr);
    // The extent depends on the font, so the rectangle is computed again after both the font and
    // the rich text have changed.
    text->textRect = GridTextRect(text);
  }
  document.DocumentChanged();
  return true;
}

// Saves no undo step and does not call DocumentChanged, so the caller has the result to act on.
bool ResetNodeLabelOffsets(CCirDoc& document, int section) {
  CircuitSection* s = document.circuit.GetSection(section);
  if (!s || !s->nodeTable) return false;
  bool moved = false;
  // Entry 0 of the node table is passed over.
  for (int i = 1; i < s->nodeCount; ++i) {
    SchematicNode& node = s->nodeTable[i];
    if (node.offsetX == 0 && node.offsetY == 0) continue;
    node.offsetX = node.offsetY = 0;
    moved = true;
  }
  return moved;
}

}  // namespace orvx
