// The documents come before any Qt header (whose "slots" macro they would
// meet).
#include "desktop/plot_view/curve_fit_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <utility>

#include "engine/context/documents.h"
#include "desktop/gui/bmp_button.h"
#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/list_controls.h"
#include "desktop/gui/spin_edit.h"
#include "desktop/gui/style_combos.h"
#include "plots/curvefit/curve_fit.h"
#include "desktop/plot_view/plot_element_dlg.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/plot_view/text_tags.h"

namespace orvx {
namespace {

constexpr int kAddBitmap = 625;
// The fit list keeps an item's address under its own role, while the curve list keeps a record
// index under Qt::UserRole.
constexpr int kItemRole = Qt::UserRole + 1;  // the fit entry's item

// A fit's label carries curveFit data as well, so the object kind is what tells a fit from its
// label.
bool IsFitObject(const PlotGraphicObject& o) {
  return o.curveFit && (o.objectKind == kObjLine || o.objectKind == kObjPolygon);
}

// A zero letter makes %c write the terminating byte itself, so precision 3 without a letter gives
// "3", while 20 with 'g' is clamped and gives "16g".
void SetFormat(FormatSpec& format, int precision, char letter) {
  char text[sizeof format.text];
  std::snprintf(text, sizeof text, "%d%c", std::clamp(precision, 0, 16), letter ? letter : '\0');
  SetFormatSpec(&format, text);
}

// A curve the user can fit: shown and analog.
bool Fittable(const PlotWaveform& c) { return !c.hidden && !c.digital; }

std::string CurveName(const PlotWaveform& c) { return c.expressionText[1]; }

// The look a new fit's line starts with: that of a new line object.
void NewLineLook(CurveFitItem& item) {
  // The temporary object lends its default look and is freed again; if it can't be set up, the
  // item keeps the look it already has.
  PlotGraphicObject line{};
  if (InitPlotGraphicObject(&line) == 0) {
    item.colour = line.lineColour;
    item.flags = static_cast<std::uint16_t>(DefaultObjectFlags(kObjLine) & 0xffff);
    item.style[0] = line.style[0];
    item.style[1] = line.style[1];
  }
  FreePlotGraphicObject(&line);
}


}  // namespace

// ---------------------------------------------------------------- the item

CurveFitItem::CurveFitItem() { SetFormat(format, 3, 0); }

// Curve, document objects, line look and number format stay as they are, so Defaults on an
// existing fit doesn't detach it from its object. The order is set although the type is a line,
// ready for a switch to a polynomial.
void CurveFitItem::SetDefaults() {
  xFrom = xTo = "Auto";
  cutoff = "0";
  threshold = "0.2";
  order = 2;
  fitType = kFitLineRadio;
  showFormula = placeLabel = showRMS = 1;
}

// ---------------------------------------------------------------- the lists

CCurveFitList::CCurveFitList(CCurveFitDlg& dialog, bool fits)
    : COLEDragAndDropListBox(&dialog), dialog_(dialog), fits_(fits) {
  // Both lists share one drag format, and fits_ decides which of them gives data and which takes
  // it.
  format = QString::fromLatin1(kCurveFitDragFormat);
  reorderAllowed = 0;
  setSelectionMode(QAbstractItemView::SingleSelection);
}

// A curve travels as its name and, after the name's zero byte, its index.
QByteArray CCurveFitList::GetDragData(int index) {
  // An empty block means there is nothing to drag, which is how the fit list stays a target only.
  if (fits_ || !item(index)) return {};
  QByteArray block = COLEDragAndDropListBox::GetDragData(index);
  block.append(QByteArray::number(item(index)->data(Qt::UserRole).toInt()));
  return block;
}

// Reads the block GetDragData made: for a name, a zero byte and "4", the text after the zero gives
// curve 4. Without a zero byte, or with text there that isn't a number, ok stays false and the
// drop is refused. The index is checked against the document in OnDropCurve.
bool CCurveFitList::InsertDropped(int index, const QByteArray& block) {
  if (!fits_) return false;
  const qsizetype zero = block.indexOf('\0');
  bool ok = false;
  const int curve = zero < 0 ? -1 : block.mid(zero + 1).toInt(&ok);
  if (!ok || curve < 0) return false;
  dialog_.OnDropCurve(index, curve, BlockText(block).toStdString());
  return true;
}

Qt::DropAction CCurveFitList::GetDropEffect(const QMimeData*, Qt::KeyboardModifiers) {
  return fits_ ? Qt::CopyAction : Qt::IgnoreAction;
}

Qt::DropActions CCurveFitList::GetAllowedEffects(int) { return Qt::CopyAction; }

// ---------------------------------------------------------------- the dialog

CCurveFitDlg::CCurveFitDlg(CPlotViewWnd& window)
    : CDialog2(kCurveFitTemplate, &window), window_(window), doc_(window.view.doc) {}

CCurveFitDlg::~CCurveFitDlg() = default;

// The base class comes first, then the list and button objects take over the places of the
// template's controls. The lists must exist before they are filled, and the selection signal is
// connected before LoadFits selects a row.
bool CCurveFitDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  curves_ = new CCurveFitList(*this, false);
  TakeControlPlace(this, kFitCurveList, curves_);
  fits_ = new CCurveFitList(*this, true);
  TakeControlPlace(this, kFitList, fits_);
  auto* add = new CBmpButton(this);
  TakeControlPlace(this, kFitAddButton, add);
  add->setText("Add");
  add->SetBitmapID(kAddBitmap);
  QObject::connect(add, &QPushButton::clicked, this, [this] { OnCommand(kFitAddButton); });
  if (auto* order = Item<QComboBox>(kFitOrderCombo)) {
    order->setEditable(false);
    order->addItem("Auto", -1);
    for (int k = 1; k <= kMaxCurveFitOrder; ++k) order->addItem(QString::number(k), k);
    QObject::connect(order, &QComboBox::activated, this, [this] { OnCommand(kFitOrderCombo); });
  }
  // textEdited fires for typing but not for setText, so filling the fields from UpdateControls
  // doesn't come back here as a command. Each keystroke is stored in the item at once, which is
  // why changing the selection needs no save of its own.
  for (int id : {kFitXFrom, kFitXTo, kFitCutoff, kFitThreshold})
    if (auto* edit = Item<QLineEdit>(id))
      QObject::connect(edit, &QLineEdit::textEdited, this, [this, id] { OnCommand(id); });
  QObject::connect(fits_, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
  FillCurveList();
  LoadFits();
  // With no fits the current row stays at -1 and no change is signalled, so this call is what
  // disables the controls.
  UpdateControls();
  return true;
}

void CCurveFitDlg::FillCurveList() {
  // The old row is only a fallback: the loop at the end moves to the document's selected curve if
  // it is listed.
  const int keep = curves_->currentRow();
  curves_->clear();
  if (!doc_) return;
  int i = 0;
  for (const PlotWaveform& c : doc_->InUseRecords()) {
    if (Fittable(c)) {
      auto* item = new QListWidgetItem(QString::fromStdString(CurveName(c)));
      item->setData(Qt::UserRole, i);
      curves_->addItem(item);
    }
    // Counts skipped records too, because the stored number is an index into the document's
    // records and not a row. With a digital curve between two analog ones, rows 0 and 1 hold 0 and
    // 2.
    ++i;
  }
  curves_->setCurrentRow(keep >= 0 && keep < curves_->count() ? keep : 0);
  for (int row = 0; row < curves_->count(); ++row)
    if (curves_->item(row)->data(Qt::UserRole).toInt() == doc_->selectedCurve) curves_->setCurrentRow(row);
}

void CCurveFitDlg::LoadFits() {
  if (!doc_) return;
  for (CNode* node = doc_->graphicObjects.head; node; node = node->next) {
    auto& o = *static_cast<PlotGraphicObject*>(node);
    if (!IsFitObject(o) || !doc_->IsLiveObject(o)) continue;
    const PlotWaveform& c = doc_->plotRecords[o.recordIndex];
    // The record index may by now belong to another curve, so the stored id must match too. A fit
    // that fails this gets no entry, and OnOK removes objects no entry keeps.
    if (c.aliasId != o.curveFit->curveId) continue;
    auto item = std::make_unique<CurveFitItem>();
    const PlotCurveFit& f = *o.curveFit;
    item->fit = &o;
    item->label = FindCurveFitLabel(*doc_, o);
    item->curve = o.recordIndex;
    item->xFrom = f.xFrom;
    item->xTo = f.xTo;
    item->cutoff = f.cutoff;
    item->threshold = f.threshold;
    item->order = f.order;
    // The object kind decides the type shown; OnOK maps it back the same way.
    item->fitType = o.objectKind == kObjLine ? kFitLineRadio : kFitPolynomialRadio;
    item->showFormula = f.showFormula;
    item->placeLabel = f.placeLabel;
    item->showRMS = f.showRMS;
    item->colour = o.lineColour;
    item->flags = static_cast<std::uint16_t>(o.flags2 & 0xffff);
    item->style[0] = o.style[0];
    item->style[1] = o.style[1];
    SetFormat(item->format, f.precision, f.formatLetter);
    InsertEntry(fits_->count(), CurveName(c), std::move(item));
  }
  fits_->setCurrentRow(fits_->count() ? 0 : -1);
}

// An out of range row, such as -1 for no selection, has no entry and gives null. The pointer is
// borrowed from items_ and is valid until the entry is deleted or the dialog ends.
CurveFitItem* CCurveFitDlg::ItemAt(int row) const {
  const QListWidgetItem* entry = fits_ ? fits_->item(row) : nullptr;
  return entry ? reinterpret_cast<CurveFitItem*>(entry->data(kItemRole).value<quintptr>()) : nullptr;
}

CurveFitItem* CCurveFitDlg::SelectedItem() const { return fits_ ? ItemAt(fits_->currentRow()) : nullptr; }

void CCurveFitDlg::InsertEntry(int row, const std::string& text, std::unique_ptr<CurveFitItem> item) {
  auto* entry = new QListWidgetItem(QString::fromStdString(text));
  // The entry holds only the address; items_ owns the item. Growing the vector moves the
  // unique_ptrs but not the items, so stored addresses stay good.
  entry->setData(kItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(item.get())));
  items_.push_back(std::move(item));
  // Keeps UpdateControls quiet should the insertion signal a row change. The earlier value is put
  // back instead of false so that a call made while loading doesn't end that state early.
  const bool was = loading_;
  loading_ = true;
  fits_->insertItem(std::clamp(row, 0, fits_->count()), entry);
  loading_ = was;
}

