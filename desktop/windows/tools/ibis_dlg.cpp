/*
 * Loads an IBIS file, offers its components, entries and pins for choice, draws the chosen curves
 * and translates the choice into a library or into the texts of one component. Both constructors
 * set the mode in state_ and then call Build, which makes and connects the controls; OnInitDialog
 * later fills them from the remembered settings. A new file runs down one path: LoadIbisFile calls
 * FillLists, that calls RebuildPinList, and this ends in EnableControls and DrawPreview; smaller
 * changes join the path further down. The data lives in state_ and the lists mirror it, with
 * filling_ raised while they are refilled. Closing goes through OnOK or OnCancel, which refuse
 * while state_.busy is set.
 */
#include "desktop/windows/tools/ibis_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <span>

#include "core/files/file_search.h"
#include "core/files/file_system.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/numbers/engineering_numbers.h"
#include "core/services/services.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/painter_dc.h"
#include "schematic/textwindow/open_text_document.h"

namespace orvx {

namespace {

constexpr int kInput = 1397, kBrowseInput = 1385, kOutput = 1398, kBrowseOutput = 1387, kComponents = 1418;
// The three list kinds must keep consecutive ids in this order: FillLists reaches their buttons as
// kByPin + k, in step with state_.counts.
constexpr int kByPin = 1382, kBySignal = 1383, kByModel = 1384, kHeading = 1698, kSelection = 1381;
constexpr int kSelectAll = 1408, kPins = 1386, kReport = 1393, kChart = 1395, kPoints = 1412;
constexpr int kShowWarnings = 1417, kRepair = 1422, kGolden = 1414, kTranslate = 1415, kClose = 8;
constexpr int kCornerMin = 1419, kCornerTyp = 1420, kCornerMax = 1421;

// Any id other than the minimum and maximum buttons counts as typical.
int CornerOfRadio(int id) { return id == kCornerMin ? kIbisMin : id == kCornerMax ? kIbisMax : kIbisTyp; }

// The default curve colours 1 to 4, as 0x00BBGGRR.
constexpr ColorValue kCurveColours[5] = {0, 0x0000FF, 0x008000, 0xFF0000, 0xFF00FF};
constexpr ColorValue kGridColour = 0xC0C0C0;
constexpr ColorValue kPlotBackground = 0xFFFFFF;

QString Text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<int>(s.size())); }

// Build repeats this choice for the legend in kDashOfCorner, so the two have to change together.
int PenOfCorner(int corner) {
  return corner == kIbisMin ? kPenDash : corner == kIbisMax ? kPenDot : kPenSolid;
}

std::string Label(double v) { return FormatNumber(v, 3, 'g', 0); }

// A legend mark beside a box: a filled square of a curve's colour, or a
// short black line of a corner's pen.
class LegendMark : public QWidget {
 public:
  // Colour 0 selects the line form, 24 pixels wide, and only then is dash used. Colours 1 to 4
  // give the 12 pixel square and are indexes into kCurveColours, whose entry 0 is a filler.
  LegendMark(QWidget* parent, int colour, int dash) : QWidget(parent), colour_(colour), dash_(dash) {
    setFixedSize(colour ? 12 : 24, 12);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    CPainterDC dc(&painter);
    if (colour_) {
      dc.FillRect({1, 1, 11, 11}, kCurveColours[colour_]);
      return;
    }
    PenSpec pen;
    pen.dash = dash_;
    dc.SelectPen(pen);
    dc.MoveTo(1, 6);
    dc.LineTo(23, 6);
  }

 private:
  int colour_, dash_;
};

}  // namespace

