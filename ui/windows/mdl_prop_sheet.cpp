// clang-format off
#include "ui/windows/mdl_prop_sheet.h"
#include "ui/windows/mdl_view.h"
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

#include "core/str/str.h"
#include "platform/gui/painter_dc.h"
#include "platform/gui/spin_edit.h"
#include "platform/gui/toolbar_page.h"

namespace orvx {

namespace {

// The item selected when a colour page last closed with OK.
int g_colorItem = 0;
// The sheet's base gets the addresses of this and of g_sheetPage, so both have to outlive every
// sheet; that lets position and page carry over from one sheet to the next.
PointI g_sheetPosition{-1, -1};
int g_sheetPage = 0;

// ColorSample measures this text and DrawMdlColorSample draws it, so the room left for the label
// follows the text when it changes.
constexpr const char* kSampleText = "40.00";

// Keeps no colours of its own: the callback fills six records at each paint, so calling update()
// is enough to show a change.
class ColorSample : public QWidget {
 public:
  ColorSample(QWidget* parent, std::function<void(MdlAppearance[6])> records)
      : QWidget(parent), records_(std::move(records)) {
    setMinimumSize(160, 90);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    MdlAppearance shown[6];
    records_(shown);
    QPainter painter(this);
    CPainterDC dc(&painter);
    const int labelWidth = QFontMetrics(QApplication::font("QDialog")).horizontalAdvance(kSampleText);
    DrawMdlColorSample(dc, {0, 0, width(), height()}, shown, labelWidth);
  }