// The caller must have checked that there is a document and that the curve is a valid record
// index.
CurveFitItem* CCurveFitDlg::NewItem(int curve) {
  auto item = std::make_unique<CurveFitItem>();
  item->SetDefaults();
  NewLineLook(*item);
  item->curve = curve;
  CurveFitItem* made = item.get();
  const PlotWaveform& c = doc_->plotRecords[curve];
  const int row = fits_->count();
  InsertEntry(row, CurveName(c), std::move(item));
  return made;
}

void CCurveFitDlg::OnAdd() {
  const QListWidgetItem* curve = curves_->currentItem();
  if (!curve || !doc_) return;
  const int index = curve->data(Qt::UserRole).toInt();
  if (index < 0 || index >= doc_->recordCount) return;
  NewItem(index);
  fits_->setCurrentRow(fits_->count() - 1);
  UpdateControls();
}

void CCurveFitDlg::OnDropCurve(int index, int curve, const std::string& text) {
  if (!doc_ || curve < 0 || curve >= doc_->recordCount) return;
  auto item = std::make_unique<CurveFitItem>();
  item->SetDefaults();
  NewLineLook(*item);
  item->curve = curve;
  // A position outside the list means its end: with three entries, 1 inserts before the second,
  // while -1 and 5 both give row 3.
  const int row = index < 0 || index > fits_->count() ? fits_->count() : index;
  InsertEntry(row, text, std::move(item));
  fits_->setCurrentRow(row);
  UpdateControls();
}

