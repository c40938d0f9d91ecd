// clang-format off
#include "desktop/windows/tools/mdl_prop_sheet.h"
#include "desktop/windows/tools/mdl_view.h"
#include "desktop/windows/tools/mdl_window.h"
// clang-format on

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>

#include "core/str/str.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/spin_edit.h"
#include "desktop/gui/toolbar_page.h"
#include "shell/prefs/default_records.h"

namespace orvx {

namespace {

// The item selected when a colour page last closed with OK.
int g_colorItem = 0;
// Position and page are shared by the sheets of all model windows. The sheet's constructor hands
// their addresses to the base class, so they have to live as long as the program.
PointI g_sheetPosition{-1, -1};
int g_sheetPage = 0;

constexpr const char* kSampleText = "40.00";

// Holds no colours of its own: each paint asks the callback for the six records, so a plain
// update() is enough to show an edit.
class ColorSample : public QWidget {
 public:
  ColorSample(QWidget* parent, std::function<void(FontDesc[6])> records)
      : QWidget(parent), records_(std::move(records)) {
    setMinimumSize(160, 90);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    FontDesc shown[6];
    records_(shown);
    QPainter painter(this);
    CPainterDC dc(&painter);
    // Measured in the dialog font, not the scale font being edited, so the plot's left edge stays
    // put while the user tries other scale fonts.
    const int labelWidth = QFontMetrics(QApplication::font("QDialog")).horizontalAdvance(kSampleText);
    DrawMdlColorSample(dc, {0, 0, width(), height()}, shown, labelWidth);
  }

 private:
  std::function<void(FontDesc[6])> records_;
};

}  // namespace

// The names stand in record order, and record is clamped to 0..5. A name missing from the table
// falls back to entry 0. The result refers to the shared table itself, so writing through it
// changes the default for the whole program.
FontDesc& MdlDefaultAppearance(int record) {
  static const char* const kNames[6] = {"MDL Window Background", "MDL Curve", "MDL Data Points", "MDL Grid",
                                        "MDL Graph Background",  "MDL Scale"};
  const int index = NamedColorIndex(kNames[std::clamp(record, 0, 5)]);
  return NamedColors().fonts[static_cast<std::size_t>(std::max(index, 0))];
}

// Returns the live record, not a copy. Any number other than 0 and 1 selects the parameter format.
FormatSpec& MdlDefaultFormat(int format) {
  DefaultRecords& d = Defaults();
  return format == 0 ? d.mdlScaleX : format == 1 ? d.mdlScaleY : d.mdlParam;
}

void ResetMdlDefaults() {
  ResetModelProgramColors();
  ResetModelProgramFormats();
}

// Copies the defaults into the document, so a later change of the defaults does not reach it.
void ApplyMdlDefaults(CMDLDoc& doc, bool appearance) {
  doc.xFormat = MdlDefaultFormat(0);
  doc.yFormat = MdlDefaultFormat(1);
  doc.valueFormat = MdlDefaultFormat(2);
  if (!appearance) return;
  for (int r = 0; r < 6; ++r) {
    const FontDesc& d = MdlDefaultAppearance(r);
    doc.appearance[r].colour = d.colour;
    // An appearance record has two colours: its own and the one inside its font. The default's
    // colour goes to the first, and the font's is put back after the descriptor is copied over it.
    const ColorValue kept = doc.appearance[r].font.colour;
    doc.appearance[r].font = d;
    doc.appearance[r].font.colour = kept;
  }
}

// Records are indexed by record number, not by list position. The objects selected on entry are
// put back at the end, so the caller's drawing state survives.
void DrawMdlColorSample(CDC& dc, const RectI& area, const FontDesc records[6], int labelWidth) {
  const ColorValue window = records[0].colour, curve = records[1].colour, points = records[2].colour,
                   grid = records[3].colour, background = records[4].colour, scale = records[5].colour;
  dc.FillRect(area, window);
  // The label column lies left of the plot. An area of 160 by 90 with a label width of 30 gives
  // the plot {36, 5, 155, 85}.
  RectI plot{area.left + labelWidth + 6, area.top + 5, area.right - 5, area.bottom - 5};
  const int L = plot.left, T = plot.top, R = plot.right, B = plot.bottom;
  dc.FillRect(plot, background);
  PenSpec pen;
  pen.colour = grid;
  const PenSpec oldPen = dc.SelectPen(pen);
  BrushSpec hollow;
  hollow.kind = BrushSpec::Hollow;
  const BrushSpec oldBrush = dc.SelectBrush(hollow);
  dc.Rectangle(plot);
  dc.MoveTo(L, (T + B) / 2);
  dc.LineTo(R, (T + B) / 2);
  dc.MoveTo((L + R) / 2, T);
  dc.LineTo((L + R) / 2, B);
  pen.colour = curve;
  dc.SelectPen(pen);
  // The ellipse's box reaches about one plot width to the left and one plot height below, which
  // puts its centre near the lower left corner. For the plot {36, 5, 155, 85} the box is {-83, 8,
  // 152, 165}, centred near (34, 86).
  dc.Arc({2 * L - R, T + 3, R - 3, 2 * B - T}, R, T, L, T);
  pen.colour = points;
  dc.SelectPen(pen);
  BrushSpec white;
  white.colour = 0xFFFFFF;
  dc.SelectBrush(white);
  const int W = R - L;
  dc.Rectangle({R - 5, B - 5, R - 1, B - 1});
  dc.Rectangle({L + W / 2, T + 10, L + W / 2 + 5, T + 15});
  dc.Rectangle({L + 1, T + 1, L + 5, T + 5});
  // oldPen and oldBrush come from the first selections. The later ones return this function's own
  // objects, so their results are dropped.
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
  LogFont font;
  records[5].ToLogFont(&font);
  const LogFont oldFont = dc.SelectFont(font);
  const ColorValue oldText = dc.SetTextColor(scale);
  const int oldMode = dc.SetBkMode(kBkTransparent);
  dc.TextOut(area.left + 4, area.top + 2, kSampleText);
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldText);
  dc.SelectFont(oldFont);
}

