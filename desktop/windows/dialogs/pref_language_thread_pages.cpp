/*
 * Fills two preference sheet pages with controls built in code and moves their values to and from
 * the program-wide settings. Both pages copy the current settings as they are made, except the
 * shortcut-key choice, which is copied when the controls are built, and Cancel writes these copies
 * back. Some clicks change the live settings before OK is pressed, so Cancel has real work to do
 * even when nothing was applied. On the thread page the controls are loaded from the settings
 * first and enabled or disabled from the settings afterwards, so the order of those calls matters.
 */
#include "desktop/windows/dialogs/pref_language_thread_pages.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <strings.h>

#include "catalog/program_globals.h"
#include "core/folders/folders.h"
#include "shell/prefs/default_records.h"
#include "shell/prefs/language_thread_prefs.h"
#include "shell/settings/settings_file.h"
#include "shell/main_window/language_catalogue.h"
#include "shell/main_window/system_info.h"
#include "desktop/windows/frame/main_frame.h"

namespace orvx {

// ---- Language

CPrefLanguagePage::CPrefLanguagePage()
    : CPropertyPage2(kPrefLanguageTemplate, "Language"), savedLanguage_(GetProgramGlobals().language) {}

// Row 0 is the automatic choice and carries no code; the rows after it keep their language code in
// the item's user data, which is what OnOK reads back.
bool CPrefLanguagePage::OnInitDialog() {
  auto* column = new QVBoxLayout(this);
  column->addWidget(new QLabel(QStringLiteral("Language used at the next start:"), this));
  list_ = new QListWidget(this);
  list_->setObjectName(QString::number(kLanguageList));
  column->addWidget(list_);
  englishKeys_ = new QCheckBox(QStringLiteral("English names for shortcut keys"), this);
  englishKeys_->setObjectName(QString::number(kEnglishKeysCheck));
  englishKeys_->setChecked(Settings().englishShortcutKeys);
  // The check takes effect at once.
  connect(englishKeys_, &QCheckBox::clicked, this, [this] { Settings().englishShortcutKeys = englishKeys_->isChecked(); });
  column->addWidget(englishKeys_);

  list_->addItem(QStringLiteral("<Auto>"));
  // The catalogues are read as text only: nothing in the folder runs.
  const QDir folder(QString::fromStdString(ProgramFolder()));
  std::vector<std::string> names;
  for (const QString& name : folder.entryList({QString::fromLatin1(kCataloguePattern)}, QDir::Files))
    names.push_back(name.toStdString());
  // Owns the texts that read hands out by pointer. A std::map doesn't move its elements when
  // others are added, so earlier pointers stay valid while further files are read.
  std::map<std::string, std::string> texts;
  const auto read = [&](const std::string& name) -> const std::string* {
    QFile file(folder.filePath(QString::fromStdString(name)));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    // At most 1 << 20 bytes (1,048,576) are taken from a file; whatever follows is ignored.
    return &(texts[name] = file.read(1 << 20).toStdString());
  };
  const int codePage = SystemCodePage(LangIdOfLocale(qEnvironmentVariable("LANG").toStdString()));
  for (const LanguageChoice& choice : ListLanguageCatalogues(names, read, codePage)) {
    auto* item = new QListWidgetItem(QString::fromStdString(choice.text), list_);
    item->setData(Qt::UserRole, QString::fromStdString(choice.code));
  }
  const std::string& setting = GetProgramGlobals().language;
  if (IsAutoLanguage(setting)) {
    list_->setCurrentRow(0);
  } else {
    // Starts at 1 to skip the automatic row. The comparison ignores case, so a setting of "DE"
    // finds a row whose code is "de". With no match, no row is chosen here.
    for (int i = 1; i < list_->count(); ++i)
      if (strcasecmp(list_->item(i)->data(Qt::UserRole).toString().toStdString().c_str(), setting.c_str()) == 0) {
        list_->setCurrentRow(i);
        break;
      }
  }
  // Connected after the starting row is set, so that showing the current language doesn't mark the
  // page as changed.
  connect(list_, &QListWidget::currentRowChanged, this, [this] { setWindowModified(true); });
  // Copied before the user can click the check, whose handler writes straight to the settings.
  savedEnglishKeys_ = Settings().englishShortcutKeys;
  return true;
}

void CPrefLanguagePage::OnOK() {
  Settings().englishShortcutKeys = englishKeys_->isChecked();
  const QListWidgetItem* item = list_->currentItem();
  // A row can be current without being selected, for instance when the list merely got the focus.
  // The language setting then stays as it was.
  if (!item || !item->isSelected()) return;
  const int row = list_->row(item);
  const QString code = item->data(Qt::UserRole).toString();
  // Row 0, or a row without a code, is stored as "Auto".
  GetProgramGlobals().language = row > 0 && !code.isEmpty() ? code.toStdString() : "Auto";
}

// Undoes the shortcut-key check too, since a click on it has already changed the setting.
void CPrefLanguagePage::OnCancel() {
  GetProgramGlobals().language = savedLanguage_;
  Settings().englishShortcutKeys = savedEnglishKeys_;
}

// ---- Threads

CPrefThreadPage::CPrefThreadPage() : CPropertyPage2(kPrefThreadTemplate, "Threads"), saved_(ThreadSettings()) {}

bool CPrefThreadPage::OnInitDialog() {
  auto* column = new QVBoxLayout(this);
  useThreads_ = new QCheckBox(QStringLiteral("Use threads"), this);
  useThreads_->setObjectName(QString::number(kUseThreadsCheck));
  column->addWidget(useThreads_);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Number of threads:"), this));
  count_ = new QLineEdit(this);
  count_->setObjectName(QString::number(kThreadCountEdit));
  row->addWidget(count_);
  row->addStretch(1);
  column->addLayout(row);
  extra_ = new QCheckBox(QStringLiteral("Use an extra thread for plotting"), this);
  extra_->setObjectName(QString::number(kExtraThreadCheck));
  column->addWidget(extra_);
  defaults_ = new QPushButton(QStringLiteral("Defaults"), this);
  defaults_->setObjectName(QString::number(kThreadDefaults));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(defaults_);
  buttons->addStretch(1);
  column->addLayout(buttons);
  auto* report = new QLabel(QString::fromStdString(SystemInfo().text), this);
  report->setObjectName(QString::number(kProcessorText));
  report->setWordWrap(true);
  column->addWidget(report);
  column->addStretch(1);
  // The settings are taken first because EnableControls looks at the stored useThreads, not at the
  // check box.
  connect(useThreads_, &QCheckBox::clicked, this, [this] {
    TakeControls();
    EnableControls();
    setWindowModified(true);
  });
  connect(extra_, &QCheckBox::clicked, this, [this] { setWindowModified(true); });
  connect(count_, &QLineEdit::textEdited, this, [this] { setWindowModified(true); });
  connect(defaults_, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });
  LoadControls();
  EnableControls();
  return true;
}

