/*
 * Edits one drawn object through member copies: the constructor copies the object's style, display
 * flags and formula attribute, and OnInitDialog shows them in the controls the object's type uses.
 * Colours and the formula font change the members as soon as they are chosen, while the other
 * controls are read only by Collect. ApplyToObject then writes the members to the object, so
 * Collect has to run first or edits still in the controls are lost. Apply does both steps; OK only
 * collects, and leaves the object to a separate call of ApplyToObject.
 */
#include "desktop/schematic_render/element_dlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "core/profile/palette.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/style_combos.h"

namespace orvx {

namespace {

constexpr int kLineColour = 19800, kFillColour = 19866, kWidth = 18811, kPenStyle = 18810, kPattern = 18809,
              kRounded = 18804, kEndPicker = 18814, kStartPicker = 18815, kFormula = 116, kRegionCheck = 15852, kApply = 12321,
              kShowFormula = 15851, kFontButton = 18022, kColourButton = 31;
constexpr std::uint32_t kFallbackLine = 0x800000;
constexpr std::uint8_t kNoPattern = 10;
// The markers of a line's two ends, as the painter and the file read them.
constexpr std::uint16_t kLineEndBits = 0x000F, kLineStartBits = 0xF000;

// These types keep a fill: their fill colour and pattern controls are shown, and StyleForType
// leaves both values alone.
bool IsFilledType(int type) {
  return type == 2 || type == 3 || type == 4 || type == 6 || type == 11 || type == 18;
}

AttributeId FormulaId() {
  static const AttributeId id = LookupAttributeIndex("FORMULA");
  return id;
}

// A control missing from the template counts as unchecked.
bool Checked(const CDialog2* dialog, int id) {
  auto* button = dialog->Item<QAbstractButton>(id);
  return button && button->isChecked();
}

}  // namespace

// Several types share one template, so OnInitDialog shows and hides controls by type, not by
// template.
int ElementTemplate(int type) {
  switch (type) {
    case 1:
      return 18806;
    case 2:
    case 4:
    case 6:
      return 18807;
    case 3:
      return 18803;
    case 5:
    case 13:
    case 14:
    case 15:
      return 18808;
    case 18:
      return 15850;
    default:
      return 0;
  }
}

// With no border and a green fill, type 2 stays as it is, while type 1 gets the 0x800000 border,
// no fill colour and pattern 10.
ItemStyle StyleForType(int type, const ItemStyle& style) {
  ItemStyle s = style;
  if (IsFilledType(type)) {
    // With neither line nor fill nothing of the shape would be drawn, so the line comes back.
    if (s.borderColour == ColorNone && s.fillColour == ColorNone) s.borderColour = kFallbackLine;
    return s;
  }
  s.fillColour = ColorNone;
  s.fillPattern = kNoPattern;
  if (s.borderColour == ColorNone) s.borderColour = kFallbackLine;
  return s;
}

// A checked region turns "V(1)>2" into "1" but leaves "0" alone; unchecked text passes through as
// it is, even when empty.
std::string RegionFormula(const std::string& text, bool checked) {
  if (!checked) return text;
  return text == "0" ? text : "1";
}

CEditElementDlg::CEditElementDlg(GraphicObjectItem* object, QWidget* parent)
    : CDialog2(ElementTemplate(object->objectType), parent),
      object_(object),
      type_(object->objectType),
      style_(object->style),
      flags_(object->displayFlags),
      regionChecked_(object->checked != 0) {
  const char* formula = GetAttributeText(object, FormulaId());
  formula_ = formula ? formula : "";
  // A box without its formula yet gets one that the page shows.
  if (const AttributeNode* node = FindAttribute(object, FormulaId())) {
    formulaFlags_ = node->displayFlags;
    formulaFont_ = node->font;
  } else {
    formulaFlags_ = kAttrShowValue;
    formulaFont_.SetDefault();
  }
}

// The check box itself is read, not regionChecked_, which stays at its old value until Collect
// runs.
void CEditElementDlg::EnableRegionControls() {
  // A checked region is on whatever the formula says: nothing to edit.
  const bool on = !Checked(this, kRegionCheck);
  for (int id : {kFormula, kFontButton, kColourButton, kShowFormula})
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(on);
}

bool CEditElementDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (const char* caption = ElementEditorCaption(type_)) setWindowTitle(QString::fromLatin1(caption));
  const bool filled = IsFilledType(type_);
  const bool region = type_ == 18;
  ShowDlgItem(this, kFillColour, filled);
  ShowDlgItem(this, kPattern, filled);
  ShowDlgItem(this, kRounded, type_ == 3 || region);
  for (int id : {kFormula, kRegionCheck, kShowFormula, kFontButton, kColourButton}) ShowDlgItem(this, id, region);
  if (type_ == 1) {
    // Only a line has end markers. The start picker is told its side before it is filled, and
    // Collect expects its data in the high four bits.
    auto* end = ReplaceDlgCombo<CLineEndCombo>(*this, kEndPicker);
    auto* start = ReplaceDlgCombo<CLineEndCombo>(*this, kStartPicker);
    start->startEnd = 1;
    FillLineEndCombo(end, flags_);
    FillLineEndCombo(start, flags_);
  } else {
    ShowDlgItem(this, kEndPicker, false);
    ShowDlgItem(this, kStartPicker, false);
  }
  // A stored weight of 0 is shown as width 1.
  FillGraphicStyleCombos(this, kWidth, kPenStyle, kPattern, std::max<int>(1, style_.weight), style_.pattern,
                         style_.fillPattern);
  // The rounded bit may be set in either copy of the flags, so either one checks the box; Collect
  // then writes both alike.
  if (auto* box = Item<QAbstractButton>(kRounded)) box->setChecked(((style_.flags | flags_) & 0x2) != 0);
  if (auto* box = Item<QAbstractButton>(kRegionCheck)) box->setChecked(regionChecked_);
  if (auto* edit = Item<QLineEdit>(kFormula)) edit->setText(QString::fromStdString(formula_));
  if (region) {
    if (auto* box = Item<QAbstractButton>(kShowFormula)) box->setChecked((formulaFlags_ & kAttrShowValue) != 0);
    EnableRegionControls();
    // A checked region has its formula edit disabled, so the focus goes to the check box instead.
    if (QWidget* focus = GetDlgItem(regionChecked_ ? kRegionCheck : kFormula)) focus->setFocus();
  }
  return false;
}

