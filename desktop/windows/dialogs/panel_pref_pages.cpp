/*
 * Two preference pages, one for the side panel and one for the window tabs, each editing a shared
 * settings object. OnInitDialog builds the controls and keeps a copy of the settings, and user
 * changes mark the page as modified. OnOK writes the controls into the live settings and updates
 * the display. OnCancel puts the copy back when the page had been applied.
 */
#include "desktop/windows/dialogs/panel_pref_pages.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/analysis/documents/run_lifecycle.h"
#include "shell/bars/side_panels.h"
#include "desktop/windows/frame/document_tab_strip.h"
#include "desktop/windows/frame/side_panel_bar.h"

namespace orvx {
namespace {

// Returns the control with its own type, so that creating, naming and storing it fit in one
// statement.
template <class Control>
Control* Named(Control* control, int id) {
  control->setObjectName(QString::number(id));
  return control;
}

}  // namespace

CPrefPanelPage::CPrefPanelPage() : CPropertyPage2(kPrefPanelTemplate, "Panel") {}

bool CPrefPanelPage::OnInitDialog() {
  const PanelSettings& s = GetPanelSettings();
  // In analysis mode the panel is the analysis's: the page only shows it.
  analysisMode_ = CurrentAnalysis().currentKind >= 0;
  saved_ = s;
  auto* column = new QVBoxLayout(this);
  show_ = Named(new QCheckBox(QStringLiteral("Show the panel"), this), 1733);
  show_->setChecked(s.show != 0);
  column->addWidget(show_);
  auto* position = new QGroupBox(QStringLiteral("Tabs"), this);
  auto* positionColumn = new QVBoxLayout(position);
  const char* names[4] = {"Left", "Right", "Top", "Bottom"};
  // The loop index is the stored position code and also the offset of the id: Left is 0 with id
  // 1729, Bottom is 3 with id 1732.
  for (int p = 0; p < 4; ++p) {
    positions_[p] = Named(new QRadioButton(QString::fromLatin1(names[p]), position), 1729 + p);
    positions_[p]->setChecked(s.position == p);
    positionColumn->addWidget(positions_[p]);
  }
  column->addWidget(position);
  singleExpand_ = Named(new QCheckBox(QStringLiteral("Single expand"), this), 1728);
  singleExpand_->setChecked(s.singleExpand != 0);
  column->addWidget(singleExpand_);
  tabs_ = Named(new QListWidget(this), 1734);
  for (std::size_t row = 0; row < 4; ++row) {
    // Passing the list as parent appends the item, so list row and index in tabFlags agree; OnOK
    // reads them back by that index.
    auto* item = new QListWidgetItem(QString::fromStdString(PanelTabTable()[row].caption), tabs_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(s.tabFlags[row] ? Qt::Checked : Qt::Unchecked);
  }
  column->addWidget(tabs_);
  column->addStretch(1);
  // The early return also skips the connections below, so a page that only shows the settings is
  // never marked as modified by them.
  if (analysisMode_) {
    for (QWidget* control : findChildren<QWidget*>()) control->setEnabled(false);
    return true;
  }
  // Connected after the controls are filled: itemChanged also fires when code sets a check state,
  // so connecting earlier would mark the page as modified on opening.
  const auto changed = [this] { setWindowModified(true); };
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) connect(button, &QAbstractButton::clicked, this, changed);
  connect(tabs_, &QListWidget::itemChanged, this, changed);
  return true;
}

void CPrefPanelPage::OnCancel() {
  // Without an Apply the live settings were never written by this page, and in analysis mode OnOK
  // writes nothing, so there is nothing to put back.
  if (!Applied() || analysisMode_) return;
  GetPanelSettings() = saved_;
  ShowPanelTabs(saved_.show);
}

void CPrefPanelPage::OnOK() {
  if (analysisMode_) return;
  PanelSettings& s = GetPanelSettings();
  bool any = false;
  for (int row = 0; row < 4; ++row) {
    s.tabFlags[static_cast<std::size_t>(row)] = tabs_->item(row)->checkState() == Qt::Checked;
    any = any || s.tabFlags[static_cast<std::size_t>(row)];
  }
  for (int p = 0; p < 4; ++p)
    if (positions_[p]->isChecked()) s.position = p;
  s.show = show_->isChecked();
  s.singleExpand = singleExpand_->isChecked();
  // With no tab checked the panel is hidden, yet s.show keeps the user's choice. For example, a
  // checked show box with four cleared tabs stores 1 and passes 0.
  ShowPanelTabs(any ? s.show : 0);
}

CPrefWindowTabPage::CPrefWindowTabPage() : CPropertyPage2(kPrefWindowTabTemplate, "Window Tabs") {}

bool CPrefWindowTabPage::OnInitDialog() {
  saved_ = GetDocumentTabSettings();
  auto* column = new QVBoxLayout(this);
  show_ = Named(new QCheckBox(QStringLiteral("Show the window tabs"), this), 1735);
  show_->setChecked(saved_.show);
  column->addWidget(show_);
  // Radio buttons exclude each other within one parent, so position and style need separate group
  // boxes; in a shared one, choosing a style would clear the position.
  auto* position = new QGroupBox(QStringLiteral("Position"), this);
  auto* positionColumn = new QVBoxLayout(position);
  // A stored position other than kTabsPosTop checks Bottom, and a stored style other than
  // kTabsStyleButtons checks Tabs, so each group opens with one choice made.
  top_ = Named(new QRadioButton(QStringLiteral("Top"), position), kTabsPosTop);
  bottom_ = Named(new QRadioButton(QStringLiteral("Bottom"), position), kTabsPosBottom);
  (saved_.pos == kTabsPosTop ? top_ : bottom_)->setChecked(true);
  positionColumn->addWidget(top_);
  positionColumn->addWidget(bottom_);
  column->addWidget(position);
  auto* style = new QGroupBox(QStringLiteral("Style"), this);
  auto* styleColumn = new QVBoxLayout(style);
  tabsStyle_ = Named(new QRadioButton(QStringLiteral("Tabs"), style), kTabsStyleTabs);
  buttonsStyle_ = Named(new QRadioButton(QStringLiteral("Buttons"), style), kTabsStyleButtons);
  (saved_.style == kTabsStyleButtons ? buttonsStyle_ : tabsStyle_)->setChecked(true);
  styleColumn->addWidget(tabsStyle_);
  styleColumn->addWidget(buttonsStyle_);
  column->addWidget(style);
  fullPaths_ = Named(new QCheckBox(QStringLiteral("Show full paths"), this), 1740);
  fullPaths_->setChecked(saved_.showFullPaths);
  icons_ = Named(new QCheckBox(QStringLiteral("Show icons"), this), 1741);
  icons_->setChecked(saved_.showIcons);
  column->addWidget(fullPaths_);
  column->addWidget(icons_);
  column->addStretch(1);
  // Every control on this page is a button, so clicked covers all changes, and setting them from
  // code above raised no such signal.
  for (QAbstractButton* button : findChildren<QAbstractButton*>())
    connect(button, &QAbstractButton::clicked, this, [this] { setWindowModified(true); });
  return true;
}

void CPrefWindowTabPage::OnOK() {
  DocumentTabSettings& s = GetDocumentTabSettings();
  s.show = show_->isChecked();
  // The unchecked case falls to the other value, so position and style each get one of their two
  // codes.
  s.pos = top_->isChecked() ? kTabsPosTop : kTabsPosBottom;
  s.style = buttonsStyle_->isChecked() ? kTabsStyleButtons : kTabsStyleTabs;
  s.showFullPaths = fullPaths_->isChecked();
  s.showIcons = icons_->isChecked();
  // The new values must be in the shared settings before these calls, which take no settings from
  // the page.
  RefreshDocumentTabs(0);
  ApplyDocumentTabSettings();
  // The labels follow a new full-path choice at once.
  if (DocumentTabHost* host = TheDocumentTabHost(); host && host->Strip()) host->Strip()->Rebuild();
}

void CPrefWindowTabPage::OnCancel() {
  // Only what Apply made live is put back.
  if (!Initialised() || !Applied()) return;
  // The whole copy taken at opening is restored and then applied, so the display goes back along
  // with the values.
  GetDocumentTabSettings() = saved_;
  ApplyDocumentTabSettings();
}

}  // namespace orvx