void CIbisPreviewChart::Draw(CDC& dc, const IbisPreview& p, int width, int height) {
  // Bands for the labels: left of and under the chart.
  const int left = 48, bottom = 18, top = 6, right = 8;
  // At 320 by 220 the chart runs from 48 to 312 across and from 6 to 202 down, so w is 264 and h
  // is 196.
  const RectI chart{left, top, width - right, height - bottom};
  dc.FillRect({0, 0, width, height}, 0xF0F0F0);
  dc.Draw3dRect({chart.left - 1, chart.top - 1, chart.right + 1, chart.bottom + 1}, 0x808080, 0xFFFFFF);
  dc.FillRect(chart, kPlotBackground);
  PenSpec grid;
  grid.dash = kPenDot;
  grid.colour = kGridColour;
  dc.SelectPen(grid);
  const int w = chart.right - chart.left, h = chart.bottom - chart.top;
  // Nine lines each way cut the chart into tenths. Multiplying before dividing keeps the rounding
  // from adding up: with w = 264 the first line is 26 pixels in and the ninth 237, not 9 * 26 =
  // 234.
  for (int k = 1; k < 10; ++k) {
    const int x = chart.left + w * k / 10, y = chart.top + h * k / 10;
    dc.MoveTo(x, chart.top);
    dc.LineTo(x, chart.bottom);
    dc.MoveTo(chart.left, y);
    dc.LineTo(chart.right, y);
  }
  // Without curves the empty grid is the whole picture; the ranges, by which the scaling below
  // divides, are not touched.
  if (p.curves.empty()) return;
  // Curve points may lie outside the shown ranges; the clip cuts their lines off at the chart's
  // edge instead of letting them run over the label bands.
  dc.IntersectClipRect(chart);
  // Maps a value to a pixel column and needs xHigh to differ from xLow. With a range of -5 to 5
  // and w = 264, x = 0 gives 48 + 132 = 180.
  auto px = [&](double x) {
    return chart.left + static_cast<int>(std::lround((x - p.xLow) / (p.xHigh - p.xLow) * w));
  };
  // Pixel rows grow downward, so the height is taken off the bottom: yLow lands on chart.bottom
  // and yHigh on chart.top.
  auto py = [&](double y) {
    return chart.bottom - static_cast<int>(std::lround((y - p.yLow) / (p.yHigh - p.yLow) * h));
  };
  for (const IbisPreviewCurve& c : p.curves) {
    PenSpec pen;
    pen.dash = PenOfCorner(c.corner);
    // The clamp keeps the index inside the table and off its filler entry: 0 becomes 1, and 7
    // becomes 4.
    pen.colour = kCurveColours[std::clamp(c.colour, 1, 4)];
    dc.SelectPen(pen);
    // The loop is bounded by x alone, so a curve must bring at least as many y values as x values.
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      if (i == 0)
        dc.MoveTo(px(c.x[i]), py(c.y[i]));
      else
        dc.LineTo(px(c.x[i]), py(c.y[i]));
    }
  }
  // The labels lie outside the chart, so the clip has to go before they are drawn.
  dc.SelectClipRect(nullptr);
  dc.SetTextColor(0);
  dc.SetBkMode(1);
  const double xm = 0.5 * (p.xLow + p.xHigh), ym = 0.5 * (p.yLow + p.yHigh);
  dc.TextOut(chart.left, chart.bottom + 2, Label(p.xLow));
  dc.TextOut(chart.left + w / 2 - 10, chart.bottom + 2, Label(xm));
  const std::string high = Label(p.xHigh);
  // The label ends at the chart's right edge when it is 40 pixels wide or more; a shorter one
  // starts 40 pixels before the edge.
  dc.TextOut(chart.right - std::max(dc.TextExtentWidth(high), 40), chart.bottom + 2, high);
  dc.TextOut(2, chart.top, Label(p.yHigh));
  dc.TextOut(2, chart.top + h / 2 - 6, Label(ym));
  dc.TextOut(2, chart.bottom - 12, Label(p.yLow));
}

void CIbisPreviewChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  CPainterDC dc(&painter);
  Draw(dc, preview, width(), height());
}

