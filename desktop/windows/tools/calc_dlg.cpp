/*
 * Runs the calculator window: widgets only collect text and paint, while the numbers come from the
 * logic record the dialog owns. A command reads all controls into that record, applies the number
 * format, calculates or loads an entry, and then writes the record back to all pages. The graph
 * and surface widgets keep pointers into the same record and paint from it whenever they are
 * repainted. One window at most is registered as open, through a file-level pointer that opening
 * sets and closing or destruction clears. The expression box also builds a right-click menu from
 * the circuit in use and inserts the chosen item into its text.
 */
#include "desktop/windows/tools/calc_dlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/errors/fp_guard.h"
#include "core/report/did_you_know.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_menus.h"
#include "engine/context/run_host.h"
#include "circuit/cir_thread.h"
#include "engine/context/documents.h"
#include "expr/analysis_type.h"
#include "desktop/gui/window_management.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/default_records.h"
#include "desktop/windows/analysis/limits_expression_menu_qt.h"

namespace orvx {
namespace {

// The registered calculator, not owned here: Open sets it, and OnClose, closeEvent and the
// destructor clear it. Open reuses the window while this is set.
CCalcDlg* g_open = nullptr;
// Handed to CDialog2 as the window's rectangle store, and kept between openings because it is
// static. Left and right both at -1 mean that no position exists yet, which OnInitDialog tests.
RectI g_rect{-1, -1, -1, -1};
int g_tipShown = 1;
// The class mask of the expression box's menu (the analysis type's bit is
// added when one is set up).
constexpr int kCalcMenuClasses = 0x100;

// Both conversions go through UTF-8, so text outside ASCII survives the way from a control to the
// logic and back.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Result texts are kept with CR LF; the controls want plain line feeds.
QString ShownText(const std::string& s) {
  // Drops the CR characters and keeps the line feeds, so "1\r\n2" is shown as "1\n2". The stored
  // text is not altered.
  std::string out;
  for (char c : s)
    if (c != '\r') out += c;
  return Q(out);
}

// Setting the text of a line edit moves its cursor to the end and clears its undo history, so a
// field that already holds the text is left alone. A null edit is ignored.
void SetIfChanged(QLineEdit* edit, const std::string& text) {
  if (edit && S(edit->text()) != text) edit->setText(Q(text));
}

// The control id becomes the object name in decimal, for example "17337". Ids repeat across pages:
// both graph pages have 17337, 17338 and 17343, so a name alone does not settle which field is
// meant. RangeEdit chooses by page instead.
QLineEdit* NamedEdit(QWidget* parent, int id) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::number(id));
  return edit;
}

// The Value and Differentiate pages both use this, so two boxes carry the same object name;
// ResultControl tells them apart by page.
QPlainTextEdit* ResultBox(QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(QString::number(kCalcResult));
  box->setReadOnly(true);
  return box;
}

}  // namespace

// ---- expression box ------------------------------------------------------------

CCalcComboBox::CCalcComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // Enter must not add the typed text as a row: row numbers are used as indexes into the dialog's
  // recentEntries_, and an extra row would have no entry there.
  setInsertPolicy(QComboBox::NoInsert);
  setObjectName(QString::number(kCalcExpressionBox));
  lineEdit()->setMaxLength(kCalcExpressionSize);
  // The line edit covers most of the combo and would otherwise show its own cut and paste menu.
  // With this policy the right click passes on to the combo's contextMenuEvent.
  lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
}