// Reads the controls into the members, falling back to the present value where a combo gives no
// choice. changed_ is only set here, not cleared, so a change that is applied and then reversed
// still counts.
void CEditElementDlg::Collect() {
  ItemStyle s = style_;
  s.weight = static_cast<std::uint8_t>(ChosenComboData(this, kWidth, s.weight));
  s.pattern = static_cast<std::uint8_t>(ChosenComboData(this, kPenStyle, s.pattern));
  if (IsFilledType(type_)) s.fillPattern = static_cast<std::uint8_t>(ChosenComboData(this, kPattern, s.fillPattern));
  if (s.weight != style_.weight || s.pattern != style_.pattern || s.fillPattern != style_.fillPattern)
    changed_ = true;
  style_ = s;
  if (type_ == 3 || type_ == 18) {
    // Rounded corners: the bit the file keeps in the style, which the
    // painter reads from the display flags.
    const bool rounded = Checked(this, kRounded);
    if (rounded != ((style_.flags & 0x2) != 0)) changed_ = true;
    style_.flags = static_cast<std::uint16_t>(rounded ? (style_.flags | 0x2) : (style_.flags & ~0x2));
    flags_ = static_cast<std::uint16_t>(rounded ? (flags_ | 0x2) : (flags_ & ~0x2));
  }
  if (type_ == 1) {
    // The pickers' data are already in bit position and need no shift. Flags 0x2003 with end 1 and
    // start 0x2000 chosen become 0x2001; bits outside the two masks survive.
    const int end = ChosenComboData(this, kEndPicker, flags_ & kLineEndBits);
    const int start = ChosenComboData(this, kStartPicker, flags_ & kLineStartBits);
    const auto ends = static_cast<std::uint16_t>((flags_ & ~(kLineEndBits | kLineStartBits)) |
                                                 (end & kLineEndBits) | (start & kLineStartBits));
    if (ends != flags_) changed_ = true;
    flags_ = ends;
  }
  if (type_ == 18) {
    const bool check = Checked(this, kRegionCheck);
    // Blanks around the formula are dropped before the comparison, so adding only those is no
    // change.
    const std::string text =
        Item<QLineEdit>(kFormula) ? Item<QLineEdit>(kFormula)->text().trimmed().toStdString() : formula_;
    if (check != regionChecked_ || text != formula_) changed_ = true;
    regionChecked_ = check;
    formula_ = text;
    const bool shown = Checked(this, kShowFormula);
    // Only the show bit moves; the attribute's other display flags are kept.
    const auto flags = static_cast<std::uint16_t>(shown ? formulaFlags_ | kAttrShowValue : formulaFlags_ & ~kAttrShowValue);
    if (flags != formulaFlags_) changed_ = true;
    formulaFlags_ = flags;
  }
}

