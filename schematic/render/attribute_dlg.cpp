#include "schematic/render/attribute_dlg.h"

#include <strings.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "catalog/component_type.h"
#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/edit_mark.h"
#include "circuit/file/analysis_settings.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/define_table.h"
#include "engine/run/run_utilities.h"
#include "expr/analysis_type.h"
#include "expr/eval/calculate_text.h"
#include "platform/gui/color_popup.h"
#include "platform/gui/dialog_helpers.h"
#include "platform/gui/dialog_host.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/painter_dc.h"
#include "platform/gui/zoom_edit_dlg.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/limits_sections.h"
#include "schematic/model_dialogs/attribute_presets.h"
#include "schematic/model_dialogs/model_filter.h"
#include "schematic/model_dialogs/statement_text.h"
#include "schematic/render/attribute_change_dlg.h"
#include "schematic/render/attribute_preset_dlgs.h"
#include "schematic/render/color_font_page.h"
#include "schematic/render/colour_rules.h"
#include "schematic/render/device_plot_dlg.h"
#include "schematic/render/led_color_dlg.h"

namespace orvx {

namespace {

// Where the attribute dialog was last, and its width, while the program runs.
PointI g_position{-1, -1};
int g_width = -1;
// The hint line of the dialog, on or off for every opening.
bool g_hintBar = false;
// A source's waveform tabs (dialog units), where other parts show their
// model area, and the height the dialog then needs.
constexpr int kTabsLeft = 7, kTabsTop = 166, kTabsWidth = 356, kTabsHeight = 104;
constexpr int kSourceDialogHeight = 291;
// The animated analog LED, whose type the LED button chooses.
constexpr int kLedComponentType = 141;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The strip of the default-colour pictures: the default fill at x 0 (an
// empty box), the default line colour at x 16 (a black stroke).
const QPixmap& DefaultColourStrip() {
  static QPixmap strip = [] {
    QPixmap p(32, 15);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QPen(Qt::black, 1));
    g.drawRect(2, 2, 11, 10);
    g.drawLine(5, 9, 10, 5);
    g.setPen(QPen(Qt::black, 2));
    g.drawLine(18, 12, 29, 3);
    return p;
  }();
  return strip;
}

}  // namespace

// ---- colour button

ColorSwatch ColorSwatchOf(const ColorValue* colour, bool enabled) {
  ColorSwatch s;
  if (!enabled || !colour) return s;
  if (*colour == ColorDefault || *colour == ColorNone) {
    s.kind = ColorSwatch::kPicture;
    s.pictureX = *colour == ColorDefault ? 16 : 0;
  } else if (*colour & FillEffectFlag) {
    s.kind = ColorSwatch::kPattern;
  } else {
    s.kind = ColorSwatch::kColour;
  }
  return s;
}

RectI SwatchRect(const RectI& b) {
  const int e = (b.bottom - b.top) / 4;
  return RectI{b.right - 3 * e, b.top + e, b.right - e, b.bottom - e};
}

void CColorButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  option.text.clear();
  p.drawControl(QStyle::CE_PushButtonBevel, option);
  const bool pushed = isDown();
  QRect textRect = rect().adjusted(4, 0, 0, 0);
  if (pushed) textRect.translate(1, 1);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, caption);
  const ColorSwatch swatch = ColorSwatchOf(colour, isEnabled());
  if (swatch.kind == ColorSwatch::kPicture) {
    const int y = (height() - 15) / 2;
    p.drawPixmap(width() - 20, y, DefaultColourStrip(), swatch.pictureX, 0, 16, 15);
  } else if (swatch.kind != ColorSwatch::kNone) {
    const RectI r = SwatchRect(RectI{0, 0, width(), height()});
    const QRect box(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (swatch.kind == ColorSwatch::kPattern)
      p.fillRect(box, QBrush(Qt::black, Qt::DiagCrossPattern));
    else
      p.fillRect(box, ToQColor(*colour & 0xFFFFFF));
    p.setPen(Qt::black);
    p.drawRect(box.adjusted(0, 0, -1, -1));
  }
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(3, 3, -3, -3);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

CBlueLabel::CBlueLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, ToQColor(kColour));
  setPalette(pal);
  setAutoFillBackground(false);  // no background of its own
}

void CBlueLabel::MakeLink(std::function<void()> onClick) {
  clicked_ = std::move(onClick);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  setCursor(Qt::PointingHandCursor);
}

void CBlueLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (clicked_ && event->button() == Qt::LeftButton && rect().contains(event->pos())) clicked_();
}

// ---- zoom rule and the expanded attribute text

bool ZoomSizeRule::ZoomIn(double* z) const {
  if (std::abs(size) * *z >= largest) return false;
  *z *= 1.2;
  return true;
}

bool ZoomSizeRule::ZoomOut(double* z) const {
  if (std::abs(size) * *z <= smallest) return false;
  *z *= 0.8333333333333334;
  return true;
}

void ZoomSizeRule::SetBaseFontHeight(int height, double* z) {
  // A zero height would make the factor infinite for every later zoom
  // dialog: it is ignored, and the limits compare with the absolute size.
  if (height == 0) return;
  const int a = std::abs(height);
  if (a * *z < smallest) *z = static_cast<double>(smallest) / a;
  if (a * *z > largest) *z = static_cast<double>(largest) / a;
  size = height;
}

int ZoomSizeRule::Shown(double z) const {
  const int shown = static_cast<int>(std::trunc(std::abs(size) * z));
  return size < 0 ? -shown : shown;
}

CExpandAttTextDlg::CExpandAttTextDlg(QWidget* parent, CCirDoc* document, AttributeNode* node,
                                     const std::string& text)
    : CDialog2(kExpandAttTextDialog, parent), document_(document), node_(node), text_(text) {}

bool CExpandAttTextDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const char* name = node_ ? GetAttributeName(node_->identity) : nullptr;
  setWindowTitle(name ? name : "");
  resize(UnitsToPixelsX(280), UnitsToPixelsY(150));
  edit_ = new QTextEdit(this);
  edit_->setAcceptRichText(false);
  edit_->setPlainText(Q(text_));
  PlaceControl(this, edit_, kExpandAttTextEdit, 7, 7, 266, 112);
  auto* in = new QPushButton("+", this);
  auto* out = new QPushButton("-", this);
  auto* font = new QPushButton("Font...", this);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  in->setToolTip("Zoom in");
  out->setToolTip("Zoom out");
  PlaceControl(this, in, kZoomInButton, 7, 127, 16, 14);
  PlaceControl(this, out, kZoomOutButton, 26, 127, 16, 14);
  PlaceControl(this, font, kExpandFontButton, 48, 127, 50, 14);
  PlaceControl(this, ok, kIdOk, 168, 127, 50, 14);
  PlaceControl(this, cancel, kIdCancel, 223, 127, 50, 14);
  ok->setDefault(true);
  connect(in, &QPushButton::clicked, this, [this] { OnZoomIn(); });
  connect(out, &QPushButton::clicked, this, [this] { OnZoomOut(); });
  connect(font, &QPushButton::clicked, this, [this] { OnFontAndColor(); });
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  if (node_) {
    savedFont_ = node_->font;
    savedFlags_ = node_->displayFlags;
    node_->font.style &= static_cast<std::uint8_t>(~0x70);
    // A node without a height of its own shows at the editor's size.
    const int height = node_->font.height != 0 ? node_->font.height : edit_->font().pointSize();
    zoom_.SetBaseFontHeight(height, &CZoomEditDlg::ZoomFactor());
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, ToQColor(node_->font.colour & 0xFFFFFF));
    edit_->setPalette(pal);
  }
  ApplyZoom();
  edit_->setFocus();
  return true;
}

void CExpandAttTextDlg::ApplyZoom() {
  if (!edit_ || zoom_.size == 0) return;
  QFont f = edit_->font();
  f.setPointSize(std::max(1, std::abs(zoom_.Shown(CZoomEditDlg::ZoomFactor()))));
  edit_->setFont(f);
}

void CExpandAttTextDlg::OnZoomIn() {
  if (zoom_.ZoomIn(&CZoomEditDlg::ZoomFactor())) ApplyZoom();
}

void CExpandAttTextDlg::OnZoomOut() {
  if (zoom_.ZoomOut(&CZoomEditDlg::ZoomFactor())) ApplyZoom();
}

void CExpandAttTextDlg::OnFontAndColor() {
  if (!node_ || !document_) return;
  CColorFontSheet sheet("Font And Color", this, document_->circuit.view, nullptr, node_->identity,
                        &node_->font);
  if (sheet.DoModal() == kIdCancel) return;
  edit_->setFocus();
  zoom_.SetBaseFontHeight(node_->font.height, &CZoomEditDlg::ZoomFactor());
  ApplyZoom();
}

void CExpandAttTextDlg::OnOK() {
  if (edit_) text_ = edit_->toPlainText().toStdString();
  CDialog2::OnOK();
}

void CExpandAttTextDlg::OnCancel() {
  if (node_) {
    node_->font = savedFont_;
    node_->displayFlags = savedFlags_;
  }
  CDialog2::OnCancel();
}

// ---- the attribute dialog

namespace {

// The value box reports leaving it (the value is then checked).
class ValueBox : public QComboBox {
 public:
  explicit ValueBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
  }
  std::function<void()> left;

 protected:
  void focusOutEvent(QFocusEvent* e) override {
    QComboBox::focusOutEvent(e);
    if (left && e->reason() != Qt::PopupFocusReason) left();
  }
};

}  // namespace

CGetParametersDlg::CGetParametersDlg(CCirDoc* document, ComponentItem* item, const AttributeNode* select,
                                     int redrawMode, bool noUndo, QWidget* parent)
    : CDialog2(kAttributeDialog, &g_position, parent),
      session_(std::make_unique<AttributeEditSession>(document, item, select, redrawMode, noUndo)) {}

CGetParametersDlg::~CGetParametersDlg() = default;

int CGetParametersDlg::SelectedRow() const { return list_ ? list_->currentRow() : -1; }

void CGetParametersDlg::SelectRow(int row) {
  if (!list_) return;
  list_->setCurrentRow(std::clamp(row, -1, list_->count() - 1));
}