// Only the entry and its item go here. The document's fit and label stay until OK, when no entry
// claims them any more.
void CCurveFitDlg::OnDelete() {
  const int row = fits_->currentRow();
  if (row < 0) return;
  CurveFitItem* item = ItemAt(row);
  // takeItem hands the entry over, so it is deleted here. It can also signal a new current row,
  // which runs UpdateControls, so the item is destroyed only after this.
  delete fits_->takeItem(row);
  std::erase_if(items_, [item](const std::unique_ptr<CurveFitItem>& p) { return p.get() == item; });
  // The same place, else the one before, else the first.
  const int n = fits_->count();
  // Deleting row 2 of three leaves two entries and selects row 1; deleting the only one selects
  // nothing.
  fits_->setCurrentRow(n == 0 ? -1 : std::min(row, n - 1));
  UpdateControls();
}

void CCurveFitDlg::OnDefaults() {
  CurveFitItem* item = SelectedItem();
  if (!item) return;
  item->SetDefaults();
  // The label itself is untouched until OK, so Cancel leaves it in place.
  item->resetPosition = 1;
  UpdateControls();
}

// Works on a temporary line object that carries the item's look into the editor and back. The item
// changes only when the editor reports success, and the temporary is freed either way.
void CCurveFitDlg::OnLineProperties() {
  CurveFitItem* item = SelectedItem();
  if (!item) return;
  PlotGraphicObject line{};
  if (InitPlotGraphicObject(&line) != 0) return;
  line.objectKind = kObjLine;
  line.lineColour = item->colour;
  line.flags2 = item->flags;
  line.style[0] = item->style[0];
  line.style[1] = item->style[1];
  bool ok = false;
  if (editLine) {
    ok = editLine(line);
  } else if (doc_) {
    // The element editor on the line alone: its look, not an object of the
    // plot, so no undo step and nothing redrawn.
    ok = EditPlotElement(*doc_, &line, this, nullptr, nullptr, true);
  }
  if (ok) {
    item->colour = line.lineColour;
    item->flags = static_cast<std::uint16_t>(line.flags2 & 0xffff);
    item->style[0] = line.style[0];
    item->style[1] = line.style[1];
  }
  FreePlotGraphicObject(&line);
}

