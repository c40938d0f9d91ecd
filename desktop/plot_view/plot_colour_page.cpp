// The plot property sheet's colours page: the window's fixed items, the
// optional ones of stability and distortion plots and every curve's line,
// marker and text colours with a preview, the items' fonts, and the
// program's default plot colours it resets to and saves.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "catalog/analysis_kinds.h"
#include "core/lists/doc_list.h"
#include "core/profile/palette.h"
#include "engine/context/documents.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/spin_edit.h"
#include "desktop/gui/style_combos.h"
#include "plots/numeric_output/resource_text.h"
#include "desktop/plot_view/distortion_labels.h"
#include "desktop/plot_view/plot_sheet.h"
#include "desktop/plot_view/plot_sheet_internal.h"
#include "desktop/plot_view/stability_markers.h"

namespace orvx {

using namespace plot_sheet;

namespace {

// The top byte is masked off, so a flag there does not reach the icon's colour.
QIcon Swatch(ColorValue c) {
  QPixmap pixmap(14, 14);
  pixmap.fill(ToQColor(c & 0xFFFFFF));
  return QIcon(pixmap);
}

}  // namespace

// ---------------------------------------------------------------- colour page

namespace {

// A colour the page shows: no colour (0x0F000000) as white.
ColorValue Shown(std::int32_t colour) {
  // Any bit in the top byte counts as no colour: 0x0F0000FF becomes white, while 0x000000FF passes
  // through unchanged.
  return (static_cast<std::uint32_t>(colour) & 0xFF000000u) != 0 ? 0xFFFFFF : static_cast<ColorValue>(colour);
}

// The sample of the page: the window around the plot area in the graph
// background with the grid, the baseline, one curve in the selected item's
// style, the selection box with its anchor, a tracker label and (2D plot)
// a data-point label, and with margin items a margin sample.
class ColorPreview : public QWidget {
 public:
  // The widget knows nothing of the items. The page passes in its own drawing function, and each
  // repaint calls it with the full widget rectangle, so a change to an item needs only an update()
  // here.
  ColorPreview(QWidget* parent, std::function<void(QPainter&, QRect)> draw)
      : QWidget(parent), draw_(std::move(draw)) {
    setObjectName(Id(kColorPreview));
    setMinimumSize(200, 130);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setClipRect(rect());
    draw_(painter, rect());
  }

 private:
  std::function<void(QPainter&, QRect)> draw_;
};

QFont QtFontOf(const FontDesc& desc) {
  LogFont lf{};
  desc.ToLogFont(&lf);
  QFont font(QString::fromLatin1(lf.lfFaceName));
  // The height may be negative in a LogFont, so its absolute value is taken and then held to 6 to
  // 40 pixels to fit the small samples: -13 gives 13, -100 gives 40, 0 gives 6.
  font.setPixelSize(std::max(6, std::min(40, std::abs(lf.lfHeight))));
  font.setBold(lf.lfWeight >= 700);
  font.setItalic(lf.lfItalic != 0);
  return font;
}

// The width is clamped before it is narrowed to a byte. A width of 300 becomes 20; the bare cast
// would wrap it to 44.
PlotPen PenOfItem(const PlotColorItem& item) {
  return {static_cast<std::uint32_t>(item.colour), static_cast<std::uint8_t>(std::clamp(item.width, 1, 20)),
          item.pattern};
}

// The line flag is what lets the width and pattern controls act on an item. PenOfItem is the way
// back.
PlotColorItem LineItem(const PlotPen& pen) {
  PlotColorItem item;
  item.colour = static_cast<std::int32_t>(pen.colour);
  item.width = pen.width;
  item.pattern = pen.style;
  item.line = true;
  return item;
}

PlotColorItem ColourItem(std::uint32_t colour) {
  PlotColorItem item;
  item.colour = static_cast<std::int32_t>(colour);
  return item;
}

// The font's colour is lifted into the item's own colour, because the palette buttons edit that
// field and not the font. FontOfItem puts the two together again, so item.font.colour may be out
// of date and should not be read directly.
PlotColorItem FontItem(const FontDesc& font, std::uint32_t background) {
  PlotColorItem item;
  item.colour = static_cast<std::int32_t>(font.colour);
  item.background = static_cast<std::int32_t>(background);
  item.hasFont = true;
  item.font = font;
  return item;
}

FontDesc FontOfItem(const PlotColorItem& item) {
  FontDesc font = item.font;
  font.colour = static_cast<ColorValue>(item.colour);
  return font;
}

// The names are indexed by row number, so their order has to match the fixed item constants and
// the hint table in ItemHint.
const char* const kFixedItemNames[CG2DColorPage::kCommonItems] = {
    "Analysis Text", "Grid",         "Graph Background", "Baseline", "Curve Fit",
    "Window Background", "Selection", "Select Box",      "Anchor",   "Tracker"};
// These are indexed by the Optional value and not by row, because the row of an optional item
// depends on which others the plot lists.
const char* const kOptionalItemNames[CG2DColorPage::kOptionalCount] = {
    "Distortion Labels", "Primary Cursor", "Secondary Cursor", "Data Point Labels",
    "Margin Line",       "Margin Arrow",   "Margin Text"};

// A performance plot of a distortion analysis (its labels' background is
// an item of the page).
CPMDoc* DistortionPlot(CG2DDoc* doc) {
  // A null document is fine here: the cast yields null and so does the function. LoadItems relies
  // on that when the page edits defaults.
  auto* pm = dynamic_cast<CPMDoc*>(doc);
  return pm && pm->kind == kKindPerformance &&
                 (pm->analysisKind == kAnalysisHmDistortion || pm->analysisKind == kAnalysisImDistortion)
             ? pm
             : nullptr;
}

}  // namespace

CG2DColorPage::CG2DColorPage(CG2DPropSheet* sheet, int defaultsKind)
    : CFontPage(kPlotColorPageTemplate, false), sheet_(sheet), defaultsKind_(defaultsKind) {
  SetCaption(sheet ? "Colors" : "Plot Colors");
  // The font controls' sample shows the selected item's font in its
  // colours.
  paintSample = [this](QPainter& p, const QRect& r) {
    // The page may paint before OnInitDialog has made the list, so a missing list counts as no
    // selection. Rows without a font leave a plain white sample.
    const int s = list_ ? list_->currentRow() : -1;
    const bool font = s >= 0 && s < ItemCount() && items_[static_cast<std::size_t>(s)].hasFont;
    p.fillRect(r, font ? ToQColor(Shown(items_[static_cast<std::size_t>(s)].background)) : QColor(Qt::white));
    if (!font) return;
    LogFont lf = EditFont();
    FontDesc shown;
    shown.FromLogFont(lf);
    p.setFont(QtFontOf(shown));
    p.setPen(ToQColor(Shown(items_[static_cast<std::size_t>(s)].colour)));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("AaBbYyZz"));
    // The sample repaints as the font controls change, and the larger preview is told to follow.
    if (preview_) preview_->update();
  };
}

namespace {
// A hook that is not set yields a default-constructed value, so callers get something usable
// without testing the hook themselves. The window colours below work the same way.
PlotStyle DefaultPlotStyle() { return Defaults2D().plotStyle ? Defaults2D().plotStyle() : PlotStyle{}; }
PlotWindowDefaults DefaultWindowColours() {
  return Defaults2D().windowColours ? Defaults2D().windowColours() : PlotWindowDefaults{};
}
std::vector<CurveStyle> DefaultCurveStyles() {
  std::vector<CurveStyle> styles =
      Defaults2D().curveStyles ? Defaults2D().curveStyles() : std::vector<CurveStyle>{};
  // Pads a short list and cuts a long one to a fixed length. LoadItems takes kDefaultCurveStyles
  // as its curve count for the defaults and indexes this list without a further check.
  styles.resize(kDefaultCurveStyles);
  return styles;
}
}  // namespace