void CGetParametersDlg::BuildControls() {
  const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
    return PlaceControl(this, w, id, x, y, width, height);
  };
  place(new QLabel("Name:", this), 0, 7, 9, 24, 9);
  nameEdit_ = new QLineEdit(this);
  place(nameEdit_, kAttrNameEdit, 33, 7, 100, 12);
  place(new QLabel("Value:", this), 0, 140, 9, 24, 9);
  auto* box = new ValueBox(this);
  valueBox_ = box;
  place(valueBox_, kAttrValueBox, 166, 7, 180, 12);
  auto* expand = new QPushButton("...", this);
  expand->setToolTip("Edit the value in a larger box");
  place(expand, kAttrExpand, 349, 7, 14, 12);
  showName_ = new QCheckBox("Show name", this);
  showValue_ = new QCheckBox("Show value", this);
  place(showName_, kAttrShowNameCheck, 33, 22, 60, 10);
  place(showValue_, kAttrShowValueCheck, 100, 22, 60, 10);
  list_ = new QListWidget(this);
  place(list_, kAttrList, 7, 35, 220, 96);
  struct Check {
    int id;
    const char* text;
  };
  const Check checks[] = {{kCheckPinText, "Pin names"},
                          {kCheckShowPinMarkers, "Pin markers"},
                          {kCheckShowPackagePins, "Pin numbers"},
                          {kCheckShowCurrent, "Current"},
                          {kCheckShowPower, "Power"},
                          {kCheckShowCondition, "Condition"},
                          {kCheckEnabled, "Enabled"}};
  int y = 35;
  for (const Check& c : checks) {
    auto* check = new QCheckBox(c.text, this);
    place(check, c.id, 233, y, 62, 10);
    connect(check, &QCheckBox::clicked, this, [this, id = c.id](bool on) { session_->SetItemFlag(id, on); });
    y += 12;
  }
  lineColour_ = new CColorButton("Color", this);
  fillColour_ = new CColorButton("Fill", this);
  place(lineColour_, kAttrLineColour, 300, 35, 60, 14);
  place(fillColour_, kAttrFillColour, 300, 52, 60, 14);
  lineColour_->colour = &session_->Work().style.borderColour;
  fillColour_->colour = &session_->Work().style.fillColour;
  connect(lineColour_, &QPushButton::clicked, this, [this] { OnColour(false); });
  connect(fillColour_, &QPushButton::clicked, this, [this] { OnColour(true); });
  auto* font = new QPushButton("Font...", this);
  place(font, kAttrFont, 300, 69, 60, 14);
  connect(font, &QPushButton::clicked, this, [this] {
    CColorFontSheet sheet(
        "Font And Color", this, session_->Document() ? session_->Document()->circuit.view : nullptr,
        &session_->Work(),
        session_->RowToNode(SelectedRow()) ? session_->RowToNode(SelectedRow())->identity : 0);
    sheet.DoModal();
  });
  auto* browse = new QPushButton("Browse...", this);
  place(browse, kAttrBrowse, 300, 86, 60, 14);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  // An analog LED's type and colour, where the file parts browse.
  ledColour_ = new CColorButton("LED...", this);
  ledColour_->setAutoDefault(false);
  ledColour_->setToolTip("Choose the LED's type and colour");
  place(ledColour_, kAttrLedColour, 300, 86, 60, 14);
  ledColour_->colour = &ledDisplayColour_;
  ledColour_->hide();
  connect(ledColour_, &QPushButton::clicked, this, [this] { OnLedColour(); });
  auto* help = new QPushButton("Help", this);
  place(help, kAttrHelp, 300, 103, 60, 14);
  connect(help, &QPushButton::clicked, this,
          [this] { Services::Help().ShowHelpContext(ComponentTypeRow(session_->ComponentType()).helpId); });
  auto* hints = new QCheckBox("Hints", this);
  place(hints, kAttrHintBar, 233, 121, 62, 10);
  auto* others = new QPushButton("Change...", this);
  others->setToolTip("Give this value to other parts of the same type");
  others->setAutoDefault(false);
  place(others, kAttrChangeOthers, 300, 120, 60, 12);
  connect(others, &QPushButton::clicked, this, [this] { OnChangeOthers(); });
  hints->setChecked(g_hintBar);
  connect(hints, &QCheckBox::clicked, this, [this](bool on) { SetHintBar(on); });
  hintLine_ = new QLabel(this);
  hintLine_->setObjectName(QString::number(kAttrHintLine));
  hintLine_->setFrameShape(QFrame::StyledPanel);
  hintLine_->setWordWrap(true);
  hintLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  hintLine_->hide();
  list_->setMouseTracking(true);
  connect(list_, &QListWidget::itemEntered, this,
          [this](QListWidgetItem* item) { ShowHint(session_->AttributeHelp(list_->row(item))); });
  auto* add = new QPushButton("Add", this);
  auto* del = new QPushButton("Delete", this);
  place(add, kAttrAdd, 7, 134, 50, 14);
  place(del, kAttrDelete, 60, 134, 50, 14);
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
  // The go-to buttons: previous/next part of this type, previous/next type.
  struct GoTo {
    int id;
    const char* text;
    const char* tip;
    int flag;
  };
  const GoTo gotos[] = {{kAttrPrevType, "<<", "First part of the previous type", kGoToPrevType},
                        {kAttrPrevSame, "<", "Previous part of this type", kGoToPrevSame},
                        {kAttrNextSame, ">", "Next part of this type", kGoToNextSame},
                        {kAttrNextType, ">>", "First part of the next type", kGoToNextType}};
  int x = 120;
  for (const GoTo& g : gotos) {
    auto* b = new QPushButton(g.text, this);
    b->setToolTip(g.tip);
    b->setAutoDefault(false);
    place(b, g.id, x, 134, 20, 14);
    b->setVisible(!session_->NoUndo());
    connect(b, &QPushButton::clicked, this, [this, flag = g.flag] { OnGoTo(flag); });
    x += 23;
  }
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  place(ok, kIdOk, 255, 134, 50, 14);
  place(cancel, kIdCancel, 310, 134, 50, 14);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  // Fitting a resistor's, inductor's or capacitor's value to standard values.
  // They sit in the model bar between the model type's name and New, where
  // the LEVEL button of other types goes: the right of the bar holds Find
  // and the plot.
  auto* fitCombination = new QPushButton("Fit combination", this);
  auto* fitSingle = new QPushButton("Fit single", this);
  fitCombination->setToolTip("Fits the value to a combination of standard values");
  fitSingle->setToolTip("Fits the value to the nearest standard value");
  fitCombination->setAutoDefault(false);
  fitSingle->setAutoDefault(false);
  place(fitCombination, kAttrFitCombination, 52, 151, 60, 12);
  place(fitSingle, kAttrFitSingle, 114, 151, 43, 12);
  connect(fitCombination, &QPushButton::clicked, this, [this] { OnFit(1); });
  connect(fitSingle, &QPushButton::clicked, this, [this] { OnFit(0); });
  // A stimulus generator's preset buttons and the button that saves one.
  for (int n = 0; n < 6; ++n) {
    auto* b = new QPushButton(this);
    b->setAutoDefault(false);
    place(b, kAttrStimulusButton + n, 248 + 19 * n, 151, 18, 12);
    b->hide();
    connect(b, &QPushButton::clicked, this, [this, n] { OnStimulusButton(n); });
    stimulusButtons_[n] = b;
  }
  savePreset_ = new QPushButton("Save Preset", this);
  savePreset_->setAutoDefault(false);
  savePreset_->setToolTip("Save the stimulus as a preset");
  place(savePreset_, kAttrSavePreset, 210, 134, 43, 14);
  savePreset_->hide();
  connect(savePreset_, &QPushButton::clicked, this, [this] { OnSavePreset(); });
  restorePresets_ = new QPushButton("Defaults", this);
  restorePresets_->setAutoDefault(false);
  restorePresets_->setToolTip("Put back the built-in presets");
  place(restorePresets_, kRestorePresetsButton, 204, 151, 40, 12);
  restorePresets_->hide();
  connect(restorePresets_, &QPushButton::clicked, this, [this] { OnRestorePresets(); });
  BuildWaveformTabs();
  // A WAV file source plays its file where the fit buttons of R, L and C sit.
  auto* play = new QPushButton("Play", this);
  play->setAutoDefault(false);
  place(play, kAttrPlay, 285, 151, 75, 12);
  connect(play, &QPushButton::clicked, this, [this] {
    CommitValueBox();
    if (session_->ComponentType() == kTypeWavSource) {
      if (playWavFile) playWavFile(GetAttributeText(&session_->Work(), kAttrIdFile));
      return;
    }
    OnIbisModel();
  });
  // The model area: the type's name, the model names and the grid.
  modelTypeLabel_ = new CBlueLabel("", this);
  place(modelTypeLabel_, kAttrModelTypeLabel, 7, 153, 150, 9);
  modelTypeLabel_->MakeLink([this] { OnWebLink(); });
  modelTypeLabel_->setMouseTracking(true);
  modelTypeLabel_->installEventFilter(this);
  modelList_ = new QListWidget(this);
  place(modelList_, kAttrModelList, 7, 164, 80, 106);
  // The filter under the list: a condition over the parameters.
  modelFilter_ = new QLineEdit(this);
  place(modelFilter_, kAttrModelFilter, 7, 272, 58, 12);
  modelFilter_->setToolTip("Condition over the model parameters, such as BF>100");
  auto* filter = new QPushButton("Filter", this);
  filter->setAutoDefault(false);
  place(filter, kAttrFilterButton, 66, 272, 21, 12);
  connect(filter, &QPushButton::clicked, this, [this] { OnFilterModels(); });
  connect(modelFilter_, &QLineEdit::returnPressed, this, [this] { OnFilterModels(); });
  gridArea_ = new QWidget(this);
  place(gridArea_, 0, 90, 164, 262, 120);
  for (int i = 0; i < kAttrGridFields; ++i) {
    gridNames_[i] = new QLabel(gridArea_);
    gridNames_[i]->setObjectName(QString::number(kAttrGridName + i));
    gridValues_[i] = new QLineEdit(gridArea_);
    gridValues_[i]->setObjectName(QString::number(kAttrGridValue + i));
    gridValues_[i]->installEventFilter(this);
    connect(gridValues_[i], &QLineEdit::editingFinished, this, [this, i] { OnGridFieldLeft(i); });
    connect(gridValues_[i], &QLineEdit::textEdited, this, [this, i] { editedField_ = i; });
  }
  gridScroll_ = new QScrollBar(Qt::Vertical, this);
  place(gridScroll_, kAttrGridScroll, 353, 164, 10, 120);
  // The device plot: its kinds, and the button that runs and shows one,
  // right of the Find button.
  plotKinds_ = new QComboBox(this);
  place(plotKinds_, kAttrPlotList, 248, 151, 57, 12);
  plotButton_ = new QPushButton("Plot", this);
  plotButton_->setAutoDefault(false);
  place(plotButton_, kAttrPlotButton, 308, 151, 52, 12);
  connect(plotButton_, &QPushButton::clicked, this, [this] { OnPlot(); });
  connect(plotKinds_, &QComboBox::currentIndexChanged, this, [this] {
    UpdatePlotButton();
    if (plotFrame_) OnPlotKindChange();
  });
  auto* level = new QPushButton("LEVEL", this);
  place(level, kAttrLevelButton, 116, 151, 40, 12);
  connect(level, &QPushButton::clicked, this, [this] { OnLevelButton(); });
  auto* newModel = new QPushButton("New", this);
  place(newModel, kAttrNewModel, 160, 151, 40, 12);
  connect(newModel, &QPushButton::clicked, this, [this] { OnNewModel(); });
  auto* find = new QPushButton("Find...", this);
  find->setAutoDefault(false);
  find->setToolTip("Find a model parameter by its name or description");
  place(find, kAttrFindParameter, 204, 151, 40, 12);
  connect(find, &QPushButton::clicked, this, [this] { OnFindParameter(); });
  // BSIM3 and BSIM4 models leave their rarely set parameters out of the
  // grid unless this is checked.
  auto* every = new QCheckBox("Show all parameters", this);
  place(every, kAttrShowEveryParameter, 250, 151, 110, 12);
  connect(every, &QCheckBox::clicked, this, [this] { OnShowEveryParameter(); });
  // The two parameter sets of a transmission line or a switch.
  for (const int id : {kAttrLineSetFirst, kAttrLineSetSecond, kAttrSwitchSetFirst, kAttrSwitchSetSecond}) {
    auto* radio = new QRadioButton(this);
    const bool second = id == kAttrLineSetSecond || id == kAttrSwitchSetSecond;
    place(radio, id, second ? 306 : 250, 151, 56, 12);
    connect(radio, &QRadioButton::clicked, this, [this, second] { OnParameterSet(second); });
  }
  sourceLine_ = new QLabel(this);
  place(sourceLine_, kAttrSourceLine, 7, 286, 356, 9);
  // The statement text of a subcircuit or stimulus, where the model area
  // of a part with a model sits.
  statementText_ = new QTextEdit(this);
  statementText_->setAcceptRichText(false);
  statementText_->setLineWrapMode(QTextEdit::NoWrap);
  place(statementText_, kAttrStatementText, 7, 164, 356, 118);
  connect(statementText_, &QTextEdit::textChanged, this, [this] {
    if (textUpdating_) return;
    session_->EditStatementText(statementText_->toPlainText().toStdString());
    FillAttributeList(true);
    ShowSelectedAttribute();
    sourceLine_->setText(Q(session_->StatementSourceLine()));
  });
  connect(gridScroll_, &QScrollBar::valueChanged, this, [this] { FillGridValues(); });

  // Every control but the rows and the grid shows its hint.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    bool numbered = false;
    const int id = child->objectName().toInt(&numbered);
    if (numbered && child != list_ && child != modelTypeLabel_ && id != kAttrHintLine)
      child->installEventFilter(this);
  }
  connect(list_, &QListWidget::currentRowChanged, this, [this] {
    if (!filling_) OnRowSelected();
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnExpand(); });
  connect(modelList_, &QListWidget::itemClicked, this, [this] { OnModelPicked(); });
  connect(expand, &QPushButton::clicked, this, [this] { OnExpand(); });
  connect(nameEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    session_->RenameRow(SelectedRow(), text.toStdString());
    FillAttributeList(true);
  });
  connect(nameEdit_, &QLineEdit::editingFinished, this, [this] {
    session_->LeaveNameBox(SelectedRow(), nameEdit_->text().toStdString());
    FillAttributeList(true);
    ShowSelectedAttribute();
  });
  connect(valueBox_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    session_->ApplyValue(SelectedRow(), text.toStdString(), false);
    FillAttributeList(true);
    // A model name typed brings the model it names into the grid.
    if (const AttributeNode* node = session_->RowToNode(SelectedRow());
        node && IsModelAttribute(node->identity) && session_->HasModel())
      LayoutGrid();
  });
  connect(valueBox_, &QComboBox::activated, this, [this] { CommitValueBox(); });
  box->left = [this] { CommitValueBox(); };
  connect(showName_, &QCheckBox::clicked, this,
          [this](bool on) { session_->SetRowShowFlag(SelectedRow(), kAttrShowName, on); });
  connect(showValue_, &QCheckBox::clicked, this,
          [this](bool on) { session_->SetRowShowFlag(SelectedRow(), kAttrShowValue, on); });
}

