/*
 * Leads the user through a MigrationEngine, which holds the data while the sheet holds only
 * controls. OnNext moves the current page's input into the engine, and ShowPage fills the page it
 * opens from the engine: places give settings files, a settings file gives items, and the checked
 * items are carried over and listed. During long steps the engine reports back through hooks that
 * repaint single controls. Pages are numbered from 0 in the code, and filling_ mutes the check
 * handler while the code itself changes the item list.
 */
#include "desktop/library_windows/migration_wizard.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/folders/folders.h"
#include "desktop/gui/file_dialogs.h"
#include "schematic/tolerances/tolerance_templates.h"

namespace orvx {
namespace {

// The pair treats engine strings as Latin-1, one byte to one character in each direction.
QString ToQt(const std::string& text) { return QString::fromLatin1(text.c_str()); }
std::string FromQt(const QString& text) { return text.toLatin1().toStdString(); }

// Appends the page to the stack, so the order of the calls fixes the indexes that ShowPage and
// OnNext use. The caller gets the new page's layout through the last parameter.
QWidget* Page(QStackedWidget* stack, const char* title, const char* text, QVBoxLayout*& layout) {
  auto* page = new QWidget;
  layout = new QVBoxLayout(page);
  auto* heading = new QLabel(title);
  QFont font = heading->font();
  font.setBold(true);
  heading->setFont(font);
  layout->addWidget(heading);
  auto* explanation = new QLabel(text);
  explanation->setWordWrap(true);
  layout->addWidget(explanation);
  stack->addWidget(page);
  return page;
}

QPushButton* Button(QBoxLayout* layout, const char* text, int id) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::number(id));
  layout->addWidget(button);
  return button;
}

// The wait cursor over a long step.
struct WaitCursor {
  // Qt stacks override cursors, so each one set needs its own restore; the destructor gives it on
  // every way out of the scope.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A new sheet for each run, so no checks or paths carry over from the last one. True means Finish
// was pressed; the copying itself happened earlier, on leaving the item page.
bool RunSheet() {
  CMigrateSheet sheet(QApplication::activeWindow());
  return sheet.exec() == QDialog::Accepted;
}

}  // namespace