// The window background lives in the colour of the document's font 0. Of the margin style just
// four fields are copied, so its other settings stay as the document has them.
void ApplyPlotWindowDefaults(CG2DDoc& doc, const PlotWindowDefaults& w) {
  doc.fonts[0].colour = static_cast<ColorValue>(w.windowBackground);
  doc.windowColours = w.colours;
  doc.cursorColours[0] = w.cursors[0];
  doc.cursorColours[1] = w.cursors[1];
  doc.marginStyle.textFont = w.margins.textFont;
  doc.marginStyle.textBackground = w.margins.textBackground;
  doc.marginStyle.referencePen = w.margins.referencePen;
  doc.marginStyle.arrowPen = w.margins.arrowPen;
}

// The font page's own combos are looked up first, then the ones this page created, by the object
// name made from the id.
QComboBox* CG2DColorPage::Combo(int id) const {
  if (QComboBox* font = CFontPage::Combo(id)) return font;
  return Named<QComboBox>(const_cast<CG2DColorPage*>(this), id);
}

// Gives the row of an optional item, or -1 when the plot does not list it. As -1 is also the
// list's row with nothing selected, compare the two only after checking that the selected row is
// not negative.
int CG2DColorPage::ItemOf(Optional item) const { return optional_[item]; }

namespace {

// The item of a curve drawn in the style.
PlotColorItem CurveItemOf(const CurveStyle& c) {
  // For a curve, background holds the text colour and colour the line colour. A negative curve
  // kind is stored as 0, so the plot style combo gets a value from 0 up. CurveItemStyle does the
  // reverse mapping and has to be changed together with this one.
  PlotColorItem item;
  item.background = static_cast<std::int32_t>(c.textColor);
  item.colour = static_cast<std::int32_t>(c.lineColor);
  item.width = c.lineWidth;
  item.check = c.rainbow;
  item.marker = c.dataPointStyle;
  item.style = c.curveKind < 0 ? 0 : c.curveKind;
  item.pattern = c.linePattern;
  item.line = true;
  return item;
}

}  // namespace

namespace {
// A local static is built on the first call, so SetResultColourDefaults works even if it runs
// while other statics are still being initialised.
ResultColourDefaults& ResultColours() {
  static ResultColourDefaults defaults;
  return defaults;
}
}  // namespace

void SetResultColourDefaults(ResultColourDefaults defaults) { ResultColours() = std::move(defaults); }

// The three Stored functions choose by kind: 2D plots use the Defaults2D hooks, and other kinds
// use the ResultColours hooks, which are passed the kind as an argument.
PlotStyle CG2DColorPage::StoredStyle() const {
  if (defaultsKind_ == kKindPlot2D) return DefaultPlotStyle();
  return ResultColours().plotStyle ? ResultColours().plotStyle(defaultsKind_) : PlotStyle{};
}

std::vector<CurveStyle> CG2DColorPage::StoredCurves() const {
  if (defaultsKind_ == kKindPlot2D) return DefaultCurveStyles();
  std::vector<CurveStyle> styles =
      ResultColours().curveStyles ? ResultColours().curveStyles(defaultsKind_) : std::vector<CurveStyle>{};
  styles.resize(kDefaultCurveStyles);
  return styles;
}

PlotWindowDefaults CG2DColorPage::StoredWindow() const {
  if (defaultsKind_ == kKindPlot2D) return DefaultWindowColours();
  return ResultColours().windowColours ? ResultColours().windowColours(defaultsKind_) : PlotWindowDefaults{};
}

// Returns false with the outputs untouched when a needed hook is missing, and the caller then
// falls back to the stored defaults. A 2D plot can do without the window colour hook and uses the
// stored window colours; other kinds need all three hooks.
bool CG2DColorPage::BuiltInDefaults(PlotStyle* style, PlotWindowDefaults* window,
                                    std::vector<CurveStyle>* curves) const {
  if (defaultsKind_ == kKindPlot2D) {
    const PlotSheetDefaults& d = Defaults2D();
    if (!d.builtInPlotStyle || !d.builtInCurveStyles) return false;
    *style = d.builtInPlotStyle();
    *curves = d.builtInCurveStyles();
    *window = d.builtInWindowColours ? d.builtInWindowColours() : DefaultWindowColours();
    return true;
  }
  const ResultColourDefaults& d = ResultColours();
  if (!d.builtInPlotStyle || !d.builtInCurveStyles || !d.builtInWindowColours) return false;
  *style = d.builtInPlotStyle(defaultsKind_);
  *curves = d.builtInCurveStyles(defaultsKind_);
  *window = d.builtInWindowColours(defaultsKind_);
  return true;
}

// Each part is written through its own hook, and a part whose hook is not set is skipped without a
// report.
void CG2DColorPage::StoreDefaults(const PlotStyle& style, const PlotWindowDefaults& window,
                                  const std::vector<CurveStyle>& curves) const {
  if (defaultsKind_ == kKindPlot2D) {
    const PlotSheetDefaults& d = Defaults2D();
    if (d.storePlotStyle) d.storePlotStyle(style);
    if (d.storeWindowColours) d.storeWindowColours(window);
    if (d.storeCurveStyles) d.storeCurveStyles(curves);
    return;
  }
  const ResultColourDefaults& d = ResultColours();
  if (d.storePlotStyle) d.storePlotStyle(defaultsKind_, style);
  if (d.storeWindowColours) d.storeWindowColours(defaultsKind_, window);
  if (d.storeCurveStyles) d.storeCurveStyles(defaultsKind_, curves);
}

// Without a document this falls back to the stored defaults, so LoadItems and ApplyColors can use
// the same call in both modes.
PlotWindowDefaults CG2DColorPage::DocumentWindowColours() const {
  PlotWindowDefaults w;
  CG2DDoc* doc = sheet_ ? sheet_->Document() : nullptr;
  if (!doc) return StoredWindow();
  w.windowBackground = doc->BkColor();
  w.colours = doc->windowColours;
  w.cursors[0] = doc->cursorColours[0];
  w.cursors[1] = doc->cursorColours[1];
  w.margins = doc->marginStyle;
  return w;
}

void CG2DColorPage::StoreDocumentWindowColours(const PlotWindowDefaults& w) const {
  CG2DDoc* doc = sheet_ ? sheet_->Document() : nullptr;
  if (!doc) return;
  doc->fonts[0].colour = static_cast<ColorValue>(w.windowBackground);
  doc->windowColours = w.colours;
  // Only the windows that list them keep cursor and margin colours.
  if (ItemOf(kCursorPrimary) >= 0) {
    doc->cursorColours[0] = w.cursors[0];
    doc->cursorColours[1] = w.cursors[1];
  }
  if (ItemOf(kMarginLine) >= 0) {
    doc->marginStyle.textFont = w.margins.textFont;
    doc->marginStyle.textBackground = w.margins.textBackground;
    doc->marginStyle.referencePen = w.margins.referencePen;
    doc->marginStyle.arrowPen = w.margins.arrowPen;
    // The margin texts already placed take the font and colours.
    RefreshMarginTextFonts(*doc);
  }
}