CIbisTranslatorDlg::CIbisTranslatorDlg(QWidget* parent) : CDialog2(DialogPositionRecord("IBIS Translator")) {
  // In Qt, setParent without flags would turn the dialog into a child widget inside the parent;
  // passing the flags with Qt::Dialog keeps it a window of its own.
  if (parent) setParent(parent, windowFlags() | Qt::Dialog);
  setWindowTitle("IBIS Translator");
  // Has to be set before Build, which reads it to decide which controls exist.
  state_.libraryMode = true;
  SetHelpContext(265);
  // The written library opens in a text window, activated and maximized; a
  // window that shows the earlier library reads the file anew.
  state_.openLibrary = [](const std::string& path) {
    CTxtDoc* text = dynamic_cast<CTxtDoc*>(FindOpenDocByPath(path.c_str()));
    if (text) {
      text = ReopenTextDocument(text);
    } else {
      // Also reached when the path is open as another kind of document, because the cast then
      // gives null.
      int code = 0;
      text = OpenTextDocument(path.c_str(), kOpenTextShowFrame, &code, nullptr);
    }
    // When no document or view came of it, the library stays written and just no window is brought
    // forward.
    if (!text || !text->view) return;
    Services::Windows().ActivateFrame(text->view);
    if (text->view->frame) text->view->frame->showMaximized();
  };
  Build();
}

CIbisTranslatorDlg::CIbisTranslatorDlg(int mode, std::vector<std::string>* names)
    : CDialog2(DialogPositionRecord("IBIS Model")) {
  setWindowTitle("IBIS Model");
  state_.componentMode = true;
  state_.noSupplyPins = mode == 1 || mode == 3;
  state_.outputsWanted = mode == 3 || mode == 4;
  state_.inputsWanted = mode == 1 || mode == 2;
  // The caller's vector is held by pointer and has to live until OnOK has run the translation.
  state_.subcktNames = names;
  SetHelpContext(24157);
  Build();
}

