// The Monte Carlo case-circuit dialog (template 342, command 17051): a
// case listing chosen, its cases listed, and for each picked case a copy of
// the analysed circuit opened in a circuit window with that case's values
// and a note saying where it came from. The documents are edited through
// CircuitMcCaseHost.
#pragma once

#include <string>
#include <vector>

#include "engine/analysis/stepping/mc_case_generation.h"
#include "desktop/gui/dialog2.h"

class QLineEdit;
class QListWidget;

namespace orvx {

class CCirDoc;
class CCirHostView;

inline constexpr int kMcCaseDialog = 342;
inline constexpr int kMcCaseBrowse = 1785, kMcCaseSelectAll = 1786, kMcCaseSelectNone = 1787,
                     kMcCaseFile = 1788, kMcCaseList = 1789;
// The file dialog's filter of case listings.
inline constexpr int kMcCaseListingFilter = 10131;

// The case circuits as circuit windows of the desktop: each opened from
// the source file in a window of its own under its new path, its drawn
// parts, text pages and grid texts edited as a user's edit would.
class CircuitMcCaseHost : public McCaseCircuitHost {
 public:
  bool PathTaken(const std::string& path) override;
  bool OpenCaseCircuit(const std::string& source, const std::string& path) override;
  // The drawn circuit is edited itself; the run document generates afresh.
  bool Generates() override { return document_ != nullptr; }
  void AppendModelsText(const std::string& text) override;
  void ClearMonteCarlo() override;
  bool ModelTaken(const std::string& type, const std::string& name) override;
  void RemoveModelStatement(const std::string& type, const std::string& name) override;
  void RemoveDefinition(const std::string& statement) override;
  // The statement on the models page is the model's record.
  void AddModelRecord(const std::string&) override {}
  bool PartModel(const std::string& part, std::string& model) override;
  void SetPartModel(const std::string& part, const std::string& model) override;
  void SetPartValue(const std::string& part, const std::string& value) override;
  void ResetGenerated() override;
  void PlaceNote(const std::string& text) override;

  CCirDoc* Document() const { return document_; }

 private:
  int Section() const;
  CCirDoc* document_ = nullptr;
  CCirHostView* view_ = nullptr;
};

// The open circuit document of that path (compared as the system compares
// names, with the case of the extension ignored); null when none.
CCirDoc* FindOpenCircuit(const std::string& path);

// The circuit a listing belongs to: the open document of the listing's
// name with the extension CIR, else that file (the extension in any case),
// else an open circuit of that file name in another folder, else the file
// found along the program's search folders. open is set when the circuit
// is an open document; path is empty when it is nowhere.
struct McListingCircuit {
  CCirDoc* open = nullptr;
  std::string path;
};
McListingCircuit LocateMcListingCircuit(const std::string& listing);

class CLoadMonteCarloFileDlg : public CDialog2 {
 public:
  explicit CLoadMonteCarloFileDlg(QWidget* parent);
  bool OnCommand(int id) override;
  // Lists the cases of the listing named in 1788 unless it is the one
  // listed last.
  void BuildList();
  // The paths of the case circuits the last OK made.
  const std::vector<std::string>& Made() const { return made_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void UpdateButtons();
  // Makes the case circuits of the selected cases; 0 or the code reported.
  int Generate();
  QLineEdit* file_ = nullptr;
  QListWidget* list_ = nullptr;
  std::string listed_;
  bool built_ = false;
  std::vector<std::string> made_;
};

// The program-wide listing name the dialog starts with.
std::string& McCaseListingName();

}  // namespace orvx