// Builds items_ in list order: the common items, the optional ones this plot has, then "All
// Curves" and one item per curve. With 10 common items, a 2D plot without stability analysis and 3
// curves has cursors at rows 10 and 11, data-point labels at 12, "All Curves" at 13 and curves at
// 14 to 16.
void CG2DColorPage::LoadItems(const PlotRecordCopy& curves) {
  CG2DDoc* doc = sheet_ ? sheet_->Document() : nullptr;
  const PlotStyle s = doc ? doc->plotStyle : StoredStyle();
  const std::vector<CurveStyle> defaults = doc ? std::vector<CurveStyle>{} : StoredCurves();
  // Only curves the copies hold have items (a performance plot's rows may
  // not have been built into curves yet).
  curveCount_ = doc ? std::min(sheet_->Copies().listedCount, static_cast<int>(curves.size())) : kDefaultCurveStyles;
  // A 2D plot (and its defaults) lists its cursors and data-point labels,
  // a stability plot (and the defaults) its margin marks.
  const bool plot2D = doc ? doc->kind == kKindPlot2D : defaultsKind_ == kKindPlot2D;
  const bool stability = doc ? plot2D && doc->analysisKind == kAnalysisStability : plot2D;
  int next = kCommonItems;
  // Rows are handed out anew on each load, and OnInitDialog loads twice. Items that are not
  // offered have to read -1 and not keep an earlier row.
  std::fill(std::begin(optional_), std::end(optional_), -1);
  if (DistortionPlot(doc)) optional_[kDistortion] = next++;
  if (plot2D)
    for (const Optional o : {kCursorPrimary, kCursorSecondary, kDataPointLabels}) optional_[o] = next++;
  if (stability)
    for (const Optional o : {kMarginLine, kMarginArrow, kMarginText}) optional_[o] = next++;
  fixedCount_ = next;
  // Without curves there is no "All Curves" row either, so the list ends with the optional items.
  items_.assign(static_cast<std::size_t>(fixedCount_ + (curveCount_ > 0 ? 1 + curveCount_ : 0)),
                PlotColorItem{});
  FontDesc text = doc ? doc->documentFont : FontDesc{};
  if (!doc) text.SetDefault();
  // The analysis text has no background of its own; 0x0F000000 marks that and Shown turns it into
  // white.
  items_[kAnalysisText] = FontItem(text, 0x0F000000);
  LoadStyleItems(s);
  // The optional rows must be numbered and items_ sized before this call, since LoadWindowItems
  // writes through optional_.
  LoadWindowItems(DocumentWindowColours());
  if (const CPMDoc* pm = DistortionPlot(doc))
    items_[static_cast<std::size_t>(optional_[kDistortion])] = ColourItem(pm->labelBackground);
  if (curveCount_ == 0) return;
  // The "All Curves" item stands for no curve. It holds just the colour last picked for all of
  // them, for the preview, and starts out as 0.
  PlotColorItem all;
  all.colour = all.background = 0;
  all.line = true;
  items_[static_cast<std::size_t>(AllCurvesItem())] = all;
  for (int k = 0; k < curveCount_; ++k)
    items_[static_cast<std::size_t>(FirstCurveItem() + k)] =
        CurveItemOf(doc ? curves[static_cast<std::size_t>(k)].style : defaults[static_cast<std::size_t>(k)]);
}

void CG2DColorPage::LoadStyleItems(const PlotStyle& s) {
  // One item stands for two things: colour and width come from the plot frame, the pattern from
  // the minor grid. StoreStyleItems splits them again.
  items_[kGrid] = LineItem({s.frameColour, s.frameWidth, s.minorGridStyle});
  items_[kGraphBackground] = ColourItem(s.backgroundColour);
  items_[kBaseline] = LineItem(s.zeroLine);
  items_[kCurveFit] = LineItem(s.extraPen);
}

// Fields of the style that have no item on the page are left alone, so callers pass in a style
// already filled from the document or the stored defaults.
void CG2DColorPage::StoreStyleItems(const std::vector<PlotColorItem>& from, PlotStyle& s) const {
  const PlotPen grid = PenOfItem(from[kGrid]);
  s.frameColour = grid.colour;
  s.frameWidth = grid.width;
  s.minorGridStyle = grid.style;
  s.backgroundColour = static_cast<std::uint32_t>(from[kGraphBackground].colour);
  s.zeroLine = PenOfItem(from[kBaseline]);
  s.extraPen = PenOfItem(from[kCurveFit]);
}

void CG2DColorPage::LoadWindowItems(const PlotWindowDefaults& w) {
  items_[kWindowBackground] = ColourItem(w.windowBackground);
  items_[kSelect] = ColourItem(w.colours.selectColour);
  items_[kSelectBox] = ColourItem(w.colours.selectBoxColour);
  items_[kAnchor] = ColourItem(w.colours.anchorColour);
  items_[kTracker] = FontItem(w.colours.trackerFont, w.colours.trackerBackground);
  // Gives null for an item the plot does not list, so each assignment below is skipped when its
  // row is absent.
  const auto at = [this](Optional o) -> PlotColorItem* {
    return optional_[o] >= 0 ? &items_[static_cast<std::size_t>(optional_[o])] : nullptr;
  };
  if (PlotColorItem* i = at(kCursorPrimary)) *i = ColourItem(w.cursors[0]);
  if (PlotColorItem* i = at(kCursorSecondary)) *i = ColourItem(w.cursors[1]);
  if (PlotColorItem* i = at(kDataPointLabels)) *i = FontItem(w.colours.dataLabelFont, w.colours.dataLabelBackground);
  if (PlotColorItem* i = at(kMarginLine)) *i = LineItem(w.margins.referencePen);
  if (PlotColorItem* i = at(kMarginArrow)) *i = LineItem(w.margins.arrowPen);
  if (PlotColorItem* i = at(kMarginText)) *i = FontItem(w.margins.textFont, w.margins.textBackground);
}

// Cursor, label and margin values without a row keep what w already holds. Callers therefore fill
// w from the document or the stored defaults first; a blank w would blank those settings.
void CG2DColorPage::StoreWindowItems(const std::vector<PlotColorItem>& from, PlotWindowDefaults& w) const {
  w.windowBackground = static_cast<std::uint32_t>(from[kWindowBackground].colour);
  w.colours.selectColour = static_cast<std::uint32_t>(from[kSelect].colour);
  w.colours.selectBoxColour = static_cast<std::uint32_t>(from[kSelectBox].colour);
  w.colours.anchorColour = static_cast<std::uint32_t>(from[kAnchor].colour);
  w.colours.trackerFont = FontOfItem(from[kTracker]);
  w.colours.trackerBackground = static_cast<std::uint32_t>(from[kTracker].background);
  const auto at = [&](Optional o) -> const PlotColorItem* {
    const int i = optional_[o];
    // The row is also checked against the list passed in, because that may be the restore list,
    // which was loaded separately from items_.
    return i >= 0 && static_cast<std::size_t>(i) < from.size() ? &from[static_cast<std::size_t>(i)] : nullptr;
  };
  if (const PlotColorItem* i = at(kCursorPrimary)) w.cursors[0] = static_cast<std::uint32_t>(i->colour);
  if (const PlotColorItem* i = at(kCursorSecondary)) w.cursors[1] = static_cast<std::uint32_t>(i->colour);
  if (const PlotColorItem* i = at(kDataPointLabels)) {
    w.colours.dataLabelFont = FontOfItem(*i);
    w.colours.dataLabelBackground = static_cast<std::uint32_t>(i->background);
  }
  if (const PlotColorItem* i = at(kMarginLine)) w.margins.referencePen = PenOfItem(*i);
  if (const PlotColorItem* i = at(kMarginArrow)) w.margins.arrowPen = PenOfItem(*i);
  if (const PlotColorItem* i = at(kMarginText)) {
    w.margins.textFont = FontOfItem(*i);
    w.margins.textBackground = static_cast<std::uint32_t>(i->background);
  }
}