// Returns a reference to the member tree, which the next call overwrites. The facts gathered here
// stay in facts_ because InsertMenuCommand needs them together with the tree.
const ExprMenuNode& CCalcComboBox::BuildMenu() {
  // The circuit the calculator evaluates in (the current one, else that of
  // the window the user works in): its nodes and parts as its last
  // generation named them, its definitions and models.
  CThread* context = GetDocThread(GetCurrentCircuitDocument());
  // A schematic window is not itself the document that holds the thread, so its existing run
  // document is looked up; other windows are tried as a CCTDoc. With no active window both casts
  // give null.
  if (!context) {
    CDoc* active = GetActiveDoc();
    if (auto* schematic = dynamic_cast<CCirDoc*>(active))
      context = GetDocThread(ExistingSchematicRunDocument(*schematic));
    else
      context = GetDocThread(dynamic_cast<CCTDoc*>(active));
  }
  facts_ = LimitsCircuitFacts{};
  ReadContextSectionsAndNodes(context, facts_);
  ReadContextParts(context, facts_);
  ReadContextDefinitions(context, facts_);
  ReadContextModels(context, facts_);
  facts_.componentGroups = [context](int group, int* nextId, bool build) {
    return EvaluatorComponentGroup(context, group, nextId, build);
  };
  // Built at each right click: the circuit may have changed, and the id
  // ranges of the menu's word and source groups are shared with the limits
  // dialog's menu, which may have been built in between.
  const int analysis = CurrentAnalysisType();
  // The analysis type is a bit number: type 2 gives 0x100 | 0x4 = 0x104, while a negative type
  // adds no bit and leaves 0x100. The test also avoids a shift by a negative count, which is
  // undefined.
  menu_ = BuildExpressionMenu(facts_, false, false, kCalcMenuClasses | (analysis >= 0 ? 1 << analysis : 0));
  return menu_;
}

// The id is resolved against the tree of the latest BuildMenu, so that call has to come first. The
// chosen item goes into the line edit, with "?" standing for operands still to be filled in.
bool CCalcComboBox::InsertMenuCommand(int id) {
  if (!id || !menu_.Find(id)) return false;
  EditExpressionTarget target(lineEdit(), nullptr);
  DialogExpressionChooser chooser(window(), &menu_, facts_);
  return InsertExpressionItem(id, target, menu_, "?", &chooser);
}

void CCalcComboBox::contextMenuEvent(QContextMenuEvent* event) {
  const ExprMenuNode& tree = BuildMenu();
  if (tree.children.empty()) return;
  QMenu* menu = MakeExpressionQMenu(tree, this);
  // Centred on the cursor.
  const QSize size = menu->sizeHint();
  QAction* chosen = menu->exec(event->globalPos() - QPoint(size.width() / 2, size.height() / 2));
  // The id is read before the menu is deleted, since the action may go with it. A menu dismissed
  // without a choice returns a null action, which becomes 0 and inserts nothing.
  const int id = chosen ? chosen->data().toInt() : 0;
  delete menu;
  if (id) InsertMenuCommand(id);
}

// ---- graph frame and 3D view ---------------------------------------------------------

CCalcGraphFrame::CCalcGraphFrame(const CalcGraphPage* page, QWidget* parent) : QWidget(parent), page_(page) {
  setObjectName(QString::number(kCalcFrame));
  setMinimumSize(120, 80);
}

// Paints one of three states: plain white while nothing is to be shown, the error text, or the
// curve. The error is tested before the curve, so a failed calculation never draws a line.
void CCalcGraphFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect area = rect().adjusted(2, 2, -2, -2);
  p.setClipRect(area);
  p.fillRect(area, Qt::white);
  if (!page_->shown) return;
  p.setPen(Qt::black);
  if (!page_->error.empty()) {
    p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ShownText(page_->error));
    return;
  }
  // The polyline is fitted to the inset area, so it is worked out again at each paint and follows
  // a resize without a new calculation.
  const std::vector<GraphPoint> line =
      GraphPolyline(*page_, area.left(), area.top(), area.right(), area.bottom() - 1);
  // Starting at 1 makes an empty or one-point line draw nothing.
  for (size_t i = 1; i < line.size(); ++i) p.drawLine(line[i - 1].x, line[i - 1].y, line[i].x, line[i].y);
}

CCalcView::CCalcView(const CalcSurfacePage* page, QWidget* parent) : QWidget(parent), page_(page) {
  setObjectName(QString::number(kCalcViewId));
  setAutoFillBackground(false);
}

// Both angles return to 30 degrees. ShowLogic calls this as well, so each calculation or loaded
// entry starts from the standard view.
void CCalcView::ResetView() {
  elevation_ = 30;
  azimuth_ = 30;
  update();
}

