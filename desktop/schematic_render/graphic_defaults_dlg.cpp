/*
 * Edits the defaults for new graphic objects through nested copies. EditGraphicDefaults gathers
 * the caller's fields into a record, the font page copies that into its working_, and the embedded
 * CObjPropPage edits a further copy of its own. OK carries the values outwards level by level,
 * Cancel puts back what was kept at construction, and Defaults writes through all levels at once.
 * The sample is painted from Current(), which lays the live controls over the innermost copy, so
 * it shows choices not yet stored.
 */
#include "desktop/schematic_render/graphic_defaults_dlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>

#include "circuit/cir_thread.h"
#include "core/profile/palette.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/property_sheet2.h"

namespace orvx {

namespace {

constexpr int kWidth = 18811, kLineStyle = 18810, kPattern = 18809, kBorderToText = 18822,
              kFillToText = 18823, kLineColour = kColorGridFirstBase, kTextColour = kColorGridThirdBase,
              kDefaults = 1348, kSample = 1217;
constexpr std::uint32_t kFallbackLine = 0x800000;

// The low byte is red and the third is blue, so 0x800000 gives QColor(0, 0, 128), a dark blue.
QColor ToQColor(std::uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

// The sample: a rectangle, half an ellipse, a leader "100m" with an arrow
// and " Text " with the box new texts take.
class Sample : public QWidget {
 public:
  Sample(const CObjPropPage* page, QWidget* parent) : QWidget(parent), page_(page) {}

 protected:
  // Painting starts from the page's controls each time, so a change needs only an update() to
  // show.
  void paintEvent(QPaintEvent*) override {
    const GraphicDefaults d = page_->Current();
    QPainter p(this);
    if (page_->sampleFont) p.setFont(page_->sampleFont());
    const QRect r = rect();
    p.fillRect(r, Qt::white);
    // The inset grows with the pen so that a thick outline stays inside the sample: width 3 gives
    // 8.
    const int w = std::max<int>(1, d.style.width), inset = w + 5;
    const int cx = r.center().x(), cy = r.center().y();
    const bool noLine = d.style.lineColor == ColorNone, noFill = d.style.fillColor == ColorNone;
    QPen pen(noLine ? ToQColor(kFallbackLine) : ToQColor(d.style.lineColor), w);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (d.style.pattern) pen.setStyle(Qt::DashLine);
    // No line with a fill draws no outline; with neither, the fallback line is drawn so that the
    // shape can be seen.
    p.setPen(noLine && !noFill ? QPen(Qt::NoPen) : pen);
    // Pattern 10 is a solid fill. The others count on from Qt's HorPattern, and the remainder
    // keeps them within its six hatches: 2 and 8 both give CrossPattern.
    if (noFill)
      p.setBrush(Qt::NoBrush);
    else if (d.style.fillPattern == 10)
      p.setBrush(ToQColor(d.style.fillColor));
    else
      p.setBrush(QBrush(ToQColor(d.style.fillColor),
                        static_cast<Qt::BrushStyle>(Qt::HorPattern + d.style.fillPattern % 6)));
    p.drawRect(QRect(QPoint(r.left() + inset, r.top() + inset), QPoint(cx - inset, cy - inset)));
    const QRect half(QPoint(r.left() + inset, cy + inset), QPoint(r.right() - inset, r.bottom() - inset));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // runs from the top through the left side to the bottom.
    p.drawArc(half, 90 * 16, 180 * 16);
    // The leader.
    p.setPen(QPen(noLine ? ToQColor(kFallbackLine) : ToQColor(d.style.lineColor), 1));
    // drawText takes the baseline as its y, so the ascent is added to bring the top of the text to
    // the inset.
    const int x = cx + inset, top = r.top() + inset + p.fontMetrics().ascent();
    p.setPen(ToQColor(d.textColour));
    p.drawText(x, top, "100m");
    // The text needed its own pen colour, so the line pen is set again; the leader is 1 wide
    // whatever the chosen width.
    p.setPen(QPen(noLine ? ToQColor(kFallbackLine) : ToQColor(d.style.lineColor), 1));
    const int underline = top + 2, end = x + p.fontMetrics().horizontalAdvance("100m");
    p.drawLine(x, underline, end, underline);
    p.drawLine(end, underline, x, cy);
    // The arrow's single stroke grows with the line width: for width 1 it runs 3 right and 3 up
    // from the tip.
    p.drawLine(x, cy, x + w + 2, cy - w - 2);
    // " Text " in the box new texts take.
    const QString text = " Text ";
    const int th = p.fontMetrics().height(), tw = p.fontMetrics().horizontalAdvance(text);
    const QRect box(cx + inset + w, r.bottom() - w - th, tw, th);
    // Without either option the text has no box. An option whose colour is none draws nothing for
    // its part, and the fill here is plain even when a hatch is chosen.
    if (d.applyBorderToText || d.applyFillToText) {
      p.setPen(d.applyBorderToText && !noLine ? QPen(ToQColor(d.style.lineColor), w) : QPen(Qt::NoPen));
      p.setBrush(d.applyFillToText && !noFill ? QBrush(ToQColor(d.style.fillColor)) : QBrush(Qt::NoBrush));
      p.drawRect(box);
    }
    p.setPen(ToQColor(d.textColour));
    p.drawText(box, Qt::AlignCenter, text);
  }

 private:
  const CObjPropPage* page_;
};

// The value travels as item data, not as the index: in the pattern list index 0 carries 10.
void FillCombo(QComboBox* combo, const std::vector<std::pair<QString, int>>& entries) {
  if (!combo) return;
  combo->setEditable(false);
  for (const auto& [text, data] : entries) combo->addItem(text, data);
}

// A value without an entry falls to the first one. Fill pattern 8 would show as Solid, and Current
// would then return 10.
void Select(QComboBox* combo, int data) {
  if (!combo) return;
  const int at = combo->findData(data);
  combo->setCurrentIndex(at >= 0 ? at : 0);
}

}  // namespace

GraphicDefaults ToGraphicDefaults(const DefaultObjectStyle& o) {
  GraphicDefaults d;
  d.applyBorderToText = o.applyBorderToText;
  d.applyFillToText = o.applyFillToText;
  d.style = o.style;
  d.textColour = static_cast<std::uint32_t>(o.font.colour);
  return d;
}

// Only the font's colour is written; its face, height and style stay as they were.
void FromGraphicDefaults(const GraphicDefaults& d, DefaultObjectStyle* o) {
  o->applyBorderToText = d.applyBorderToText;
  o->applyFillToText = d.applyFillToText;
  o->style = d.style;
  o->font.colour = static_cast<int>(d.textColour);
}

CObjPropPage::CObjPropPage(GraphicDefaults* record, GraphicDefaults defaults, QWidget* parent)
    : CDialog2(kGraphicDefaultsTemplate, parent),
      record_(record),
      kept_(*record),
      defaults_(defaults),
      working_(*record) {}

// update() only schedules a paint, so several changes in a row need not paint several times.
void CObjPropPage::RepaintSample() {
  if (sample_) sample_->update();
}

// Colours come from working_, where the palettes put them directly; widths, patterns and check
// boxes come from the controls. A combo with no choice keeps the working_ value, but a missing
// check box reads as off.
GraphicDefaults CObjPropPage::Current() const {
  GraphicDefaults d = working_;
  auto chosen = [this](int id, int fallback) {
    auto* combo = Item<QComboBox>(id);
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : fallback;
  };
  d.style.width = static_cast<std::uint8_t>(chosen(kWidth, d.style.width));
  d.style.pattern = static_cast<std::uint8_t>(chosen(kLineStyle, d.style.pattern));
  d.style.fillPattern = static_cast<std::uint8_t>(chosen(kPattern, d.style.fillPattern));
  auto checked = [this](int id) {
    auto* b = Item<QAbstractButton>(id);
    return b && b->isChecked();
  };
  d.applyBorderToText = checked(kBorderToText) ? 1 : 0;
  d.applyFillToText = checked(kFillToText) ? 1 : 0;
  return d;
}

bool CObjPropPage::OnInitDialog() {
  CDialog2::OnInitDialog();
  std::vector<std::pair<QString, int>> widths, styles, patterns;
  for (int w = 1; w <= 10; ++w) widths.emplace_back(QString::number(w), w);
  styles.emplace_back("Solid", 0);
  for (int s = 1; s <= 10; ++s) styles.emplace_back(QString("Dash %1").arg(s), s);
  patterns.emplace_back("Solid", 10);
  for (int h = 0; h < 6; ++h) patterns.emplace_back(QString("Hatch %1").arg(h + 1), h);
  FillCombo(Item<QComboBox>(kWidth), widths);
  FillCombo(Item<QComboBox>(kLineStyle), styles);
  FillCombo(Item<QComboBox>(kPattern), patterns);
  // The template's control only marks the place: the sample takes its geometry and the control is
  // hidden.
  if (QWidget* place = GetDlgItem(kSample)) {
    sample_ = new Sample(this, this);
    sample_->setObjectName("sample");
    sample_->setGeometry(place->geometry());
    place->hide();
    sample_->show();
  }
  for (int id : {kWidth, kLineStyle, kPattern})
    if (auto* combo = Item<QComboBox>(id))
      connect(combo, &QComboBox::currentIndexChanged, this, [this](int) {
        if (sample_) sample_->update();
      });
  // The palettes hold the addresses of working_'s colours, so working_ may be assigned as a whole
  // but must not move. They are attached before Load, which redraws them.
  palettes_[0].Attach(this, &working_.style.lineColor, kColorGridFirstBase, true);
  palettes_[1].Attach(this, &working_.style.fillColor, kColorGridSecondBase, true);
  palettes_[2].Attach(this, &working_.textColour, kColorGridThirdBase, true);
  Load();
  return false;
}

// Has to follow any change of working_ from outside the controls, since Current would otherwise
// read the old choices back over the new values.
void CObjPropPage::Load() {
  Select(Item<QComboBox>(kWidth), std::max<int>(1, working_.style.width));
  Select(Item<QComboBox>(kLineStyle), working_.style.pattern);
  Select(Item<QComboBox>(kPattern), working_.style.fillPattern);
  if (auto* b = Item<QAbstractButton>(kBorderToText)) b->setChecked(working_.applyBorderToText != 0);
  if (auto* b = Item<QAbstractButton>(kFillToText)) b->setChecked(working_.applyFillToText != 0);
  for (ColorButtonState& palette : palettes_) palette.Redraw();
  if (sample_) sample_->update();
}

bool CObjPropPage::OnCommand(int id) {
  // A palette's button has put its colour in: the sample shows it.
  if (id >= kLineColour && id < kTextColour + kColorGridButtons) {
    // The test before this takes all ids from the first grid's base to the end of the third grid,
    // so no other control may have an id in that range.
    if (sample_) sample_->update();
    return true;
  }
  switch (id) {
    case kBorderToText:
    case kFillToText:
      if (sample_) sample_->update();
      return true;
    case kDefaults:
      // Defaults reaches the record at once, without waiting for OK. working_ is set before Load
      // shows it, and kept_ is left alone for Cancel.
      working_ = defaults_;
      *record_ = defaults_;
      if (afterDefaults) afterDefaults();
      Load();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

void CObjPropPage::OnOK() {
  Store();
  CDialog2::OnOK();
}

void CObjPropPage::OnCancel() {
  *record_ = kept_;
  CDialog2::OnCancel();
}

CObjPropFontPage::CObjPropFontPage(GraphicDefaults* record, FontDesc* font, GraphicDefaults builtIn,
                                   FontDesc builtInFont)
    : CFontPage(kFontPageTemplate, false),
      record_(record),
      font_(font),
      kept_(*record),
      builtIn_(builtIn),
      working_(*record),
      builtInFont_(builtInFont) {
  SetCaption("Graphic Objects");
  SetFontRecord(font, 0);
}

bool CObjPropFontPage::OnInitDialog() {
  CFontPage::OnInitDialog();
  controls_ = new CObjPropPage(&working_, builtIn_, this);
  // Makes the dialog an ordinary child widget within the page. Changing window flags hides a
  // widget in Qt, hence the show() further down.
  controls_->setWindowFlags(Qt::Widget);
  controls_->Initialize();
  // The sheet confirms and cancels the page.
  for (int id : {kIdOk, kIdCancel}) delete controls_->GetDlgItem(id);
  // The inner page has already put the defaults into working_ through its own record. This passes
  // them on to the outer record and adds the font, which the inner page does not hold; the inner
  // page's Load runs afterwards.
  controls_->afterDefaults = [this] {
    *record_ = builtIn_;
    *font_ = builtInFont_;
    UpdateControls();
    if (afterDefaults) afterDefaults();
  };
  // The sample writes in the font chosen above.
  controls_->sampleFont = [this] { return ToQFont(EditFont(), PixelsPerInch()); };
  for (int id : {kFontFaceCombo, kFontStyleCombo, kFontSizeCombo})
    if (QComboBox* combo = Combo(id)) {
      // After the page took the choice into its font.
      connect(combo, &QComboBox::activated, controls_, [this] { controls_->RepaintSample(); });
      // An editable combo can also be typed into, which activated alone need not report until the
      // entry is accepted.
      if (combo->lineEdit())
        connect(combo->lineEdit(), &QLineEdit::editingFinished, controls_, [this] { controls_->RepaintSample(); });
    }
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(controls_, 6, 0, 1, 3);
  controls_->show();
  return true;
}

void CObjPropFontPage::OnOK() {
  CFontPage::OnOK();
  // A page that was never initialised has no controls, and its record stays as it was.
  if (!controls_) return;
  // working_ is the inner page's record, so that page must store before working_ is copied out.
  // The text colour goes into the font last, after the font page has finished with it, because the
  // colour is chosen on the inner page.
  controls_->Store();
  *record_ = working_;
  font_->colour = static_cast<ColorValue>(record_->textColour);
}

void CObjPropFontPage::OnCancel() {
  CFontPage::OnCancel();
  *record_ = kept_;
}

// All of the pointers in f are dereferenced without a test, so none may be null. Returns true when
// a value differs from what it was on entry.
bool EditGraphicDefaults(const GraphicDefaultsFields& f, QWidget* parent) {
  const DefaultObjectStyle& program = Defaults().object;
  const GraphicDefaults builtIn = ToGraphicDefaults(program);
  GraphicDefaults record;
  record.applyBorderToText = *f.applyBorderToText;
  record.applyFillToText = *f.applyFillToText;
  record.style = *f.pen;
  record.textColour = static_cast<std::uint32_t>(f.font->colour);
  // Both copies are taken before the sheet opens, because the pages write straight into record and
  // *f.font.
  const GraphicDefaults before = record;
  const FontDesc fontBefore = *f.font;
  {
    // Static, so the sheet's position record lasts from one opening to the next.
    static PointI position{-1, -1};
    CPropertySheet2 sheet("Graphic Objects", &position, parent, nullptr);
    sheet.AddPage(new CObjPropFontPage(&record, f.font, builtIn, program.font));
    sheet.Initialize();
    // With Apply hidden, the pages' values leave through OK or Defaults.
    if (QWidget* apply = sheet.Button(kSheetApplyId)) apply->hide();
    sheet.DoModal();
  }
  // OK, or Defaults before Cancel's put-back, decide what stays.
  *f.applyBorderToText = record.applyBorderToText;
  *f.applyFillToText = record.applyFillToText;
  *f.pen = record.style;
  f.font->colour = static_cast<int>(record.textColour);
  const FontDesc& font = *f.font;
  // The font's colour needs no test of its own: it was just set from textColour, which is compared
  // here.
  return record.applyBorderToText != before.applyBorderToText || record.applyFillToText != before.applyFillToText ||
         !(record.style == before.style) || record.textColour != before.textColour ||
         font.height != fontBefore.height || font.face != fontBefore.face || font.style != fontBefore.style;
}

void EditCircuitGraphicDefaults(CCirDoc& document, QWidget* parent) {
  // The document's own settings are edited in place, and it is notified only when one of them
  // really differs.
  CircuitFileSettings& f = document.fileSettings;
  if (EditGraphicDefaults({&f.applyBorderToText, &f.applyFillToText, &f.defaultObjectPen, &f.defaultObjectFont}, parent))
    document.DocumentChanged();
}

}  // namespace orvx