void CIbisTranslatorDlg::Build() {
  const bool library = state_.libraryMode;
  // Stores the control's id as its object name in decimal. It returns a plain QWidget, so callers
  // cast back to the type they have just created.
  auto name = [](QWidget* w, int id) {
    w->setObjectName(QString::number(id));
    return w;
  };
  auto* grid = new QGridLayout(this);
  input_ = static_cast<QLineEdit*>(name(new QLineEdit(this), kInput));
  auto* files = new QGridLayout;
  files->addWidget(new QLabel("IBIS file", this), 0, 0);
  files->addWidget(input_, 0, 1);
  files->addWidget(name(new QPushButton("Browse...", this), kBrowseInput), 0, 2);
  // In component mode output_ stays null, and the later methods test it to see whether there is an
  // output field to read or fill.
  if (library) {
    output_ = static_cast<QLineEdit*>(name(new QLineEdit(this), kOutput));
    files->addWidget(new QLabel("Library file", this), 1, 0);
    files->addWidget(output_, 1, 1);
    files->addWidget(name(new QPushButton("Browse...", this), kBrowseOutput), 1, 2);
  }
  grid->addLayout(files, 0, 0, 1, 3);

  auto* lists = new QVBoxLayout;
  lists->addWidget(new QLabel("Component", this));
  components_ = static_cast<QListWidget*>(name(new QListWidget(this), kComponents));
  // Sorting means that a row is not an index into state_.componentNames: with the names U2, U1,
  // row 0 shows U1, which is index 1. Rows and names are therefore matched by text.
  components_->setSortingEnabled(true);
  lists->addWidget(components_);
  auto* kinds = new QHBoxLayout;
  // The buttons get no caption here; FillLists writes it together with the count.
  for (int id : {kByPin, kBySignal, kByModel}) kinds->addWidget(name(new QRadioButton(this), id));
  lists->addLayout(kinds);
  lists->addWidget(name(new QLabel(this), kHeading));
  selection_ = static_cast<QListWidget*>(name(new QListWidget(this), kSelection));
  // One entry at a time for a component, any number for a library.
  selection_->setSelectionMode(library ? QAbstractItemView::MultiSelection
                                       : QAbstractItemView::SingleSelection);
  lists->addWidget(selection_);
  lists->addWidget(name(new QPushButton("Select All", this), kSelectAll));
  grid->addLayout(lists, 1, 0, 2, 1);

  pins_ = static_cast<QTableWidget*>(name(new QTableWidget(0, 4, this), kPins));
  pins_->setHorizontalHeaderLabels({"Pin", "Signal", "Model", "Type"});
  pins_->verticalHeader()->setVisible(false);
  pins_->setSelectionBehavior(QAbstractItemView::SelectRows);
  pins_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // No scroll bar is needed, since SizePinColumns fits the four columns into the visible width.
  pins_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pins_->horizontalHeader()->setStretchLastSection(true);
  pins_->setMinimumWidth(280);
  grid->addWidget(pins_, 1, 1);
  reportView_ = static_cast<QPlainTextEdit*>(name(new QPlainTextEdit(this), kReport));
  reportView_->setReadOnly(true);
  grid->addWidget(reportView_, 2, 1);

  auto* preview = new QVBoxLayout;
  chart_ = static_cast<CIbisPreviewChart*>(name(new CIbisPreviewChart(this), kChart));
  chart_->setMinimumSize(320, 220);
  preview->addWidget(chart_, 1);
  auto* boxes = new QGridLayout;
  // Boxes 0 to 3 and 4 to 7 are two groups of curves, and 8 to 10 are the corners. The order has
  // to match boxes_ and kIbisPreviewBoxIds.
  for (int b = 0; b < kIbisPreviewBoxes; ++b) {
    auto* box = static_cast<QCheckBox*>(name(new QCheckBox(this), kIbisPreviewBoxIds[b]));
    box->setChecked(boxes_[b]);
    // Curve boxes: the colour's square on the left; corner boxes: the pen's
    // line on the right.
    static const int kColourOfBox[8] = {1, 2, 4, 3, 1, 2, 3, 4};
    static const int kDashOfCorner[3] = {kPenSolid, kPenDot, kPenDash};
    // Each box and its mark take two neighbouring cells. Box 5 gives row 1 and column 2, with its
    // mark in column 2 and the box in column 3; corner box 9 goes to row 4, with the box in column
    // 2 and its line in column 3.
    const int row = b < 8 ? b % 4 : 4, column = b < 8 ? 2 * (b / 4) : 2 * (b - 8);
    if (b < 8) {
      boxes->addWidget(new LegendMark(this, kColourOfBox[b], 0), row, column);
      boxes->addWidget(box, row, column + 1);
    } else {
      boxes->addWidget(box, row, column);
      boxes->addWidget(new LegendMark(this, 0, kDashOfCorner[b - 8]), row, column + 1);
    }
    // Qt sends clicked for the user's clicks but not for setChecked, so DrawPreview can tick the
    // boxes from boxes_ without coming back here.
    connect(box, &QCheckBox::clicked, this, [this, b](bool on) {
      boxes_[b] = on;
      // V-I tables and waveforms never share the chart.
      if (on && b < 4)
        for (int k = 4; k < 8; ++k) boxes_[k] = false;
      if (on && b >= 4 && b < 8)
        for (int k = 0; k < 4; ++k) boxes_[k] = false;
      // Ticking box 5 has cleared 0 to 3 in boxes_ alone; this call brings the controls into line.
      DrawPreview(false);
    });
  }
  preview->addLayout(boxes);
  auto* options = new QHBoxLayout;
  options->addWidget(new QLabel("PWL points", this));
  // The 400 stands only until OnInitDialog writes the remembered number.
  points_ = static_cast<QLineEdit*>(name(new QLineEdit("400", this), kPoints));
  options->addWidget(points_);
  options->addWidget(name(new QCheckBox("Show warnings", this), kShowWarnings));
  options->addWidget(name(new QCheckBox("Repair non-monotonic tables", this), kRepair));
  preview->addLayout(options);
  if (!library) {
    // The corner the component's buffer is made for.
    auto* corners = new QHBoxLayout;
    corners->addWidget(new QLabel("Corner", this));
    for (auto [text, id] : {std::pair{"MIN", kCornerMin}, std::pair{"TYP", kCornerTyp},
                            std::pair{"MAX", kCornerMax}})
      corners->addWidget(name(new QRadioButton(text, this), id));
    corners->addStretch(1);
    preview->addLayout(corners);
  }
  auto* buttons = new QHBoxLayout;
  const std::pair<const char*, int> kLibraryButtons[] = {
      {"Golden Translate", kGolden}, {"Translate", kTranslate}, {"Close", kClose}};
  const std::pair<const char*, int> kComponentButtons[] = {{"OK", kIdOk}, {"Cancel", kIdCancel}};
  using Buttons = std::span<const std::pair<const char*, int>>;
  for (auto [text, id] : library ? Buttons(kLibraryButtons) : Buttons(kComponentButtons)) {
    auto* button = static_cast<QPushButton*>(name(new QPushButton(text, this), id));
    buttons->addWidget(button);
    // A library's buttons go through OnCommand and translating leaves the window open, so several
    // runs are possible. A component's OK translates and closes in one step.
    if (library)
      connect(button, &QPushButton::clicked, this, [this, id = id] { OnCommand(id); });
    else
      connect(button, &QPushButton::clicked, this, [this, id = id] { id == kIdOk ? OnOK() : OnCancel(); });
  }
  preview->addLayout(buttons);
  grid->addLayout(preview, 1, 2, 2, 1);
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(2, 5);

  connect(Item<QPushButton>(kBrowseInput), &QPushButton::clicked, this, [this] { OnCommand(kBrowseInput); });
  if (library)
    connect(Item<QPushButton>(kBrowseOutput), &QPushButton::clicked, this,
            [this] { OnCommand(kBrowseOutput); });
  connect(Item<QPushButton>(kSelectAll), &QPushButton::clicked, this, [this] { OnCommand(kSelectAll); });
  // Qt sends editingFinished on Enter and again when the field loses the focus, changed or not;
  // the comparison with the remembered name keeps the same file from being loaded again.
  connect(input_, &QLineEdit::editingFinished, this, [this] {
    std::string path = input_->text().toStdString();
    // Text of blanks only becomes empty: the first erase then runs to the end, and in the second
    // npos + 1 wraps to 0.
    path.erase(0, path.find_first_not_of(" \t"));
    path.erase(path.find_last_not_of(" \t") + 1);
    if (path == IbisRemembered().inputFile) return;
    IbisRemembered().inputFile = path;
    // A name found in the Library folders shows with its folder.
    if (std::string found = path; !found.empty() && FindFileInPaths(found, kPathLibrary) == 0) {
      input_->setText(Text(found));
      IbisRemembered().inputFile = found;
    }
    LoadIbisFile();
  });
  connect(components_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Clearing the list reports row -1, for which there is no item to read.
    if (filling_ || row < 0) return;
    const std::string name = components_->item(row)->text().toStdString();
    const auto& names = state_.componentNames;
    const auto it = std::find(names.begin(), names.end(), name);
    if (it != names.end()) state_.SelectComponent(static_cast<int>(it - names.begin()));
    FillLists();
  });
  for (int id : {kByPin, kBySignal, kByModel})
    connect(Item<QRadioButton>(id), &QRadioButton::clicked, this, [this, id] { OnCommand(id); });
  connect(selection_, &QListWidget::itemSelectionChanged, this, [this] {
    // While the list is being refilled, its half-built selection would overwrite the marks in
    // state_.selection.
    if (filling_) return;
    for (int i = 0; i < selection_->count(); ++i)
      state_.selection[static_cast<std::size_t>(selection_->item(i)->data(Qt::UserRole).toInt())].selected =
          selection_->item(i)->isSelected();
    RebuildPinList();
  });
  connect(pins_, &QTableWidget::itemSelectionChanged, this, [this] {
    if (filling_) return;
    // Rows stand in the order of pinRows, so the row number is the index. Whole rows are selected,
    // so the cell in column 0 answers for its row.
    for (std::size_t i = 0; i < state_.pinRows.size(); ++i)
      state_.pinRows[i].selected = pins_->item(static_cast<int>(i), 0)->isSelected();
    DrawPreview(true);
  });
  connect(Item<QCheckBox>(kRepair), &QCheckBox::clicked, this, [this] { OnCommand(kRepair); });
}

