// The migration wizard: four pages over the headless MigrationEngine. Page 1
// the places to search, page 2 the older settings file (searched each time
// the page shows, or browsed for), page 3 the check list of what can be
// carried over with the rule for names that exist already, page 4 what was
// done and the report.
#pragma once

#include <QDialog>
#include <vector>

#include "schematic/library/migration.h"

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace orvx {

class CMigrateSheet : public QDialog {
 public:
  explicit CMigrateSheet(QWidget* parent);
  MigrationEngine& Engine() { return engine_; }
  // Page 3 with the engine's items as they are (showing the page builds them first).
  void ShowItemLines();

 private:
  void ShowPage(int page);
  void OnNext();
  void OnBack();
  void OnSearch();
  void OnBrowse();
  void OnCheckChange(QListWidgetItem* line);
  void ApplyChecks(const std::vector<bool>& checks);
  std::vector<bool> Checks() const;

  MigrationEngine engine_;
  std::vector<InstallationPlace> places_;
  int page_ = 0;
  bool filling_ = false;
  QStackedWidget* pages_;
  QListWidget* placesList_;
  QComboBox* file_;
  QLabel* status_;
  QListWidget* itemsList_;
  QRadioButton* rules_[3];
  QListWidget* doneList_;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* finish_;
  QPushButton* cancel_;
};

// Registers the wizard as the main window's Migrate command.
void InstallMigrationWizard();

}  // namespace orvx