bool CGetParametersDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  session_->libraryModelNames = libraryModelNames;
  session_->withModelContext = withModelContext;
  session_->opampSupplies = opampSupplies;
  // An edited grid field or model name draws the plot again, when one
  // shows, with its default limits unless the limits dialog is open.
  session_->refreshDevicePlot = [this](const ModelGrid&) {
    const int kind = plotKinds_ ? plotKinds_->currentIndex() : -1;
    if (!plotFrame_ || plotBusy_ || kind < 0) return;
    plotSlots_.Selected(kind, limitsDialog_ != nullptr);
    RefreshDevicePlot();
  };
  session_->LoadGrid();
  session_->LoadDefinitions();
  session_->packages = packages;
  session_->waveformFiles = waveformFiles;
  session_->meterWrittenBack = meterWrittenBack;
  setWindowIcon(QIcon());
  BuildControls();
  resize(UnitsToPixelsX(kAttrDialogWidth), UnitsToPixelsY(kAttrDialogHeight));
  // The first opening sits at the main window's top right corner.
  if (g_width == -1) g_width = width();
  if (g_position.x == -1 && g_position.y == -1 && parentWidget()) {
    const QWidget* main = parentWidget()->window();
    const QRect frame = main->frameGeometry();
    const PointXY at = FirstOpeningPosition(frame.right() + 1, frame.top(), g_width);
    move(at.x, at.y);
  }
  KeepOnScreen();
  initialHeight_ = height();
  SetupForItem();
  SetHintBar(g_hintBar);
  valueBox_->setFocus();
  valueBox_->lineEdit()->selectAll();
  ready_ = true;
  if (VerboseLevel()) VerboseLog("Dialog: %s\n", windowTitle().toStdString().c_str());
  return false;
}

void CGetParametersDlg::KeepOnScreen() {
  // Never past the bottom of the screen's work area.
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    const BoxXY kept = KeepInWorkArea({x(), y(), width(), frameGeometry().height()},
                                      {area.x(), area.y(), area.width(), area.height()});
    move(kept.left, kept.top);
  }
}

void CGetParametersDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  if (!gridArea_) return;
  FitGridToWidth();
  LayoutGrid();
  if (hintLine_ && hintLine_->isVisible())
    hintLine_->setGeometry(0, height() - hintLine_->height(), width(), hintLine_->height());
  if (ready_) g_width = width();
}

void CGetParametersDlg::FitGridToWidth() {
  // The grid takes the width the dialog gains; its scroll bar keeps its
  // distance from the right edge.
  const int right = UnitsToPixelsX(7);
  const int barWidth = gridScroll_->width();
  gridScroll_->move(width() - right - barWidth, gridScroll_->y());
  gridArea_->resize(std::max(10, gridScroll_->x() - 3 - gridArea_->x()), gridArea_->height());
}

int CGetParametersDlg::MinimumWidth() const {
  return std::max(UnitsToPixelsX(kAttrDialogWidth), namesMinimumWidth_);
}

void CGetParametersDlg::WidenForNames(int nameWidth) {
  // Three name columns wider than the template's take three times the
  // extra width from the value fields unless the dialog grows by as much.
  const int extra = 3 * std::max(0, nameWidth - UnitsToPixelsX(kAttrGridNameWidth));
  namesMinimumWidth_ = extra > 0 ? UnitsToPixelsX(kAttrDialogWidth) + extra : 0;
  const QScreen* screen = this->screen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  if (screen)
    namesMinimumWidth_ = std::min(namesMinimumWidth_, area.width() - (frameGeometry().width() - width()));
  setMinimumWidth(MinimumWidth());
  if (width() >= namesMinimumWidth_) return;
  // The dialog grows to the left, keeping its right edge where it was
  // (by default on the main window's right edge), but not past the work
  // area's left.
  const int grow = namesMinimumWidth_ - width();
  const bool wasReady = ready_;
  ready_ = false;
  int left = x() - grow;
  if (screen) left = std::max(left, area.left());
  move(left, y());
  resize(namesMinimumWidth_, height());
  FitGridToWidth();
  ready_ = wasReady;
}

bool CGetParametersDlg::eventFilter(QObject* watched, QEvent* event) {
  // A control's own hint; Play's is the WAV file's.
  if (event->type() == QEvent::Enter && watched != modelTypeLabel_ && watched != list_) {
    bool numbered = false;
    int id = watched->objectName().toInt(&numbered);
    if (numbered && (id < kAttrGridName || id >= kAttrGridValue + kAttrGridFields)) {
      if (id == kAttrPlay && session_->ComponentType() == kTypeWavSource) id = kAttrPlayHint;
      char text[600];
      LoadResString(text, sizeof text, id);
      // The text area's hint names the kind of part twice.
      if (id == kAttrStatementText) {
        std::string name = ComponentTypeRow(session_->ComponentType()).name;
        name = name.substr(0, 29);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ShowHint(
            FormatReportText(text, std::vector<ReportArg>{ReportArg(name.c_str()), ReportArg(name.c_str())}));
      } else {
        ShowHint(text);
      }
    }
  }
  // A waveform field's hint, by its page and the kind of source.
  if (event->type() == QEvent::Enter && waveformTabs_)
    for (int tab = 0; tab < kWaveformTabCount; ++tab)
      for (int i = 0; i < kWaveformParameters; ++i)
        if (watched == waveformPages_[tab].parameters[i]) {
          const int id = WaveformFieldHint(tab, i, session_->ComponentType() == kTypeCurrentSourceSpice);
          char text[600] = "";
          if (id) LoadResString(text, sizeof text, id);
          ShowHint(text);
        }
  if (event->type() == QEvent::Enter && watched == modelTypeLabel_) {
    char text[600];
    LoadResString(text, sizeof text, kAttrModelTypeLabel);
    ShowHint(std::string(text) + "\n" + WebLink());
  }
  if (event->type() == QEvent::KeyPress && session_->HasModel())
    for (int i = 0; i < gridFields_ && i < kAttrGridFields; ++i)
      if (watched == gridValues_[i] && GridKey(i, static_cast<QKeyEvent*>(event)->key())) return true;
  if (event->type() == QEvent::Enter && session_->HasModel()) {
    for (int i = 0; i < kAttrGridFields; ++i) {
      if (watched != gridValues_[i]) continue;
      // The field shows the grid's parameter from the scroll position on.
      const int type = session_->Grid().Held() ? session_->Grid().modelType : session_->ModelType();
      const ModelParameter* p = ModelParamRecord(type, ParamAt(3 * std::max(0, gridScroll_->value()) + i));
      if (!p) {
        ShowHint("");
        break;
      }
      const std::string name = std::string(p->Name ? p->Name : "") + ": ";
      ShowHint(
          name + (p->Description ? p->Description : "") +
          "\nThese are the model parameters. Editing makes the parameters local to this circuit and saves "
          "them as a model statement in the text area.");
      break;
    }
  }
  return CDialog2::eventFilter(watched, event);
}

std::string CGetParametersDlg::HintText() const {
  return hintLine_ && hintLine_->isVisible() ? hintLine_->text().toStdString() : std::string();
}

void CGetParametersDlg::ShowHint(const std::string& text) {
  if (hintLine_ && hintLine_->isVisible()) hintLine_->setText(Q(text));
}

void CGetParametersDlg::SetHintBar(bool on) {
  const bool was = hintLine_->isVisible();
  g_hintBar = on;
  ready_ = false;
  const int h = UnitsToPixelsY(20);
  if (on && !was) {
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(width(), height() + h);
    hintLine_->setGeometry(0, height() - h, width(), h);
    hintLine_->show();
  } else if (!on && was) {
    hintLine_->hide();
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(width(), height() - h);
  }
  // Only the width follows the user's sizing, but for the parts with a
  // statement text.
  setMinimumSize(MinimumWidth(), height());
  const int type = session_->ComponentType();
  if (type != kRowSubckt && type != kRowStim) setMaximumHeight(height());
  ready_ = true;
}

void CGetParametersDlg::OnBrowse() {
  const int row = SelectedRow();
  AttributeNode* node = session_->RowToNode(row);
  if (!node) return;
  const int type = session_->ComponentType();
  const bool fsv = node->identity == kAttrIdFsv && type >= kRowResistor && type <= kRowCapacitor;
  if (node->identity != kAttrIdFile && !fsv) return;
  std::string start = session_->RowValue(row).substr(0, 259);
  const char* filter = fsv ? (type == kRowResistor   ? "Standard values (*.res *.RES)"
                              : type == kRowInductor ? "Standard values (*.ind *.IND)"
                                                     : "Standard values (*.cap *.CAP)")
                           : "All files (*)";
  const QString chosen = QFileDialog::getOpenFileName(this, "Browse", Q(start), filter);
  if (chosen.isEmpty()) return;
  valueBox_->setEditText(chosen);
  CommitValueBox();
  valueBox_->setFocus();
}

namespace {
// A stimulus text as one COMMAND: a leading ".define NAME" dropped, its
// continuation lines ("+...") joined, comment lines left out.
std::string StimulusBody(const std::string& text) {
  std::string body;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    from = end + 1;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    line = line.substr(first);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line[0] == '*' || line[0] == ';') continue;
    if (line[0] == '+') line.erase(0, 1);
    if (body.empty() && line.size() > 7 && str_equal_nocase(line.substr(0, 7).c_str(), ".define") &&
        (line[7] == ' ' || line[7] == '\t')) {
      // The name after the keyword goes with it.
      std::size_t name = line.find_first_not_of(" \t", 7);
      std::size_t after = name == std::string::npos ? std::string::npos : line.find_first_of(" \t", name);
      line = after == std::string::npos ? std::string() : line.substr(after + 1);
    }
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    if (!body.empty()) body += ' ';
    body += line.substr(start);
  }
  return body;
}

std::string AttributeString(const ComponentItem& item, AttributeId id) {
  const char* text = GetAttributeText(&item, id);
  return text ? text : "";
}
}  // namespace

CDevicePlotDlg* CGetParametersDlg::PlotFrame() const { return plotFrame_; }

void CGetParametersDlg::FillPlotKinds() {
  const bool was = filling_;
  filling_ = true;
  plotKinds_->blockSignals(true);
  plotKinds_->clear();
  if (CurrentAnalysisType() < 0)
    for (const std::string& kind : DevicePlotKinds(session_->ComponentType())) plotKinds_->addItem(Q(kind));
  if (plotKinds_->count()) plotKinds_->setCurrentIndex(0);
  plotKinds_->blockSignals(false);
  filling_ = was;
  // Shown where a test circuit can run the part's plots; the fit and Play
  // buttons of other types sit in the same place.
  bool runnable = false;
  for (int k = 0; k < plotKinds_->count(); ++k) runnable = runnable || DevicePlotCanRun(PlotPart(), k);
  const bool shown = runnable && GetDevicePlotRunner() != nullptr;
  plotKinds_->setVisible(shown);
  plotButton_->setVisible(shown);
  plotKinds_->setEnabled(plotKinds_->count() > 0);
  UpdatePlotButton();
}