// Covers a window destroyed without OnOK or OnCancel. After either of them this is a second call,
// which FreeData has to bear.
CIbisTranslatorDlg::~CIbisTranslatorDlg() { state_.FreeData(); }

bool CIbisTranslatorDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const IbisSettings& s = IbisRemembered();
  // The options go into state_ and the controls before the load below, because LoadIbisFile reads
  // the check boxes and FillLists looks up the button of listKind.
  state_.listKind = s.listKind;
  state_.showWarnings = s.showWarnings != 0;
  state_.repairNonMono = s.repairNonMono != 0;
  state_.points = s.points;
  Item<QRadioButton>(s.listKind)->setChecked(true);
  Item<QCheckBox>(kShowWarnings)->setChecked(state_.showWarnings);
  Item<QCheckBox>(kRepair)->setChecked(state_.repairNonMono);
  points_->setText(QString::number(s.points));
  input_->setText(Text(s.inputFile));
  // Without an output field this is component mode, where the remembered corner is ticked; a
  // stored id that matches no button falls back to typical.
  if (output_)
    output_->setText(Text(s.outputFile));
  else if (auto* corner = Item<QRadioButton>(s.cornerRadio))
    corner->setChecked(true);
  else
    Item<QRadioButton>(kCornerTyp)->setChecked(true);
  // setText does not send editingFinished, so the remembered file has to be loaded explicitly.
  if (!s.inputFile.empty())
    LoadIbisFile();
  else
    EnableControls();
  return true;
}

