/*
 * Runs two modal dialogs, one for a colour's fill and one for a line's look. RunFillEffects copies
 * the colour's table entry into a local record, lets CColorFillEffectsDlg work on it directly, and
 * enters the result in the table after OK, so a cancel needs no undo. Pattern buttons and swatches
 * paint from that record; pattern and colour choices change it at once, while file name and
 * placement wait in the controls until OnOK. In the line dialog the combos hold the choices, and
 * LineEffects is written in OnOK.
 */
#include "desktop/gui/color_effects_dlg.h"

#include <QBitmap>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

#include "core/files/file_search.h"
#include "core/files/path_groups.h"
#include "core/files/search_paths.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/list_controls.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/style_combos.h"

namespace orvx {
namespace {

// A colour swatch button of the fill dialog: shows the colour it points at.
class SwatchButton : public QPushButton {
 public:
  SwatchButton(QWidget* parent, const ColorValue* colour) : QPushButton(parent), colour_(colour) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    CPainterDC dc(&painter);
    CDrawContext ctx(&dc);
    ctx.DrawColorButton({0, 0, width(), height()}, isDown(), *colour_);
  }

 private:
  const ColorValue* colour_;
};

// The 8 x 8 image of a pattern in the record's colours.
QImage PatternImage(int pattern, const FillRecord& record) {
  QImage image(8, 8, QImage::Format_RGB32);
  const std::uint8_t* bits = GetPatternBits(pattern);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Each pattern row takes two bytes, of which the first is read, high bit leftmost: 0x81
      // gives pixels 0 and 7 color1 and the six between color2. A null bits pointer gives a plain
      // color2 tile.
      const bool set = bits && (bits[2 * y] & (0x80 >> x));
      image.setPixelColor(x, y, ToQColor(set ? record.color1 : record.color2));
    }
  return image;
}

}  // namespace

ColorPatternButton::ColorPatternButton(CColorFillEffectsDlg* dialog, int pattern, const FillRecord* record)
    : QPushButton(dialog), pattern_(pattern), record_(record) {
  setObjectName(QString::number(kFillFirstPattern + pattern));
  connect(this, &QPushButton::clicked, dialog,
          [dialog, pattern] { dialog->OnCommand(kFillFirstPattern + pattern); });
}

void ColorPatternButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  option.state |= (isDown() || selected) ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
  painter.fillRect(rect().adjusted(2, 2, -2, -2), QBrush(PatternImage(pattern_, *record_)));
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

CColorFillEffectsDlg::CColorFillEffectsDlg(QWidget* parent, FillRecord* record, int mode)
    : CDialog2(mode == kFillEffectsPictures ? kFillPicturesTemplate : kFillEffectsTemplate, parent),
      record_(record),
      mode_(mode) {}

bool CColorFillEffectsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  if (mode_ == kFillEffectsPatterns) {
    for (int p = 0; p < kPatternCount; ++p) {
      // The template cell is looked up before the new button takes the same id, and deleted once
      // its geometry is copied, so one widget carries the id afterwards.
      QWidget* cell = GetDlgItem(kFillFirstPattern + p);
      auto* button = new ColorPatternButton(this, p, record_);
      if (cell) {
        button->setGeometry(cell->geometry());
        delete cell;
      }
      button->show();
      patterns_[static_cast<std::size_t>(p)] = button;
    }
    // Foreground edits color2, which PatternImage gives to the clear bits, and background edits
    // color1, for the set bits. The swatches point into the record, so it must outlive the dialog.
    for (const auto& [id, colour] :
         {std::pair{kFillForeground, &record_->color2}, std::pair{kFillBackground, &record_->color1}}) {
      QWidget* cell = GetDlgItem(id);
      auto* swatch = new SwatchButton(this, colour);
      swatch->setObjectName(QString::number(id));
      if (cell) {
        swatch->setGeometry(cell->geometry());
        delete cell;
      }
      swatch->show();
      const int buttonId = id;
      connect(swatch, &QPushButton::clicked, this, [this, buttonId] { ChooseSwatch(buttonId); });
    }
  }
  ShowRecord();
  if (record_->kind == kFillPicture || mode_ == kFillEffectsPictures) {
    if (QWidget* edit = GetDlgItem(kFillFileEdit)) edit->setFocus();
  } else if (record_->pattern >= 0 && record_->pattern < kPatternCount) {
    ColorPatternButton* button = patterns_[static_cast<std::size_t>(record_->pattern)];
    if (button) {
      button->selected = true;
      button->setFocus();
    }
  }
  return true;
}