// ================================================================ colours

CMDLColorPage::CMDLColorPage(CMDLView* view) : CColorFontPage(kMdlColorPageTemplate), view_(view) {}

// item is a position in the list, which differs from the record number: item 0, Grid, is record 3.
// For a document the record's own colour replaces the one stored inside its font, so callers find
// the drawing colour in the descriptor.
FontDesc CMDLColorPage::ReadTarget(int item) const {
  const int r = kMdlColorItems[item].record;
  if (!view_) return MdlDefaultAppearance(r);
  const MdlAppearance& a = view_->Model().appearance[r];
  FontDesc value = a.font;
  value.colour = a.colour;
  return value;
}

// The counterpart of ReadTarget. With a document the colour inside the font is kept, because
// value.colour belongs to the record's own colour. Without withFont only the colour changes.
void CMDLColorPage::WriteTarget(int item, const FontDesc& value, bool withFont) {
  const int r = kMdlColorItems[item].record;
  if (!view_) {
    FontDesc& d = MdlDefaultAppearance(r);
    if (withFont) d = value;
    d.colour = value.colour;
    return;
  }
  MdlAppearance& a = view_->Model().appearance[r];
  a.colour = value.colour;
  if (!withFont) return;
  const ColorValue kept = a.font.colour;
  a.font = value;
  a.font.colour = kept;
}