 private:
  std::function<void(MdlAppearance[6])> records_;
};

}  // namespace

// Built with the factory values on the first call and then shared by reference, so what Make
// Defaults writes here holds until the program ends.
MdlDefaults& MdlProgramDefaults() {
  static MdlDefaults defaults = [] {
    MdlDefaults d;
    SetMdlFactoryDefaults(d);
    return d;
  }();
  return defaults;
}

void SetMdlFactoryDefaults(MdlDefaults& defaults) {
  // A new document's records give the fonts; the colours are the factory's.
  CMDLDoc fresh;
  ApplyFactoryAppearance(fresh);
  for (int i = 0; i < 6; ++i) defaults.appearance[i] = fresh.appearance[i];
  // Formats 0, 1 and 2 are the X scale, the Y scale and the parameter values, the same order as
  // CMDLFormatPage::Target uses.
  SetFormatSpec(&defaults.formats[0], "2");
  SetFormatSpec(&defaults.formats[1], "2");
  SetFormatSpec(&defaults.formats[2], "3");
}

// The records are indexed by record number, not by row of the page's list. The pen, brush, font,
// text colour and background mode of dc are put back before returning.
void DrawMdlColorSample(CDC& dc, const RectI& area, const MdlAppearance records[6], int labelWidth) {
  const ColorValue window = records[0].colour, curve = records[1].colour, points = records[2].colour,
                   grid = records[3].colour, background = records[4].colour, scale = records[5].colour;
  dc.FillRect(area, window);
  // The label's width plus 6 is kept free on the left and 5 on the other sides. An area of 160 by
  // 90 at the origin with labelWidth 30 gives a plot from (36, 5) to (155, 85).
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
  // The box reaches beyond the plot so that its centre falls near the plot's lower left corner.
  // For the plot (36, 5) to (155, 85) it is (-83, 8) to (152, 165), centred at (34.5, 86.5).
  dc.Arc({2 * L - R, T + 3, R - 3, 2 * B - T}, R, T, L, T);
  pen.colour = points;
  dc.SelectPen(pen);
  BrushSpec white;
  white.colour = 0xFFFFFF;
  // The point markers are filled, unlike the frame drawn with the hollow brush, and come after the
  // curve so that they cover it.
  dc.SelectBrush(white);
  const int W = R - L;
  dc.Rectangle({R - 5, B - 5, R - 1, B - 1});
  dc.Rectangle({L + W / 2, T + 10, L + W / 2 + 5, T + 15});
  dc.Rectangle({L + 1, T + 1, L + 5, T + 5});
  // Only the first SelectPen and SelectBrush returned the caller's objects; the later calls
  // returned the ones chosen here, so their results are not kept.
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
  LogFont font;
  records[5].font.ToLogFont(&font);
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

// Maps a row of the list to its record, in the document or, without a view, in the program
// defaults. The pointer leads to the live record, so writing through it takes effect before OK.
MdlAppearance* CMDLColorPage::Record(int item) const {
  const int r = kMdlColorItems[item].record;
  return view_ ? &view_->Model().appearance[r] : &MdlProgramDefaults().appearance[r];
}

bool CMDLColorPage::OnInitDialog() {
  entries_.clear();
  for (int k = 0; k < 6; ++k) {
    // The opened copy is what Cancel writes back. The working copy is a single font whose colour
    // field carries the record's colour; the record itself holds that colour apart from its font.
    opened_[k] = *Record(k);
    working_[k] = Record(k)->font;
    working_[k].colour = Record(k)->colour;
    // The entry refers to the working copy by address, so working_ has to stay in place while the
    // page lives.
    AddEntry(kMdlColorItems[k].caption, &working_[k]);
  }
  // Entries and selection are set before the base call, and the controls are looked up after it.
  // The clamp keeps the remembered row within 0 to 5.
  select_ = std::clamp(g_colorItem, 0, 5);
  CColorFontPage::OnInitDialog();
  if (auto* restore = findChild<QPushButton*>(QString::number(kMdlRestoreDefaults)))
    restore->setText("Restore Defaults");
  auto* make = new QPushButton("Make Defaults", this);
  make->setObjectName(QString::number(kMdlMakeDefaults));
  connect(make, &QPushButton::clicked, this, [this] { MakeDefaults(); });
  // Reads the working copies, so edits show before they are applied. They are placed by record
  // number because DrawMdlColorSample reads them that way.
  sample_ = new ColorSample(this, [this](MdlAppearance shown[6]) {
    for (int k = 0; k < 6; ++k) {
      const int r = kMdlColorItems[k].record;
      shown[r].font = working_[k];
      shown[r].colour = working_[k].colour;
    }
  });
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    grid->addWidget(make, 5, 3);
    grid->addWidget(sample_, 5, 0, 2, 3);
  }
  if (DefaultsMode()) make->hide();
  if (auto* list = findChild<QListWidget*>(QString::number(kColorFontEntryList))) {
    // The items edit what they are checked for nowhere else.
    for (int i = 0; i < list->count(); ++i)
      list->item(i)->setFlags(list->item(i)->flags() & ~Qt::ItemIsUserCheckable);
    connect(list, &QListWidget::currentRowChanged, this, [this] { ShowItemControls(); });
  }
  // The queued connection asks for the repaint only after the click's direct handlers have
  // returned, so the sample is drawn with the colour they left.
  if (auto* colour = findChild<QPushButton*>(QString::number(kColorFontColourButton)))
    connect(
        colour, &QPushButton::clicked, this, [this] { sample_->update(); }, Qt::QueuedConnection);
  ShowItemControls();
  return true;
}

// Rows that have a colour but no font, and the case of no current row, disable the face, style and
// size combos.
void CMDLColorPage::ShowItemControls() {
  const int k = CurrentEntry();
  const bool font = k >= 0 && kMdlColorItems[k].font;
  for (int id : {kFontFaceCombo, kFontStyleCombo, kFontSizeCombo})
    if (QComboBox* c = Combo(id)) c->setEnabled(font);
  if (sample_) sample_->update();
}

void CMDLColorPage::OnOK() {
  CColorFontPage::OnOK();
  for (int k = 0; k < 6; ++k) {
    MdlAppearance* r = Record(k);
    r->colour = working_[k].colour;
    if (kMdlColorItems[k].font) {
      // The working copy's colour is the record's colour, not the font's. The font's own colour is
      // therefore saved around the copy, which would otherwise overwrite it.
      const ColorValue kept = r->font.colour;
      r->font = working_[k];
      r->font.colour = kept;
    }
  }
  // With no current row CurrentEntry is negative; row 0 is then remembered.
  g_colorItem = std::max(0, CurrentEntry());
  if (view_) view_->RefreshView(0);
}

void CMDLColorPage::OnCancel() {
  // Every record as it was when the page opened: an earlier Apply and a
  // restore of defaults are undone.
  CColorFontPage::OnCancel();
  for (int k = 0; k < 6; ++k) *Record(k) = opened_[k];
}

// Writes the live records at once, without waiting for OK, then reloads the working copies from
// them. Outside defaults mode view_ must not be null.
void CMDLColorPage::OnPageDefault() {
  MdlDefaults& defaults = MdlProgramDefaults();
  if (DefaultsMode()) {
    SetMdlFactoryDefaults(defaults);
  } else {
    for (int r = 0; r < 6; ++r) view_->Model().appearance[r] = defaults.appearance[r];
  }
  for (int k = 0; k < 6; ++k) {
    working_[k] = Record(k)->font;
    working_[k].colour = Record(k)->colour;
  }
  // The controls still show the row's former font and colour until the entry is refreshed.
  if (CurrentEntry() >= 0) RefreshEntry(CurrentEntry());
  setWindowModified(true);
  if (sample_) sample_->update();
}

// The row on show is stored first so that its latest edits count. With a view, Cancel does not
// take the new defaults back, since OnCancel restores the document's records.
void CMDLColorPage::MakeDefaults() {
  if (CurrentEntry() >= 0) StoreFont(working_[CurrentEntry()]);
  for (int k = 0; k < 6; ++k) {
    MdlAppearance& d = MdlProgramDefaults().appearance[kMdlColorItems[k].record];
    d.colour = working_[k].colour;
    if (kMdlColorItems[k].font) {
      const ColorValue kept = d.font.colour;
      d.font = working_[k];
      d.font.colour = kept;
    }
  }
}

// ================================================================ formats

CMDLFormatPage::CMDLFormatPage(CMDLView* view)
    : CPropertyPage2(kMdlFormatPageTemplate, "Format"), view_(view) {
  // A replaceable hook that edits the format in place. It returns true only when the dialog was
  // accepted and something changed, and otherwise EditFormat leaves the labels and the modified
  // mark alone.
  editFormat = [](QWidget* parent, FormatSpec& format) {
    CSpinEditDlg dialog(parent, &format);
    return dialog.DoModal() == 1 && dialog.Changed != 0;
  };
}

// The index must be 0 to 2. Without a view the target is the program's default format, so OK and
// Cancel write there.
FormatSpec* CMDLFormatPage::Target(int i) const {
  if (!view_) return &MdlProgramDefaults().formats[i];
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
    // The id is captured by value because i and buttons are gone when the click arrives.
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

void CMDLFormatPage::EditFormat(int button) {
  const int i = button == kMdlFormatXButton ? 0 : button == kMdlFormatYButton ? 1 : 2;
  if (editFormat && editFormat(this, working_[i])) {
    ShowLabels();
    setWindowModified(true);
  }
}

// In defaults mode the program's formats are reset at once. For a document they are only read into
// the working copies, and the document receives them with OnOK.
void CMDLFormatPage::RestoreDefaults() {
  MdlDefaults& defaults = MdlProgramDefaults();
  if (DefaultsMode()) {
    SetFormatSpec(&defaults.formats[0], "2");
    SetFormatSpec(&defaults.formats[1], "2");
    SetFormatSpec(&defaults.formats[2], "3");
  }
  for (int i = 0; i < 3; ++i) working_[i] = defaults.formats[i];
  ShowLabels();
  setWindowModified(true);
}

// Takes the working formats as they stand, whether or not they were applied, and hands over only
// their text for SetFormatSpec to build from.
void CMDLFormatPage::MakeDefaults() {
  for (int i = 0; i < 3; ++i) SetFormatSpec(&MdlProgramDefaults().formats[i], working_[i].text);
}

void CMDLFormatPage::OnOK() {
  for (int i = 0; i < 3; ++i) *Target(i) = working_[i];
}

// For a page without a view this also takes back the reset that RestoreDefaults made directly in
// the program's formats.
void CMDLFormatPage::OnCancel() {
  for (int i = 0; i < 3; ++i) *Target(i) = opened_[i];
}

// ================================================================ sheet

namespace {

// Shows the file name without its folders: "/work/parts.mdl" gives "Model Program Properties -
// parts.mdl". A path without a slash is used whole.
std::string SheetCaption(CMDLView* view) {
  std::string name = view->FileDocument()->pathName;
  if (const std::size_t slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  return "Model Program Properties - " + name;
}

}  // namespace

// The view must not be null here, though the colour and format pages accept that: the caption and
// the handlers below read it.
CMDLPropSheet::CMDLPropSheet(CMDLView* view)
    : CPropertySheet2(SheetCaption(view), &g_sheetPosition, view, &g_sheetPage), view_(view) {
  color_ = new CMDLColorPage(view);
  format_ = new CMDLFormatPage(view);
  AddPage(color_);
  AddPage(format_);
  AddPage(new CToolBarPage(kKindModelProgram));
}

void CMDLPropSheet::OnApplyNow() {
  CPropertySheet2::OnApplyNow();
  view_->RefreshView(0);
}

void CMDLPropSheet::OnOK() {
  CPropertySheet2::OnOK();
  // A result other than 1 means the sheet was not accepted, so the document must not be marked as
  // modified.
  if (result() != 1) return;
  view_->Model().modified = true;
  view_->FileDocument()->SetModified(1, 1);
  view_->RefreshView(0);
}

// An earlier Apply may have drawn the changed records, so the view is redrawn once the base has
// cancelled.
void CMDLPropSheet::OnCancel() {
  CPropertySheet2::OnCancel();
  view_->RefreshView(0);
}

}  // namespace orvx