void CColorFillEffectsDlg::ShowRecord() {
  if (auto* edit = Item<QLineEdit>(kFillFileEdit))
    edit->setText(QString::fromStdString(record_->pictureFile));
  // pictureMode holds the control id of its radio button, not a position counted from zero.
  for (int id = kPictureFitToSize; id <= kPictureCenter; ++id)
    if (auto* radio = Item<QRadioButton>(id)) radio->setChecked(record_->pictureMode == id);
}

void CColorFillEffectsDlg::ChooseSwatch(int id) {
  // The record becomes a pattern fill before the popup opens, whatever is then picked.
  record_->kind = kFillPattern;
  ColorValue* colour = id == kFillBackground ? &record_->color1 : &record_->color2;
  QWidget* button = GetDlgItem(id);
  ShowColorPopupUnder(this, colour, button, kColorPopupMoreColors);
  for (ColorPatternButton* pattern : patterns_)
    if (pattern) pattern->update();
}

void CColorFillEffectsDlg::Browse() {
  // Kind and pattern change before the file dialog opens, so leaving that dialog without a file
  // still makes the record a picture fill.
  record_->kind = kFillPicture;
  record_->pattern = -1;
  auto* edit = Item<QLineEdit>(kFillFileEdit);
  // previous stays as typed while path goes through the search and the file dialog; its path group
  // is then used in making the chosen path relative. The result goes to the edit field, from which
  // OnOK takes it.
  const std::string previous = edit ? edit->text().toStdString() : record_->pictureFile;
  std::string path = previous;
  FindFileInPaths(path, kPathPicture);
  if (RunFileDialog(1, this, nullptr, path, kFilterPictureOpen, nullptr, "Open Picture", 0, nullptr) != 1 ||
      path.empty())
    return;
  MakeRelativePath(path, kPathPicture, PathGroupIndex(previous));
  if (!path.empty() && edit && edit->text().toStdString() != path)
    edit->setText(QString::fromStdString(path));
}

bool CColorFillEffectsDlg::OnCommand(int id) {
  // Ids map to patterns by offset: 3710 is pattern 3710 - 3703 = 7. The old selection is cleared
  // first, so at most one button stays selected.
  if (id >= kFillFirstPattern && id < kFillFirstPattern + kPatternCount) {
    for (ColorPatternButton* button : patterns_)
      if (button && button->selected) {
        button->selected = false;
        button->update();
      }
    if (ColorPatternButton* pressed = patterns_[static_cast<std::size_t>(id - kFillFirstPattern)]) {
      pressed->selected = true;
      pressed->update();
    }
    record_->pattern = id - kFillFirstPattern;
    record_->kind = kFillPattern;
    return true;
  }
  if (id == kFillBrowse) {
    Browse();
    return true;
  }
  // Sets a flag without closing the dialog; RunFillEffects reads it after OK.
  if (id == kFillExtra) {
    extraChoice = true;
    return true;
  }
  if (id >= kPictureFitToSize && id <= kPictureCenter) {
    for (int r = kPictureFitToSize; r <= kPictureCenter; ++r)
      if (auto* radio = Item<QRadioButton>(r)) radio->setChecked(r == id);
    return true;
  }
  return CDialog2::OnCommand(id);
}