// Changes the items and number formats on the page; the document is not touched until ApplyColors
// runs. In defaults mode the built-in values are used where they exist, otherwise the stored
// defaults. The analysis text and distortion label items are not part of the reset.
void CG2DColorPage::OnResetToDefaults() {
  PlotStyle style;
  PlotWindowDefaults window;
  std::vector<CurveStyle> styles;
  if (!DefaultsMode() || !BuiltInDefaults(&style, &window, &styles)) {
    style = StoredStyle();
    window = StoredWindow();
    styles = StoredCurves();
  }
  LoadStyleItems(style);
  std::copy(std::begin(style.numberFormats), std::end(style.numberFormats), std::begin(formats_));
  ShowFormatLabels();
  LoadWindowItems(window);
  // Keeps the modulo below from dividing by zero when a hook hands back an empty list.
  if (styles.empty()) styles.resize(1);
  // Curves beyond the list start over from its beginning: with 8 styles, the curve at index 8
  // takes style 0 and the one at 9 takes style 1.
  for (int k = 0; k < curveCount_; ++k)
    items_[static_cast<std::size_t>(FirstCurveItem() + k)] =
        CurveItemOf(styles[static_cast<std::size_t>(k) % styles.size()]);
  // Forgetting the font item before UpdateControls matters. Otherwise the controls would still
  // hold the old font, and the next KeepEditedFont would write it over the one just reset.
  fontItem_ = -1;
  setWindowModified(true);
  UpdateControls();
}

// Writes the page's values to the stored defaults at once, whether or not the sheet is accepted
// later. Each part starts from the stored value, so settings without an item survive, and a plot
// with 3 curves replaces just the first 3 curve styles.
void CG2DColorPage::OnSaveAsDefaults() {
  // A font still being edited in the controls is not in items_ yet, so it has to be taken over
  // before the items are read.
  KeepEditedFont();
  PlotStyle style = StoredStyle();
  StoreStyleItems(items_, style);
  std::copy(std::begin(formats_), std::end(formats_), std::begin(style.numberFormats));
  PlotWindowDefaults window = StoredWindow();
  StoreWindowItems(items_, window);
  std::vector<CurveStyle> styles = StoredCurves();
  for (int k = 0; k < curveCount_ && k < static_cast<int>(styles.size()); ++k)
    styles[static_cast<std::size_t>(k)] = CurveItemStyle(k, true);
  StoreDefaults(style, window, styles);
}

// The common rows use the first table directly. Optional rows move with the kind of plot, so they
// are searched through optional_ and take the hint of the matching Optional value. Curve rows
// share one hint, and a row out of range gives 0.
int CG2DColorPage::ItemHint(int i) const {
  static constexpr int kFixedHints[kCommonItems] = {19128, 19125, 19127, 19126, 19134,
                                                    19156, 19113, 19122, 19116, 19188};
  static constexpr int kOptionalHints[kOptionalCount] = {19242, 19186, 19187, 19189, 19208, 19209, 19243};
  if (i < 0 || i >= ItemCount()) return 0;
  if (i < kCommonItems) return kFixedHints[i];
  for (int o = 0; o < kOptionalCount; ++o)
    if (optional_[o] == i) return kOptionalHints[o];
  return i == AllCurvesItem() ? 19190 : 19132;
}

int CG2DColorPage::HintOf(int controlId) const {
  if (controlId == kColorItemList) return ItemHint(list_ ? list_->currentRow() : -1);
  return PromptOf(controlId);
}

QString CG2DColorPage::ItemName(int i) const {
  if (i < kCommonItems) return QString::fromLatin1(kFixedItemNames[i]);
  for (int o = 0; o < kOptionalCount; ++o)
    if (optional_[o] == i) return QString::fromLatin1(kOptionalItemNames[o]);
  if (i == AllCurvesItem()) return QStringLiteral("All Curves");
  // From here on the row belongs to a curve; the visible number is one higher than the index, so
  // index 0 is "Curve 1".
  const std::size_t k = static_cast<std::size_t>(i - FirstCurveItem());
  if (DefaultsMode() || !sheet_) return QStringLiteral("Curve %1").arg(k + 1);
  // A plot whose rows are not curves yet (a performance plot before its
  // run) has items but no copies to name them by.
  const auto& work = sheet_->Copies().work;
  if (k >= work.size()) return QStringLiteral("Curve %1").arg(k + 1);
  return CurveLabel(work[k]);
}

void CG2DColorPage::RefreshNames() {
  if (!list_) return;
  const int row = list_->currentRow();
  // Clearing and refilling would otherwise emit currentRowChanged, and its handler would change
  // the sheet's selected curve and reload the controls in between.
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (int i = 0; i < ItemCount(); ++i) list_->addItem(ItemName(i));
  // The selection survives by row number, not by name. If the list got shorter, it moves to the
  // last row: row 16 of a list now 16 long becomes 15.
  if (row >= 0) list_->setCurrentRow(std::min(row, ItemCount() - 1));
}

// The new curve's item goes to the end and copies the style given, or else the item of curve
// "from", clamped to the curves there are. Only items_ grows, because the restore list describes
// the curves as the sheet opened; ApplyColors stops at that list's end when it goes back.
void CG2DColorPage::CurveAdded(int from, const CurveStyle* style) {
  if (curveCount_ == 0) return;
  const int k = std::clamp(from, 0, curveCount_ - 1);
  items_.push_back(style ? CurveItemOf(*style) : items_[static_cast<std::size_t>(FirstCurveItem() + k)]);
  ++curveCount_;
  RefreshNames();
}

// The last remaining curve is not removed, so "All Curves" keeps at least one curve to show values
// from.
void CG2DColorPage::CurveDeleted(int curve) {
  if (curve < 0 || curve >= curveCount_ || curveCount_ < 2) return;
  KeepEditedFont();
  fontItem_ = -1;
  items_.erase(items_.begin() + FirstCurveItem() + curve);
  --curveCount_;
  RefreshNames();
}

// Reads the edited list or the restore list. A curve with no item there gets a default-constructed
// style, not an error, so callers that must not overwrite a real style have to check the range
// themselves, as ApplyColors does.
CurveStyle CG2DColorPage::CurveItemStyle(int curve, bool edited) const {
  const std::vector<PlotColorItem>& from = edited ? items_ : restore_;
  const std::size_t i = static_cast<std::size_t>(FirstCurveItem() + curve);
  CurveStyle style;
  if (curve < 0 || i >= from.size()) return style;
  const PlotColorItem& item = from[i];
  style.textColor = static_cast<std::uint32_t>(item.background);
  style.lineColor = static_cast<std::uint32_t>(item.colour);
  style.lineWidth = item.width;
  style.rainbow = item.check;
  style.dataPointStyle = item.marker;
  style.curveKind = item.style;
  style.linePattern = item.pattern;
  return style;
}

// Moves the font shown in the controls into the item it belongs to, which fontItem_ names and
// which need not be the selected row. Call it before anything that reads item fonts or points the
// controls elsewhere.
void CG2DColorPage::KeepEditedFont() {
  if (fontItem_ < 0 || fontItem_ >= ItemCount()) return;
  PlotColorItem& item = items_[static_cast<std::size_t>(fontItem_)];
  if (!item.hasFont) return;
  const FontDesc before = item.font;
  StoreFont(item.font);
  // The colour is left out of the comparison because it is kept in the item's own field and edited
  // through the palette.
  if (item.font.DiffersIgnoringColour(before)) setWindowModified(true);
}