void CGetParametersDlg::UpdatePlotButton() {
  const int kind = plotKinds_->currentIndex();
  plotButton_->setEnabled(kind >= 0 && DevicePlotCanRun(PlotPart(), kind));
}

DevicePlotPart CGetParametersDlg::PlotPart(bool substituted) const {
  const AttributeEditSession& s = *session_;
  DevicePlotPart p;
  p.componentType = s.ComponentType();
  p.part = AttributeString(s.Work(), kAttrIdPart);
  // A resistor, inductor or capacitor keeps its value in an attribute of
  // its own.
  const int type = p.componentType;
  const AttributeId valueId = type == 2   ? kAttrIdResistance
                              : type == 3 ? kAttrIdInductance
                              : type == 4 ? kAttrIdCapacitance
                                          : kAttrIdValue;
  p.value = AttributeString(s.Work(), valueId);
  // The test circuit has none of the circuit's definitions: a value that
  // names one gets the definition's value, so the plot is the part's own.
  if (substituted && withModelContext && !p.value.empty()) {
    withModelContext(s.Work().place.section, [&](CThread& context) {
      int code = 0;
      const std::string value = GetPartAttribute(context, &s.Work(), valueId, &code);
      if (code == 0 && !value.empty()) p.value = value;
    });
  }
  // CopyPartAttributes: the part's own attributes for the families that
  // copy them onto their test part. Model and file names are taken as they
  // stand, the others with the circuit's definitions expanded; a core's
  // text ends at its first blank or comma.
  {
    const ComponentItem& item = s.Work();
    if (item.definition) p.definitionName = item.definition->name;
    for (CNode* n = item.attributes.head; n; n = n->next) {
      const auto* a = static_cast<const AttributeNode*>(n);
      if (a->identity == 0 || a->identity >= kAttrIdStdLast || !a->value) continue;
      const char* name = GetAttributeName(a->identity);
      if (!name || !*name) continue;
      std::string text = a->value;
      const bool asItStands = a->identity >= 3 && a->identity <= 7;
      if (substituted && !asItStands && withModelContext && !text.empty()) {
        withModelContext(item.place.section, [&](CThread& context) {
          // Expanded, not evaluated: a function source's expression of
          // time would evaluate to its value at time 0.
          int code = 0;
          const std::string value = GetPartText(context, &item, a->identity, &code);
          if (code == 0 && !value.empty()) text = value;
        });
      }
      if (type == 123) text = text.substr(0, text.find_first_of(" ,"));
      // A stimulus' COMMAND names a .define the test circuit does not have:
      // the test part gets the stimulus itself, the text area's.
      // Its definitions are expanded as the real part's are.
      if (type == kRowStim && a->identity == kAttrIdCommand) {
        text = StimulusBody(s.StatementText());
        if (substituted && withModelContext && !text.empty())
          withModelContext(item.place.section, [&](CThread& context) {
            int code = 0;
            const std::string out = ExpandTextAtPart(context, &item, text, &code);
            if (code == 0 && !out.empty()) text = out;
          });
      }
      if (!text.empty()) p.copiedAttributes.emplace_back(name, text);
    }
  }
  // CopyCircuitDefines: the definitions of the part's circuit section (its
  // top level and the part's own scope), one ".define" line each.
  if (substituted && withModelContext)
    withModelContext(s.Work().place.section,
                     [&](CThread& context) { p.circuitDefines = DefinitionLinesAtPart(context, &s.Work()); });
  // A user or WAV source plays its file: the plot spans what the file holds.
  if (substituted && withModelContext && (type == kDevicePlotUserSource || type == kDevicePlotWavSource))
    withModelContext(s.Work().place.section, [&](CThread& context) {
      double range = 0;
      p.sourceFileFailed = !SourceFileTimeRange(context, type, p.copiedAttributes, &range);
      if (!p.sourceFileFailed) p.sourceTimeRange = range;
    });
  // A digital source's plot starts as the circuit's own transient run does:
  // its plot document's switch, or the file's where none is open. Function
  // and digital sources' plots span the circuit's own time range and step.
  if (CCirDoc* circuit = s.Document()) {
    if (const CAnalysisLimitsDoc* tran = LimitsDocOf(circuit, kAnalysisTransient)) {
      p.circuitOperPoint = tran->transientRun.operatingPoint != 0;
      for (int n = 0; n < GetLimitFieldCount(kAnalysisTransient); ++n) {
        const std::string& text = tran->limitStrings[static_cast<std::size_t>(n)];
        if (str_equal_nocase(GetLimitFieldName(kAnalysisTransient, n), "TRange"))
          p.circuitTRange = text;
        else if (str_equal_nocase(GetLimitFieldName(kAnalysisTransient, n), "TStep"))
          p.circuitTStep = text;
      }
    } else if (const AnalysisSettings* settings = circuit->Analysis(kAnalysisTransient))
      p.circuitOperPoint = settings->run.operPoint != 0;
  }
  if (s.HasModel()) {
    p.modelName = AttributeString(s.Work(), s.ModelAttribute());
    const ModelGrid& grid = s.Grid();
    if (grid.Held() && !p.modelName.empty()) {
      // An op-amp's offset voltage (its seventh parameter) times its gain
      // would drive the open-loop test circuit into its rails: the plot's
      // statement gives it 0.
      constexpr int kOpampOffset = 6;
      if (type == 19 && grid.Count() > kOpampOffset) {
        ModelGrid test = grid;
        test.texts[kOpampOffset] = "0";
        if (static_cast<int>(test.given.size()) > kOpampOffset) test.given[kOpampOffset] = 1;
        p.modelText = ModelGridStatement(test);
      } else {
        p.modelText = ModelGridStatement(grid);
      }
    }
    if (grid.Held()) {
      const int level = ModelParamIndex(grid.modelType, "LEVEL");
      if (level >= 0 && level < grid.Count()) p.levelText = grid.texts[static_cast<std::size_t>(level)];
      // The diode's reverse plot reaches from below its breakdown voltage
      // to past the drop its series resistance gives at the breakdown
      // current: the values the model compiles to, a field left undefined
      // taking the type's default.
      if (type == 5) {
        auto value = [&grid](const char* name) {
          const int i = ModelParamIndex(grid.modelType, name);
          if (i < 0 || i >= grid.Count()) return 0.0;
          const std::string& text = grid.texts[static_cast<std::size_t>(i)];
          const CalculatedValue v = CalculateText(text);
          if (text.empty() || str_equal_nocase(text, "undefined") || v.code != 0 || !std::isfinite(v.value.re))
            return NewModelValue(grid.modelType, i, true);
          return v.value.re;
        };
        p.bv = value("BV");
        p.rs = value("RS");
        p.ibv = value("IBV");
      }
    }
  }
  return p;
}

void CGetParametersDlg::OnPlot() {
  const int kind = plotKinds_->currentIndex();
  if (kind < 0 || !GetDevicePlotRunner() || Running() || plotBusy_) return;
  CommitValueBox();
  // A plot asked for afresh wants its default limits, unless the limits
  // dialog is open to edit them.
  plotSlots_.Selected(kind, limitsDialog_ != nullptr);
  RefreshDevicePlot();
}

std::string* CGetParametersDlg::PlotLimitStrings(int analysis) const {
  if (!plotFrame_ || analysis < 0 || analysis > 2) return nullptr;
  auto* document =
      dynamic_cast<CAnalysisLimitsDoc*>(plotFrame_->Documents().documents[static_cast<std::size_t>(analysis)]);
  return document ? document->limitStrings.data() : nullptr;
}

void CGetParametersDlg::OnPlotKindChange() {
  const int entry = plotKinds_->currentIndex();
  if (entry < 0 || plotBusy_) return;
  // The entry's limits of its last run come back into its plot document.
  const int ran = plotSlots_.kinds[static_cast<std::size_t>(std::max(0, std::min(entry, 3)))];
  if (std::string* strings = PlotLimitStrings(ran)) plotSlots_.Restore(entry, strings, DevicePlotSlots::kTexts);
  const bool reopen = limitsDialog_ != nullptr;
  if (reopen) limitsDialog_->EndDialog(kIdCancel);
  OnPlot();
  if (reopen) QMetaObject::invokeMethod(this, [this] { OnPlotLimits(); }, Qt::QueuedConnection);
}

void CGetParametersDlg::RefreshDevicePlot() {
  const int kind = plotKinds_->currentIndex();
  const DevicePlotRunner& run = GetDevicePlotRunner();
  if (kind < 0 || !run || plotBusy_) return;
  const bool fresh = plotSlots_.Fresh(kind);
  // The analysis kind of the set-up picks the plot document whose limits
  // it keeps.
  const int analysis = BuildDevicePlotSetup(PlotPart(), kind, true).analysisKind;
  // Its limit texts as the last run used them or the limits dialog edited
  // them (none before the kind's first run; a fresh plot drops them).
  std::array<std::string, DevicePlotSlots::kTexts> limits;
  if (const std::string* strings = fresh ? nullptr : PlotLimitStrings(analysis))
    std::copy(strings, strings + DevicePlotSlots::kTexts, limits.begin());
  // The DC plot document's first sweep range is field 2.
  DevicePlotSetup setup =
      BuildDevicePlotSetup(PlotPart(true), kind, fresh, analysis == kDevicePlotDC ? limits[2] : "");
  if (!fresh) KeepDevicePlotLimits(setup, limits.data(), DevicePlotSlots::kTexts);
  plotBusy_ = true;
  if (limitsDialog_) limitsDialog_->UpdateLimitsDialog(false);
  // No model text: the part is named and the empty test circuit clears the
  // plot; a refused diode range is told before its corrected run.
  if (setup.message == kMsgDevicePlotNoModel) {
    // Told over the plot (over the dialog before the plot is first shown).
    constexpr int kErrorOk = 0x10;
    QWidget* owner = plotFrame_ ? static_cast<QWidget*>(plotFrame_) : this;
    ReportMessage(nullptr, 0, "PSE", WindowOf(owner), kErrorOk, setup.message,
                  AttributeString(session_->Work(), kAttrIdPart).c_str());
  }
  else if (setup.message)
    ReportMessage(nullptr, 0, "E", setup.message);
  std::vector<DevicePlotCurve> curves;
  std::shared_ptr<DevicePlotKept> kept;
  // The frame comes first: its plot documents, one per analysis kind, are
  // kept for its life and each run plots into its kind's. It shows once
  // its first run is over.
  bool frameMade = false;
  if (!plotFrame_) {
    CDevicePlotDlg::ResetCurveStyles();
    plotFrame_ = new CDevicePlotDlg(this);
    plotFrame_->openLimits = [this] { OnPlotLimits(); };
    plotFrame_->stopsOnly = [this] {
      if (plotBusy_) RunKeyboard().stopFlag = 1;
      return plotBusy_;
    };
    frameMade = true;
  }
  // The shown run's test circuit closes before the next run opens its own.
  plotFrame_->SelectPlotDocument(setup.analysisKind);
  RunKeyboard().stopFlag = 0;
  if (!setup.noRun && run(setup, &curves, &kept, &plotFrame_->Documents()) != 0) {
    curves.clear();
    kept.reset();
  }
  if (!setup.noRun) {
    // The document keeps the limits the run used; a field the set-up
    // leaves alone shows the analysis' own default.
    DevicePlotLimitStrings(setup, limits.data(), DevicePlotSlots::kTexts);
    for (int i = 0; i < DevicePlotSlots::kTexts && i < GetLimitFieldCount(setup.analysisKind); ++i)
      if (limits[static_cast<std::size_t>(i)].empty())
        limits[static_cast<std::size_t>(i)] = GetLimitFieldDefault(nullptr, setup.analysisKind, i);
    if (std::string* strings = PlotLimitStrings(setup.analysisKind)) std::copy(limits.begin(), limits.end(), strings);
  }
  if (!curves.empty()) plotSlots_.Ran(kind, setup.analysisKind, limits.data(), DevicePlotSlots::kTexts);
  if (frameMade) {
    plotFrame_->show();
    // Showing a dialog may centre it on its parent after its own placing.
    plotFrame_->PlaceBesideParent();
  }
  // The list shows the impedance plot's name cut short; the plot is titled
  // in full.
  std::string plotTitle = plotKinds_->currentText().toStdString();
  if (plotTitle == "Impedance vs. F") plotTitle = "Impedance vs. Frequency";
  // The title's macros as the run expanded them; none without curves.
  const std::string suffix = curves.empty() ? std::string() : curves.front().titleSuffix;
  plotFrame_->ShowPlot(setup.analysisKind, plotTitle + suffix, std::move(kept));
  plotFrame_->raise();
  plotBusy_ = false;
  if (limitsDialog_) {
    limitsDialog_->lockRanges = setup.lockRangeEdits;
    limitsDialog_->UpdateLimitsDialog(!Running());
    limitsDialog_->FillFields();
  }
}