bool CMDLColorPage::OnInitDialog() {
  entries_.clear();
  for (int k = 0; k < 6; ++k) {
    // opened_ stays untouched as the state for Cancel, while the list entries point into working_,
    // where the edits collect until OK.
    opened_[k] = working_[k] = ReadTarget(k);
    AddEntry(kMdlColorItems[k].caption, &working_[k]);
  }
  select_ = std::clamp(g_colorItem, 0, 5);
  CColorFontPage::OnInitDialog();
  if (auto* restore = findChild<QPushButton*>(QString::number(kMdlRestoreDefaults)))
    restore->setText("Restore Defaults");
  auto* make = new QPushButton("Make Defaults", this);
  make->setObjectName(QString::number(kMdlMakeDefaults));
  connect(make, &QPushButton::clicked, this, [this] { MakeDefaults(); });
  // Reorders from list position to record number: working_[0], the grid, goes to shown[3].
  sample_ = new ColorSample(this, [this](FontDesc shown[6]) {
    for (int k = 0; k < 6; ++k) shown[kMdlColorItems[k].record] = working_[k];
  });
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    grid->addWidget(make, 5, 3);
    grid->addWidget(sample_, 5, 0, 2, 3);
  }
  if (DefaultsMode()) make->hide();
  if (auto* list = findChild<QListWidget*>(QString::number(kColorFontEntryList))) {
    // The items are edited one at a time: no marks.
    for (int i = 0; i < list->count(); ++i) {
      // Both steps are needed: Qt draws a check box wherever an item has check-state data, even
      // when the item can't be checked. An invalid QVariant removes that data.
      list->item(i)->setFlags(list->item(i)->flags() & ~Qt::ItemIsUserCheckable);
      list->item(i)->setData(Qt::CheckStateRole, QVariant());
    }
    list->setMinimumWidth(list->fontMetrics().horizontalAdvance("Window Background") + 32);
    connect(list, &QListWidget::currentRowChanged, this, [this] { ShowItemControls(); });
  }
  // Queued, so the sample is repainted after the button's direct handlers have returned and the
  // new colour can be in the working copy.
  if (auto* colour = findChild<QPushButton*>(QString::number(kColorFontColourButton)))
    connect(
        colour, &QPushButton::clicked, this, [this] { sample_->update(); }, Qt::QueuedConnection);
  ShowItemControls();
  return true;
}

// The font boxes are usable only for an item whose font is edited, which in the table is Scale
// alone. No selection disables them as well.
void CMDLColorPage::ShowItemControls() {
  const int k = CurrentEntry();
  const bool font = k >= 0 && kMdlColorItems[k].font;
  for (int id : {kFontFaceCombo, kFontStyleCombo, kFontSizeCombo})
    if (QComboBox* c = Combo(id)) c->setEnabled(font);
  if (sample_) sample_->update();
}

// The base goes first, then the working copies are written to the target. Fonts are written only
// for items that edit them, so the other records keep theirs.
void CMDLColorPage::OnOK() {
  CColorFontPage::OnOK();
  for (int k = 0; k < 6; ++k) WriteTarget(k, working_[k], kMdlColorItems[k].font);
  g_colorItem = std::max(0, CurrentEntry());
  if (view_) view_->RefreshView(0);
}

void CMDLColorPage::OnCancel() {
  // Every record as it was when the page opened: an earlier Apply and a
  // restore of defaults are undone.
  CColorFontPage::OnCancel();
  // Fonts are written for all six items here, since restoring defaults may have replaced the fonts
  // of items that normally change only their colour.
  for (int k = 0; k < 6; ++k) WriteTarget(k, opened_[k], true);
}

// Acts on the target at once, without waiting for OK. The working copies are then read back from
// it, so list, controls and sample agree with what is stored.
void CMDLColorPage::OnPageDefault() {
  if (DefaultsMode()) {
    ResetMdlDefaults();
  } else {
    for (int k = 0; k < 6; ++k) WriteTarget(k, MdlDefaultAppearance(kMdlColorItems[k].record), true);
  }
  for (int k = 0; k < 6; ++k) working_[k] = ReadTarget(k);
  if (CurrentEntry() >= 0) RefreshEntry(CurrentEntry());
  setWindowModified(true);
  ShowItemControls();
}