void CG2DColorPage::ShowItemFont() {
  // The edits belong to the item shown so far, so they are stored before the controls are pointed
  // at the new one. The other way round they would be lost or land in the wrong item.
  KeepEditedFont();
  const int s = list_ ? list_->currentRow() : -1;
  if (s >= 0 && s < ItemCount() && items_[static_cast<std::size_t>(s)].hasFont) {
    fontItem_ = s;
    SetFontRecord(&items_[static_cast<std::size_t>(s)].font, kFaceFilterAll);
  } else {
    fontItem_ = -1;
    // A null record tells the font controls that the selected item has no font.
    SetFontRecord(nullptr, kFaceFilterAll);
  }
}

bool CG2DColorPage::OnInitDialog() {
  static const PlotRecordCopy kNoCurves;
  LoadItems(sheet_ ? sheet_->Copies().work : kNoCurves);
  restore_.clear();
  {
    // The restore copy is the curves as the sheet opened.
    std::vector<PlotColorItem> edited = items_;
    // LoadItems writes to items_ directly, so the working list is put aside, the opening state is
    // loaded and copied to restore_, and then the working list is put back.
    LoadItems(sheet_ ? sheet_->Copies().restore : kNoCurves);
    restore_ = items_;
    items_ = edited;
  }
  // The three edit hooks are filled in only where empty, so a caller can set its own before the
  // page opens and no dialog is shown.
  if (!editFont) editFont = [this](FontDesc& font) { return DialogHost().EditFont(this, &font); };
  if (!editTagFormats)
    editTagFormats = [this](FormatSpec* tags) {
      CSpinEditDlg2 dialog(this, tags);
      // Closing the dialog with OK but without a change counts as not confirmed, so the page is
      // not marked as modified.
      return dialog.DoModal() == 1 && dialog.Changed != 0;
    };
  if (!editFormulaFormat)
    editFormulaFormat = [this](FormatSpec& formula) {
      CSpinEditDlg dialog(this, &formula);
      return dialog.DoModal() == 1 && dialog.Changed != 0;
    };
  {
    CG2DDoc* doc = sheet_ ? sheet_->Document() : nullptr;
    const PlotStyle style = doc ? doc->plotStyle : StoredStyle();
    std::copy(std::begin(style.numberFormats), std::end(style.numberFormats), std::begin(formats_));
    std::copy(std::begin(formats_), std::end(formats_), std::begin(restoreFormats_));
  }
  SetHasStyleList(true);
  // The controls below are added to the page's grid layout next to the font controls, so the base
  // class's initialisation comes first and the layout has to be a QGridLayout.
  CFontPage::OnInitDialog();
  // The font controls lie along the top; the items and their controls
  // below them.
  auto* grid = qobject_cast<QGridLayout*>(layout());
  constexpr int kTop = 6;
  list_ = new QListWidget(this);
  list_->setObjectName(Id(kColorItemList));
  list_->setMinimumWidth(140);
  RefreshNames();
  grid->addWidget(list_, kTop, 0, 6, 1);
  auto* controls = new QGridLayout;
  grid->addLayout(controls, kTop, 1, 6, 2);
  const auto combo = [&](int id, const char* label, int row) {
    controls->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
    // The pattern combo is made as a CPenStyleCombo, which is what makes the static_cast in the
    // FillStyleCombo call valid.
    QComboBox* c = id == kColorPatternCombo ? new CPenStyleCombo(this) : new QComboBox(this);
    c->setObjectName(Id(id));
    controls->addWidget(c, row, 1);
    return c;
  };
  QComboBox* width = combo(kColorWidthCombo, "Width", 0);
  // The list offers 1 to 10, but an item may be wider, up to 20 when stored. A width of 12 finds
  // no entry, so the combo is blank, and the item keeps its 12 until another width is chosen.
  for (int w = 1; w <= 10; ++w) width->addItem(QString::number(w), w);
  QComboBox* pattern = combo(kColorPatternCombo, "Pattern", 1);
  FillStyleCombo(static_cast<CPenStyleCombo*>(pattern), 0);
  QComboBox* marker = combo(kColorMarkerCombo, "Marker", 2);
  FillMarkerStyleCombo(marker);
  QComboBox* style = combo(kColorStyleCombo, "Plot Style", 3);
  FillPlotStyleCombo(style);
  check_ = new QCheckBox(QStringLiteral("Color By Run"), this);
  check_->setObjectName(Id(kColorCheckBox));
  controls->addWidget(check_, 4, 0, 1, 2);
  auto* font = new QPushButton(QStringLiteral("Font..."), this);
  font->setObjectName(Id(kColorFontButton));
  controls->addWidget(font, 5, 0);
  connect(font, &QPushButton::clicked, this, [this] { OnFontButton(); });
  // The number formats, each button beside what it edits.
  auto* formats = new QGridLayout;
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLineEdit(this);
    label->setObjectName(Id(kColorFormatLabels[i]));
    label->setReadOnly(true);
    label->setMinimumWidth(160);
    formats->addWidget(label, i, 1);
  }
  auto* tagFormat = new QPushButton(QStringLiteral("Tag Format..."), this);
  tagFormat->setObjectName(Id(kColorTagFormatButton));
  formats->addWidget(tagFormat, 0, 0, 2, 1);
  auto* formulaFormat = new QPushButton(QStringLiteral("Formula Format..."), this);
  formulaFormat->setObjectName(Id(kColorFormulaFormatButton));
  formats->addWidget(formulaFormat, 2, 0);
  connect(tagFormat, &QPushButton::clicked, this, [this] { OnFormatButton(false); });
  connect(formulaFormat, &QPushButton::clicked, this, [this] { OnFormatButton(true); });
  grid->addLayout(formats, 2, 3, 3, 1);
  ShowFormatLabels();
  auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
  defaults->setObjectName(Id(1348));
  connect(defaults, &QPushButton::clicked, this, [this] { OnResetToDefaults(); });
  auto* setDefault = new QPushButton(QStringLiteral("Set As Default"), this);
  setDefault->setObjectName(Id(1349));
  // Both under the preview, beside the colour grid.
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(defaults);
  buttons->addWidget(setDefault);
  buttons->addStretch(1);
  grid->addLayout(buttons, kTop + 6, 3, 2, 1);
  // The button is hidden in defaults mode, where accepting the page already writes the defaults.
  setDefault->setVisible(!DefaultsMode());
  connect(setDefault, &QPushButton::clicked, this, [this] { OnSaveAsDefaults(); });
  SetAltPrompt(DefaultsMode());
  // The activated signal is sent for a user's choice and not when UpdateControls sets an index, so
  // showing an item does not edit it. The choice is read from the item data, not from the position
  // in the list.
  connect(width, &QComboBox::activated, this,
          [this, width](int i) { OnWidthChosen(width->itemData(i).toInt()); });
  connect(pattern, &QComboBox::activated, this,
          [this, pattern](int i) { OnPatternChosen(pattern->itemData(i).toInt()); });
  connect(marker, &QComboBox::activated, this,
          [this, marker](int i) { OnMarkerChosen(marker->itemData(i).toInt()); });
  connect(style, &QComboBox::activated, this,
          [this, style](int i) { OnStyleChosen(style->itemData(i).toInt()); });
  connect(check_, &QCheckBox::clicked, this, [this](bool on) { OnCheckClicked(on); });
  const Palette colours = ProgramPalette();
  // Two identical palettes are built: the first sets an item's main colour, the second its
  // background, which for a curve is the text colour. The button ids run on from each palette's
  // first id.
  for (int which = 0; which < 2; ++which) {
    auto* palette = new QGridLayout;
    palette->setSpacing(1);
    // Named after what the chosen item's two colours are (UpdateControls).
    auto* label = new QLabel(this);
    label->setObjectName(Id(which ? kColorBackLabel : kColorLabel));
    palette->addWidget(label, 0, 0, 1, 8);
    for (int i = 0; i < kPaletteSize; ++i) {
      auto* button = new QToolButton(this);
      button->setObjectName(Id((which ? kColorBackPaletteFirst : kColorPaletteFirst) + i));
      button->setIcon(Swatch(colours[static_cast<std::size_t>(i)]));
      button->setFixedSize(16, 16);
      // There are 16 buttons to a row below the label in row 0: colour 17 goes to row 2, column 1.
      palette->addWidget(button, 1 + i / 16, i % 16);
      connect(button, &QToolButton::clicked, this, [this, i, which] { OnPaletteColour(i, which != 0); });
    }
    grid->addLayout(palette, kTop + 6 + which, 0, 1, 3);
  }
  grid->setRowStretch(kTop + 8, 1);
  preview_ = new ColorPreview(this, [this](QPainter& p, QRect r) { DrawPreview(p, r); });
  grid->addWidget(preview_, kTop, 3, 6, 1);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // UpdateControls sets showing_ while it fills the controls, and a row change in that time is
    // ignored. Otherwise a curve's row is reported to the sheet, so that the other pages show the
    // same curve.
    if (row < 0 || showing_) return;
    if (IsCurveItem(row) && sheet_) sheet_->selectedCurve = row - FirstCurveItem();
    UpdateControls();
  });
  // A font edited in the controls is kept in its item at once, so that
  // the preview shows it.
  for (const int id : {kFontFaceCombo, kFontStyleCombo, kFontSizeCombo})
    if (QComboBox* c = CFontPage::Combo(id))
      connect(c, &QComboBox::activated, this, [this] {
        KeepEditedFont();
        if (preview_) preview_->update();
      });
  const int selected = sheet_ ? sheet_->selectedCurve : 0;
  // The page opens on the sheet's selected curve, held to the curves listed here, or on the first
  // fixed item when there are none.
  SelectItem(curveCount_ > 0 ? FirstCurveItem() + std::clamp(selected, 0, curveCount_ - 1) : 0);
  return true;
}