void CGetParametersDlg::OnPlotLimits() {
  if (!plotFrame_ || limitsDialog_ || plotKinds_->currentIndex() < 0) return;
  const int kind = plotKinds_->currentIndex();
  const DevicePlotSetup shown = BuildDevicePlotSetup(PlotPart(), kind, true);
  const int analysis = shown.analysisKind;
  if (analysis < 0 || analysis > 2) return;
  std::string* strings = PlotLimitStrings(analysis);
  if (!strings) return;
  CAttLimitsDlg dialog(analysis, strings, plotFrame_);
  dialog.lockRanges = shown.lockRangeEdits;
  dialog.running = [this] { return Running() || plotBusy_; };
  dialog.apply = [this] { RefreshDevicePlot(); };
  dialog.defaults = [this] {
    plotSlots_.needsDefaults[static_cast<std::size_t>(std::min(plotKinds_->currentIndex(), 3))] = true;
    RefreshDevicePlot();
  };
  limitsDialog_ = &dialog;
  dialog.DoModal();
  limitsDialog_ = nullptr;
}

void CGetParametersDlg::SetupForItem() {
  AttributeEditSession& s = *session_;
  setWindowTitle(Q(s.Title()));
  const bool model = s.HasModel();
  modelList_->setVisible(model);
  modelFilter_->setVisible(model);
  GetDlgItem(kAttrFilterButton)->setVisible(model);
  modelTypeLabel_->setVisible(model);
  gridArea_->setVisible(model);
  gridScroll_->setVisible(model);
  sourceLine_->setVisible(model || s.HasStatementText() || !s.SourceLine().empty());
  ShowStatementText();
  GetDlgItem(kAttrNewModel)->setVisible(model);
  GetDlgItem(kAttrFindParameter)->setVisible(model && findModelParameter != nullptr);
  modelTypeLabel_->setText(model ? Q(GetModelTypeName(s.ModelType())) : QString());
  LayoutGrid();
  // The names are listed again only for another model type or section:
  // a go-to step along parts of one type keeps the list.
  if (s.Work().place.section != listedSection_) listedModelType_ = -1;
  listedSection_ = s.Work().place.section;
  if (model) FillModelList(s.ModelType());
  lineColour_->colour = &s.Work().style.borderColour;
  fillColour_->colour = &s.Work().style.fillColour;
  fillColour_->setEnabled(!shapeTakesFill || shapeTakesFill(s.Work()));
  const bool fits = s.ComponentType() >= kRowResistor && s.ComponentType() <= kRowCapacitor;
  FillPlotKinds();
  GetDlgItem(kAttrFitCombination)->setVisible(fits);
  GetDlgItem(kAttrFitSingle)->setVisible(fits);
  // The model type's name leaves the fit buttons their room.
  PlaceControl(this, modelTypeLabel_, kAttrModelTypeLabel, 7, 153, fits ? 43 : 150, 9);
  const bool led = s.ComponentType() == kLedComponentType;
  ledColour_->setVisible(led);
  GetDlgItem(kAttrBrowse)->setVisible(!led);
  ledDisplayColour_ = GetLedDisplayColor(&s.Work());
  const bool source = IsSpiceSource();
  savePreset_->setVisible(s.ComponentType() == kRowStim || source);
  savePreset_->setToolTip(source ? "Save the value as a preset of this tab" : "Save the stimulus as a preset");
  savePreset_->setEnabled(true);
  restorePresets_->setVisible(s.ComponentType() == kRowStim || source);
  restorePresets_->setEnabled(true);
  if (source)
    PlaceControl(this, restorePresets_, kRestorePresetsButton, 308, kTabsTop + kTabsHeight + 3, 55, 12);
  else
    PlaceControl(this, restorePresets_, kRestorePresetsButton, 204, 151, 40, 12);
  restorePresets_->setVisible(s.ComponentType() == kRowStim || source);
  ShowStimulusButtons();
  waveformTabs_->setVisible(source);
  if (source) {
    WaveformPage pages[kWaveformTabCount];
    SetWaveformPageDefaults(pages);
    for (int tab = 0; tab < kWaveformTabCount; ++tab) ShowPageFields(tab, pages[tab]);
    shownTab_ = -1;
    ParseSourceValueIntoPages(false);
  }
  // The same button chooses an IBIS buffer part's model.
  const bool ibis = s.PartIbisPinSet() > 0 && chooseIbisModel != nullptr;
  GetDlgItem(kAttrPlay)->setVisible((s.ComponentType() == kTypeWavSource && playWavFile != nullptr) || ibis);
  static_cast<QPushButton*>(GetDlgItem(kAttrPlay))->setText(ibis ? "IBIS..." : "Play");
  // A buffer's model is chosen only while no analysis kind is current.
  GetDlgItem(kAttrPlay)->setEnabled(!ibis ||
                                    (CurrentAnalysisType() < 0 && (!runInProgress || !runInProgress())));
  if (ibis && s.IbisChooserWanted())
    QTimer::singleShot(0, this, [this] {
      if (session_->IbisChooserWanted()) OnIbisModel();
    });
  // Without a model there is no model area: the window ends below the
  // attribute area and the row of the fit or Play buttons.
  const int hint = hintLine_ && hintLine_->isVisible() ? hintLine_->height() : 0;
  int wanted = UnitsToPixelsY(kAttrDialogHeightNoModel) + hint;
  if (!model && s.HasStatementText()) {
    // The text area and the source line below it.
    const int text = UnitsToPixelsY(kAttrStatementTextHeight);
    statementText_->resize(statementText_->width(), text);
    sourceLine_->move(sourceLine_->x(), statementText_->y() + text + UnitsToPixelsY(2));
    wanted = statementText_->y() + text + UnitsToPixelsY(18) + hint;
  } else if (source) {
    wanted = UnitsToPixelsY(kSourceDialogHeight) + hint;
  } else if (!model && sourceLine_->isVisible()) {
    // A macro's source line below the buttons.
    sourceLine_->move(sourceLine_->x(), UnitsToPixelsY(kAttrDialogHeightNoModel - 4));
    wanted += UnitsToPixelsY(9);
  }
  if (model) {
    // The grid shows the rows the model type needs; a type that needs more
    // than 20 takes what the screen's work area leaves below the dialog's
    // top, at least one row.
    const int rowHeight = UnitsToPixelsY(13);
    const int top = gridArea_->y();
    const int margin = UnitsToPixelsY(7);
    const int needed = std::max(
        1, GridRowsNeeded(
               static_cast<int>(GridParameterLines(s.Grid().Held() ? s.Grid().modelType : s.ModelType(),
                                                   ShowEveryModelParameter() != 0)
                                    .size())));
    int rows = needed;
    if (needed > 20) {
      const QScreen* screen = this->screen();
      const int frame = frameGeometry().height() - height();
      const int bottom =
          screen ? screen->availableGeometry().bottom() : y() + UnitsToPixelsY(kAttrDialogHeight);
      rows = std::max(1, (bottom - y() - frame - hint - top - margin) / rowHeight);
      rows = std::min(rows, kAttrGridFields / 3);
    }
    const int gridHeight = rows * rowHeight;
    gridArea_->resize(gridArea_->width(), gridHeight);
    const int filterHeight = modelFilter_->height();
    modelList_->resize(modelList_->width(),
                       std::max(filterHeight, gridHeight - filterHeight - UnitsToPixelsY(2)));
    modelFilter_->move(modelFilter_->x(), top + gridHeight - filterHeight);
    GetDlgItem(kAttrFilterButton)->move(GetDlgItem(kAttrFilterButton)->x(), top + gridHeight - filterHeight);
    gridScroll_->resize(gridScroll_->width(), gridHeight);
    // The source line sits below the grid.
    sourceLine_->move(sourceLine_->x(), top + gridHeight + UnitsToPixelsY(2));
    wanted = top + gridHeight + UnitsToPixelsY(11) + margin + hint;
    LayoutGrid();
  }
  if (height() != wanted) {
    const bool wasReady = ready_;
    ready_ = false;
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(width(), wanted);
    setMinimumSize(MinimumWidth(), height());
    if (s.ComponentType() != kRowSubckt && s.ComponentType() != kRowStim) setMaximumHeight(height());
    KeepOnScreen();
    ready_ = wasReady;
  }
  FillAttributeList(false);
  ShowItemFlags();
  SelectRow(s.InitialRow());
  OnRowSelected();
  update();
}

void CGetParametersDlg::LayoutGrid() {
  const AttributeEditSession& s = *session_;
  // The grid's model can be of another type than the part's (a LEVEL
  // that selects a sibling type).
  const int type = s.Grid().Held() ? s.Grid().modelType : s.ModelType();
  gridLines_ = s.HasModel() ? GridParameterLines(type, ShowEveryModelParameter() != 0) : std::vector<int>();
  const int parameters = static_cast<int>(gridLines_.size());
  const int rowHeight = UnitsToPixelsY(13);
  const int fieldHeight = UnitsToPixelsY(11);
  const int lowest = gridArea_->height();
  const int needed = GridRowsNeeded(parameters);
  // Fewer than 21 rows: the grid ends with the last row needed.
  const int bottom = needed <= 20 && needed > 0 ? (3 * needed - 3) / 3 * rowHeight + fieldHeight : lowest;
  gridFields_ =
      GridFieldsInUse([&](int i) { return (i / 3) * rowHeight + fieldHeight; }, std::min(bottom, lowest));
  const int u = UnitsToPixelsX(4);
  // The name column holds the longest parameter name of the type whole
  // ("T_REL_GLOBAL", "T_MEASURED"), never less than its own width; the
  // dialog widens so that the value fields keep theirs ("undefined").
  int nameWidth = UnitsToPixelsX(kAttrGridNameWidth);
  const QFontMetrics names(gridNames_[0]->font());
  for (const int index : gridLines_) {
    char name[64] = "";
    GetModelParamName(name, sizeof name, type, index);
    nameWidth = std::max(nameWidth, names.horizontalAdvance(QString::fromLatin1(name)) + 2);
  }
  const GridColumns columns = ComputeGridColumns(u, nameWidth, gridArea_->width());
  for (int i = 0; i < kAttrGridFields; ++i) {
    const bool shown = i < gridFields_;
    gridNames_[i]->setVisible(shown);
    gridValues_[i]->setVisible(shown);
    if (!shown) continue;
  WidenForNames(nameWidth);
    const int top = (i / 3) * rowHeight;
    gridNames_[i]->setGeometry(columns.NameLeft(i) - static_cast<int>(columns.nameLeftGap), top, nameWidth,
                               fieldHeight);
    gridValues_[i]->setGeometry(columns.ValueLeft(i) - static_cast<int>(columns.nameLeftGap), top,
                                std::max(10, columns.valueWidth), fieldHeight);
  }
  gridScroll_->setRange(0, std::max(0, (parameters - gridFields_ + 2) / 3));
  UpdateGridScrollBar();
  FillGridValues();
}

void CGetParametersDlg::UpdateGridScrollBar() {
  // Shown with a model when no row is selected or the visible rows do not
  // hold every parameter (three a row).
  const AttributeEditSession& s = *session_;
  const int parameters = static_cast<int>(gridLines_.size());
  const bool some = gridFields_ / 3 < (parameters + 2) / 3;
  gridScroll_->setVisible(s.HasModel() && (SelectedRow() < 0 || some));
}