void CIbisTranslatorDlg::LoadIbisFile() {
  state_.showWarnings = Item<QCheckBox>(kShowWarnings)->isChecked();
  state_.repairNonMono = Item<QCheckBox>(kRepair)->isChecked();
  std::string reportPath;
  // The checker's report goes to a scratch file that is deleted once its text is in report_. If
  // none can be created, the standing report path is used and that file is left in place.
  const bool scratch = CreateUniqueTempFile("$IBIS$", ".TMP", reportPath) == 0;
  state_.LoadIbisFile(input_->text().toStdString(), scratch ? reportPath : IbisReportPath(), &report_);
  if (scratch) std::remove(reportPath.c_str());
  std::erase(report_, '\r');
  reportView_->setPlainText(Text(report_));
  // Only a successful load replaces the output name; after a failed one the field keeps what the
  // user had.
  if (state_.data && output_) output_->setText(Text(state_.outputPath));
  FillLists();
}

void CIbisTranslatorDlg::FillLists() {
  // Clearing and selecting send the same signals as the user's clicks, and the handlers would
  // change state_ in the middle of the refill.
  filling_ = true;
  components_->clear();
  for (const std::string& n : state_.componentNames) components_->addItem(Text(n));
  if (state_.selectedComponent >= 0)
    for (int i = 0; i < components_->count(); ++i)
      if (components_->item(i)->text().toStdString() ==
          state_.componentNames[static_cast<std::size_t>(state_.selectedComponent)])
        components_->setCurrentRow(i);
  const char* kinds[3] = {"Pin (%d)", "Signal (%d)", "Model (%d)"};
  for (int k = 0; k < 3; ++k) {
    char text[32];
    std::snprintf(text, sizeof text, kinds[k], state_.counts[k]);
    Item<QRadioButton>(kByPin + k)->setText(text);
  }
  const QString heading = Item<QRadioButton>(state_.listKind)->text();
  // The heading is the caption up to its first space: "Pin (12)" gives "Pin".
  Item<QLabel>(kHeading)->setText(heading.left(heading.indexOf(' ')));
  selection_->clear();
  for (std::size_t i = 0; i < state_.selection.size(); ++i) {
    auto* item = new QListWidgetItem(Text(state_.selection[i].text), selection_);
    // The entry's index in state_.selection travels with the item, and the selection handler uses
    // it to find the entry again.
    item->setData(Qt::UserRole, static_cast<int>(i));
    item->setSelected(state_.selection[i].selected);
    // The refill has left no current item. The kRepair command reads the current one to find the
    // entry again after its reload.
    if (state_.selection[i].selected && !state_.libraryMode) selection_->setCurrentItem(item);
  }
  filling_ = false;
  RebuildPinList();
}