void CMDLColorPage::MakeDefaults() {
  // Brings the current state of the font boxes into the working copy first, since a choice there
  // may not have been stored yet.
  if (CurrentEntry() >= 0) StoreFont(working_[CurrentEntry()]);
  for (int k = 0; k < 6; ++k) {
    FontDesc& d = MdlDefaultAppearance(kMdlColorItems[k].record);
    // An item without an editable font hands over only its colour, so the default record keeps its
    // font.
    if (kMdlColorItems[k].font) d = working_[k];
    d.colour = working_[k].colour;
  }
}

// ================================================================ formats

CMDLFormatPage::CMDLFormatPage(CMDLView* view)
    : CPropertyPage2(kMdlFormatPageTemplate, "Format"), view_(view) {
  // Reports a change only if the dialog ended with OK and its Changed flag is set. The dialog
  // edits the passed format in place.
  editFormat = [](QWidget* parent, FormatSpec& format) {
    CSpinEditDlg dialog(parent, &format);
    return dialog.DoModal() == 1 && dialog.Changed != 0;
  };
}

// Gives the place to read from and write to: the shared default without a view, otherwise the
// document's member. The pointer is fetched anew on each use.
FormatSpec* CMDLFormatPage::Target(int i) const {
  if (!view_) return &MdlDefaultFormat(i);
  CMDLDoc& doc = view_->Model();
  return i == 0 ? &doc.xFormat : i == 1 ? &doc.yFormat : &doc.valueFormat;
}