void CGetParametersDlg::FillGridValues() {
  const AttributeEditSession& s = *session_;
  const ModelGrid& grid = s.Grid();
  const int type = grid.Held() ? grid.modelType : s.HasModel() ? s.ModelType() : -1;
  const int first = 3 * std::max(0, gridScroll_->value());
  for (int i = 0; i < gridFields_ && i < kAttrGridFields; ++i) {
    const int index = type >= 0 ? ParamAt(first + i) : -1;
    char name[64] = "";
    if (index >= 0) GetModelParamName(name, sizeof name, type, index);
    gridNames_[i]->setText(name);
    const bool live = index >= 0 && index < grid.Count();
    gridValues_[i]->blockSignals(true);
    gridValues_[i]->setText(live ? Q(s.GridText(index)) : QString());
    // A value wider than its field shows its start.
    gridValues_[i]->setCursorPosition(0);
    gridValues_[i]->blockSignals(false);
    // A model from a protected source shows read-only.
    gridValues_[i]->setEnabled(live && s.GridFieldEnabled(index));
  }
  if (sourceLine_) sourceLine_->setText(Q(s.ModelSourceLine()));
  ShowParameterSets();
  if (list_) UpdateRowButtons();
}

void CGetParametersDlg::OnGridFieldLeft(int field) {
  if (field == editedField_) editedField_ = -1;
  if (field < 0 || field >= gridFields_) return;
  const int index = ParamAt(3 * std::max(0, gridScroll_->value()) + field);
  if (index < 0) return;
  const int type = session_->Grid().modelType;
  const bool changed = session_->SetGridText(index, gridValues_[field]->text().toStdString());
  // A LEVEL that chose another model type brings that type's parameters; a
  // refused value shows the stored one again.
  if (session_->Grid().modelType != type)
    SetupForItem();
  else if (changed || field == 0 || gridValues_[field]->text().toStdString() != session_->GridText(index))
    FillGridValues();
}

void CGetParametersDlg::FillAttributeList(bool keepSelection) {
  const int selected = SelectedRow();
  const int top = list_->verticalScrollBar()->value();
  filling_ = true;
  list_->setUpdatesEnabled(false);
  list_->clear();
  for (const std::string& row : session_->RowTexts()) list_->addItem(Q(row));
  list_->verticalScrollBar()->setValue(top);
  if (keepSelection) list_->setCurrentRow(std::clamp(selected, 0, std::max(0, list_->count() - 1)));
  list_->setUpdatesEnabled(true);
  filling_ = false;
}

void CGetParametersDlg::ShowSelectedAttribute() {
  const int row = SelectedRow();
  AttributeNode* node = session_->RowToNode(row);
  if (!node) {
    // A part with no row to show (a ground after a go-to step) must not
    // show the last part's attribute as if it were its own.
    if (session_->RowCount() == 0) {
      nameEdit_->clear();
      nameEdit_->setReadOnly(true);
      valueBox_->setEditText(QString());
      showName_->setChecked(false);
      showValue_->setChecked(false);
    }
    return;
  }
  const QString name = Q(session_->RowName(row));
  if (nameEdit_->text() != name) nameEdit_->setText(name);
  valueBox_->setEditText(Q(session_->RowValue(row)));
  nameEdit_->setReadOnly(!session_->CanEditRow(row, true));
  showName_->setChecked(session_->RowShowFlag(row, kAttrShowName));
  showValue_->setChecked(session_->RowShowFlag(row, kAttrShowValue));
}

void CGetParametersDlg::ShowItemFlags() {
  for (int id : {kCheckPinText, kCheckShowCurrent, kCheckShowPower, kCheckShowCondition,
                 kCheckShowPackagePins, kCheckShowPinMarkers, kCheckEnabled})
    if (auto* check = Item<QCheckBox>(id)) check->setChecked(session_->ItemFlag(id));
}

void CGetParametersDlg::UpdateRowButtons() {
  const int row = SelectedRow();
  if (auto* del = GetDlgItem(kAttrDelete)) del->setEnabled(session_->CanDeleteRow(row));
  const AttributeNode* node = session_->RowToNode(row);
  const int type = session_->ComponentType();
  const bool browse =
      node && (node->identity == kAttrIdFile ||
               (node->identity == kAttrIdFsv && type >= kRowResistor && type <= kRowCapacitor));
  if (auto* b = GetDlgItem(kAttrBrowse)) b->setEnabled(browse);
  if (auto* b = GetDlgItem(kAttrChangeOthers)) b->setEnabled(node && node->identity != kAttrIdPart);
  if (auto* b = GetDlgItem(kAttrNewModel))
    b->setEnabled(session_->HasModel() && node && IsModelAttribute(node->identity));
  if (auto* b = GetDlgItem(kAttrLevelButton))
    b->setVisible(session_->LevelButtonShown(row) && gridScroll_->value() == 0);
}