void CEditElementDlg::ApplyToObject() {
  // The selection is the view's, not the dialog's.
  const std::uint16_t selection = object_->style.flags & kStyleSelected;
  object_->displayFlags = flags_;
  object_->style = StyleForType(type_, style_);
  object_->style.flags = static_cast<std::uint16_t>((object_->style.flags & ~kStyleSelected) | selection);
  if (type_ == 18) {
    // Only the attribute gets the "1" of a checked region. formula_ and the edit keep the typed
    // text, so unchecking and applying again brings it back.
    if (AttributeNode* node =
            SetAttribute(object_, FormulaId(), RegionFormula(formula_, regionChecked_).c_str())) {
      node->displayFlags = formulaFlags_;
      node->font = formulaFont_;
      if (flags_ & 0x2) node->offsetX = 8;
    }
    object_->checked = regionChecked_ ? 1 : 0;
  }
  // A new width, line end or formula can alter the object's extent, so its stored bounds no longer
  // hold.
  object_->boundsDirty = 1;
}

bool CEditElementDlg::OnCommand(int id) {
  switch (id) {
    case kApply:
      applied_ = true;
      Collect();
      ApplyToObject();
      if (refresh) refresh();
      return true;
    case kRegionCheck:
      EnableRegionControls();
      return true;
    case kFontButton: {
      // The font is edited in a copy, so a cancelled or unaltered choice touches neither the
      // member nor changed_.
      FontDesc chosen = formulaFont_;
      if (type_ == 18 && DialogHost().EditFont(this, &chosen) && !chosen.Equals(formulaFont_)) {
        formulaFont_ = chosen;
        changed_ = true;
      }
      return true;
    }
    case kColourButton: {
      if (type_ == 18 && ShowColorDialog(this, &formulaFont_.colour, false, false)) changed_ = true;
      return true;
    }
    case kLineColour:
    case kFillColour: {
      // The reference picks the member to edit, and the popup works on a copy; the object keeps
      // its old colour until ApplyToObject.
      std::uint32_t& c = id == kLineColour ? style_.borderColour : style_.fillColour;
      ColorValue chosen = c;
      if (ShowColorPopupUnder(this, &chosen, Item<QWidget>(id),
                              id == kLineColour ? kColorPopupTextColour : kColorPopupFillColour) &&
          chosen != c) {
        c = chosen;
        changed_ = true;
      }
      return true;
    }
    default:
      return CDialog2::OnCommand(id);
  }
}

// The type's default flags are taken from the members Collect has just filled. The selection bit
// is masked out of the style flags so that it does not become part of a default.
void CEditElementDlg::OnOK() {
  Collect();
  // A line's ends are in its display flags, a rectangle's corners in both.
  SetDefaultObjectFlags(type_, type_ == 1 ? flags_ : style_.flags & ~kStyleSelected);
  CDialog2::OnOK();
}

}  // namespace orvx