// Setting the controls from code emits neither clicked nor textEdited, so loading doesn't mark the
// page as changed.
void CPrefThreadPage::LoadControls() {
  const ThreadPreferences& s = ThreadSettings();
  useThreads_->setChecked(s.useThreads != 0);
  extra_->setChecked(s.useExtraForPlotting != 0);
  count_->setText(QString::number(s.processorsToUse));
}

void CPrefThreadPage::TakeControls() {
  ThreadPreferences& s = ThreadSettings();
  // Text that isn't a whole number reads as 0 and so becomes 1; with a maximum of 8, an entry of
  // 20 becomes 8. std::clamp needs the maximum to be at least 1.
  s.processorsToUse = std::clamp(count_->text().toInt(), 1, MaxSimulationContexts());
  s.useThreads = useThreads_->isChecked() ? 1 : 0;
  s.useExtraForPlotting = extra_->isChecked() ? 1 : 0;
  count_->setText(QString::number(s.processorsToUse));
}

void CPrefThreadPage::EnableControls() {
  // During a run the contexts are in use: nothing here may change.
  CMainFrame* frame = MainFrame();
  // Without a main frame there is no run to protect, so the controls stay usable.
  const bool idle = !frame || !frame->RunInProgress();
  useThreads_->setEnabled(idle);
  defaults_->setEnabled(idle);
  count_->setEnabled(idle && ThreadSettings().useThreads != 0);
  extra_->setEnabled(idle && ThreadSettings().useThreads != 0);
}

void CPrefThreadPage::OnRestoreDefaults() {
  SetThreadDefaults();
  LoadControls();
  EnableControls();
  // Set by hand, because LoadControls raises none of the signals that would do it.
  setWindowModified(true);
}

// TakeControls comes first so that the clamped count, not the raw text, reaches ApplyThreadCount.
void CPrefThreadPage::OnOK() {
  TakeControls();
  EnableControls();
  ApplyThreadCount(ThreadSettings().processorsToUse, saved_.processorsToUse);
}

void CPrefThreadPage::OnCancel() {
  ThreadSettings() = saved_;
  ApplyThreadCount(ThreadSettings().processorsToUse, saved_.processorsToUse);
}

}  // namespace orvx