void CCurveFitDlg::OnNumberFormat() {
  CurveFitItem* item = SelectedItem();
  if (!item) return;
  // The dialog gets the item's format itself, and no control here shows it, so there is nothing to
  // refresh afterwards.
  CSpinEditDlg dialog(this, &item->format);
  dialog.DoModal();
}

bool CCurveFitDlg::OnCommand(int id) {
  switch (id) {
    case kFitAddButton:
      OnAdd();
      return true;
    case kFitDeleteButton:
      OnDelete();
      return true;
    case kFitDefaults:
      OnDefaults();
      return true;
    case kFitLineProperties:
      OnLineProperties();
      return true;
    case kFitNumberFormat:
      OnNumberFormat();
      return true;
    case kFitLineRadio:
    case kFitPolynomialRadio:
      // The two radios are one group.
      if (auto* line = Item<QRadioButton>(kFitLineRadio)) line->setChecked(id == kFitLineRadio);
      if (auto* poly = Item<QRadioButton>(kFitPolynomialRadio)) poly->setChecked(id == kFitPolynomialRadio);
      // The radios must be set before SaveControls, which reads the fit type from them;
      // UpdateControls then enables the fields that belong to the new type.
      [[fallthrough]];
    case kFitXFrom:
    case kFitXTo:
    case kFitCutoff:
    case kFitThreshold:
    case kFitShowFormula:
    case kFitShowRms:
    case kFitPlaceLabel:
    case kFitOrderCombo:
      SaveControls();
      UpdateControls();
      return true;
    default:
      return CDialog2::OnCommand(id);
  }
}