void CG2DColorPage::ShowFormatLabels() {
  for (int i = 0; i < 3; ++i)
    if (auto* label = findChild<QLineEdit*>(Id(kColorFormatLabels[i])))
      label->setText(QString::fromStdString(formats_[i].GetLabel()));
}

// The dialog works on a copy, so a cancelled edit leaves formats_ as it was. The formula button
// edits the third format alone; the tag button hands over the whole array. A hook that is not set
// counts as cancelled.
void CG2DColorPage::OnFormatButton(bool formula) {
  FormatSpec edited[3];
  std::copy(std::begin(formats_), std::end(formats_), std::begin(edited));
  const bool confirmed = formula ? editFormulaFormat && editFormulaFormat(edited[2])
                                 : editTagFormats && editTagFormats(edited);
  if (!confirmed) return;
  std::copy(std::begin(edited), std::end(edited), std::begin(formats_));
  setWindowModified(true);
  ShowFormatLabels();
}

// Paints from the back to the front, so the order of the blocks decides what covers what: window
// and graph background, grid, baseline, curve, margin sample, selection box, labels and last the
// item's name.
void CG2DColorPage::DrawPreview(QPainter& p, const QRect& r) const {
  const int s = list_ ? list_->currentRow() : -1;
  const auto item = [this](int i) -> const PlotColorItem& { return items_[static_cast<std::size_t>(i)]; };
  const auto colour = [](std::int32_t c) { return ToQColor(Shown(c)); };
  p.fillRect(r, Qt::white);
  // The scale labels in the "Analysis Text" font take the width of "-100"
  // on the left.
  p.setFont(QtFontOf(FontOfItem(item(kAnalysisText))));
  const int labelWidth = p.fontMetrics().horizontalAdvance(QStringLiteral("-100")) + 4;
  const int textHeight = p.fontMetrics().height();
  // Leaves room for the scale labels on the left and half or a full text height on the right and
  // bottom, so that labels centred on the frame's corners are not cut off.
  const QRect area = r.adjusted(labelWidth, 10, -textHeight / 2, -textHeight);
  p.fillRect(r, colour(item(kWindowBackground).colour));
  p.fillRect(area, colour(item(kGraphBackground).colour));
  p.setPen(colour(item(kAnalysisText).colour));
  const char* const labels[] = {"100", "0", "-100"};
  // The labels sit at the top, middle and bottom of the area: height * k / 2 for k = 0, 1 and 2.
  for (int k = 0; k < 3; ++k)
    p.drawText(QRect(r.left(), area.top() + area.height() * k / 2 - textHeight / 2, labelWidth - 4, textHeight),
               Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(labels[k]));
  const auto pen = [&](const PlotColorItem& i) {
    // A width of at least 1 is forced for items that hold 0. Patterns 1 and 2 are dashed and
    // dotted; other values are drawn solid.
    QPen q(colour(i.colour), std::max(1, i.width));
    q.setStyle(i.pattern == 1 ? Qt::DashLine : i.pattern == 2 ? Qt::DotLine : Qt::SolidLine);
    return q;
  };
  const PlotColorItem& g = item(kGrid);
  QPen framePen = pen(g);
  // The frame is solid whatever the pattern, because the grid item's pattern belongs to the inner
  // lines alone.
  framePen.setStyle(Qt::SolidLine);
  p.setPen(framePen);
  p.drawRect(area);
  p.setPen(pen(g));
  for (int k = 1; k < 5; ++k) {
    p.drawLine(area.left() + area.width() * k / 5, area.top(), area.left() + area.width() * k / 5, area.bottom());
    p.drawLine(area.left(), area.top() + area.height() * k / 5, area.right(), area.top() + area.height() * k / 5);
  }
  // The baseline, or with a margin item chosen the margin line.
  const bool margin = s >= 0 && (s == ItemOf(kMarginLine) || s == ItemOf(kMarginArrow) || s == ItemOf(kMarginText));
  p.setPen(pen(margin ? item(ItemOf(kMarginLine)) : item(kBaseline)));
  p.drawLine(area.left(), area.center().y(), area.right(), area.center().y());
  // The sample curve: the selected curve item's style (the cursor items'
  // and the all-curves item's own colour), else the first curve's.
  const bool cursorItem = s >= 0 && (s == ItemOf(kCursorPrimary) || s == ItemOf(kCursorSecondary));
  // Stays null just when the plot has no curves and the selected item has no line of its own to
  // show; the sample curve is then left out.
  const PlotColorItem* c = IsCurveItem(s) || s == AllCurvesItem() || cursorItem ? &item(s)
                           : curveCount_ > 0                                     ? &item(FirstCurveItem())
                                                                                 : nullptr;
  // Gives two rising ramps: at x = 0 the point lies 0.4 of the height below the centre, at x = 9
  // it is 0.32 above, and at x = 10 it drops back to the start.
  QPolygon curve;
  for (int x = 0; x <= 20; ++x)
    curve << QPoint(area.left() + area.width() * x / 20,
                    area.center().y() - static_cast<int>(area.height() * 0.4 * ((x % 10) - 5) / 5.0));
  if (c) {
    QPen curvePen = pen(*c);
    if (cursorItem) curvePen.setWidth(1);
    p.setPen(curvePen);
    // Style 2 shows markers without a line, style 1 both, and other styles the line alone.
    if (c->style != 2) p.drawPolyline(curve);
    // Markers: filled ones in the curve's colour, open ones in the graph
    // background.
    if (c->style == 2 || c->style == 1)
      for (const QPoint& q : curve) {
        // Markers 1 and 3 are filled and 0 and 2 open; from 2 up they are squares, below that
        // circles.
        p.setBrush(c->marker == 1 || c->marker == 3 ? colour(c->colour) : colour(item(kGraphBackground).colour));
        if (c->marker >= 2)
          p.drawRect(q.x() - 2, q.y() - 2, 5, 5);
        else
          p.drawEllipse(q, 2, 2);
      }
    p.setBrush(Qt::NoBrush);
  }
  // A margin sample with its arrow and text.
  if (ItemOf(kMarginArrow) >= 0) {
    const int x = area.left() + area.width() * 3 / 10;
    p.setPen(pen(item(ItemOf(kMarginArrow))));
    p.drawLine(x, area.center().y(), x, area.top() + area.height() / 5);
    const PlotColorItem& t = item(ItemOf(kMarginText));
    p.setFont(QtFontOf(FontOfItem(t)));
    const QRect box(x + 4, area.top() + 2, p.fontMetrics().horizontalAdvance(QStringLiteral("Margin")) + 4,
                    p.fontMetrics().height());
    // A margin text without a background colour is drawn straight on the plot. The tracker and
    // data-point labels further down are filled in that case, with white.
    if ((static_cast<std::uint32_t>(t.background) & 0xFF000000u) == 0) p.fillRect(box, colour(t.background));
    p.setPen(colour(t.colour));
    p.drawText(box, Qt::AlignCenter, QStringLiteral("Margin"));
  }
  // The selection box with its anchor mark in the upper right.
  const QRect select(area.left() + area.width() * 7 / 10, area.top() + area.height() / 10, area.width() / 5,
                     area.height() * 3 / 10);
  // The box is filled with the graph background first, so the sample curve and grid do not show
  // through it.
  p.fillRect(select, colour(item(kGraphBackground).colour));
  p.setPen(QPen(colour(item(kSelectBox).colour), 1, Qt::DashLine));
  p.drawRect(select);
  p.fillRect(select.left() - 2, select.top() - 2, 5, 5, colour(item(kAnchor).colour));
  // A tracker label and (2D plot) a data-point label.
  const auto label = [&](const PlotColorItem& i, const QString& text, QPoint at, bool dot) {
    p.setFont(QtFontOf(FontOfItem(i)));
    const QRect box(at, QSize(p.fontMetrics().horizontalAdvance(text) + 4, p.fontMetrics().height()));
    p.fillRect(box, colour(i.background));
    p.setPen(colour(i.colour));
    p.drawRect(box);
    p.drawText(box, Qt::AlignCenter, text);
    if (dot) {
      p.setBrush(colour(i.colour));
      p.drawEllipse(QPoint(at.x() - 3, at.y() - 3), 2, 2);
      p.setBrush(Qt::NoBrush);
    }
  };
  label(item(kTracker), QStringLiteral("-50"), {area.left() + 4, area.bottom() - area.height() / 3}, false);
  if (ItemOf(kDataPointLabels) >= 0)
    label(item(ItemOf(kDataPointLabels)), QStringLiteral("50"),
          {area.left() + area.width() / 2, area.top() + area.height() / 3}, true);
  // The selected item's name below.
  p.setFont(QFont());
  p.setPen(Qt::black);
  p.drawText(QRect(r.left(), r.bottom() - 14, r.width(), 14), Qt::AlignCenter,
             s >= 0 && s < ItemCount() ? ItemName(s) : QString());
}

