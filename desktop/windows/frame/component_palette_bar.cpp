#include "desktop/windows/frame/component_palette_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cstdio>

#include "circuit/component_def.h"
#include "core/commands/command_ids.h"
#include "core/resources/resource_texts.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/window_management.h"
#include "schematic/library/component_editor_data.h"
#include "shell/prefs/shortcuts.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/frame/side_panel_bar.h"
#include "desktop/windows/frame/status_bar2.h"

namespace orvx {
namespace {

int WorkAreaHeight(const QWidget* w) {
  const QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().height() : 600;
}

constexpr std::size_t kPaletteTipChars = 99;

int ScrollBarWidth(const QWidget* w) { return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

// The palettes' bold font: the dialog face 12 pixels high, weight 700; a
// system whose language writes with double-byte characters keeps its own
// face (the dialog face has none of them).
QFont PaletteFont() {
  const QLocale::Language language = QLocale::system().language();
  if (language == QLocale::Chinese || language == QLocale::Japanese || language == QLocale::Korean)
    return QApplication::font();
  LogFont font;
  font.lfHeight = -12;
  font.lfWeight = 700;
  font.lfPitchAndFamily = 0x20 | 0x02;  // Swiss family, variable pitch
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "MS Shell Dlg");
  return ToQFont(font, 96);
}

}  // namespace

CComponentPaletteBar::CComponentPaletteBar(QMainWindow* frame, int index)
    : QToolBar(frame), paletteNumber_(index + 1) {
  setObjectName(QString::number(kPaletteBarIdFirst + index));
  setAllowedAreas(Qt::AllToolBarAreas);
  setFloatable(true);
  listBox_ = new QListWidget(this);
  listBox_->setObjectName(QString::number(kPaletteListId));
  comboBox_ = new QComboBox(this);
  comboBox_->setObjectName(QString::number(kPaletteComboId));
  listBox_->setFont(PaletteFont());
  comboBox_->setFont(PaletteFont());
  // The hover prompt follows the cursor without a button held.
  setMouseTracking(true);
  listBox_->viewport()->setMouseTracking(true);
  comboBox_->setMouseTracking(true);
  listBox_->viewport()->installEventFilter(this);
  comboBox_->installEventFilter(this);
  listAction_ = addWidget(listBox_);
  comboAction_ = addWidget(comboBox_);
  const std::array<std::string, 9>& names = Settings().paletteNames;
  state_.title = names[static_cast<std::size_t>(index)].empty() ? std::to_string(paletteNumber_)
                                                                : names[static_cast<std::size_t>(index)];
  state_.hasWindow = true;
  connect(listBox_, &QListWidget::currentRowChanged, this, [this](int row) { Choose(row); });
  // A click on the item already chosen chooses it again.
  connect(listBox_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { Choose(listBox_->row(item)); });
  connect(comboBox_, qOverload<int>(&QComboBox::activated), this, [this](int row) { Choose(row); });
  connect(this, &QToolBar::topLevelChanged, this, [this] { ApplyFormForPlace(); });
  connect(this, &QToolBar::orientationChanged, this, [this] { ApplyFormForPlace(); });
  UpdateTitle();
  // Made on the top dock area: the combo form until it is floated or
  // docked at a side.
  ApplyFormForPlace();
}

PaletteState& CComponentPaletteBar::State() {
  state_.visible = isVisible();
  state_.floating = isFloating();
  state_.itemCount = static_cast<int>(items_.size());
  return state_;
}

void CComponentPaletteBar::SetTitle(const std::string& title) {
  state_.title = title.substr(0, kPaletteTitleChars);
  UpdateTitle();
}

void CComponentPaletteBar::UpdateTitle() {
  setWindowTitle(QString::fromStdString(state_.title));
  // The tip of the palette's list: its name and the shortcut that shows it.
  std::string tip = state_.title;
  AppendCommandShortcut(kPaletteCommands[static_cast<std::size_t>(paletteNumber_ - 1)], tip);
  if (tip.size() > kPaletteTipChars) tip.resize(kPaletteTipChars);
  listBox_->setToolTip(QString::fromStdString(tip));
  comboBox_->setToolTip(QString::fromStdString(tip));
}

int CComponentPaletteBar::Fill() {
  items_ = PaletteComponents(paletteNumber_);
  UpdateTitle();
  const QSignalBlocker blockList(listBox_), blockCombo(comboBox_);
  listBox_->clear();
  comboBox_->clear();
  int widest = 0;
  const QFontMetrics metrics(listBox_->font());
  for (const ComponentDef* def : items_) {
    const QString name = QString::fromStdString(def->name);
    listBox_->addItem(name);
    comboBox_->addItem(name);
    widest = std::max(widest, metrics.horizontalAdvance(name));
  }
  sizes_ = ComputePaletteSizes(widest, metrics.height(), static_cast<int>(items_.size()),
                               WorkAreaHeight(this), ScrollBarWidth(this));
  listBox_->setFixedSize(sizes_.listSize.cx, sizes_.listSize.cy);
  comboBox_->setFixedWidth(sizes_.comboWidth);
  if (items_.empty())
    state_.shownFlag = false;
  else
    ApplyFormForPlace();
  state_.itemCount = static_cast<int>(items_.size());
  return 1;
}

void CComponentPaletteBar::SetComboMode() {
  listMode_ = 0;
  listAction_->setVisible(false);
  comboAction_->setVisible(true);
  const QSignalBlocker block(comboBox_);
  comboBox_->setCurrentIndex(currentIndex_);
}

void CComponentPaletteBar::SetListMode() {
  listMode_ = 1;
  comboAction_->setVisible(false);
  listAction_->setVisible(true);
  const QSignalBlocker block(listBox_);
  listBox_->setCurrentRow(currentIndex_);
}

void CComponentPaletteBar::ApplyFormForPlace() {
  // The current form is applied again too: its control's selection follows
  // the last choice.
  if (!isFloating() && orientation() == Qt::Horizontal)
    SetComboMode();
  else
    SetListMode();
}

void CComponentPaletteBar::Choose(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  CurrentPlacementComp() = items_[static_cast<std::size_t>(index)];
  currentIndex_ = index;
  if (CMDIView* view = GetActiveView()) {
    view->SetToolMode(kCmdComponent);
    if (QWidget* w = dynamic_cast<QWidget*>(view)) w->setFocus();
  }
}

std::string CComponentPaletteBar::HoverPrompt(bool overBarItself, int rowUnderCursor) const {
  if (overBarItself) {
    char buffer[256];
    return std::string(LoadResString(buffer, sizeof buffer, kPalettePromptString)) + " " + state_.title;
  }
  const int index = listMode_ == 0 ? comboBox_->currentIndex() : rowUnderCursor;
  if (index < 0 || index >= static_cast<int>(items_.size())) return {};
  return FormatComponentLabel(items_[static_cast<std::size_t>(index)]).substr(0, 250);
}

void CComponentPaletteBar::ShowHoverPrompt(QWidget* over, QPoint at) {
  MainStatusBar* status = MainStatus();
  if (!status || !status->Usable() || (status->Bar() && status->Bar()->hold[2])) return;
  std::string prompt;
  if (over == this)
    prompt = HoverPrompt(true);
  else if (over == listBox_->viewport())
    prompt = HoverPrompt(false, listBox_->indexAt(at).row());
  else
    prompt = HoverPrompt(false);
  if (!prompt.empty()) status->SetPromptText(prompt);
}

bool CComponentPaletteBar::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) &&
      (watched == listBox_->viewport() || watched == comboBox_)) {
    // Both events carry the cursor's point in the watched widget.
    ShowHoverPrompt(static_cast<QWidget*>(watched),
                    static_cast<QSinglePointEvent*>(event)->position().toPoint());
  }
  return QToolBar::eventFilter(watched, event);
}