bool CMDLFormatPage::OnInitDialog() {
  auto* grid = new QGridLayout(this);
  const char* captions[3] = {"X Scale...", "Y Scale...", "Parameters..."};
  const int buttons[3] = {kMdlFormatXButton, kMdlFormatYButton, kMdlFormatValueButton};
  const int labelIds[3] = {kMdlFormatXLabel, kMdlFormatYLabel, kMdlFormatValueLabel};
  for (int i = 0; i < 3; ++i) {
    working_[i] = opened_[i] = *Target(i);
    auto* button = new QPushButton(captions[i], this);
    button->setObjectName(QString::number(buttons[i]));
    // The button's id is captured by value, because the loop variable is gone when the click
    // arrives.
    connect(button, &QPushButton::clicked, this, [this, id = buttons[i]] { EditFormat(id); });
    labels_[i] = new QLabel(this);
    labels_[i]->setObjectName(QString::number(labelIds[i]));
    labels_[i]->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(button, i, 0);
    grid->addWidget(labels_[i], i, 1);
  }
  auto* restore = new QPushButton("Restore Defaults", this);
  restore->setObjectName(QString::number(kMdlRestoreDefaults));
  connect(restore, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
  auto* make = new QPushButton("Make Defaults", this);
  make->setObjectName(QString::number(kMdlMakeDefaults));
  connect(make, &QPushButton::clicked, this, [this] { MakeDefaults(); });
  grid->addWidget(restore, 3, 0);
  grid->addWidget(make, 3, 1);
  grid->setRowStretch(4, 1);
  if (DefaultsMode()) make->hide();
  ShowLabels();
  return true;
}

void CMDLFormatPage::ShowLabels() {
  for (int i = 0; i < 3; ++i)
    if (labels_[i]) labels_[i]->setText(QString::fromStdString(working_[i].GetLabel()));
}

// Any id other than the X and Y buttons selects the parameter format. An empty editFormat makes
// the call do nothing.
void CMDLFormatPage::EditFormat(int button) {
  const int i = button == kMdlFormatXButton ? 0 : button == kMdlFormatYButton ? 1 : 2;
  if (editFormat && editFormat(this, working_[i])) {
    ShowLabels();
    setWindowModified(true);
  }
}

// In defaults mode the shared records are reset first, so the loop picks up the factory formats.
// With a view only the working copies change, and the document waits for OK.
void CMDLFormatPage::RestoreDefaults() {
  if (DefaultsMode()) ResetModelProgramFormats();
  for (int i = 0; i < 3; ++i) working_[i] = MdlDefaultFormat(i);
  ShowLabels();
  setWindowModified(true);
}

// Takes over the working copies, including edits not yet confirmed. With a view, Cancel restores
// the document's formats but not these defaults.
void CMDLFormatPage::MakeDefaults() {
  for (int i = 0; i < 3; ++i) SetFormatSpec(&MdlDefaultFormat(i), working_[i].text);
}

void CMDLFormatPage::OnOK() {
  for (int i = 0; i < 3; ++i) *Target(i) = working_[i];
}

// Undoes an earlier Apply and, in defaults mode, a reset that went straight to the shared records.
void CMDLFormatPage::OnCancel() {
  for (int i = 0; i < 3; ++i) *Target(i) = opened_[i];
}

// ================================================================ sheet

void AddMdlDefaultsPages(CPropertySheet2& sheet) {
  // Counted before the pages are added, so it is the tab index of the first: with three pages
  // present, the captions go to tabs 3 and 4.
  const int first = sheet.PageCount();
  sheet.AddPage(new CMDLColorPage(nullptr));
  sheet.AddPage(new CMDLFormatPage(nullptr));
  if (auto* tabs = sheet.findChild<QTabWidget*>()) {
    tabs->setTabText(first, "Model Colors");
    tabs->setTabText(first + 1, "Model Formats");
  }
}

namespace {

// Shows the name without its folders: "/lib/diode.mdl" becomes "diode.mdl". A name without a slash
// is used whole.
std::string SheetCaption(CMDLView* view) {
  std::string name = view->FileDocument()->pathName;
  if (const std::size_t slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  return "Model Program Properties - " + name;
}

}  // namespace

// The colour page has to be added first, because the caption "Colors" is set on tab 0.
CMDLPropSheet::CMDLPropSheet(CMDLView* view)
    : CPropertySheet2(SheetCaption(view), &g_sheetPosition, view, &g_sheetPage), view_(view) {
  color_ = new CMDLColorPage(view);
  format_ = new CMDLFormatPage(view);
  AddPage(color_);
  AddPage(format_);
  AddPage(new CToolBarPage(kKindModelProgram));
  // The colour page's base is the font chooser, captioned after it.
  if (auto* tabs = findChild<QTabWidget*>()) tabs->setTabText(0, "Colors");
}

bool CMDLPropSheet::OnInitDialog() {
  CPropertySheet2::OnInitDialog();
  if (DialogHost().StatusBarShown())
    CreateHintBar([](const QWidget* focused) {
      // Climbs from the focused control to the page that contains it and asks that page for the
      // hint. Outside the pages the control is taken for a sheet button whose object name is its
      // number; toInt gives 0 for other names.
      for (const QWidget* w = focused; w; w = w->parentWidget())
        if (auto* page = dynamic_cast<const CPropertyPage2*>(w))
          return page->PromptOf(page->GetHintID(focused));
      return CPropertySheet2::ButtonPrompt(focused->objectName().toInt());
    });
  return true;
}

// The pages write their values first, so the refresh lays out and draws with what was just
// applied.
void CMDLPropSheet::OnApplyNow() {
  CPropertySheet2::OnApplyNow();
  view_->RefreshView(0);
}

void CMDLPropSheet::OnOK() {
  CPropertySheet2::OnOK();
  // A result other than 1 means the sheet was not accepted, and the document must not be marked as
  // changed then.
  if (result() != 1) return;
  view_->Model().modified = true;
  view_->FileDocument()->SetModified(1, 1);
  view_->RefreshView(0);
}

void CMDLPropSheet::OnCancel() {
  CPropertySheet2::OnCancel();
  // Runs after the pages have put their opening values back, so the window stops showing applied
  // ones.
  view_->RefreshView(0);
}

}  // namespace orvx