// Changing the row already leads to UpdateControls through the list's signal. The direct call
// covers the case where the row was selected before and no signal comes.
void CG2DColorPage::SelectItem(int i) {
  if (list_ && i >= 0 && i < ItemCount()) list_->setCurrentRow(i);
  UpdateControls();
}

// Brings the controls, labels and previews in line with the selected row. The handlers call it
// after an edit, so it must not change an item itself, apart from taking over a pending font.
void CG2DColorPage::UpdateControls() {
  if (!list_) return;
  const int s = list_->currentRow();
  if (s < 0) return;
  // While this is set, the choice handlers and the row handler return at once, so filling the
  // controls is not taken for an edit.
  showing_ = true;
  const bool all = s == AllCurvesItem();
  // "All Curves" has no width, marker or style of its own, so the first curve's values are shown
  // for it.
  const PlotColorItem& shown = all && curveCount_ > 0 ? items_[static_cast<std::size_t>(FirstCurveItem())]
                                                      : items_[static_cast<std::size_t>(s)];
  const bool curve = IsCurveItem(s) || all;
  const bool line = items_[static_cast<std::size_t>(s)].line;
  // A value not in the list gives index -1, which leaves the combo blank. Passing -1 as the data
  // uses this for items the control does not apply to.
  const auto select = [](QComboBox* c, int data) { c->setCurrentIndex(c->findData(data)); };
  select(Combo(kColorWidthCombo), line ? shown.width : -1);
  select(Combo(kColorPatternCombo), line ? shown.pattern : -1);
  select(Combo(kColorMarkerCombo), curve ? shown.marker : -1);
  select(Combo(kColorStyleCombo), curve ? shown.style : -1);
  // The check option is offered except on an attribute dialog's plot; a
  // digital curve keeps its own plot style (an FFT window's curves do not).
  CG2DDoc* doc = sheet_ ? sheet_->Document() : nullptr;
  const bool offered = !doc || doc->kind != kKindAttributePlot;
  const bool digital = IsCurveItem(s) && doc && doc->kind != kKindFFT &&
                       static_cast<std::size_t>(s - FirstCurveItem()) < sheet_->Copies().work.size() &&
                       sheet_->Copies().work[static_cast<std::size_t>(s - FirstCurveItem())].digital;
  check_->setChecked(curve && offered && shown.check);
  Combo(kColorWidthCombo)->setEnabled(line);
  Combo(kColorPatternCombo)->setEnabled(line);
  check_->setEnabled(curve && offered);
  // A curve drawn as arrows has no point markers.
  Combo(kColorMarkerCombo)->setEnabled(curve && shown.style != 3);
  Combo(kColorStyleCombo)->setEnabled(curve && !digital);
  if (auto* font = findChild<QPushButton*>(Id(kColorFontButton)))
    font->setEnabled(items_[static_cast<std::size_t>(s)].hasFont);
  // Over the palettes: the item's name (a curve's "Line Color", a font
  // item's "Text Color"), and what its second colour is.
  const bool fontItem = s == kTracker || s == ItemOf(kDataPointLabels) || s == ItemOf(kMarginText);
  if (auto* first = findChild<QLabel*>(Id(kColorLabel)))
    first->setText(curve      ? QString::fromLatin1(ResourceText(15695).c_str())
                   : fontItem ? QString::fromLatin1(ResourceText(15698).c_str())
                              : ItemName(s));
  if (auto* second = findChild<QLabel*>(Id(kColorBackLabel)))
    second->setText(curve      ? QString::fromLatin1(ResourceText(15696).c_str())
                    : fontItem ? QString::fromLatin1(ResourceText(15697).c_str())
                               : QString());
  // The font controls are reloaded only when another item is selected, so a new colour or width
  // does not disturb a font being edited. Setting fontItem_ to -1 beforehand forces the reload.
  if (fontItem_ != s) ShowItemFont();
  showing_ = false;
  RepaintSample();
  if (preview_) preview_->update();
}

// Turns the selection into the items an edit applies to: "All Curves" gives each curve's item but
// not its own, any other row just itself, and no selection an empty list.
std::vector<int> CG2DColorPage::Targets() const {
  const int s = list_ ? list_->currentRow() : -1;
  std::vector<int> targets;
  if (s == AllCurvesItem() && curveCount_ > 0) {
    for (int k = 0; k < curveCount_; ++k) targets.push_back(FirstCurveItem() + k);
  } else if (s >= 0) {
    targets.push_back(s);
  }
  return targets;
}

