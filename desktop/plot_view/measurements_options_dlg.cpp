// The documents come before any Qt header (whose "slots" macro they would
// meet).
#include "engine/context/documents.h"
#include "desktop/plot_view/measurements_options_dlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>

#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "desktop/gui/file_dialogs.h"
#include "plots/measurements/measurement_options.h"

namespace orvx {
namespace {

constexpr int kMaxTypedName = 259;

// Ties a check box to its field through a member pointer, so one loop can load and store all the
// boxes. A further option needs only its row in the table.
struct CheckBinding {
  int id;
  std::int32_t MeasurementSet::*field;
};
constexpr CheckBinding kChecks[] = {
    {kGeneratePerformanceWorkbook, &MeasurementSet::generatePerformanceWorkbook},
    {kGeneratePerformanceText, &MeasurementSet::generatePerformanceText},
    {kGenerateMeasureWorkbook, &MeasurementSet::generateMeasureWorkbook},
    {kGenerateMeasureText, &MeasurementSet::generateMeasureText},
    {kAutoMeasure, &MeasurementSet::autoMeasure},
};

// Leaving an edit shortens its name.
class FocusOutFilter : public QObject {
 public:
  // The edit is passed as parent and so deletes its filter along with itself.
  FocusOutFilter(QObject* parent, std::function<void()> onLeave) : QObject(parent), onLeave_(std::move(onLeave)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) onLeave_();
    // Returning false lets the edit handle the focus event as well; swallowing it would disturb
    // its own focus handling.
    return false;
  }

 private:
  std::function<void()> onLeave_;
};

// The limit counts QString characters before the conversion to UTF-8, so the result can have more
// bytes than that. A missing edit gives an empty name.
std::string EditText(const CDialog2& dlg, int id) {
  auto* edit = dlg.Item<QLineEdit>(id);
  return edit ? edit->text().left(kMaxTypedName).toStdString() : std::string();
}

// setText moves the cursor and clears the undo history even for an equal text, so an unchanged
// name is left alone.
void SetEditTextIfChanged(const CDialog2& dlg, int id, const std::string& text) {
  auto* edit = dlg.Item<QLineEdit>(id);
  if (edit && edit->text().toStdString() != text) edit->setText(QString::fromStdString(text));
}

}  // namespace

CMeasurementsOptionsDlg::CMeasurementsOptionsDlg(QWidget* parent, FormatSpec* format, CG2DDoc* plot)
    : CDialog2(kMeasurementsOptionsTemplate, parent), format_(format), plot_(plot) {
  if (plot_) PrepareMeasurementOptions(*plot_);
}

bool CMeasurementsOptionsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  spin_.Attach(this, format_, 0);
  spin_.ShowSpec();
  for (int id : {kPerformanceFileEdit, kMeasureFileEdit})
    if (auto* edit = Item<QLineEdit>(id))
      edit->installEventFilter(new FocusOutFilter(edit, [this, id] { ShortenEdit(id); }));
  // The delimiter is stored as a single byte, so one character is all the edit may hold.
  if (auto* other = Item<QLineEdit>(kDelimOtherEdit)) other->setMaxLength(1);
  DoDataExchange(false);
  return true;
}

// Copies from the controls to the measurement set when save is true, and the other way otherwise.
// The delimiter is only shown here; OnOK stores it.
void CMeasurementsOptionsDlg::DoDataExchange(bool save) {
  if (!plot_) return;
  MeasurementSet& set = plot_->measurementSet;
  for (const CheckBinding& b : kChecks)
    if (auto* box = Item<QCheckBox>(b.id)) {
      // The member pointer is taken from b first and then applied to set. Any nonzero field shows
      // as checked, but only 0 or 1 is stored.
      if (save)
        set.*b.field = box->isChecked() ? 1 : 0;
      else
        box->setChecked(set.*b.field != 0);
    }
  if (save) {
    const std::string performance = EditText(*this, kPerformanceFileEdit);
    const std::string measure = EditText(*this, kMeasureFileEdit);
    // Names the user confirmed here may lie anywhere the user chooses.
    set.performanceFileNameFromUser = set.performanceFileNameFromUser || performance != set.performanceFileName;
    set.measureFileNameFromUser = set.measureFileNameFromUser || measure != set.measureFileName;
    // The names are replaced only after the comparisons above, which would otherwise find no
    // difference. The flags stay set once set: changing "a.txt" to "b.txt" raises one, and
    // confirming "b.txt" unchanged later does not clear it.
    set.performanceFileName = performance;
    set.measureFileName = measure;
    return;
  }
  SetEditTextIfChanged(*this, kPerformanceFileEdit, set.performanceFileName);
  SetEditTextIfChanged(*this, kMeasureFileEdit, set.measureFileName);
  const int radio = DelimiterRadio(static_cast<char>(set.delimiter));
  if (auto* button = Item<QRadioButton>(radio)) button->setChecked(true);
  if (radio == kDelimOther)
    SetEditTextIfChanged(*this, kDelimOtherEdit, std::string(1, static_cast<char>(set.delimiter)));
}

bool CMeasurementsOptionsDlg::OnCommand(int id) {
  if (id == kBrowsePerformanceFile) {
    OnBrowsePerformanceFile();
    return true;
  }
  if (id == kBrowseMeasureFile) {
    OnBrowseMeasureFile();
    return true;
  }
  return CDialog2::OnCommand(id);
}

// The edit shows a shortened name, the dialog starts from the full one, and the chosen name is
// shortened again on its way back. Cancelling leaves the edit untouched.
void CMeasurementsOptionsDlg::Browse(int edit) {
  std::string name = ShortenedFileName(EditText(*this, edit));
  // The typed name as a full path starts the dialog (without its own
  // default folder: the search folders of data files are offered).
  if (!name.empty()) FindFileForKind(name, 0, nullptr);
  // Kept in a local because the dialog gets a pointer into it; without any folders it gets null.
  const std::optional<std::string> folders = SearchPathsOfKind(0);
  if (!SaveFileDialog(this, folders ? folders->c_str() : nullptr, name, kMeasurementFileFilter, "Save", 1)) return;
  SetEditTextIfChanged(*this, edit, ShortenedFileName(name));
}

void CMeasurementsOptionsDlg::ShortenEdit(int edit) {
  SetEditTextIfChanged(*this, edit, ShortenedFileName(EditText(*this, edit)));
}

void CMeasurementsOptionsDlg::OnOK() {
  spin_.ReadSpec(format_);
  if (plot_) {
    // Blank applies when no button is checked. The text of the other-delimiter edit is passed
    // along for every choice, and DelimiterOfRadio gets both.
    int radio = kDelimBlank;
    for (int id : {kDelimTab, kDelimSemicolon, kDelimComma, kDelimBlank, kDelimOther})
      if (auto* button = Item<QRadioButton>(id); button && button->isChecked()) radio = id;
    plot_->measurementSet.delimiter =
        static_cast<std::uint8_t>(DelimiterOfRadio(radio, EditText(*this, kDelimOtherEdit)));
    // The controls are read before the base class ends the dialog. Without a plot only the number
    // format is stored.
    DoDataExchange(true);
  }
  CDialog2::OnOK();
}

}  // namespace orvx