// Draws the surface as a parallel projection: each axis is scaled to its own range, the ground
// plane is turned by the azimuth and then tilted by the elevation.
void CCalcView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(Qt::gray);
  // A one-pixel outline reaches one pixel past the width and height of its rectangle, so both are
  // cut by one to keep the right and bottom edges visible.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  const CalcSurface& s = page_->surface;
  // Leaves an empty frame when no surface has been calculated or it was dropped on closing. This
  // test must precede the use of the ranges, the arrays and the valid pointer below.
  if (!s.present || s.gridX < 1) return;
  const double ca = std::cos(azimuth_ * M_PI / 180), sa = std::sin(azimuth_ * M_PI / 180);
  const double ce = std::cos(elevation_ * M_PI / 180), se = std::sin(elevation_ * M_PI / 180);
  const double dx = s.xmax - s.xmin, dy = s.ymax - s.ymin, dz = s.zmax - s.zmin;
  // Maps a range onto -0.5 to 0.5, so the middle of the surface falls on the middle of the widget.
  // A flat range, such as a constant function's z, gives 0 instead of a division by zero.
  auto unit = [](double v, double lo, double d) { return d != 0 ? (v - lo) / d - 0.5 : 0.0; };
  const double scale = 0.55 * std::min(width(), height());
  // Takes column i (x) and row j (y), though the arrays are indexed row first. At 30 and 30
  // degrees in a 400 by 300 widget the scale is 165; the corner where x, y and z are highest has u
  // = v = w = 0.5, giving h = 0.183 and d = 0.683, and lands near (230, 135). Height is subtracted
  // because widget y grows downwards.
  auto project = [&](int i, int j) {
    const double z = std::clamp(s.z[j][i], s.zmin, s.zmax);
    const double u = unit(s.x[i], s.xmin, dx), v = unit(s.y[j], s.ymin, dy), w = unit(z, s.zmin, dz);
    const double h = u * ca - v * sa;
    const double d = u * sa + v * ca;
    return QPointF(width() / 2.0 + scale * h, height() / 2.0 - scale * (w * ce - d * se));
  };
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor(0, 0, 160));
  const auto& valid = *s.valid;
  // gridX counts the intervals, so there is one more point than that; the same count serves both
  // directions.
  const int n = s.gridX + 1;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // Each valid point draws only towards its next column and next row, so no segment is drawn
      // twice. A segment needs both ends valid, which leaves a gap around points without a value.
      if (!valid[j][i]) continue;
      if (i + 1 < n && valid[j][i + 1]) p.drawLine(project(i, j), project(i + 1, j));
      if (j + 1 < n && valid[j + 1][i]) p.drawLine(project(i, j), project(i, j + 1));
    }
}

// ---- pages ----------------------------------------------------------------------------

CCalc1Dlg::CCalc1Dlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(kCalcValueTemplate));
  auto* layout = new QVBoxLayout(this);
  result = ResultBox(this);
  layout->addWidget(result);
}

CCalc2Dlg::CCalc2Dlg(const CalcGraphPage* page, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(kCalcGraphTemplate));
  auto* layout = new QGridLayout(this);
  static constexpr const char* kLabels[] = {"X low", "X high", "Points"};
  static constexpr int kIds[] = {kCalcFirstRange, kCalcFirstRange + 1, kCalcPoints};
  // Label and field pairs fill the columns 0 to 5 of the first row, which is why the frame below
  // spans six columns.
  for (int i = 0; i < 3; ++i) {
    layout->addWidget(new QLabel(kLabels[i], this), 0, 2 * i);
    edits[i] = NamedEdit(this, kIds[i]);
    layout->addWidget(edits[i], 0, 2 * i + 1);
  }
  frame = new CCalcGraphFrame(page, this);
  layout->addWidget(frame, 1, 0, 1, 6);
  layout->setRowStretch(1, 1);
}