bool CComponentPaletteBar::event(QEvent* event) {
  // A move the list or combo box passes up is not over the bar itself.
  if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
    const QWidget* child = childAt(static_cast<QSinglePointEvent*>(event)->position().toPoint());
    if (!child || (child != listBox_ && child != comboBox_ && !listBox_->isAncestorOf(child) &&
                   !comboBox_->isAncestorOf(child)))
      ShowHoverPrompt(this, {});
  }
  return QToolBar::event(event);
}

std::array<CComponentPaletteBar*, kPaletteCount>& ComponentPalettes() {
  static std::array<CComponentPaletteBar*, kPaletteCount> palettes{};
  return palettes;
}

bool CreateComponentPalettes(QMainWindow* frame) {
  for (int i = 0; i < kPaletteCount; ++i) {
    auto* bar = new CComponentPaletteBar(frame, i);
    frame->addToolBar(Qt::TopToolBarArea, bar);
    bar->hide();
    QObject::connect(bar, &QObject::destroyed,
                     [i] { ComponentPalettes()[static_cast<std::size_t>(i)] = nullptr; });
    ComponentPalettes()[static_cast<std::size_t>(i)] = bar;
  }
  return true;
}

void FillComponentPalettes() {
  for (CComponentPaletteBar* bar : ComponentPalettes())
    if (bar) bar->Fill();
}