void CColorFillEffectsDlg::OnOK() {
  if (auto* edit = Item<QLineEdit>(kFillFileEdit)) {
    std::string name = edit->text().trimmed().toStdString();
    MakeRelativePath(name, kPathPicture);
    record_->pictureFile = name;
  }
  if (const int placement = GetCheckedButtonInRange(this, kPictureFitToSize, kPictureCenter))
    record_->pictureMode = placement;
  // Fields that the chosen kind does not use get fixed values, so the same picture gives the same
  // record whichever pattern and colours were tried before. The resets come after the controls are
  // read, since a pattern fill must also drop the file name just stored.
  if (record_->kind != kFillPattern) {
    record_->pattern = 0;
    record_->color1 = 0xFFFFFF;
    record_->color2 = 0;
  }
  if (record_->kind != kFillPicture) {
    record_->pictureMode = kPictureFitToSize;
    record_->pictureFile.clear();
  }
  CDialog2::OnOK();
}

int RunFillEffects(QWidget* owner, ColorValue* colour, int mode, int* extra) {
  if (!colour) return 0;
  FillRecord record;
  if (mode == kFillEffectsPictures) record.kind = kFillPicture;
  // The bits below the flag are the table index. A colour without the flag, or with an index that
  // has no entry, starts from the default record.
  if (*colour & FillEffectFlag)
    if (const FillRecord* entry = GetFillPattern(static_cast<int>(*colour & ~FillEffectFlag)))
      record = *entry;
  CColorFillEffectsDlg dialog(owner, &record, mode);
  if (dialog.DoModal() != kIdOk) return 0;
  // extra is written as soon as the dialog is accepted, even if the table then gives no entry and
  // the colour stays as it was.
  if (extra) *extra = dialog.extraChoice ? 1 : 0;
  const int index = FindOrAddFillPattern(record);
  if (index < 0) return 0;
  *colour = FillEffectFlag + static_cast<ColorValue>(index);
  return 1;
}

CColorLineEffectsDlg::CColorLineEffectsDlg(QWidget* parent, LineEffects* line)
    : CDialog2(kLineEffectsTemplate, parent), line_(line) {}

bool CColorLineEffectsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  width_ = ReplaceDlgCombo<CNumberCombo>(*this, kLineWidthCombo);
  style_ = ReplaceDlgCombo<CPenStyleCombo>(*this, kLineStyleCombo);
  first_ = ReplaceDlgCombo<CLineEndCombo>(*this, kLineFirstEnd);
  second_ = ReplaceDlgCombo<CLineEndCombo>(*this, kLineSecondEnd);
  second_->startEnd = 1;
  if (line_->lineEndsApply == 0xFFFF) {
    FillLineEndCombo(first_, line_->lineEnds);
    FillLineEndCombo(second_, line_->lineEnds);
  } else {
    first_->setEnabled(false);
    second_->setEnabled(false);
  }
  width_->hasDefault = 1;
  // Entry 0 is the default width and entry n is width n, so 255 is shown as entry 0 and a width of
  // 4 as entry 4; OnOK relies on this match.
  ComboFillNumbers(width_, 10, line_->width == 255 ? 0 : line_->width);
  // "Default" (255) first, then the 11 pen styles.
  style_->addItem(QStringLiteral("Default"), 255);
  FillStyleCombo(style_, -1);
  const int styleEntry = ComboFindData(style_, line_->style);
  style_->setCurrentIndex(styleEntry >= 0 ? styleEntry : 0);
  return true;
}

void CColorLineEffectsDlg::OnOK() {
  // Line ends become zero for an object that cannot have them; otherwise the item data of both
  // combos are joined by OR.
  line_->lineEnds = 0;
  if (line_->lineEndsApply == 0xFFFF)
    line_->lineEnds = static_cast<std::uint16_t>(ComboGetSelData(first_) | ComboGetSelData(second_));
  // A negative result means that no style is selected and is stored as 255, the default.
  const std::int64_t style = ComboGetSelData(style_);
  line_->style = static_cast<std::uint8_t>(style < 0 ? 255 : style);
  const int entry = width_->currentIndex();
  line_->width = static_cast<std::uint8_t>(entry <= 0 ? 255 : entry);
  CDialog2::OnOK();
}

}  // namespace orvx