CCalc3Dlg::CCalc3Dlg(CalcSurfacePage* page, QWidget* parent) : QWidget(parent), page_(page) {
  setObjectName(QString::number(kCalcSurfaceTemplate));
  auto* layout = new QGridLayout(this);
  static constexpr const char* kLabels[] = {"X low", "X high", "Y low", "Y high",
                                            "Z low", "Z high", "Points"};
  // Two pairs to a row: i = 3, "Y high", has its label in row 1, column 2, its field in column 3
  // and the id 17340. The seventh field, the points, takes the left half of row 3 and leaves the
  // right half to the check box.
  for (int i = 0; i < 7; ++i) {
    layout->addWidget(new QLabel(kLabels[i], this), i / 2, 2 * (i % 2));
    edits[i] = NamedEdit(this, i < 6 ? kCalcFirstRange + i : kCalcPoints);
    layout->addWidget(edits[i], i / 2, 2 * (i % 2) + 1);
  }
  option = new QCheckBox("Colours", this);
  option->setObjectName(QString::number(kCalcOption));
  layout->addWidget(option, 3, 2, 1, 2);
  frame = new QWidget(this);
  frame->setObjectName(QString::number(kCalcFrame));
  frame->setMinimumSize(120, 120);
  layout->addWidget(frame, 4, 0, 1, 4);
  layout->setRowStretch(4, 1);
  // The page handles its check box itself.
  connect(option, &QCheckBox::toggled, this, [this](bool on) { OnToggleOption(on); });
}

// The flag is written to the page record and to the surface already calculated, so the two agree
// without a new calculation.
void CCalc3Dlg::OnToggleOption(bool on) {
  page_->option = on;
  page_->surface.option = on;
  if (view) view->update();
}

void CCalc3Dlg::PlaceView() {
  if (!view) {
    view = new CCalcView(page_, this);
    // The layout hands back the frame's old item, which is ours to free.
    delete layout()->replaceWidget(frame, view);
    // Replacing the frame in the layout does not delete it; it stays a child of the page, and
    // hiding it keeps it from lying over the view.
    frame->hide();
  }
  view->show();
}

CCalcDiffDlg::CCalcDiffDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(kCalcDiffTemplate));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Variable", this));
  variable = NamedEdit(this, kCalcVariable);
  variable->setMaxLength(kCalcVariableSize);
  row->addWidget(variable, 1);
  layout->addLayout(row);
  result = ResultBox(this);
  layout->addWidget(result, 1);
}

// ---- the window ------------------------------------------------------------------------