// Without a selected item the texts are emptied, the checks cleared and the controls disabled. The
// loading_ flag stops nested calls, and also keeps SaveControls from storing half-filled controls.
void CCurveFitDlg::UpdateControls() {
  if (loading_) return;
  loading_ = true;
  CurveFitItem* item = SelectedItem();
  auto setText = [this](int id, const std::string& text) {
    // This runs after every keystroke, and setText would move the caret to the end, so a field
    // that already holds the text is left alone.
    if (auto* edit = Item<QLineEdit>(id); edit && edit->text().toStdString() != text)
      edit->setText(QString::fromStdString(text));
  };
  auto setCheck = [this](int id, bool on) {
    if (auto* box = Item<QAbstractButton>(id)) box->setChecked(on);
  };
  setText(kFitXFrom, item ? item->xFrom : "");
  setText(kFitXTo, item ? item->xTo : "");
  setText(kFitCutoff, item ? item->cutoff : "");
  setText(kFitThreshold, item ? item->threshold : "");
  setCheck(kFitShowFormula, item && item->showFormula);
  setCheck(kFitPlaceLabel, item && item->placeLabel);
  setCheck(kFitShowRms, item && item->showRMS);
  setCheck(kFitLineRadio, item && item->fitType == kFitLineRadio);
  setCheck(kFitPolynomialRadio, item && item->fitType == kFitPolynomialRadio);
  const bool polynomial = item && item->fitType == kFitPolynomialRadio;
  if (auto* order = Item<QComboBox>(kFitOrderCombo)) {
    // Shown for a line fit too, so that switching to a polynomial starts
    // from the item's order.
    if (item) order->setCurrentIndex(ComboFindData(order, item->order));
    order->setEnabled(polynomial);
  }
  for (int id : {kFitLineProperties, kFitDeleteButton, kFitLineRadio, kFitPolynomialRadio, kFitDefaults,
                 kFitNumberFormat, kFitXFrom, kFitXTo, kFitShowFormula, kFitPlaceLabel, kFitShowRms})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(item != nullptr);
  for (int id : {kFitCutoff, kFitThreshold})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(polynomial);
  loading_ = false;
}

void CCurveFitDlg::SaveControls() {
  CurveFitItem* item = SelectedItem();
  if (!item || loading_) return;
  auto text = [this](int id) {
    auto* edit = Item<QLineEdit>(id);
    return edit ? edit->text().toStdString() : std::string();
  };
  auto checked = [this](int id) {
    auto* box = Item<QAbstractButton>(id);
    return box && box->isChecked() ? 1 : 0;
  };
  item->xFrom = text(kFitXFrom);
  item->xTo = text(kFitXTo);
  item->cutoff = text(kFitCutoff);
  item->threshold = text(kFitThreshold);
  item->showFormula = checked(kFitShowFormula);
  item->placeLabel = checked(kFitPlaceLabel);
  item->showRMS = checked(kFitShowRms);
  // Anything but a checked polynomial radio counts as a line, so the item always has one of the
  // two types.
  item->fitType = checked(kFitPolynomialRadio) ? kFitPolynomialRadio : kFitLineRadio;
  // A line fit leaves the item's order alone, so the earlier choice is still there when the user
  // returns to a polynomial.
  if (item->fitType == kFitPolynomialRadio)
    if (auto* order = Item<QComboBox>(kFitOrderCombo); order && order->currentIndex() >= 0)
      item->order = static_cast<int>(ComboGetSelData(order));
}

