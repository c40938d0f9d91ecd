/*
 * Builds four preference pages: status bar, error window, automatic saving and palettes. Each
 * remembers the values it opened with and gives them back on Cancel, but they differ in when a
 * change counts. The status bar and error window pages store on OK and then update the live
 * window, so their Cancel acts only after an Apply. The save page stores at each click or
 * keystroke, and the palette page works on a separate edit that is committed on OK or when the
 * page is left; these two restore on Cancel without asking whether Apply was used.
 */
#include "desktop/windows/dialogs/pref_frame_pages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/gui/color_grid.h"
#include "shell/bars/error_lines.h"
#include "shell/prefs/default_records.h"
#include "shell/prefs/preferences_section.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/frame/error_bar.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/dialogs/preference_dialog.h"
#include "desktop/windows/frame/status_bar2.h"

namespace orvx {
namespace {

QCheckBox* NamedCheck(QWidget* page, int id, const char* text) {
  auto* box = new QCheckBox(QString::fromLatin1(text), page);
  // The control id becomes the object name in decimal, which is how Check finds a box again.
  box->setObjectName(QString::number(id));
  return box;
}

// Gives the stored record itself, not a copy, so what is done through the reference acts directly
// on the named font.
FontDesc& StatusBarFontRecord() {
  return NamedColors().fonts[static_cast<std::size_t>(NamedColorIndex("Status Bar Text"))];
}

// The main status bar brought in line with the settings: shown or hidden,
// its font, its panes and the clock.
void ApplyStatusBarSettings() {
  MainStatusBar* status = MainStatus();
  // Without a main status bar the settings just stay stored and there is nothing to update.
  if (!status) return;
  const MainWindowPreferences& m = MainWindowSettings();
  // The pane and timer calls at the end take no arguments, so the new flags have to be in place
  // first.
  status->settings.track = m.statusBarTrack != 0;
  status->settings.clock = m.statusBarShowTime != 0;
  status->settings.threads = m.statusBarThreads != 0;
  status->shown = Settings().statusBarShown;
  if (CStatusBar2* bar = status->Bar()) {
    bar->ApplyFont();
    bar->setVisible(status->shown);
  }
  status->SetStatusPanes();
  status->UpdateModePane();
  status->UpdateThreadsPane();
  status->UpdateClockTimer();
}

void ApplyErrorWindow(bool show) {
  if (CMainFrame* frame = MainFrame())
    if (CErrorBar* errors = frame->Errors()) errors->ShowErrorBar(show);
}

// A palette entry's button: its colour as the page's edit shows it.
class PaletteButton : public QPushButton {
 public:
  PaletteButton(int entry, QWidget* parent) : QPushButton(parent), entry_(entry) {
    setObjectName(QString::number(kPaletteButtonFirst + entry));
    setFixedSize(22, 22);
    // The fixed colours are kept out of the tab order. They can still be clicked, so OnColorButton
    // tests the entry again.
    setFocusPolicy(entry >= kFixedPaletteColors ? Qt::StrongFocus : Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const ColorValue c = PaletteEntryColor(entry_, true);
    // Red is in the low byte, then green, then blue: 0xFF8000 is red 0, green 128, blue 255. The
    // shift binds tighter than the &, so each byte is moved down before it is masked.
    painter.fillRect(rect(), QColor(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                                    static_cast<int>(c >> 16 & 0xFF)));
    painter.setPen(hasFocus() ? Qt::white : Qt::darkGray);
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height. Shrinking it
    // by one keeps the right and bottom edges inside the 22 by 22 button.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  int entry_;
};

}  // namespace

// ---- Status bar

CPrefStatusBarPage::CPrefStatusBarPage() : CFontPage(kPrefStatusBarTemplate, true) {
  SetCaption("Status Bar");
  SetAltPrompt(false);
}

// Gives null for an id that is not on this page, and also while the boxes have not been created.
QCheckBox* CPrefStatusBarPage::Check(int id) const {
  for (QCheckBox* box : checks_)
    if (box && box->objectName().toInt() == id) return box;
  return nullptr;
}

bool CPrefStatusBarPage::OnInitDialog() {
  SetFontRecord(&StatusBarFontRecord(), kFaceFilterAll);
  CFontPage::OnInitDialog();
  const MainWindowPreferences& m = MainWindowSettings();
  saved_[0] = m.statusBarTrack != 0;
  saved_[1] = m.statusBarShowTime != 0;
  saved_[2] = m.statusBarThreads != 0;
  saved_[3] = Settings().statusBarShown;
  checks_[0] = NamedCheck(this, kStatusTrackCheck, "Show the cursor position pane");
  checks_[1] = NamedCheck(this, kStatusClockCheck, "Show the time");
  checks_[2] = NamedCheck(this, kStatusThreadsCheck, "Show the threads pane");
  checks_[3] = NamedCheck(this, kStatusShownCheck, "Status bar");
  // The grid comes from the base page, so it is fetched after the base has been set up. The four
  // boxes go to rows 6 to 9 and the button to row 10; the empty row 11 takes the spare height and
  // keeps the controls at the top.
  auto* grid = qobject_cast<QGridLayout*>(layout());
  auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
  defaults->setObjectName(QString::number(kStatusBarDefaults));
  connect(defaults, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });
  for (int i = 0; i < 4; ++i) {
    checks_[i]->setChecked(saved_[i]);
    // clicked comes from the user alone, not from setChecked, so loading the values does not mark
    // the page as changed.
    connect(checks_[i], &QCheckBox::clicked, this, [this] { setWindowModified(true); });
    if (grid) grid->addWidget(checks_[i], 6 + i, 0, 1, 3);
  }
  if (grid) {
    grid->addWidget(defaults, 10, 0);
    grid->setRowStretch(11, 1);
  }
  return true;
}

// Works from the settings, not from the controls, so OnOK and OnCancel both store their values
// before calling it.
void CPrefStatusBarPage::Apply() {
  ApplyStatusBarSettings();
  if (CPropertySheet2* sheet = GetParentSheet()) FollowStatusBarPreference(*sheet);
}

void CPrefStatusBarPage::OnOK() {
  CFontPage::OnOK();
  MainWindowPreferences& m = MainWindowSettings();
  m.statusBarTrack = checks_[0]->isChecked() ? 1 : 0;
  m.statusBarShowTime = checks_[1]->isChecked() ? 1 : 0;
  m.statusBarThreads = checks_[2]->isChecked() ? 1 : 0;
  Settings().statusBarShown = checks_[3]->isChecked();
  Apply();
}

void CPrefStatusBarPage::OnCancel() {
  // Until an Apply the check boxes have not reached the settings.
  if (!Applied()) return;
  CFontPage::OnCancel();
  MainWindowPreferences& m = MainWindowSettings();
  m.statusBarTrack = saved_[0];
  m.statusBarShowTime = saved_[1];
  m.statusBarThreads = saved_[2];
  Settings().statusBarShown = saved_[3];
  Apply();
}

// The "Status bar" box keeps its state. The other three boxes are changed on the page and wait for
// OnOK.
void CPrefStatusBarPage::OnRestoreDefaults() {
  checks_[0]->setChecked(true);
  checks_[1]->setChecked(false);
  checks_[2]->setChecked(false);
  FontDesc& font = StatusBarFontRecord();
  font.SetDefault();
  UpdateControls();
  // setChecked sends no clicked signal, so the page is marked as changed by hand.
  setWindowModified(true);
}

// ---- Error window

CPrefErrorWindowPage::CPrefErrorWindowPage() : CPropertyPage2(kPrefErrorWindowTemplate, "Error Window") {}

bool CPrefErrorWindowPage::OnInitDialog() {
  const ErrorWindowSettings& s = ErrorWindowOptions();
  bool shown = s.show;
  if (CMainFrame* frame = MainFrame())
    if (CErrorBar* errors = frame->Errors()) shown = errors->IsShown();
  saved_[0] = shown;
  saved_[1] = s.clearOnRun;
  saved_[2] = s.clearOnEdit;
  saved_[3] = s.showHelp;
  auto* column = new QVBoxLayout(this);
  const struct {
    int id;
    const char* text;
  } kChecks[4] = {{1742, "Show the error window"},
                  {1743, "Clear when a run starts"},
                  {1744, "Clear when the circuit is edited"},
                  {1745, "Show help texts"}};
  for (int i = 0; i < 4; ++i) {
    checks_[i] = NamedCheck(this, kChecks[i].id, kChecks[i].text);
    checks_[i]->setChecked(saved_[i]);
    connect(checks_[i], &QCheckBox::clicked, this, [this] { setWindowModified(true); });
    column->addWidget(checks_[i]);
  }
  column->addStretch(1);
  return true;
}

// The three clearing and help options are stored first; the show box goes to the error bar itself
// and is not written to s.show here.
void CPrefErrorWindowPage::OnOK() {
  ErrorWindowSettings& s = ErrorWindowOptions();
  s.clearOnRun = checks_[1]->isChecked();
  s.clearOnEdit = checks_[2]->isChecked();
  s.showHelp = checks_[3]->isChecked();
  ApplyErrorWindow(checks_[0]->isChecked());
}

void CPrefErrorWindowPage::OnCancel() {
  if (!Applied()) return;
  ErrorWindowSettings& s = ErrorWindowOptions();
  s.clearOnRun = saved_[1];
  s.clearOnEdit = saved_[2];
  s.showHelp = saved_[3];
  ApplyErrorWindow(saved_[0]);
}

// ---- Save

CPrefSavePage::CPrefSavePage() : CPropertyPage2(kPrefSaveTemplate, "Save") {}

bool CPrefSavePage::OnInitDialog() {
  const MainWindowPreferences& m = MainWindowSettings();
  // Kept as raw numbers rather than as flags, so Cancel gives back exactly what was stored.
  saved_[0] = m.autoSave;
  saved_[1] = m.autoSaveEvery;
  saved_[2] = m.autoSaveMinutes;
  auto* column = new QVBoxLayout(this);
  autoSave_ = NamedCheck(this, kAutoSaveCheck, "Save the documents automatically before a run");
  every_ = NamedCheck(this, kAutoSaveEveryCheck, "Save the documents every");
  minutes_ = new QLineEdit(QString::number(m.autoSaveMinutes), this);
  minutes_->setObjectName(QString::number(kAutoSaveMinutes));
  autoSave_->setChecked(m.autoSave != 0);
  every_->setChecked(m.autoSaveEvery != 0);
  minutes_->setEnabled(every_->isChecked());
  column->addWidget(autoSave_);
  auto* row = new QHBoxLayout;
  row->addWidget(every_);
  row->addWidget(minutes_);
  row->addWidget(new QLabel(QStringLiteral("minutes"), this));
  row->addStretch(1);
  column->addLayout(row);
  column->addStretch(1);
  // Effective at once, whichever way the dialog closes later.
  connect(autoSave_, &QCheckBox::clicked, this, [this] { TakeControls(); });
  connect(every_, &QCheckBox::clicked, this, [this] { TakeControls(); });
  // textEdited reports typing only, so a text set by the program does not write to the settings.
  connect(minutes_, &QLineEdit::textEdited, this, [this] { TakeControls(); });
  return true;
}

// Runs at each keystroke: typing 15 stores 1 and then 15. Text that is not a number, or an empty
// field, stores 0.
void CPrefSavePage::TakeControls() {
  MainWindowPreferences& m = MainWindowSettings();
  m.autoSave = autoSave_->isChecked() ? 1 : 0;
  m.autoSaveEvery = every_->isChecked() ? 1 : 0;
  m.autoSaveMinutes = minutes_->text().toInt();
  minutes_->setEnabled(every_->isChecked());
}

// Has no Applied() test, because TakeControls may have changed the settings without any Apply.
void CPrefSavePage::OnCancel() {
  MainWindowPreferences& m = MainWindowSettings();
  m.autoSave = saved_[0];
  m.autoSaveEvery = saved_[1];
  m.autoSaveMinutes = saved_[2];
}

// ---- Palettes

CPrefPalettesPage::CPrefPalettesPage() : CPropertyPage2(kPrefPalettesTemplate, "Palettes") {}

// Closes the palette edit however the dialog ended. A page that was never shown has not begun one,
// and editing_ is then false.
CPrefPalettesPage::~CPrefPalettesPage() {
  if (editing_) EndPaletteEdit();
}

bool CPrefPalettesPage::OnInitDialog() {
  // Fills saved_ for Cancel as the edit begins, before any colour can change.
  BeginPaletteEdit(&saved_);
  editing_ = true;
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  for (int i = 0; i < kPaletteSize; ++i) {
    auto* button = new PaletteButton(i, this);
    buttons_[static_cast<std::size_t>(i)] = button;
    // Eight colours to a row: entry 19 goes to row 19 / 8 = 2, column 19 % 8 = 3.
    grid->addWidget(button, i / 8, i % 8);
    connect(button, &QPushButton::clicked, this, [this, i] { OnColorButton(kPaletteButtonFirst + i); });
  }
  column->addLayout(grid);
  auto* reset = new QPushButton(QStringLiteral("Reset"), this);
  reset->setObjectName(QString::number(kPaletteReset));
  connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
  auto* row = new QHBoxLayout;
  row->addWidget(reset);
  row->addStretch(1);
  column->addLayout(row);
  column->addStretch(1);
  return true;
}

void CPrefPalettesPage::OnColorButton(int id) {
  const int entry = id - kPaletteButtonFirst;
  // The first sixteen colours are fixed.
  if (entry < kFixedPaletteColors || entry >= kPaletteSize || !editing_) return;
  ColorValue colour = PaletteEntryColor(entry, true);
  if (!ChooseCustomColor(this, &colour)) return;
  // Changes the edit, not the palette in use. The button holds no colour of its own and reads the
  // entry when it paints, so a repaint is enough.
  SetPaletteEditEntry(entry, colour);
  buttons_[static_cast<std::size_t>(entry)]->update();
  setWindowModified(true);
}

void CPrefPalettesPage::OnReset() {
  if (!editing_) return;
  ResetPaletteEdit();
  for (QPushButton* button : buttons_) button->update();
  setWindowModified(true);
}

// The edit stays open after the commit, so colours can be changed again after an Apply.
void CPrefPalettesPage::OnOK() {
  if (editing_) CommitPaletteEdit();
}

void CPrefPalettesPage::hideEvent(QHideEvent* event) {
  // Leaving the page makes the edited colours the palette, as OK does.
  const CPropertySheet2* sheet = GetParentSheet();
  // Closing the sheet hides the page too. Without the Ended() test, a cancelled dialog would
  // commit the very colours it is dropping.
  if (editing_ && sheet && !sheet->Ended()) CommitPaletteEdit();
  CPropertyPage2::hideEvent(event);
}

// Restores even without an Apply, since switching to another page may already have committed the
// edit.
void CPrefPalettesPage::OnCancel() {
  if (editing_) RestorePaletteEntries(saved_);
}

}  // namespace orvx