CCalcDlg::CCalcDlg(QWidget* owner) : CDialog2(&g_rect), logic_(&Defaults().calculator) {
  // Setting a parent without flags would reset the window flags and embed the calculator in its
  // owner. Passing them along with the dialog flag keeps it a window of its own.
  if (owner) setParent(owner, windowFlags() | Qt::Dialog);
  setWindowTitle("Calculator");
  SetHelpContext(kCalcTemplate);
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  expression_ = new CCalcComboBox(this);
  expression_->setMinimumContentsLength(30);
  top->addWidget(expression_, 1);
  auto* calculate = new QPushButton("Calculate", this);
  calculate->setObjectName(QString::number(kCalcCalculate));
  calculate->setDefault(true);
  top->addWidget(calculate);
  layout->addLayout(top);

  samples_ = new QComboBox(this);
  samples_->setObjectName(QString::number(kCalcSampleList));
  samples_->setPlaceholderText("Samples");
  layout->addWidget(samples_);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QString::number(kCalcTabs));
  layout->addWidget(tabs_, 1);

  // The order of the addTab calls is the page numbering: the tab index is stored in logic_.tab and
  // compared with kCalcValue, kCalcGraph2D and the like. The pages are made without a parent
  // because the tab widget takes them over.
  auto* page0 = new CCalc1Dlg;
  valueResult_ = page0->result;
  tabs_->addTab(page0, "Value");
  // The page gets a pointer into logic_, not a copy, so a repaint is enough to show new results.
  auto* page1 = new CCalc2Dlg(&logic_.graph);
  std::copy(page1->edits, page1->edits + 3, graphEdits_);
  graphFrame_ = page1->frame;
  tabs_->addTab(page1, "2D graph");
  surface_ = new CCalc3Dlg(&logic_.surface);
  std::copy(surface_->edits, surface_->edits + 7, surfaceEdits_);
  option_ = surface_->option;
  tabs_->addTab(surface_, "3D graph");
  auto* page3 = new CCalcDiffDlg;
  diffVariable_ = page3->variable;
  diffResult_ = page3->result;
  tabs_->addTab(page3, "Differentiate");

  // The number format of values and axes.
  auto* formatRow = new QHBoxLayout;
  static constexpr const char* kRadioTexts[] = {"E", "Eng", "F", "G"};
  for (int i = 0; i < 4; ++i) {
    auto* radio = new QRadioButton(kRadioTexts[i], this);
    radio->setObjectName(QString::number(kSpinRadioE + i));
    // The clicked signal comes from the user's click and not from setting the button in code, so
    // loading a format into the controls starts no calculation. The ids must follow the order of
    // the texts.
    connect(radio, &QRadioButton::clicked, this, [this, i] { OnCommand(kSpinRadioE + i); });
    formatRow->addWidget(radio);
  }
  formatRow->addWidget(new QLabel("Digits", this));
  auto* digits = new QLineEdit(this);
  digits->setObjectName(QString::number(kSpinDigitEdit));
  digits->setMaximumWidth(40);
  formatRow->addWidget(digits);
  auto* spin = new QSpinBox(this);
  spin->setObjectName(QString::number(kSpinButton));
  spin->setMaximumWidth(20);
  formatRow->addWidget(spin);
  formatRow->addStretch(1);
  auto* close = new QPushButton("Close", this);
  close->setObjectName(QString::number(kCalcClose));
  auto* help = new QPushButton("Help", this);
  help->setObjectName(QString::number(kCalcHelp));
  formatRow->addWidget(close);
  formatRow->addWidget(help);
  layout->addLayout(formatRow);

  connect(calculate, &QPushButton::clicked, this, [this] { OnCommand(kCalcCalculate); });
  connect(close, &QPushButton::clicked, this, [this] { OnCommand(kCalcClose); });
  connect(help, &QPushButton::clicked, this, [this] { OnCommand(kCalcHelp); });
  connect(expression_, &QComboBox::activated, this, [this](int index) { OnRecentSelected(index); });
  connect(samples_, &QComboBox::activated, this, [this](int index) { OnSampleSelected(index); });
  // Connected after the pages are added, since adding the first one already emits currentChanged
  // and OnTabChanged would then run on a half-built window.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
  // textEdited reports typing only; digits written by setText do not come back as a change.
  connect(digits, &QLineEdit::textEdited, this, [this] { OnDigitsChanged(); });
  resize(520, 420);
}

// Also covers a window destroyed with its owner. The comparisons matter because a closed window
// may be deleted later, when Open has already registered a new one.
CCalcDlg::~CCalcDlg() {
  if (g_open == this) g_open = nullptr;
  if (CurrentToolDialog() == this) SetCurrentToolDialog(nullptr);
}

CCalcDlg* CCalcDlg::Current() { return g_open; }

CCalcDlg* CCalcDlg::Open(QWidget* owner) {
  if (g_open) {
    g_open->show();
    g_open->raise();
    g_open->activateWindow();
    return g_open;
  }
  ShowDidYouKnowTip(kCalcTip, &g_tipShown);
  auto* dialog = new CCalcDlg(owner);
  // The window deletes itself once closed, so a caller must not delete the returned pointer or
  // rely on it after closing; Current gives the pointer that is valid now.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  g_open = dialog;
  SetCurrentToolDialog(dialog);
  dialog->Initialize();
  dialog->show();
  return dialog;
}

bool CCalcDlg::OnInitDialog() {
  // A first opening: centred, a quarter of its width wider on each side and
  // half its height taller above and below, inside the virtual screen.
  if (g_rect.left == -1 && g_rect.right == -1) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect virt = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    const int w = width(), h = height();
    RectI r;
    // Worked for a 520 by 420 window on a 1024 by 768 screen centred at (511, 383): left 511 - 260
    // - 130 = 121 and right 901; top 383 - 420 = -37 is raised to 0, and bottom 803 is lowered to
    // 768.
    r.left = virt.center().x() - w / 2 - w / 4;
    r.right = virt.center().x() + w / 2 + w / 4;
    r.top = virt.center().y() - h / 2 - h / 2;
    r.bottom = virt.center().y() + h / 2 + h / 2;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, virt.width());
    r.bottom = std::min(r.bottom, virt.height());
    SetRectStore(&g_rect);
    g_rect = r;
  }
  CDialog2::OnInitDialog();
  // The format controls must be attached before an entry is loaded below, because OnRecentSelected
  // applies the format.
  format_.Attach(this, logic_.Format(), 0);
  FillRecentList();
  {
    const QSignalBlocker block(samples_);
    for (int i = 0; i < kCalcSampleCount; ++i) samples_->addItem(Q(CalcSampleLabel(i)));
    // No row is current, so the box shows its "Samples" placeholder.
    samples_->setCurrentIndex(-1);
  }
  // Opens with the first recent expression loaded. It relies on FillRecentList having filled
  // recentEntries_.
  if (!recentEntries_.empty()) OnRecentSelected(0);
  expression_->setFocus();
  return true;
}