void CGetParametersDlg::OnLevelButton() {
  const std::vector<AttributeEditSession::LevelItem> items = session_->LevelMenu();
  if (items.empty() || gridFields_ == 0) return;
  QMenu menu(this);
  for (std::size_t k = 0; k < items.size(); ++k) {
    QAction* action = menu.addAction(Q(items[k].text));
    action->setData(static_cast<int>(k));
  }
  QWidget* button = GetDlgItem(kAttrLevelButton);
  QAction* chosen = menu.exec(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
  if (!chosen) return;
  gridScroll_->setValue(0);
  gridValues_[0]->setText(QString::number(items[static_cast<std::size_t>(chosen->data().toInt())].level));
  OnGridFieldLeft(0);
}

void CGetParametersDlg::OnNewModel() {
  const AttributeNode* node = session_->RowToNode(SelectedRow());
  if (!session_->HasModel() || !node || !IsModelAttribute(node->identity)) return;
  valueBox_->setEditText(Q(session_->ProposeNewModelName()));
  CommitValueBox();
  valueBox_->setFocus();
  valueBox_->lineEdit()->selectAll();
}

std::string CGetParametersDlg::WebLink() const {
  return session_->WebLink(webSearchPattern ? webSearchPattern() : std::string());
}

void CGetParametersDlg::OnWebLink() {
  const std::string link = WebLink();
  if (!link.empty() && openLink) openLink(link);
}

void CGetParametersDlg::OnChangeOthers() {
  CommitValueBox();
  const AttributeNode* node = session_->RowToNode(SelectedRow());
  if (!node || node->identity == kAttrIdPart) return;
  AttributeEditSession& s = *session_;
  CCirAttChangeDlg dialog(this, s.Document(), s.Work().place.section, node, s.ComponentType(), s.Item());
  // No other part could take the value: nothing to ask.
  if (dialog.Rows().empty()) return;
  const int result = runChangeDialog ? runChangeDialog(dialog) : dialog.DoModal();
  if (result != kIdOk || dialog.Written() == 0) return;
  s.NoteOtherPartsWritten(dialog.Written());
  if (refreshCircuit) refreshCircuit();
}

void CGetParametersDlg::FillValueChoices() {
  const QString text = valueBox_->currentText();
  valueBox_->blockSignals(true);
  valueBox_->clear();
  for (const std::string& choice : session_->ValueChoices(SelectedRow())) valueBox_->addItem(Q(choice));
  valueBox_->setEditText(text);
  valueBox_->blockSignals(false);
}

void CGetParametersDlg::FillModelList(int modelType) {
  // Refilled only for another model type: the libraries can hold many.
  if (modelType != listedModelType_) {
    listedModelType_ = modelType;
    modelList_->setUpdatesEnabled(false);
    modelList_->clear();
    for (const std::string& name : session_->ModelListNames(modelType)) modelList_->addItem(Q(name));
    modelList_->setUpdatesEnabled(true);
    // The condition typed last for the type comes back with its list.
    const QString filter = Q(ModelSearchFilter(modelType));
    if (modelFilter_->text() != filter) modelFilter_->setText(filter);
  }
  const QString current = Q(GetAttributeText(&session_->Work(), session_->ModelAttribute()));
  const QList<QListWidgetItem*> found = modelList_->findItems(current, Qt::MatchFixedString);
  modelList_->blockSignals(true);
  modelList_->setCurrentItem(found.isEmpty() ? nullptr : found.front());
  if (!found.isEmpty()) modelList_->scrollToItem(found.front());
  modelList_->blockSignals(false);
}

void CGetParametersDlg::OnFilterModels() {
  std::vector<std::string> names;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool listed = session_->FilterModelList(SelectedRow(), modelFilter_->text().toStdString(), &names);
  QApplication::restoreOverrideCursor();
  if (!listed) return;
  modelList_->setUpdatesEnabled(false);
  modelList_->clear();
  for (const std::string& name : names) modelList_->addItem(Q(name));
  modelList_->sortItems();
  modelList_->setUpdatesEnabled(true);
  // The next fill lists the type's whole list again.
  listedModelType_ = -1;
}

void CGetParametersDlg::OnFindParameter() {
  const ModelGrid& grid = session_->Grid();
  if (!grid.Held() || !findModelParameter) return;
  const int index = findModelParameter(this, grid.modelType);
  if (index < 0 || index >= grid.Count()) return;
  // A parameter the grid leaves out brings every parameter in.
  if (LineOf(index) < 0) OnShowEveryParameter();
  ShowGridParameter(LineOf(index));
}

void CGetParametersDlg::ShowGridParameter(int index) {
  // The grid line's row comes into the grid; its field takes the focus.
  if (index < 0) return;
  const int rows = std::max(1, gridFields_ / 3);
  int top = gridScroll_->value();
  if (index / 3 < top || index / 3 >= top + rows) top = std::min(gridScroll_->maximum(), index / 3);
  gridScroll_->setValue(top);
  FillGridValues();
  const int field = index - 3 * gridScroll_->value();
  if (field >= 0 && field < gridFields_) {
    gridValues_[field]->setFocus();
    gridValues_[field]->selectAll();
  }
  UpdateRowButtons();
}

void CGetParametersDlg::ShowParameterSets() {
  const ModelGrid& grid = session_->Grid();
  if (auto* every = static_cast<QCheckBox*>(GetDlgItem(kAttrShowEveryParameter))) {
    every->setVisible(session_->HasModel() && grid.Held() && HasRarelySetParameters(grid.modelType));
    every->setChecked(ShowEveryModelParameter() != 0);
  }
  const bool line = session_->HasModel() && grid.Held() && grid.modelType == 7;
  const bool switches = session_->HasModel() && grid.Held() && (grid.modelType == 10 || grid.modelType == 11);
  // Each button names the parameters of its set.
  const auto names = [&](int from, int to) {
    QStringList list;
    for (int i = from; i < to && i < grid.Count(); ++i) {
      char name[64] = "";
      GetModelParamName(name, sizeof name, grid.modelType, i);
      list << name;
    }
    return list.join(", ");
  };
  const struct {
    int id;
    bool shown, second;
    int from, to;
  } radios[] = {{kAttrLineSetFirst, line, false, 0, 4},
                {kAttrLineSetSecond, line, true, 4, 9},
                {kAttrSwitchSetFirst, switches, false, 2, 4},
                {kAttrSwitchSetSecond, switches, true, 4, 6}};
  for (const auto& r : radios) {
    auto* radio = static_cast<QRadioButton*>(GetDlgItem(r.id));
    if (!radio) continue;
    radio->setVisible(r.shown);
    if (!r.shown) continue;
    radio->setText(names(r.from, r.to));
    radio->setChecked(grid.secondSet == r.second);
    radio->setEnabled(session_->GridEditable());
  }
}

int CGetParametersDlg::ParamAt(int line) const {
  return line >= 0 && line < static_cast<int>(gridLines_.size()) ? gridLines_[static_cast<std::size_t>(line)]
                                                                 : -1;
}

int CGetParametersDlg::LineOf(int parameter) const {
  const auto at = std::find(gridLines_.begin(), gridLines_.end(), parameter);
  return at == gridLines_.end() ? -1 : static_cast<int>(at - gridLines_.begin());
}

void CGetParametersDlg::OnShowEveryParameter() {
  ShowEveryModelParameter() = ShowEveryModelParameter() ? 0 : 1;
  if (auto* box = static_cast<QCheckBox*>(GetDlgItem(kAttrShowEveryParameter)))
    box->setChecked(ShowEveryModelParameter() != 0);
  gridScroll_->setValue(0);
  SetupForItem();
}

void CGetParametersDlg::OnParameterSet(bool second) {
  session_->ChooseParameterSet(second);
  FillGridValues();
}

bool CGetParametersDlg::GridKey(int field, int key) {
  // Paging and row moves of the grid; the field's text is stored first,
  // as leaving it stores it.
  const int rows = std::max(1, gridFields_ / 3);
  const int index = 3 * gridScroll_->value() + field;
  const int count = static_cast<int>(gridLines_.size());
  int target = index;
  if (key == Qt::Key_PageUp) target = index - 3 * rows;
  if (key == Qt::Key_PageDown) target = index + 3 * rows;
  if (key == Qt::Key_Up) target = index - 3;
  if (key == Qt::Key_Down) target = index + 3;
  if (target == index) return false;
  if (target < 0 || target >= count) {
    if (key == Qt::Key_Up || key == Qt::Key_Down) return true;
    target = target < 0 ? index % 3 : std::max(0, count - 1 - (count - 1 - index % 3) % 3);
  }
  OnGridFieldLeft(field);
  if (key == Qt::Key_PageUp || key == Qt::Key_PageDown)
    gridScroll_->setValue(
        std::clamp(gridScroll_->value() + (key == Qt::Key_PageUp ? -rows : rows), 0, gridScroll_->maximum()));
  ShowGridParameter(target);
  return true;
}

void CGetParametersDlg::OnModelPicked() {
  AttributeNode* node = session_->RowToNode(SelectedRow());
  QListWidgetItem* item = modelList_->currentItem();
  if (!node || !IsModelAttribute(node->identity) || !item) return;
  valueBox_->setEditText(item->text());
  CommitValueBox();
}

void CGetParametersDlg::OnRowSelected() {
  FillValueChoices();
  AttributeNode* node = session_->RowToNode(SelectedRow());
  modelList_->setEnabled(node && IsModelAttribute(node->identity));
  modelFilter_->setEnabled(modelList_->isEnabled());
  GetDlgItem(kAttrFilterButton)->setEnabled(modelList_->isEnabled());
  if (node && IsModelAttribute(node->identity) && session_->HasModel())
    FillModelList(session_->RowModelType(SelectedRow()));
  ShowStatementText();
  ShowSelectedAttribute();
  valueBox_->setFocus();
  valueBox_->lineEdit()->selectAll();
  UpdateRowButtons();
}

void CGetParametersDlg::CommitValueBox() {
  const int row = SelectedRow();
  if (!session_->RowToNode(row)) return;
  const int writes = session_->GridWrites();
  const std::string shown =
      session_->CheckValueChoice(row, valueBox_->currentText().toStdString(), Running());
  // A model written before another was named is the circuit's now: the
  // list names it too.
  if (session_->GridWrites() != writes && session_->HasModel()) {
    listedModelType_ = -1;
    FillModelList(session_->RowModelType(row));
  }
  if (valueBox_->currentText().toStdString() != shown) valueBox_->setEditText(Q(shown));
  FillAttributeList(true);
  // A new model name brings its parameters into the grid.
  if (session_->HasModel()) LayoutGrid();
  // The waveform pages follow a VALUE typed in the box.
  if (IsSpiceSource() && session_->RowToNode(row) && session_->RowToNode(row)->identity == kAttrIdValue &&
      waveformTabs_)
    ParseSourceValueIntoPages(true);
  // A new NAME, COMMAND or FILE changes the statement text and the source.
  ShowStatementText();
  if (!statementText_->isVisibleTo(this)) sourceLine_->setText(Q(session_->SourceLine()));
}

void CGetParametersDlg::OnIbisModel() {
  AttributeEditSession& s = *session_;
  const int pinSet = s.PartIbisPinSet();
  s.NoteIbisChooserRun();
  if (pinSet <= 0 || !chooseIbisModel) return;
  IbisModelChoice choice;
  if (!chooseIbisModel(this, pinSet, &choice)) return;
  s.TakeIbisModel(choice);
  FillAttributeList(true);
  ShowSelectedAttribute();
  ShowStatementText();
}

void CGetParametersDlg::ShowStatementText() {
  AttributeEditSession& s = *session_;
  // A stimulus shows its text only while COMMAND is selected.
  const AttributeNode* node = s.RowToNode(SelectedRow());
  const bool shown =
      s.HasStatementText() && (s.ComponentType() != kRowStim || !node || node->identity == kAttrIdCommand);
  statementText_->setVisible(shown);
  const QString text = Q(s.StatementText());
  if (statementText_->toPlainText() != text) {
    textUpdating_ = true;
    statementText_->setPlainText(text);
    textUpdating_ = false;
  }
  statementText_->setReadOnly(!s.StatementTextEnabled());
  // While the text shows, the line tells where its statement stands (a
  // stimulus's model area has its own).
  if (shown || !s.HasModel()) sourceLine_->setText(Q(shown ? s.StatementSourceLine() : s.SourceLine()));
}

void CGetParametersDlg::OnAdd() {
  const int row = session_->AddAttribute();
  if (row < 0) return;
  FillAttributeList(true);
  filling_ = true;
  SelectRow(row);
  filling_ = false;
  FillValueChoices();
  ShowSelectedAttribute();
  nameEdit_->setFocus();
  nameEdit_->selectAll();
  UpdateRowButtons();
}

void CGetParametersDlg::OnDelete() {
  if (!session_->DeleteRow(SelectedRow())) return;
  FillAttributeList(true);
  ShowSelectedAttribute();
  UpdateRowButtons();
}

void CGetParametersDlg::OnExpand() {
  const int row = SelectedRow();
  AttributeNode* node = session_->RowToNode(row);
  if (!node) return;
  CExpandAttTextDlg expand(this, session_->Document(), node, valueBox_->currentText().toStdString());
  if (expand.DoModal() == kIdCancel) return;
  std::string text = expand.Text();
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  text.erase(0, std::min(text.find_first_not_of(" \t"), text.size()));
  const int type = session_->ComponentType();
  if (type != kTypeVSpice && type != kTypeISpice)
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  valueBox_->setEditText(Q(text));
  CommitValueBox();
  valueBox_->setFocus();
}

void CGetParametersDlg::OnFit(int mode) {
  CommitValueBox();
  const auto ask = [this](const std::string& report) {
    if (askFitReport) return askFitReport(report);
    return QMessageBox::question(this, "Standard Values", Q(report), QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
  };
  if (!session_->FitToStandardValues(mode, ask)) return;
  FillAttributeList(true);
  ShowSelectedAttribute();
}

void CGetParametersDlg::OnColour(bool fill) {
  ColorValue* colour = fill ? &session_->Work().style.fillColour : &session_->Work().style.borderColour;
  ColorValue chosen = *colour;
  bool changed = false;
  if (chooseColour) {
    changed = chooseColour(&chosen, fill);
  } else {
    // The line colour offers None, Default and More Colors in line mode;
    // the fill the same with the fill's caption for None.
    QWidget* button = fill ? static_cast<QWidget*>(fillColour_) : static_cast<QWidget*>(lineColour_);
    changed = ShowColorPopupUnder(this, &chosen, button, fill ? kAttrFillPopup : kAttrLinePopup) != 0;
  }
  if (!changed) return;
  // A part drawn in the page's background colour would vanish.
  ColorValue background = 0xFFFFFF;
  if (CCirDoc* doc = session_->Document()) {
    const ComponentItem& work = session_->Work();
    const CCirThread& c = doc->circuit;
    if (work.place.section >= 0 && work.place.section < c.sectionCount) {
      const CircuitSection& section = c.sections[work.place.section];
      if (section.ValidPage(work.place.page)) {
        const ColorValue page = section.pages[work.place.page].display.background;
        if (page != ColorDefault && page != ColorNone && !(page & FillEffectFlag)) background = page;
      }
    }
  }
  ComplementIfBackground(background, &chosen);
  *colour = chosen;
  (fill ? fillColour_ : lineColour_)->update();
}

void CGetParametersDlg::OnGoTo(int goTo) {
  CommitValueBox();
  const AttributeEditSession::Applied result = session_->ApplyChanges(goTo, Running());
  if (result != AttributeEditSession::Applied::Moved) return;
  SetupForItem();
  if (showItemInView) showItemInView(session_->Item());
  activateWindow();
}

void CGetParametersDlg::OnOK() {
  // While the plot runs, OK and Cancel only ask the run to stop; the user
  // closes the dialog once it has.
  if (plotBusy_) {
    RunKeyboard().stopFlag = 1;
    return;
  }
  // What the boxes hold counts as left: the grid field typed into first
  // (the value box's check lays the grid out again), then the value box.
  if (editedField_ >= 0) OnGridFieldLeft(editedField_);
  CommitValueBox();
  if (session_->ApplyChanges(kGoToNone, Running()) != AttributeEditSession::Applied::Closed) return;
  g_width = width();
  // The part written back carries the being-edited mark while the dialog
  // ends, and loses it once the dialog has ended.
  ScopedBeingEdited mark(session_->Item());
  CDialog2::OnOK();
}

void CGetParametersDlg::OnCancel() {
  if (plotBusy_) {
    RunKeyboard().stopFlag = 1;
    return;
  }
  session_->Cancel();
  CDialog2::OnCancel();
}

namespace {

// The stretch of the model row a stimulus's preset buttons share (dialog
// units; no plot list shows there for a stimulus).
constexpr int kStimulusRowLeft = 248, kStimulusRowWidth = 115;

// The stimulus kind of a stimulus generator: its pin count.
int StimulusWidth(const ComponentItem& part) {
  return part.definition ? part.definition->GetPinCount() : 0;
}

}  // namespace

void CGetParametersDlg::ShowStimulusButtons() {
  const bool stimulus = session_->ComponentType() == kRowStim;
  const StimulusPreset* record = stimulus ? FindStimulusPreset(StimulusWidth(session_->Work())) : nullptr;
  int shown = 0;
  for (int n = 0; n < 6; ++n) shown += record && !record->name[n].empty();
  // The buttons shown share the row's free stretch.
  const int width = shown ? (kStimulusRowWidth - (shown - 1)) / shown : 0;
  for (int n = 0, x = kStimulusRowLeft; n < 6; ++n) {
    const std::string caption = record ? record->name[n] : std::string();
    QPushButton* b = stimulusButtons_[n];
    b->setText(Q(caption));
    b->setToolTip(Q(caption));
    b->setVisible(!caption.empty());
    if (caption.empty()) continue;
    PlaceControl(this, b, kAttrStimulusButton + n, x, 151, width, 12);
    x += width + 1;
  }
}

void CGetParametersDlg::OnStimulusButton(int n) {
  AttributeEditSession& s = *session_;
  if (s.ComponentType() != kRowStim || n < 0 || n >= 6) return;
  const StimulusPreset* record = FindStimulusPreset(StimulusWidth(s.Work()));
  if (!record) return;
  CommitValueBox();
  SetAttribute(&s.Work(), kAttrIdStimulusFormat, record->format[n].c_str());
  // The definition is named after the button: blanks become "_", and a
  // name that cannot start an identifier gets "_" in front.
  std::string name = record->name[n];
  std::replace(name.begin(), name.end(), ' ', '_');
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) name = "_" + name;
  const bool onTextPage = !s.DefineInGridText();
  std::string text = ".define " + name + " ";
  const std::string& stored = record->value[n];
  if (stored.empty() || stored[0] != '\r') text += onTextPage ? "\r\n+" : "\r\n";
  text += stored;
  if (!onTextPage)
    for (std::size_t at = text.find("\r\n+"); at != std::string::npos; at = text.find("\r\n+", at + 2))
      text.erase(at + 2, 1);
  // The text goes in as if typed, so that OK writes it and COMMAND takes
  // its name.
  s.EditStatementText(text);
  ShowStatementText();
  FillAttributeList(true);
  ShowSelectedAttribute();
}

void CGetParametersDlg::OnSavePreset() {
  AttributeEditSession& s = *session_;
  if (IsSpiceSource()) {
    const int tab = WaveformTab();
    if (tab <= 0) return;
    CAttSaveSettingsDlg dialog(this, PresetBlockOf(s.ComponentType()), tab,
                               GetAttributeText(&s.Work(), kAttrIdValue));
    const int result = runSaveDialog ? runSaveDialog(dialog) : dialog.DoModal();
    if (result == kIdOk) ShowPresetButtons(tab);
    return;
  }
  if (s.ComponentType() != kRowStim) return;
  CommitValueBox();
  // Line ends as the settings file keeps them (the text area gives "\n").
  std::string body;
  for (const char c : StimulusBody(s.StatementText(), 1)) {
    if (c == '\n' && (body.empty() || body.back() != '\r')) body += '\r';
    body += c;
  }
  // Kept in the text-page form: every continuation line starts with "+".
  if (s.DefineInGridText())
    for (std::size_t at = body.find("\r\n"); at != std::string::npos; at = body.find("\r\n", at + 3))
      body.insert(at + 2, "+");
  CAttSaveStimSettingsDlg dialog(this, GetAttributeText(&s.Work(), kAttrIdCommand), body,
                                 GetAttributeText(&s.Work(), kAttrIdStimulusFormat), StimulusWidth(s.Work()));
  const int result = runSaveDialog ? runSaveDialog(dialog) : dialog.DoModal();
  if (result == kIdOk) ShowStimulusButtons();
}

}  // namespace orvx