// Turns the entries into document objects by elimination: all objects with fit data are collected,
// each entry takes its own out of the set or makes new ones, and what is left is removed. Only
// settings are stored here; the fits are computed by RunCurveFitDialog after the dialog has
// closed.
void CCurveFitDlg::OnOK() {
  if (!doc_) {
    CDialog2::OnOK();
    return;
  }
  CAPDoc& doc = *doc_;
  // Must come before the first change to the document, so that one undo step covers all the
  // entries.
  doc.SaveUndo(kCurveFitUndoLabel);
  SaveControls();
  // Every fit and label goes unless an entry keeps it.
  std::set<PlotGraphicObject*> marked;
  for (CNode* node = doc.graphicObjects.head; node; node = node->next) {
    auto* o = static_cast<PlotGraphicObject*>(node);
    if (o->curveFit) marked.insert(o);
  }
  // A negative branch, when none is found for the cursor, becomes 0. RunCurveFitDialog works out
  // its branch the same way, so settings and computation agree.
  const int branch = std::max(window_.CursorBranchOf(doc.selectedCurve, 0), 0);
  for (int row = 0; row < fits_->count(); ++row) {
    CurveFitItem* item = ItemAt(row);
    // Skipping the entry leaves its fit and label in the set, so they are removed below.
    if (!item || item->curve < 0 || item->curve >= doc.recordCount) continue;  // its curve is gone
    const PlotWaveform& c = doc.plotRecords[item->curve];
    const int kind = item->fitType == kFitLineRadio ? kObjLine : kObjPolygon;
    // Set membership proves the object is still in the document and not yet claimed by an earlier
    // entry. The test compares addresses without reading through the pointer.
    PlotGraphicObject* fit = item->fit && marked.count(item->fit) ? item->fit : nullptr;
    if (fit) {
      fit->objectKind = kind;
      // The old points belong to the previous settings, and the kind may have changed.
      FreePlotObjectPoints(fit);
    } else {
      fit = doc.NewGraphicObject();
      if (!fit) continue;
      fit->objectKind = kind;
      fit->flags2 = item->flags;
      item->label = nullptr;  // a new fit gets a new label
    }
    if (!fit->curveFit) fit->curveFit = new PlotCurveFit;
    PlotCurveFit& f = *fit->curveFit;
    f.fitKind = kind;
    // LoadFits compares this id with the record's, to recognise the curve when the dialog is
    // opened again.
    f.curveId = c.aliasId;
    f.branch = branch;
    f.xFrom = item->xFrom;
    f.xTo = item->xTo;
    f.cutoff = item->cutoff;
    f.threshold = item->threshold;
    f.order = item->order;
    f.precision = item->format.digits;
    f.formatLetter = item->format.letter;
    f.placeLabel = item->placeLabel;
    f.showFormula = item->showFormula;
    f.showRMS = item->showRMS;
    fit->recordIndex = fit->recordIndex2 = item->curve;
    fit->plotGroup = c.plotGroup;
    fit->panel = window_.view.panel;
    fit->lineColour = item->colour;
    // The item holds only the low 16 flag bits, so the object's upper bits are kept: 0x00030010
    // with item flags 0x0024 gives 0x00030024.
    fit->flags2 = (fit->flags2 & ~0xffffu) | item->flags;
    fit->style[0] = item->style[0];
    fit->style[1] = item->style[1];
    marked.erase(fit);
    item->fit = fit;

    // The fit was already taken out of the set but its label was not, so an existing label is
    // removed with the leftovers.
    if (!item->showFormula && !item->showRMS) continue;  // its label goes
    PlotGraphicObject* label = item->label && marked.count(item->label) ? item->label : nullptr;
    if (!label) {
      label = AddTextTag(doc, "", kUnsetLabelPosition, kUnsetLabelPosition, item->curve, c.plotGroup);
      if (!label) continue;
      label->panel = fit->panel;
    }
    if (item->resetPosition) label->x1 = label->y1 = kUnsetLabelPosition;
    if (!label->curveFit) label->curveFit = new PlotCurveFit;
    PlotCurveFit& l = *label->curveFit;
    // The label repeats the fit's settings, including curve id and branch. The two show flags are
    // cleared after the copy, in the label only; the fit keeps its own.
    l = f;
    l.showFormula = l.showRMS = 0;
    label->recordIndex = item->curve;
    marked.erase(label);
    item->label = label;
  }
  // Runs after the loop because the entries test their objects against this set until the last one
  // is done.
  for (PlotGraphicObject* o : marked) doc.graphicObjects.RemoveAndFree(o);
  if (doc.ownerDoc) doc.ownerDoc->NotifyChanged();
  CDialog2::OnOK();
  // The items go after the base class call, since the list entries still refer to them by address.
  items_.clear();
}

// The edits lived only in the items, so dropping them is all that cancelling takes.
void CCurveFitDlg::OnCancel() {
  CDialog2::OnCancel();
  items_.clear();
}

bool RunCurveFitDialog(CPlotViewWnd& window) {
  CAPDoc* doc = window.view.doc;
  if (!doc) return false;
  CCurveFitDlg dialog(window);
  // Cancel returns before anything is computed or redrawn.
  if (dialog.DoModal() != QDialog::Accepted) return false;
  const int branch = std::max(window.CursorBranchOf(doc->selectedCurve, 0), 0);
  ComputeCurveFits(*doc, branch);
  doc->InvalidateViews(-1, true);
  window.update();
  return true;
}

}  // namespace orvx