// Rebuilds the rows and the table that leads from a row back to its place in the recent list.
// Empty entries are skipped, so with entries "a", "" and "b" the rows 0 and 1 stand for entries 0
// and 2.
void CCalcDlg::FillRecentList() {
  const QSignalBlocker block(expression_);
  // Clearing the combo also empties its edit field, so the typed text is kept aside and put back
  // when the list turns out to be empty.
  const QString typed = expression_->currentText();
  expression_->clear();
  recentEntries_.clear();
  const CCalcRecentList& list = CalcRecentList();
  for (int i = 0; i < list.count; ++i) {
    if (list.entries[i].expression.empty()) continue;
    expression_->addItem(Q(list.entries[i].expression));
    recentEntries_.push_back(i);
  }
  if (expression_->count() > 0)
    expression_->setCurrentIndex(0);
  else
    expression_->setEditText(typed);
}

QLineEdit* CCalcDlg::RangeEdit(int page, int index) const {
  // The 2D page has no Y or Z fields: indexes 2 to 5 give null, and 6, the points on both pages,
  // is its third field.
  if (page == kCalcGraph2D) return index == 6 ? graphEdits_[2] : (index < 2 ? graphEdits_[index] : nullptr);
  if (page == kCalcGraph3D && index >= 0 && index < 7) return surfaceEdits_[index];
  return nullptr;
}

QPlainTextEdit* CCalcDlg::ResultControl(int page) const {
  return page == kCalcValue ? valueResult_ : page == kCalcDifferentiate ? diffResult_ : nullptr;
}

QWidget* CCalcDlg::GraphFrame() const { return graphFrame_; }

// Reads the fields of all pages, not just the visible one. ShowLogic later writes all of them
// back, so anything typed but not read first would be overwritten by the older record.
void CCalcDlg::ReadControls() {
  logic_.expression = S(expression_->currentText());
  logic_.tab = tabs_->currentIndex();
  logic_.graph.xlow = S(graphEdits_[0]->text());
  logic_.graph.xhigh = S(graphEdits_[1]->text());
  logic_.graph.points = S(graphEdits_[2]->text());
  for (int i = 0; i < 6; ++i) logic_.surface.ranges[i] = S(surfaceEdits_[i]->text());
  logic_.surface.points = S(surfaceEdits_[6]->text());
  logic_.surface.option = option_->isChecked();
  logic_.diff.variable = S(diffVariable_->text());
}

// Writes the whole record to the controls; callers run ReadControls first so that no typing is
// lost.
void CCalcDlg::ShowLogic() {
  // Changing the tab below emits currentChanged; the flag makes OnTabChanged ignore it, since
  // logic_.tab already holds that page.
  loading_ = true;
  FillRecentList();
  // Has to follow FillRecentList, which puts the first recent entry into the edit field.
  expression_->setEditText(Q(logic_.expression));
  SetIfChanged(graphEdits_[0], logic_.graph.xlow);
  SetIfChanged(graphEdits_[1], logic_.graph.xhigh);
  SetIfChanged(graphEdits_[2], logic_.graph.points);
  for (int i = 0; i < 6; ++i) SetIfChanged(surfaceEdits_[i], logic_.surface.ranges[i]);
  SetIfChanged(surfaceEdits_[6], logic_.surface.points);
  SetIfChanged(diffVariable_, logic_.diff.variable);
  valueResult_->setPlainText(ShownText(logic_.value.result));
  diffResult_->setPlainText(ShownText(logic_.diff.result));
  if (tabs_->currentIndex() != logic_.tab) tabs_->setCurrentIndex(logic_.tab);
  // The view is made only once there is a surface to show; until then view_ is null and each use
  // of it is guarded.
  if (logic_.tab == kCalcGraph3D && logic_.surface.surface.present) EnsureView();
  if (view_) {
    view_->ResetView();
    view_->update();
  }
  graphFrame_->update();
  loading_ = false;
}