namespace orvx {

// ---- a SPICE source's waveform tabs

bool CGetParametersDlg::IsSpiceSource() const { return HasWaveformPages(session_->ComponentType()); }

void CGetParametersDlg::BuildWaveformTabs() {
  waveformTabs_ = new QTabWidget(this);
  PlaceControl(this, waveformTabs_, kWaveformTabControl, kTabsLeft, kTabsTop, kTabsWidth, kTabsHeight);
  waveformTabs_->setUsesScrollButtons(false);
  waveformTabs_->setStyleSheet("QTabBar::tab { min-width: 0px; padding-left: 4px; padding-right: 4px; }");
  const auto edit = [this](QWidget* page, int id, int x, int y, int width) {
    auto* line = new QLineEdit(page);
    PlaceControl(this, line, id, x, y, width, 12);
    connect(line, &QLineEdit::editingFinished, this, [this] { OnWaveformFieldLeft(); });
    return line;
  };
  const auto label = [this](QWidget* page, const char* text, int x, int y, int width) {
    auto* l = new QLabel(text, page);
    PlaceControl(this, l, 0, x, y, width, 9);
    return l;
  };
  for (int tab = 0; tab < kWaveformTabCount; ++tab) {
    WaveformPageControls& c = waveformPages_[tab];
    const WaveformKind& row = WaveformTabRow(tab);
    c.page = new QWidget;
    c.page->setObjectName(QString::number(row.pageTemplate));
    if (tab == kWaveformTabDefine) {
      label(c.page, "Value:", 4, 6, 40);
      c.define = edit(c.page, kWaveformDefine, 46, 4, 296);
    } else {
      label(c.page, "DC:", 4, 6, 20);
      c.dc = edit(c.page, kWaveformDc, 26, 4, 50);
      label(c.page, "AC:", 84, 6, 18);
      c.acMagnitude = edit(c.page, kWaveformAcMagnitude, 104, 4, 40);
      label(c.page, "Phase:", 152, 6, 26);
      c.acPhase = edit(c.page, kWaveformAcPhase, 180, 4, 40);
      for (int i = 0; i < row.parameters; ++i) {
        const int x = (i % 2) * 172, y = 21 + (i / 2) * 14;
        c.labels[i] = label(c.page, "", 4 + x, y + 2, 40);
        c.labels[i]->setObjectName(QString::number(kWaveformFirstLabel + i));
        c.parameters[i] = edit(c.page, kWaveformFirstParameter + i, 46 + x, y, 120);
        c.parameters[i]->installEventFilter(this);
      }
      if (tab == kWaveformTabPwl) {
        label(c.page, "Points:", 4, 23, 40);
        c.points = edit(c.page, kWaveformPoints, 46, 21, 296);
      }
      for (int n = 0; n < 6; ++n) {
        auto* b = new QPushButton(c.page);
        b->setAutoDefault(false);
        PlaceControl(this, b, kWaveformFixedPreset + n, 4 + n * 57, 76, 54, 12);
        b->hide();
        connect(b, &QPushButton::clicked, this, [this, n] { OnSourcePreset(n); });
        c.presets[n] = b;
      }
    }
    waveformTabs_->addTab(c.page, row.label);
  }
  waveformTabs_->hide();
  connect(waveformTabs_, &QTabWidget::currentChanged, this, [this](int tab) {
    if (!tabsBusy_) OnWaveformTabChanged(tab);
  });
}

int CGetParametersDlg::WaveformTab() const { return waveformTabs_ ? waveformTabs_->currentIndex() : -1; }

QLineEdit* CGetParametersDlg::WaveformField(int tab, int id) const {
  if (tab < 0 || tab >= kWaveformTabCount) return nullptr;
  const WaveformPageControls& c = waveformPages_[tab];
  if (id == kWaveformDc) return c.dc;
  if (id == kWaveformAcMagnitude) return c.acMagnitude;
  if (id == kWaveformAcPhase) return c.acPhase;
  if (id == kWaveformPoints) return c.points;
  if (id == kWaveformDefine) return c.define;
  if (id >= kWaveformFirstParameter && id < kWaveformFirstParameter + kWaveformParameters)
    return c.parameters[id - kWaveformFirstParameter];
  return nullptr;
}

QLabel* CGetParametersDlg::WaveformLabel(int tab, int field) const {
  if (tab < 0 || tab >= kWaveformTabCount || field < 0 || field >= kWaveformParameters) return nullptr;
  return waveformPages_[tab].labels[field];
}

QPushButton* CGetParametersDlg::WaveformPresetButton(int tab, int n) const {
  if (tab < 0 || tab >= kWaveformTabCount || n < 0 || n >= 6) return nullptr;
  return waveformPages_[tab].presets[n];
}

WaveformPage CGetParametersDlg::PageFields(int tab) const {
  WaveformPage page;
  const WaveformPageControls& c = waveformPages_[tab];
  const auto text = [](const QLineEdit* e) { return e ? e->text().toStdString() : std::string(); };
  page.dc = text(c.dc);
  page.acMagnitude = text(c.acMagnitude);
  page.acPhase = text(c.acPhase);
  for (int i = 0; i < kWaveformParameters; ++i) page.parameters[i] = text(c.parameters[i]);
  page.points = text(c.points);
  page.define = text(c.define);
  return page;
}

void CGetParametersDlg::ShowPageFields(int tab, const WaveformPage& page) {
  const WaveformPageControls& c = waveformPages_[tab];
  const auto show = [](QLineEdit* e, const std::string& text) {
    if (e && e->text().toStdString() != text) e->setText(Q(text));
  };
  show(c.dc, page.dc);
  show(c.acMagnitude, page.acMagnitude);
  show(c.acPhase, page.acPhase);
  for (int i = 0; i < kWaveformParameters; ++i) show(c.parameters[i], page.parameters[i]);
  show(c.points, page.points);
  show(c.define, page.define);
}

void CGetParametersDlg::BuildSourceValueFromPage(int tab) {
  if (!IsSpiceSource() || tab < 0 || !FindAttribute(&session_->Work(), kAttrIdValue)) return;
  WaveformPage page = PageFields(tab);
  const std::string value = BuildSourceValue(tab, page);
  // The fields show the normalised parameters.
  ShowPageFields(tab, page);
  session_->StoreSourceValue(tab, value);
}

void CGetParametersDlg::ParseSourceValueIntoPages(bool keepDefine) {
  tabsBusy_ = true;
  const std::string value = GetAttributeText(&session_->Work(), kAttrIdValue);
  WaveformPage page;
  int tab = ParseSourceValueText(value, &session_->Work(), page);
  if (keepDefine && WaveformTab() == kWaveformTabDefine) tab = kWaveformTabDefine;
  waveformTabs_->setCurrentIndex(tab);
  shownTab_ = tab;
  ShowWaveformPage();
  if (tab == kWaveformTabDefine) {
    WaveformPage define = PageFields(tab);
    define.define = value;
    ShowPageFields(tab, define);
  } else {
    ShowPageFields(tab, page);
  }
  SetWaveformLabels();
  tabsBusy_ = false;
}

void CGetParametersDlg::SetWaveformLabels() {
  const int tab = WaveformTab();
  if (tab < 0) return;
  const bool current = session_->ComponentType() == kTypeCurrentSourceSpice;
  for (int i = 0; i < kWaveformParameters; ++i)
    if (QLabel* l = waveformPages_[tab].labels[i]) l->setText(Q(WaveformFieldLabel(tab, i, current)));
}

void CGetParametersDlg::ShowPresetButtons(int tab) {
  if (tab < 0 || tab >= kWaveformTabDefine) return;
  const int block = PresetBlockOf(session_->ComponentType());
  for (int n = 0; n < 6; ++n) {
    QPushButton* b = waveformPages_[tab].presets[n];
    if (!b) continue;
    const std::string& caption = WaveformPresets().entries[block][tab][n].name;
    b->setText(Q(caption));
    b->setToolTip(Q(WaveformPresets().entries[block][tab][n].value));
    b->setVisible(!caption.empty());
  }
}

void CGetParametersDlg::ShowWaveformPage() {
  const int tab = WaveformTab();
  ShowPresetButtons(tab);
  if (!tabsBusy_) {
    BuildSourceValueFromPage(WaveformTab());
    SetWaveformLabels();
    FillAttributeList(true);
    ShowSelectedAttribute();
  }
  savePreset_->setEnabled(tab > 0);
  restorePresets_->setEnabled(tab > 0);
}

void CGetParametersDlg::OnWaveformTabChanged(int tab) {
  AttributeEditSession& s = *session_;
  // The page being left keeps what it shows.
  if (shownTab_ >= 0 && shownTab_ != tab) BuildSourceValueFromPage(shownTab_);
  shownTab_ = tab;
  const std::string saved = s.SavedSourceValue(tab);
  if (!saved.empty() && strcasecmp(saved.c_str(), GetAttributeText(&s.Work(), kAttrIdValue)) != 0) {
    SetAttribute(&s.Work(), kAttrIdValue, saved.c_str());
    ParseSourceValueIntoPages(true);
  }
  OnWaveformFieldLeft();
  ShowWaveformPage();
}

void CGetParametersDlg::OnWaveformFieldLeft() {
  if (tabsBusy_ || WaveformTab() < 0 || !IsSpiceSource()) return;
  BuildSourceValueFromPage(WaveformTab());
  FillAttributeList(true);
  ShowSelectedAttribute();
}

void CGetParametersDlg::OnSourcePreset(int n) {
  AttributeEditSession& s = *session_;
  const int tab = WaveformTab();
  if (!IsSpiceSource() || tab < 0 || tab >= kPresetTabs || n < 0 || n >= kPresetSlots) return;
  const std::string value = WaveformPresets().entries[PresetBlockOf(s.ComponentType())][tab][n].value;
  SetAttribute(&s.Work(), kAttrIdValue, value.c_str());
  ParseSourceValueIntoPages(true);
  FillAttributeList(true);
  ShowSelectedAttribute();
  BuildSourceValueFromPage(WaveformTab());
  FillAttributeList(true);
  ShowSelectedAttribute();
}

void CGetParametersDlg::OnRestorePresets() {
  AttributeEditSession& s = *session_;
  if (s.ComponentType() == kRowStim) {
    RestoreStimulusPresets(s.Work().definition ? s.Work().definition->GetPinCount() : 0);
    ShowStimulusButtons();
    return;
  }
  if (!IsSpiceSource() || WaveformTab() <= 0) return;
  RestoreSourcePresets(PresetBlockOf(s.ComponentType()), WaveformTab());
  ShowPresetButtons(WaveformTab());
}

void CGetParametersDlg::OnLedColour() {
  AttributeEditSession& s = *session_;
  CommitValueBox();
  CLEDColorDlg dialog(this, &s.Work());
  const int result = runLedDialog ? runLedDialog(dialog) : dialog.DoModal();
  ledDisplayColour_ = GetLedDisplayColor(&s.Work());
  ledColour_->update();
  if (result != kIdOk) return;
  FillAttributeList(true);
  ShowSelectedAttribute();
}

}  // namespace orvx