void CIbisTranslatorDlg::RebuildPinList() {
  // Comes first because the rows below are read from state_.pinRows as this call leaves them.
  state_.OnSelectionChange();
  filling_ = true;
  pins_->setUpdatesEnabled(false);
  pins_->setRowCount(static_cast<int>(state_.pinRows.size()));
  for (std::size_t i = 0; i < state_.pinRows.size(); ++i) {
    const IbisPinRow& r = state_.pinRows[i];
    const std::string cells[4] = {r.pin->pin, r.pin->signal, r.model, r.type};
    // The table owns its items and deletes the one that an assigned cell held before.
    for (int c = 0; c < 4; ++c) pins_->setItem(static_cast<int>(i), c, new QTableWidgetItem(Text(cells[c])));
    if (r.selected) pins_->selectRow(static_cast<int>(i));
  }
  SizePinColumns();
  pins_->setUpdatesEnabled(true);
  filling_ = false;
  // Has to come before DrawPreview: it enables Golden Translate for any loaded file, and
  // DrawPreview then narrows that to previews that allow it.
  EnableControls();
  DrawPreview(true);
}

// Pin, Signal, Model and Type take 1, 2, 2 and 2 sevenths of the width.
void CIbisTranslatorDlg::SizePinColumns() {
  // The viewport excludes the vertical scroll bar. With 300 pixels the columns get 42, 85, 85 and
  // 85, and the last one stretches over the 3 left by rounding.
  const int width = pins_->viewport()->width();
  const int sevenths[4] = {1, 2, 2, 2};
  for (int c = 0; c < 4; ++c) pins_->setColumnWidth(c, width * sevenths[c] / 7);
}

void CIbisTranslatorDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  SizePinColumns();
}

// The layout has given the table its real width by the time it is shown, which it had not when
// Build ran.
void CIbisTranslatorDlg::showEvent(QShowEvent* event) {
  CDialog2::showEvent(event);
  SizePinColumns();
}

void CIbisTranslatorDlg::EnableControls() {
  const bool loaded = state_.data != nullptr;
  // The input field and its Browse button are left out so that a file can still be chosen when
  // none is loaded. The null test is for the two Translate buttons, which a component's window
  // lacks.
  for (int id : {kByPin, kBySignal, kByModel, kGolden, kTranslate, kComponents, kPins, kSelection, kPoints})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(loaded);
}

void CIbisTranslatorDlg::DrawPreview(bool rowChanged) {
  if (state_.batch) return;
  // Hands over boxes_ itself, not a copy, so the ticks are shown from boxes_ after the call.
  const IbisPreview p = BuildIbisPreview(state_, boxes_, rowChanged);
  for (int b = 0; b < kIbisPreviewBoxes; ++b) {
    auto* box = Item<QCheckBox>(kIbisPreviewBoxIds[b]);
    box->setText(Text(p.boxText[b]));
    box->setEnabled(p.boxEnabled[b]);
    box->setChecked(boxes_[b]);
  }
  if (QWidget* golden = GetDlgItem(kGolden)) golden->setEnabled(state_.data && p.goldenEnabled);
  // The chart keeps its own copy, so a repaint needs nothing from state_; update only asks for
  // that repaint.
  chart_->preview = p;
  chart_->update();
}

void CIbisTranslatorDlg::Translate(bool golden) {
  if (state_.busy) return;
  state_.golden = golden;
  // Text that is not a number reads as 0 and so becomes 10; 50000 becomes 10000.
  state_.points = std::clamp(points_->text().toInt(), 10, 10000);
  // The buffers' die resistors follow the program's GMIN.
  if (const double gmin = ProgramGmin(); gmin > 0) state_.gmin = gmin;
  // A component's header names the library last written.
  state_.outputPath = output_ ? output_->text().toStdString() : IbisRemembered().outputFile;
  if (!output_)
    for (int id : {kCornerMin, kCornerTyp, kCornerMax})
      if (Item<QRadioButton>(id)->isChecked()) state_.componentCorner = CornerOfRadio(id);
  // Keeps the user from changing the choices or starting another run while this one works.
  setEnabled(false);
  state_.Translate();
  setEnabled(true);
  DrawPreview(false);
}