void CCalcDlg::EnsureView() {
  surface_->PlaceView();
  view_ = surface_->view;
}

void CCalcDlg::OnCalculate() {
  MathGuardScope guard;
  ReadControls();
  // While the format is applied, the flag stops OnDigitsChanged from starting OnFormatChanged,
  // which would call this method again on the Value and Differentiate pages.
  logic_.failed = true;
  format_.Apply();
  logic_.failed = false;
  logic_.Calculate();
  ShowLogic();
  // Typing digits recalculates at each keystroke, so the focus stays in that field; moving it to
  // the expression box would send the next digit there.
  QWidget* digits = GetDlgItem(kSpinDigitEdit);
  if (!digits || !digits->hasFocus()) expression_->setFocus();
}

// The index is a row of the box and is translated through recentEntries_, since rows and list
// places differ once an empty entry was skipped.
void CCalcDlg::OnRecentSelected(int index) {
  if (index < 0 || index >= static_cast<int>(recentEntries_.size())) return;
  MathGuardScope guard;
  ReadControls();
  format_.Apply();
  logic_.LoadRecent(recentEntries_[static_cast<size_t>(index)]);
  ShowLogic();
}

void CCalcDlg::OnSampleSelected(int index) {
  if (index < 0 || index >= kCalcSampleCount) return;
  MathGuardScope guard;
  ReadControls();
  format_.Apply();
  logic_.LoadSample(index);
  {
    const QSignalBlocker block(samples_);
    // The box goes back to its placeholder: it picks a sample to load and does not show which one
    // is in use.
    samples_->setCurrentIndex(-1);
  }
  ShowLogic();
}

void CCalcDlg::OnTabChanged(int index) {
  if (loading_) return;
  logic_.tab = index;
  DrawGraph();
}

void CCalcDlg::DrawGraph() {
  graphFrame_->update();
  if (view_) view_->update();
}

// The graph pages only need a repaint, but the other two show a finished text, which has to be
// calculated again to take on the new format.
void CCalcDlg::OnFormatChanged() {
  format_.Apply();
  const int tab = tabs_->currentIndex();
  if (tab == kCalcGraph2D || tab == kCalcGraph3D) {
    DrawGraph();
  } else {
    OnCalculate();
  }
}

void CCalcDlg::OnDigitsChanged() {
  if (!logic_.failed) OnFormatChanged();
}

void CCalcDlg::OnClose() {
  // The 3D document holds the page's arrays by pointer only.
  logic_.surface.surface = CalcSurface();
  SavePosition();
  // Cleared before the window goes, so that Current and Open no longer hand out a window that is
  // closing.
  if (g_open == this) g_open = nullptr;
  if (CurrentToolDialog() == this) SetCurrentToolDialog(nullptr);
  CloseModeless(true);
}

// Closing from the window frame arrives here instead of through OnCommand, so the surface,
// position and registration are dealt with here too; the current tool dialog is released by the
// destructor.
void CCalcDlg::closeEvent(QCloseEvent* event) {
  logic_.surface.surface = CalcSurface();
  SavePosition();
  if (g_open == this) g_open = nullptr;
  CDialog2::closeEvent(event);
}

bool CCalcDlg::OnCommand(int id) {
  switch (id) {
    case kCalcCalculate:
      OnCalculate();
      return true;
    case kCalcClose:
      OnClose();
      return true;
    case kCalcResetView:
      if (view_) view_->ResetView();
      return true;
    case kSpinRadioE:
    case kSpinRadioE + 1:
    case kSpinRadioE + 2:
    case kSpinRadioG:
      OnFormatChanged();
      return true;
    default:
      // Ids without a case, Help among them, are left to the base dialog, whose answer is passed
      // on.
      return CDialog2::OnCommand(id);
  }
}

}  // namespace orvx