void CG2DColorPage::OnWidthChosen(int width) {
  if (width < 1 || showing_) return;
  // Items without a line are passed over here, so the call does no harm on a colour or font item.
  for (int t : Targets())
    if (items_[static_cast<std::size_t>(t)].line) items_[static_cast<std::size_t>(t)].width = width;
  setWindowModified(true);
  UpdateControls();
}

void CG2DColorPage::OnPatternChosen(int pattern) {
  if (pattern < 0 || showing_) return;
  for (int t : Targets())
    if (items_[static_cast<std::size_t>(t)].line)
      items_[static_cast<std::size_t>(t)].pattern = static_cast<std::uint8_t>(pattern);
  setWindowModified(true);
  UpdateControls();
}

void CG2DColorPage::OnMarkerChosen(int marker) {
  if (marker < 0 || showing_) return;
  for (int t : Targets())
    if (IsCurveItem(t)) items_[static_cast<std::size_t>(t)].marker = marker;
  setWindowModified(true);
  UpdateControls();
}

void CG2DColorPage::OnStyleChosen(int style) {
  if (style < 0 || showing_) return;
  for (int t : Targets()) {
    if (!IsCurveItem(t)) continue;
    // A digital curve keeps its own plot style (the FFT window's curves all take it).
    if (sheet_ && sheet_->Copies().work[static_cast<std::size_t>(t - FirstCurveItem())].digital &&
        sheet_->Document()->kind != kKindFFT)
      continue;
    items_[static_cast<std::size_t>(t)].style = style;
  }
  setWindowModified(true);
  UpdateControls();
}

void CG2DColorPage::OnCheckClicked(bool on) {
  if (showing_) return;
  for (int t : Targets())
    if (IsCurveItem(t)) items_[static_cast<std::size_t>(t)].check = on ? 1 : 0;
  setWindowModified(true);
  UpdateControls();
}

void CG2DColorPage::OnPaletteColour(int index, bool background) {
  if (index < 0 || index >= kPaletteSize) return;
  const auto colour = static_cast<std::int32_t>(ProgramPalette()[static_cast<std::size_t>(index)]);
  const int s = list_ ? list_->currentRow() : -1;
  if (s < 0) return;
  std::vector<int> targets = Targets();
  // The "All Curves" item takes the colour as well, because the preview draws its sample curve in
  // that item's own colour when it is selected.
  if (s == AllCurvesItem()) targets.push_back(s);
  // The conditional picks the field itself and not its value, so the assignment goes to either the
  // background or the main colour.
  for (int t : targets)
    (background ? items_[static_cast<std::size_t>(t)].background
                : items_[static_cast<std::size_t>(t)].colour) = colour;
  setWindowModified(true);
  UpdateControls();
}

void CG2DColorPage::OnFontButton() {
  const int s = list_ ? list_->currentRow() : -1;
  if (!editFont || s < 0 || s >= ItemCount() || !items_[static_cast<std::size_t>(s)].hasFont) return;
  // Stores what is still in the font controls first, so that the dialog starts from the font the
  // user sees and not from an older one.
  KeepEditedFont();
  PlotColorItem& item = items_[static_cast<std::size_t>(s)];
  FontDesc edited = FontOfItem(item);
  if (!editFont(edited)) return;
  // The dialog returns one font with its colour, and the item keeps the two apart, so both fields
  // have to be set or the old colour would come back through FontOfItem.
  item.font = edited;
  item.colour = static_cast<std::int32_t>(edited.colour);
  // The controls show the font as the dialog left it.
  fontItem_ = -1;
  setWindowModified(true);
  UpdateControls();
}

// Writes the edited items with apply set, or the opening state without it, through the same steps,
// so cancelling undoes whatever accepting can write. With a document the values go there,
// otherwise to the stored defaults.
void CG2DColorPage::ApplyColors(bool apply) {
  if (apply) KeepEditedFont();
  const std::vector<PlotColorItem>& from = apply ? items_ : restore_;
  // If the page was never opened both lists are empty, and there is nothing to apply or take back.
  if (from.empty()) return;
  const auto curveStyle = [&](int k) { return CurveItemStyle(k, apply); };
  PlotStyle defaults = StoredStyle();
  CG2DDoc* doc = sheet_ ? sheet_->Document() : nullptr;
  if (doc) doc->documentFont = FontOfItem(from[kAnalysisText]);
  // Without a document the changes go to the local copy of the stored style, which StoreDefaults
  // then writes back.
  PlotStyle& s = doc ? doc->plotStyle : defaults;
  StoreStyleItems(from, s);
  const FormatSpec* formats = apply ? formats_ : restoreFormats_;
  std::copy(formats, formats + 3, std::begin(s.numberFormats));
  // Starts from the current window colours, so that cursor and margin settings the page does not
  // list are written back unchanged.
  PlotWindowDefaults window = DocumentWindowColours();
  StoreWindowItems(from, window);
  if (!doc) {
    // The defaults' page: the program-wide colours and curve styles.
    std::vector<CurveStyle> styles;
    for (int k = 0; k < curveCount_; ++k) styles.push_back(curveStyle(k));
    StoreDefaults(s, window, styles);
    return;
  }
  StoreDocumentWindowColours(window);
  if (CPMDoc* pm = DistortionPlot(doc)) {
    const auto label = static_cast<std::uint32_t>(from[static_cast<std::size_t>(optional_[kDistortion])].colour);
    if (apply && label != pm->labelBackground) pm->labelBackgroundChanged = 1;
    pm->labelBackground = label;
    RefreshDistortionLabelColours(*pm);
  }
  // Curves the sheet added have no record of the opening to go back to.
  const int itemCurves = static_cast<int>(from.size()) - FirstCurveItem();
  // The end of the item list used is one of the limits. If the sheet opened with 3 curves and one
  // was added, going back restores the curves at 0 to 2 and leaves index 3 alone; CurveItemStyle
  // would give it a default style.
  for (int k = 0; k < curveCount_ && k < itemCurves && k < doc->recordCount; ++k) {
    CurveStyle& style = doc->plotRecords[k].style;
    style = curveStyle(k);
    // The sheet's working copy is set along with the document's record, so that the two do not
    // differ when the copies are read again.
    sheet_->Copies().work[static_cast<std::size_t>(k)].style = style;
  }
  // Comes last, once the new colours and pens are in the document, so that the views' drawing
  // objects are given up after the change and not before it.
  doc->FreeViewGdiObjects();
}

void CG2DColorPage::OnOK() { ApplyColors(true); }

void CG2DColorPage::OnCancel() {
  // Once the sheet has been accepted, a later cancel must not put the old colours back. A page
  // without a sheet has no such state and writes its opening values again.
  if (!sheet_ || !sheet_->Accepted()) ApplyColors(false);
}

void CG2DColorPage::Refresh() { UpdateControls(); }

void CG2DColorPage::showEvent(QShowEvent* event) {
  CPropertyPage2::showEvent(event);
  // The event can arrive before OnInitDialog has made the list, and without curves there is no
  // curve row to move to.
  if (!list_ || curveCount_ == 0) return;
  const int row = list_->currentRow();
  // A fixed item chosen here stays; a curve item follows the other pages.
  if (sheet_ && (row < 0 || IsCurveItem(row)))
    SelectItem(FirstCurveItem() + std::clamp(sheet_->selectedCurve, 0, curveCount_ - 1));
}

}  // namespace orvx