CMigrateSheet::CMigrateSheet(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Migrate");
  auto* layout = new QVBoxLayout(this);
  pages_ = new QStackedWidget;
  layout->addWidget(pages_);
  QVBoxLayout* page = nullptr;

  Page(pages_, "Where to look", "Check the places to search for an older installation.", page);
  placesList_ = new QListWidget;
  placesList_->setObjectName(QString::number(kMigrateList));
  page->addWidget(placesList_);
  // Row i of the list stands for places_[i], and OnNext relies on that, so the list must not be
  // sorted or filtered.
  places_ = GetInstallationSource().Places();
  for (const InstallationPlace& place : places_) {
    auto* line = new QListWidgetItem(ToQt(place.name), placesList_);
    line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
    line->setCheckState(Qt::Unchecked);
  }

  Page(pages_, "Older settings file",
       "Choose the settings file (orvx.dat) of the installation to take settings and files from.", page);
  file_ = new QComboBox;
  file_->setEditable(true);
  file_->setObjectName(QString::number(kMigrateFileCombo));
  file_->lineEdit()->setObjectName("migrateFileEdit");
  page->addWidget(file_);
  auto* row = new QHBoxLayout;
  QPushButton* search = Button(row, "Search", kMigrateSearch);
  QPushButton* browse = Button(row, "Browse...", kMigrateBrowse);
  row->addStretch();
  page->addLayout(row);
  status_ = new QLabel;
  status_->setObjectName(QString::number(kMigrateStatus));
  page->addWidget(status_);
  page->addStretch();
  connect(search, &QPushButton::clicked, this, [this] { OnSearch(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });

  Page(pages_, "What to carry over",
       "Check what to take over into this installation. Files of the older installation are copied, never moved.",
       page);
  itemsList_ = new QListWidget;
  itemsList_->setObjectName(QString::number(kMigrateList));
  page->addWidget(itemsList_);
  auto* checks = new QHBoxLayout;
  QPushButton* all = Button(checks, "Check All", kMigrateCheckAll);
  QPushButton* none = Button(checks, "Clear All", kMigrateUncheckAll);
  checks->addStretch();
  page->addLayout(checks);
  auto* group = new QGroupBox("Duplicates");
  group->setObjectName(QString::number(kMigrateRuleLabel));
  auto* rules = new QVBoxLayout(group);
  const DuplicateRule kinds[3] = {DuplicateRule::Overwrite, DuplicateRule::KeepExisting, DuplicateRule::AddRenamed};
  for (int i = 0; i < 3; ++i) {
    rules_[i] = new QRadioButton(DuplicateRuleText(kinds[i]));
    // The object name carries the rule's enum value, and OnNext converts it back with toInt; it
    // must stay a plain number.
    rules_[i]->setObjectName(QString::number(static_cast<int>(kinds[i])));
    rules->addWidget(rules_[i]);
  }
  rules_[1]->setChecked(true);
  page->addWidget(group);
  // The engine works on a copy of the checks and ApplyChecks puts the outcome back in one go,
  // without a handler call for each line.
  connect(all, &QPushButton::clicked, this, [this] {
    std::vector<bool> c = Checks();
    engine_.CheckAll(c);
    ApplyChecks(c);
  });
  connect(none, &QPushButton::clicked, this, [this] {
    std::vector<bool> c = Checks();
    MigrationEngine::UncheckAll(c);
    ApplyChecks(c);
  });
  // itemChanged also fires for changes of text and flags and for those made by code, hence the
  // filling_ guard wherever lines are written.
  connect(itemsList_, &QListWidget::itemChanged, this, [this](QListWidgetItem* line) { OnCheckChange(line); });

  Page(pages_, "Done", "What was carried over:", page);
  doneList_ = new QListWidget;
  doneList_->setObjectName(QString::number(kMigrateList));
  page->addWidget(doneList_);
  auto* reportRow = new QHBoxLayout;
  QPushButton* report = Button(reportRow, "Report", kMigrateReport);
  reportRow->addStretch();
  page->addLayout(reportRow);
  connect(report, &QPushButton::clicked, this, [this] { engine_.WriteReport(this); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  back_ = new QPushButton("< Back");
  next_ = new QPushButton("Next >");
  finish_ = new QPushButton("Finish");
  cancel_ = new QPushButton("Cancel");
  for (QPushButton* b : {back_, next_, finish_, cancel_}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(back_, &QPushButton::clicked, this, [this] { OnBack(); });
  connect(next_, &QPushButton::clicked, this, [this] { OnNext(); });
  connect(finish_, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });

  // The hooks capture this, which holds because engine_ is a member and does not outlive the
  // sheet. They call repaint and not update, since the event loop does not run during a long step
  // and a queued paint would show only at its end.
  engine_.hooks.status = [this](const std::string& text) {
    status_->setText(ToQt(text));
    status_->repaint();
  };
  engine_.hooks.refreshLine = [this](int line) {
    // The engine's line number is the list row; a number outside the list gives null and is
    // ignored.
    if (QListWidgetItem* item = itemsList_->item(line)) {
      filling_ = true;
      item->setText(ToQt(engine_.DescribeItem(line, true)));
      item->setCheckState(Qt::Checked);
      filling_ = false;
      itemsList_->repaint();
    }
  };
  engine_.hooks.mergeTolerances = [](const std::string& older, std::vector<std::string>* log) {
    return MergeToleranceTemplates(older, log);
  };
  resize(560, 420);
  // Comes last because ShowPage touches all four buttons and the page stack.
  ShowPage(0);
}

void CMigrateSheet::ShowPage(int page) {
  page_ = page;
  pages_->setCurrentIndex(page);
  back_->setEnabled(page > 0);
  next_->setEnabled(page < 3);
  finish_->setEnabled(page == 3);
  cancel_->setVisible(page < 3);
  // The zero timer lets the event loop go round first, so the page is shown before the search
  // holds it up.
  if (page == 1) QTimer::singleShot(0, this, [this] { OnSearch(); });
  if (page == 2) {
    WaitCursor wait;
    // Items are built anew each time this page opens, also on Back from the last page. The older
    // settings have been read by then, as OnNext comes here only after that succeeded.
    engine_.BuildItems();
    ShowItemLines();
  }
  if (page == 3) {
    doneList_->clear();
    for (const std::string& line : engine_.FinishedLines()) doneList_->addItem(ToQt(line));
  }
}

void CMigrateSheet::OnSearch() {
  WaitCursor wait;
  file_->clear();
  for (const std::string& path : engine_.Search()) file_->addItem(ToQt(path));
}

void CMigrateSheet::OnBrowse() {
  // The path goes in as the dialog's starting value and comes back as the choice. After a
  // cancelled dialog the combo keeps its text.
  std::string path = FromQt(file_->currentText());
  const std::string folder = ProgramFolder();
  if (RunFileDialog(1, this, folder.c_str(), path, kSettingsFileFilter, nullptr, "Load orvx.dat", 0, nullptr) &&
      !path.empty())
    file_->setEditText(ToQt(path));
}

void CMigrateSheet::OnNext() {
  switch (page_) {
    case 0:
      // Emptied first, so that Back and Next again do not add the same folders twice. With rows 0
      // and 2 checked, the folders of places_[0] and places_[2] go in.
      engine_.selectedPlaces.clear();
      for (int i = 0; i < placesList_->count(); ++i)
        if (placesList_->item(i)->checkState() == Qt::Checked)
          engine_.selectedPlaces.push_back(places_[static_cast<std::size_t>(i)].folder);
      ShowPage(1);
      return;
    case 1:
      // Any other code keeps the user on this page, so another file can be tried.
      if (engine_.ReadOlderSettings(FromQt(file_->currentText())) == 0) ShowPage(2);
      return;
    case 2: {
      WaitCursor wait;
      for (int i = 0; i < 3; ++i)
        if (rules_[i]->isChecked()) engine_.rule = static_cast<DuplicateRule>(rules_[i]->objectName().toInt());
      // Copied before the work begins, because the refreshLine hook sets check marks in the list
      // while CarryOver runs.
      const std::vector<bool> checks = Checks();
      engine_.CarryOver(checks);
      ShowPage(3);
      return;
    }
    default: return;
  }
}

void CMigrateSheet::OnBack() {
  if (page_ > 0) ShowPage(page_ - 1);
}

void CMigrateSheet::ShowItemLines() {
  // A direct call while another page shows switches pages by hand, since ShowPage(2) would rebuild
  // the items. When ShowPage is the caller, page_ is already 2 and this is skipped.
  if (page_ != 2) {
    page_ = 2;
    pages_->setCurrentIndex(2);
    back_->setEnabled(true);
    next_->setEnabled(true);
    finish_->setEnabled(false);
    cancel_->setVisible(true);
  }
  filling_ = true;
  itemsList_->clear();
  // One line for each item and in the same order: Checks, CheckChanged and the refreshLine hook
  // all take the row as the item index.
  for (std::size_t i = 0; i < engine_.items.size(); ++i) {
    const MigrationItem& item = engine_.items[i];
    auto* line = new QListWidgetItem(ToQt(engine_.DescribeItem(static_cast<int>(i), false)), itemsList_);
    line->setData(Qt::UserRole, static_cast<int>(i));
    Qt::ItemFlags flags = line->flags() | Qt::ItemIsUserCheckable;
    // Such lines are greyed and cannot be toggled, but their check state still counts in what
    // Checks returns.
    if (item.kind == -1 || item.error) flags &= ~Qt::ItemIsEnabled;
    line->setFlags(flags);
    line->setCheckState(item.selected ? Qt::Checked : Qt::Unchecked);
  }
  filling_ = false;
}

std::vector<bool> CMigrateSheet::Checks() const {
  std::vector<bool> checks(static_cast<std::size_t>(itemsList_->count()));
  for (int i = 0; i < itemsList_->count(); ++i)
    checks[static_cast<std::size_t>(i)] = itemsList_->item(i)->checkState() == Qt::Checked;
  return checks;
}

// Needs one entry for each row, as Checks delivers.
void CMigrateSheet::ApplyChecks(const std::vector<bool>& checks) {
  filling_ = true;
  for (int i = 0; i < itemsList_->count(); ++i)
    itemsList_->item(i)->setCheckState(checks[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
  filling_ = false;
}

// The engine may change other lines as a result of this one, so the whole set is written back. The
// guard stops that writing from calling this handler again.
void CMigrateSheet::OnCheckChange(QListWidgetItem* line) {
  if (filling_ || page_ != 2) return;
  std::vector<bool> checks = Checks();
  engine_.CheckChanged(checks, itemsList_->row(line));
  ApplyChecks(checks);
}

void InstallMigrationWizard() { SetMigrationWizardRunner(RunSheet); }

}  // namespace orvx