bool CIbisTranslatorDlg::OnCommand(int id) {
  switch (id) {
    case kBrowseInput: {
      std::string path = input_->text().toStdString();
      if (BrowseForFileOfType(this, 1, path, 10132, "IBIS File", nullptr) == 1 && !path.empty()) {
        input_->setText(Text(path));
        // Remembered before the load, so the field losing its focus later does not load the file a
        // second time.
        IbisRemembered().inputFile = path;
        LoadIbisFile();
      }
      return true;
    }
    case kBrowseOutput: {
      // output_ cannot be null here, since the button behind this command exists in library mode
      // only.
      std::string path = output_->text().toStdString();
      if (RunFileDialog(1, this, nullptr, path, 10132, nullptr, "Library File", 0, nullptr) == 1 &&
          !path.empty())
        output_->setText(Text(path));
      return true;
    }
    case kByPin:
    case kBySignal:
    case kByModel:
      state_.listKind = id;
      IbisRemembered().listKind = id;
      // The entries have to be rebuilt for the new kind before FillLists shows them.
      state_.FillSelectionList();
      FillLists();
      return true;
    case kSelectAll:
      // The marks are set in state_ and shown by one refill, so the pin list is rebuilt once and
      // not for each row.
      for (IbisSelectionEntry& e : state_.selection) e.selected = true;
      FillLists();
      return true;
    case kRepair: {
      // The repair happens while loading: load again and select again.
      const std::string component =
          state_.selectedComponent >= 0
              ? state_.componentNames[static_cast<std::size_t>(state_.selectedComponent)]
              : std::string();
      // Both names are copies, because the load refills the component names and the list they come
      // from.
      const std::string entry = selection_->currentItem() ? selection_->currentItem()->text().toStdString() : "";
      IbisRemembered().repairNonMono = Item<QCheckBox>(kRepair)->isChecked();
      LoadIbisFile();
      const auto& names = state_.componentNames;
      const auto it = std::find(names.begin(), names.end(), component);
      if (it != names.end()) state_.SelectComponent(static_cast<int>(it - names.begin()));
      // The entry the caret was on, and only that one.
      if (std::any_of(state_.selection.begin(), state_.selection.end(),
                      [&](const IbisSelectionEntry& e) { return e.text == entry; }))
        for (IbisSelectionEntry& e : state_.selection) e.selected = e.text == entry;
      FillLists();
      return true;
    }
    case kGolden:
    case kTranslate:
      Translate(id == kGolden);
      return true;
    case kClose:
      OnCancel();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

// Each mode saves only the controls it has, so a library run leaves the remembered corner alone
// and a component run the output file. The input file and list kind are not saved here, as they
// are remembered when they change.
void CIbisTranslatorDlg::Remember() {
  IbisSettings& s = IbisRemembered();
  if (output_) s.outputFile = output_->text().toStdString();
  for (int id : {kCornerMin, kCornerTyp, kCornerMax})
    if (auto* corner = Item<QRadioButton>(id); corner && corner->isChecked()) s.cornerRadio = id;
  s.showWarnings = Item<QCheckBox>(kShowWarnings)->isChecked() ? 1 : 0;
  s.repairNonMono = Item<QCheckBox>(kRepair)->isChecked() ? 1 : 0;
  s.points = std::clamp(points_->text().toInt(), 10, 10000);
}

void CIbisTranslatorDlg::OnOK() {
  if (state_.busy) return;
  // A component takes the translation of its pin and corner with it.
  if (state_.componentMode) Translate(false);
  // The order matters: the translation needs the loaded data, so FreeData comes after it.
  // ResultText is read once the dialog has closed, so FreeData must leave the component texts in
  // place.
  Remember();
  state_.FreeData();
  CDialog2::OnOK();
}

void CIbisTranslatorDlg::OnCancel() {
  // Closing during a run would free the data that the run is still using.
  if (state_.busy) return;
  Remember();
  state_.FreeData();
  CDialog2::OnCancel();
}

}  // namespace orvx