int PaletteOfCommand(int id) {
  const auto* at = std::find(kPaletteCommands.begin(), kPaletteCommands.end(), id);
  return at == kPaletteCommands.end() ? -1 : static_cast<int>(at - kPaletteCommands.begin());
}

bool OnPaletteCommand(int id) {
  const int palette = PaletteOfCommand(id);
  if (palette < 0) return false;
  CComponentPaletteBar* bar = ComponentPalettes()[static_cast<std::size_t>(palette)];
  if (!bar) return true;
  bar->setVisible(!bar->isVisible());
  bar->State().shownFlag = bar->isVisible();
  return true;
}

PaletteCommandState UpdatePaletteCommand(int id, bool analysisOpen) {
  const int palette = PaletteOfCommand(id);
  if (palette < 0) return {};
  CComponentPaletteBar* bar = ComponentPalettes()[static_cast<std::size_t>(palette)];
  if (!bar) return PaletteCommandUpdate(id, PaletteState{}, analysisOpen);
  return PaletteCommandUpdate(id, bar->State(), analysisOpen);
}

namespace {

void ApplyStates(std::array<PaletteState, kPaletteCount>& states) {
  for (int i = 0; i < kPaletteCount; ++i) {
    CComponentPaletteBar* bar = ComponentPalettes()[static_cast<std::size_t>(i)];
    if (!bar) continue;
    const PaletteState& s = states[static_cast<std::size_t>(i)];
    bar->ListBox()->setEnabled(s.controlsEnabled);
    bar->ComboBox()->setEnabled(s.controlsEnabled);
    if (bar->isVisible() != s.visible) bar->setVisible(s.visible);
    bar->State() = s;
  }
}

std::array<PaletteState, kPaletteCount> CollectStates() {
  std::array<PaletteState, kPaletteCount> states{};
  for (int i = 0; i < kPaletteCount; ++i)
    if (CComponentPaletteBar* bar = ComponentPalettes()[static_cast<std::size_t>(i)])
      states[static_cast<std::size_t>(i)] = bar->State();
  return states;
}

}  // namespace

void HidePaletteBars(int reason) {
  std::array<PaletteState, kPaletteCount> states = CollectStates();
  HideComponentPalettes(reason, states);
  ApplyStates(states);
  HidePanelBar(reason);
}

void RestorePaletteBars(int reason) {
  std::array<PaletteState, kPaletteCount> states = CollectStates();
  RestoreComponentPalettes(reason, states);
  ApplyStates(states);
  RestorePanelBar(reason);
}

void KeepPalettesOnScreen() {
  for (CComponentPaletteBar* bar : ComponentPalettes()) {
    if (!bar || !bar->isVisible() || !bar->isFloating()) continue;
    const QScreen* screen = bar->screen() ? bar->screen() : QGuiApplication::primaryScreen();
    if (!screen) continue;
    const QRect g = bar->frameGeometry(), a = screen->availableGeometry();
    ScreenRect r{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    const ScreenRect w{a.left(), a.top(), a.right() + 1, a.bottom() + 1};
    if (KeepRectOnWorkArea(r, w)) bar->move(r.left, r.top);
  }
}

}  // namespace orvx
