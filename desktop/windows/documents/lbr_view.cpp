/*
 * Shows a model library as a window with a type selector, a list of the type's models and a grid
 * of parameter cells that scrolls by rows. The models live in the library of CLBRFileDoc; the view
 * keeps the current type, the model's index within it and the scroll row, and fills its controls
 * from the library. Edits go back when a field loses the focus: eventFilter calls the Store
 * methods, which mark the document changed. filling_ is set while code writes to the controls, so
 * that their signals and focus changes are not taken for the user's. After a change of type the
 * order is Layout, FillList, SelectModel, UpdateScrollRange, as the later steps use what the
 * earlier ones set.
 */
#include "desktop/windows/documents/lbr_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "catalog/model_value_check.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/files/document_files.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/utilities/small_dialogs.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/virtual_keys.h"
#include "schematic/textwindow/open_text_document.h"
#include "tools/models/library_text.h"
#include "shell/documents/document_factory.h"
#include "desktop/windows/dialogs/find_model_parameter_dlg.h"
#include "desktop/windows/dialogs/library_find_dlg.h"

namespace orvx {

namespace {

// One index runs through these ids, the texts, buttons_ and the actions in CreateControls, and
// UpdateVisibility picks buttons by number. A change of order has to be made in all of them.
constexpr int kButtonIds[6] = {kLbrAdd, kLbrDelete, kLbrPack, kLbrCopy, kLbrMerge, kLbrFind};
constexpr const char* kButtonTexts[6] = {"Add", "Delete...", "Pack", "Copy...", "Merge...", "Find..."};
constexpr int kAskOkCancelQuestion = 0x1021;  // OK/Cancel, question icon, system modal
constexpr int kFilterBinaryLibraries = 10123;
constexpr int kCopyModelDialog = 309;

// A refused value is told to the user as a message.
class WindowCheckOwner final : public IModelCheckOwner {
 public:
  void ReportModelCheck(const ModelCheckReport& report) override {
    // The text goes in as an argument and not as the format, so a '%' in it is shown as it is.
    ReportText(nullptr, 0, "%s", report.text.c_str());
  }
};

// The path the Copy command offered last, while the program runs.
std::string& LastCopyTarget() {
  // All library windows share this one path, which is empty until the first copy.
  static std::string path;
  return path;
}

// The open library windows, for the library find.
class OpenLibraryWindows final : public ILibraryFindWindows {
 public:
  std::vector<ILibraryFindView*> OpenLibraryViews() override {
    std::vector<ILibraryFindView*> views;
    // Documents of other kinds, and libraries without a view, are passed over.
    for (CDoc* d = GetOpenDocumentList().head; d; d = d->nextDoc)
      if (auto* lbr = dynamic_cast<CLBRFileDoc*>(d))
        if (auto* view = dynamic_cast<CLBRView*>(lbr->view)) views.push_back(view);
    return views;
  }
  ILibraryFindView* OpenLibraryDocument(const std::string& path) override {
    // The qualifier is needed: inside the class the plain name would find this method itself and
    // not the function that opens the file.
    return LibraryViewOf(orvx::OpenLibraryDocument(path));
  }
};

// A file that is open as something other than a library also gives null, so callers treat it like
// one that is not open.
CLBRView* ViewOfPath(const std::string& path) {
  CDoc* open = FindOpenDocByPath(path.c_str());
  return open ? dynamic_cast<CLBRView*>(open->view) : nullptr;
}

}  // namespace

// ---- document

CLBRFileDoc::CLBRFileDoc() { kind = kKindModelLibrary; }

// The library and the document each carry a modified flag. They are set together here and cleared
// together after a successful save or reload, so that they do not drift apart.
void CLBRFileDoc::MarkChanged() {
  library.modified = true;
  SetModified(1, 1);
}

int CLBRFileDoc::WriteToFile(const char* path) {
  // A null path means the document's own file.
  const std::string target = path ? path : pathName;
  const int code = library.WriteLibraryFile(target);
  // A failed write leaves both flags set, so the document still counts as modified.
  if (code == 0) {
    library.modified = false;
    SetModified(0, 0);
    UpdateFileTime();
  }
  return code;
}

CIODoc* CLBRFileDoc::Reload() {
  // ReadLibraryFile adds to the models already there, which MergeLibrary relies on. Without this
  // step a reload would leave the old models beside the new ones.
  library.FreeModels();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int code = library.ReadLibraryFile(pathName, true);
  QApplication::restoreOverrideCursor();
  if (code != 0) return nullptr;
  library.modified = false;
  SetModified(0, 0);
  UpdateFileTime();
  // The view starts afresh, at the type with the most models and the first model of it, since
  // indexes into the old list mean nothing now.
  if (auto* v = dynamic_cast<CLBRView*>(view)) v->LoadFromDocument();
  return this;
}

// ---- view

CLBRView::CLBRView(CLBRFileDoc* document, QWidget* parent) : CIOView(document, parent), doc_(document) {
  kind = kKindModelLibrary;
  doc_->levelCheck = 1;
  const QFontMetrics fm(font());
  // The metrics come before CreateControls, which sizes the controls by them. The lower limit of 1
  // keeps a font that reports no width from giving columns of width 0.
  metrics_.widest = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
  metrics_.lineHeight = fm.height() + fm.leading();
  metrics_.scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  CreateControls();
  InstallCommands();
}

CLBRView::~CLBRView() {
  // The pointer is cleared only if it still refers to this view, so that another view set since
  // then is kept. doc_ is read here, so the document has to outlive its view.
  if (doc_ && doc_->view == this) doc_->view = nullptr;
}

// model_ counts within the current type, not within the whole library. The result is null when the
// type has no models, so callers test it.
LibraryModel* CLBRView::CurrentModel() const { return doc_->library.FindModelOfType(type_, model_); }

int CLBRView::ShownCount() const { return ShownParameterCount(type_); }

void CLBRView::CreateControls() {
  auto named = [this](QWidget* w, int id) {
    // The id is stored as the object name in decimal; eventFilter turns it back into a number to
    // tell which field an event belongs to.
    if (id) w->setObjectName(QString::number(id));
    w->installEventFilter(this);
    return w;
  };
  const int W = metrics_.widest, H = metrics_.lineHeight, E = metrics_.EditHeight();
  types_ = new QComboBox(this);
  named(types_, kLbrTypeSelector);
  types_->setMaxVisibleItems(15);
  types_->setGeometry(6, 4, 13 * W, E);
  {
    // The entries are sorted by name without regard to case, so a row's position says nothing
    // about its type. The type number goes along as item data, and findData leads back from the
    // type to the row.
    std::vector<std::pair<std::string, int>> entries;
    for (int t = 0; t < kModelTypeCount; ++t)
      if (IsLibraryModelType(t)) entries.emplace_back(GetModelTypeName(t), t);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      return QString::fromStdString(a.first).compare(QString::fromStdString(b.first), Qt::CaseInsensitive) <
             0;
    });
    for (const auto& [name, type] : entries) types_->addItem(QString::fromStdString(name), type);
  }
  connect(types_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (filling_ || index < 0) return;
    TypeChosen(types_->itemData(index).toInt());
  });
  // What the buttons of kButtonIds do.
  const std::function<void()> buttonActions[6] = {[this] { AddModel(); },     [this] { DeleteModel(); },
                                                  [this] { PackModels(); },   [this] { CopyModel(); },
                                                  [this] { MergeLibrary(); }, [this] { FindParameter(); }};
  for (int i = 0; i < 6; ++i) {
    buttons_[i] = new QPushButton(kButtonTexts[i], this);
    named(buttons_[i], kButtonIds[i]);
    // With W = 10 the buttons start at 140, 200, 260 and so on, each 50 wide, which leaves 10
    // between them. The type selector ends just before them at 136.
    buttons_[i]->setGeometry((6 * i + 14) * W, 4, 5 * W, E);
    connect(buttons_[i], &QPushButton::clicked, this, buttonActions[i]);
  }
  bar_ = new QScrollBar(Qt::Vertical, this);
  named(bar_, kLbrScrollBar);
  bar_->setSingleStep(1);
  // ScrollTo writes the row back to the bar; the test here stops that from calling ScrollTo again.
  connect(bar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!filling_ && v != scrollRow_) ScrollTo(v);
  });
  nameLabel_ = new QLabel("Name", this);
  name_ = new QLineEdit(this);
  named(name_, kLbrName);
  name_->setMaxLength(kLibraryNameLimit);
  memoLabel_ = new QLabel("Memo", this);
  memo_ = new QLineEdit(this);
  named(memo_, kLbrMemo);
  memo_->setMaxLength(kLibraryMemoLimit);
  listLabel_ = new QLabel("Name List", this);
  listLabel_->setAlignment(Qt::AlignHCenter);
  list_ = new QListWidget(this);
  named(list_, kLbrNameList);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!filling_ && row >= 0 && row != model_) SelectModel(row);
  });
  binning_ = new QCheckBox("Show Binning", this);
  named(binning_, kLbrShowBinning);
  binning_->setChecked(ShowBinningSetting() != 0);
  connect(binning_, &QCheckBox::clicked, this, [this] { ToggleBinning(); });
  // The cells are made once, as many as can ever show. Later code moves, fills and hides them but
  // creates no more, so a cell's number stays tied to its ids.
  for (int i = 0; i < kLibraryCellCount; ++i) {
    labels_[i] = new QLabel(this);
    labels_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    named(labels_[i], kLbrCellLabel + i);
    values_[i] = new QLineEdit(this);
    named(values_[i], kLbrCellValue + i);
    values_[i]->setMaxLength(kLibraryCellTextLimit);
  }
  group_ = new QGroupBox("Parameters", this);
  named(group_, kLbrParameters);
  // The group box is made last and would cover the cells, so it goes to the back.
  group_->lower();
  (void)H;
  UpdateVisibility();
}

void CLBRView::Layout(int width) {
  // m refers to metrics_ and is no copy: the name width measured further down reaches the column
  // calculations through it.
  const LibraryGridMetrics& m = metrics_;
  const int W = m.widest, H = m.lineHeight, E = m.EditHeight(), top = m.ButtonRowHeight();
  // The labels keep their words whole where the font is wider than the
  // three characters they are given.
  const int nameX = std::max(3 * W + 6, 6 + QFontMetrics(font()).horizontalAdvance("Memo") + 4);
  nameLabel_->setGeometry(6, top + 3, nameX - 8, H);
  name_->setGeometry(nameX, top, 15 * W, E);
  memoLabel_->setGeometry(6, top + E + 4 + 3, nameX - 8, H);
  memo_->setGeometry(nameX, top + E + 4, std::max(W, std::min(41 * W, width - nameX - 6)), E);
  binning_->setGeometry(nameX + 15 * W + 5, top + 4, 10 * W, H);
  const int frameTop = E + 4 * H + 4;
  const int listLeft = 6;
  listLabel_->setGeometry(listLeft, frameTop + 2, 9 * W, H);
  gridTop_ = frameTop + H + 6;
  const int gridLeft = listLeft + 9 * W + 2 * listLeft;
  // The labels hold the longest name of the type whole (T_REL_GLOBAL,
  // T_MEASURED).
  const QFontMetrics names(labels_[0]->font());
  // Starting from 0 lets the columns become narrower again after a type with long names.
  metrics_.longestName = 0;
  // Positions run through the parameters shown for the type, and a negative parameter marks the
  // end.
  for (int position = 0, parameter; (parameter = ParameterAtPosition(position, type_)) >= 0; ++position) {
    char name[64];
    GetModelParamName(name, sizeof name, type_, parameter);
    metrics_.longestName =
        std::max(metrics_.longestName, names.horizontalAdvance(QString::fromLatin1(name)) + 2);
  }
  // The number of visible cells depends on the columns, so the columns are worked out first.
  columns_ = LibraryGridColumns(m, width, gridLeft);
  visible_ = LibraryVisibleCells(m, columns_, gridTop_, height() - 1, ShownCount());
  // A row that is only partly filled counts as a whole one: 10 cells in 4 columns make 3 rows.
  const int rows = columns_ > 0 ? (visible_ + columns_ - 1) / columns_ : 0;
  for (int i = 0; i < kLibraryCellCount; ++i) {
    // The cells fill row by row: with 4 columns cell 6 stands in column 2 of row 1, both counted
    // from 0. Cells past the visible ones are placed too and hidden elsewhere.
    const int c = i % columns_, r = i / columns_;
    const int x = gridLeft + c * m.ColumnPitch(), y = gridTop_ + r * m.RowPitch();
    labels_[i]->setGeometry(x, y + 3, m.LabelWidth(), H);
    values_[i]->setGeometry(x + m.ValueOffset(), y, m.ValueWidth(), E);
  }
  const int barX = gridLeft + (columns_ - 1) * m.ColumnPitch() + m.ValueOffset() + m.ValueWidth() + 4;
  const int visibleHeight = std::max(0, rows * m.RowPitch() - 4);
  bar_->setGeometry(barX, gridTop_, m.scrollBarWidth, std::max(visibleHeight, 1));
  group_->setGeometry(gridLeft - 4, frameTop, barX + m.scrollBarWidth + 4 - (gridLeft - 4),
                      gridTop_ + visibleHeight + 4 - frameTop);
  // A value below 0 means that no layout was made yet; showEvent and LoadFromDocument test for
  // that.
  laidOutType_ = type_;
  UpdateVisibility();
}

void CLBRView::resizeEvent(QResizeEvent* event) {
  CIOView::resizeEvent(event);
  // A window without an area gives no usable grid, so the last layout stays.
  if (width() <= 0 || height() <= 0) return;
  Layout(width());
  UpdateScrollRange();
  // Layout only places the cells. ScrollTo fills them again and brings the row back into range
  // when more rows fit than before.
  ScrollTo(scrollRow_);
}

void CLBRView::showEvent(QShowEvent* event) {
  CIOView::showEvent(event);
  // Only a window that was not laid out yet is loaded here, so showing it again keeps the type,
  // model and row the user was at.
  if (laidOutType_ < 0) LoadFromDocument();
}

void CLBRView::LoadFromDocument() {
  if (height() <= 0) return;
  const int type = MostPopulatedLibraryType(doc_->library);
  const bool changed = type != type_;
  type_ = type;
  if (laidOutType_ < 0 || changed) Layout(width());
  // Layout may have been skipped above, while the number of parameters or the height can have
  // changed, so the count is taken again.
  visible_ = LibraryVisibleCells(metrics_, columns_, gridTop_, height() - 1, ShownCount());
  scrollRow_ = 0;
  FillList();
  SelectModel(0);
  // Without filling_ the new index would call TypeChosen and do all of this a second time.
  filling_ = true;
  types_->setCurrentIndex(types_->findData(type_));
  filling_ = false;
  types_->setFocus();
  UpdateScrollRange();
}

void CLBRView::SwitchToType(int type) {
  const int index = types_->findData(type);
  if (index < 0) return;
  // The selector is set silently and TypeChosen is called directly, because the selector sends no
  // signal when it already stands at that entry.
  filling_ = true;
  types_->setCurrentIndex(index);
  filling_ = false;
  TypeChosen(type);
}

void CLBRView::TypeChosen(int type) {
  type_ = type;
  scrollRow_ = 0;
  // Layout needs the new type for its label width, the list must hold the new names before
  // SelectModel sets its row, and the scroll range depends on the cells that Layout found visible.
  Layout(width());
  FillList();
  SelectModel(0);
  UpdateScrollRange();
}

void CLBRView::FillList() {
  // Clearing and filling the list moves its current row, which would otherwise select a model
  // halfway through.
  filling_ = true;
  list_->clear();
  for (int n = 0;; ++n) {
    // Row n of the list is the n-th model of the type, and model_ serves as an index for both. The
    // list therefore must not be sorted by itself.
    const LibraryModel* m = doc_->library.FindModelOfType(type_, n);
    if (!m) break;
    list_->addItem(m->name[0] ? QString::fromLatin1(m->name) : QString("New"));
  }
  filling_ = false;
  UpdateVisibility();
}

void CLBRView::SelectModel(int index) {
  const int count = doc_->library.CountModelsOfType(type_);
  // Any index is accepted and brought into range: with 3 models 5 becomes 2, and -1, which
  // DeleteModel passes after the first model, becomes 0. With no models it is 0 too.
  model_ = std::clamp(index, 0, std::max(0, count - 1));
  filling_ = true;
  if (count > 0) list_->setCurrentRow(model_);
  filling_ = false;
  ShowCurrentModel();
}

void CLBRView::ShowCurrentModel() {
  // The mark belongs to the text of the model shown before, so it is dropped.
  markField_ = nullptr;
  const LibraryModel* m = CurrentModel();
  filling_ = true;
  name_->setText(m ? QString::fromLatin1(m->name) : QString());
  memo_->setText(m && m->memo ? QString::fromLatin1(m->memo) : QString());
  filling_ = false;
  RefreshValues(true);
  UpdateVisibility();
}

void CLBRView::RefreshValues(bool withNames) {
  const LibraryModel* m = CurrentModel();
  QFont normal = font(), bold = font();
  bold.setBold(true);
  // Hiding the cell that has the focus sends it FocusOut. With filling_ set, eventFilter does not
  // take that for an edit to store.
  filling_ = true;
  for (int i = 0; i < kLibraryCellCount; ++i) {
    // A cell has no parameter of its own; what it shows follows from the scroll row. With 4
    // columns and scrollRow_ 2, cell 1 shows position 9.
    const int parameter = i < visible_ ? ParameterAtPosition(scrollRow_ * columns_ + i, type_) : -1;
    if (!m || parameter < 0) {
      labels_[i]->hide();
      values_[i]->hide();
      continue;
    }
    if (withNames || labels_[i]->text().isEmpty()) {
      char name[64];
      GetModelParamName(name, sizeof name, type_, parameter);
      labels_[i]->setText(QString::fromLatin1(name));
    }
    values_[i]->setText(QString::fromStdString(LibraryCellText(*m, parameter)));
    // Bold marks a value that differs from the default.
    values_[i]->setFont(LibraryCellIsDefault(*m, parameter) ? normal : bold);
    values_[i]->setReadOnly(!LibraryCellEditable(type_, parameter));
    labels_[i]->show();
    values_[i]->show();
  }
  filling_ = false;
}

void CLBRView::UpdateVisibility() {
  const bool any = doc_->library.CountModelsOfType(type_) > 0;
  for (QWidget* w :
       {static_cast<QWidget*>(list_), static_cast<QWidget*>(listLabel_), static_cast<QWidget*>(name_),
        static_cast<QWidget*>(nameLabel_), static_cast<QWidget*>(memo_), static_cast<QWidget*>(memoLabel_),
        static_cast<QWidget*>(group_)})
    w->setVisible(any);
  binning_->setVisible(any && IsBinningModelType(type_));
  binning_->setChecked(ShowBinningSetting() != 0);
  buttons_[1]->setEnabled(any);                             // Delete...
  buttons_[3]->setEnabled(any);                             // Copy...
  buttons_[5]->setEnabled(any);                             // Find...
  // Pack works on the whole library, so it is enabled by the count over all types, while the other
  // three depend on the current type.
  buttons_[2]->setEnabled(doc_->library.ModelCount() > 0);  // Pack
  // The list is as tall as its entries, down to the window's bottom at most.
  const int listTop = gridTop_;
  // With 3 entries and a line height of 16 the list is 54 high, unless the window ends sooner.
  const int wanted = list_->count() * metrics_.lineHeight + 6;
  list_->setGeometry(6, listTop, 9 * metrics_.widest, std::max(6, std::min(wanted, height() - listTop)));
  if (!any)
    for (int i = 0; i < kLibraryCellCount; ++i) labels_[i]->hide(), values_[i]->hide();
}

void CLBRView::UpdateScrollRange() {
  const int columns = std::max(1, columns_);
  // Both counts are rounded up. With 50 parameters, 4 columns and 20 visible cells there are 13
  // rows and a page of 5, so the bar runs from 0 to 8.
  const int rows = (ShownCount() + columns - 1) / columns;
  const int page = std::max(1, (visible_ + columns - 1) / columns);
  filling_ = true;
  bar_->setRange(0, std::max(0, rows - page));
  bar_->setPageStep(page);
  bar_->setValue(scrollRow_);
  filling_ = false;
  const bool any = doc_->library.CountModelsOfType(type_) > 0;
  const QRect first = values_[0]->geometry();
  // In a window so narrow that the bar would lie over the first value cell, the cell wins and the
  // bar is hidden.
  bar_->setVisible(any && visible_ < ShownCount() && !bar_->geometry().intersects(first));
}

void CLBRView::ScrollTo(int row) {
  const int columns = std::max(1, columns_);
  const int rows = (ShownCount() + columns - 1) / columns;
  const int page = std::max(1, (visible_ + columns - 1) / columns);
  // Callers may pass a row outside the range, as MoveFocus and ScrollPage do at the ends; it is
  // held at the first or last one.
  row = std::clamp(row, 0, std::max(0, rows - page));
  // The focus is noted before the refresh, because a cell that gets hidden loses it and could not
  // be found afterwards.
  QWidget* focused = QApplication::focusWidget();
  scrollRow_ = row;
  filling_ = true;
  bar_->setValue(row);
  filling_ = false;
  // The cells are filled even when the row is unchanged; resizeEvent counts on that after its
  // layout.
  RefreshValues(true);
  // A focused cell past the last parameter moves one row up.
  for (int i = 0; i < kLibraryCellCount; ++i)
    if (focused == values_[i] && !values_[i]->isVisible() && i >= columns) FocusCell(i - columns);
}

void CLBRView::FocusCell(int cell) {
  if (cell < 0 || cell >= kLibraryCellCount || !values_[cell]->isVisible()) return;
  values_[cell]->setFocus();
  values_[cell]->selectAll();
}

bool CLBRView::FocusParameter(int parameter) {
  bool hidden = false;
  const int position = PositionOfParameter(parameter, type_, &hidden);
  // True means only that the parameter is hidden at present, which FindParameter answers by
  // turning the binning parameters on. A parameter without a position gives false, and nothing
  // moves.
  if (hidden || position < 0) return hidden;
  const int columns = std::max(1, columns_);
  const int row = position / columns;
  const int page = std::max(1, visible_ / columns);
  if (row < scrollRow_ || row >= scrollRow_ + page) ScrollTo(row);
  // ScrollTo may stop short of the row asked for, so the cell is worked out from the row reached.
  // With 50 parameters, 4 columns and 20 visible cells, position 49 lies in row 12, scrolling
  // stops at 8, and the cell is 49 - 32 = 17.
  FocusCell(position - scrollRow_ * columns);
  return false;
}

bool CLBRView::SelectModelInList(const std::string& name, bool pattern) {
  for (int n = 0;; ++n) {
    const LibraryModel* m = doc_->library.FindModelOfType(type_, n);
    if (!m) return false;
    // A pattern match takes the first name that fits; the other way compares whole names without
    // regard to case.
    const bool match =
        pattern ? WildcardCompare(name.c_str(), m->name) == 0 : str_equal_nocase(m->name, name);
    if (match) {
      SelectModel(n);
      return true;
    }
  }
}

bool CLBRView::FindAndShowModel(const std::string& name) {
  // The current type is tried first, so a name found under several types does not switch the type
  // needlessly. The others follow in order of their numbers.
  if (SelectModelInList(name, true)) return true;
  for (int t = 0; t < kModelTypeCount; ++t) {
    // The library is asked before anything changes on screen, so the window comes to the front
    // only for a type that has a match.
    if (!IsLibraryModelType(t) || !doc_->library.FindModelByPattern(name, t)) continue;
    BringToFront();
    SwitchToType(t);
    return SelectModelInList(name, true);
  }
  return false;
}

bool CLBRView::ShowModelAt(int index, const std::string& name) {
  // index counts over all models of the library, whatever their type.
  LibraryModel* m = index >= 0 ? doc_->library.First() : nullptr;
  for (int i = 0; m && i < index; ++i) m = CLBRDoc::Next(m);
  // The name is checked too, because the library may have changed since the index was taken. If it
  // does not fit, the model is searched for by name.
  if (!m || !str_equal_nocase(m->name, name) || !IsLibraryModelType(m->type)) return FindAndShowModel(name);
  ShowModel(m->type, m);
  return CurrentModel() == m;
}

void CLBRView::MarkText(const std::string& text) {
  markField_ = nullptr;
  if (text.empty()) return;
  const QString needle = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  // The memo is looked at before the name, and the first field that contains the text gets the
  // mark.
  for (QLineEdit* field : {memo_, name_}) {
    const qsizetype at = field->text().indexOf(needle, 0, Qt::CaseInsensitive);
    if (at < 0) continue;
    // The field becomes the window's focus control; the caller keeps the
    // focus in its own window.
    field->setFocus(Qt::OtherFocusReason);
    field->setSelection(static_cast<int>(at), static_cast<int>(needle.size()));
    markField_ = field;
    markStart_ = static_cast<int>(at);
    // The marked text is kept so that KeepMark can tell whether the field still holds it at the
    // same place.
    markText_ = field->selectedText();
    return;
  }
}

void CLBRView::KeepMark(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowDeactivate: {
      // An edit clears its selection shortly after its window is activated
      // unless it has the focus by then; a window activated and left again
      // at once (the finder's window taking the focus back) would lose the
      // mark. It is put back after that.
      QPointer<QLineEdit> field = markField_;
      // A delay of 0 runs this once the events already waiting are done. The QPointer turns null
      // if the field is deleted, and passing this as context drops the call if the view goes
      // first.
      QTimer::singleShot(0, this, [this, field] {
        if (!field || field != markField_) return;
        // If the text has changed meanwhile, the old positions would select something else, so the
        // selection is then left alone.
        if (field->text().mid(markStart_, markText_.size()) == markText_)
          field->setSelection(markStart_, static_cast<int>(markText_.size()));
      });
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
      markField_ = nullptr;  // the user works in the field
      break;
    default:
      break;
  }
}

void CLBRView::ShowModel(int type, LibraryModel* model) {
  if (type != type_) SwitchToType(type);
  for (int n = 0;; ++n) {
    const LibraryModel* m = doc_->library.FindModelOfType(type_, n);
    if (!m) return;
    // The pointers are compared, not the names, so of two models with the same name the right one
    // is selected.
    if (m == model) {
      SelectModel(n);
      return;
    }
  }
}

void CLBRView::BringToFront() {
  if (CMDIFrame* f = frame) {
    // A hidden frame is shown before it is made the active one.
    if (f->isHidden()) f->showMaximized();
    if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
  }
}

void CLBRView::RefreshView(std::uint32_t) { RefreshValues(true); }

// ---- edits

void CLBRView::StoreCell(int cell) {
  LibraryModel* m = CurrentModel();
  // The parameter is worked out from the scroll row, so a cell has to be stored before the grid
  // scrolls; afterwards the same cell stands for another parameter.
  const int parameter = cell < visible_ ? ParameterAtPosition(scrollRow_ * columns_ + cell, type_) : -1;
  if (!m || parameter < 0) return;
  WindowCheckOwner owner;
  const LibraryCellStore result =
      StoreLibraryCellText(*m, parameter, values_[cell]->text().toStdString(), &owner, doc_->levelCheck != 0);
  // The two results are kept apart: modified decides whether the document counts as changed,
  // stored is noted for the last edit.
  if (result.modified) doc_->MarkChanged();
  doc_->lastEditChanged = result.stored;
  // The cell shows what is stored: a refused value reappears as before.
  QFont f = font();
  f.setBold(!LibraryCellIsDefault(*m, parameter));
  filling_ = true;
  values_[cell]->setText(QString::fromStdString(LibraryCellText(*m, parameter)));
  values_[cell]->setFont(f);
  filling_ = false;
}

void CLBRView::StoreName() {
  LibraryModel* m = CurrentModel();
  if (!m) return;
  // The name is cleaned before it is compared, so an edit that cleaning undoes does not mark the
  // document changed. The field and the list entry are then set to the cleaned name.
  const std::string cleaned = CleanLibraryModelName(type_, name_->text().toStdString());
  if (cleaned != m->name) {
    std::snprintf(m->name, sizeof m->name, "%s", cleaned.c_str());
    doc_->MarkChanged();
  }
  if (QListWidgetItem* item = list_->item(model_))
    item->setText(cleaned.empty() ? QString("New") : QString::fromStdString(cleaned));
  filling_ = true;
  name_->setText(QString::fromStdString(cleaned));
  filling_ = false;
}

void CLBRView::StoreMemo() {
  LibraryModel* m = CurrentModel();
  // A model may have no memo, and then there is no buffer to write to.
  if (!m || !m->memo) return;
  const std::string memo = memo_->text().left(kLibraryMemoLimit).toStdString();
  if (memo != m->memo) {
    std::snprintf(m->memo, kLibraryMemoSize, "%s", memo.c_str());
    doc_->MarkChanged();
  }
}

// ---- commands

void CLBRView::AddModel() {
  if (!doc_->library.AddNewModel(type_)) return;
  doc_->MarkChanged();
  Layout(width());
  FillList();
  // The new model is taken to be the last of its type, so it is selected by the count less one.
  SelectModel(doc_->library.CountModelsOfType(type_) - 1);
  UpdateScrollRange();
}

void CLBRView::DeleteModel() {
  LibraryModel* m = CurrentModel();
  if (!m) return;
  // Any answer but OK keeps the model. One without a name is asked about as "New", the way the
  // list shows it.
  if (ReportMessage(nullptr, 0, "SE", kAskOkCancelQuestion, kMsgDeleteLibraryModel,
                    m->name[0] ? m->name : "New") != kIdOk)
    return;
  doc_->MarkChanged();
  const int before = model_;
  // m must not be used after this line. The model before it is selected next, and for the first
  // one SelectModel turns -1 into 0.
  doc_->library.RemoveModel(m);
  FillList();
  SelectModel(before - 1);
  UpdateScrollRange();
}

void CLBRView::PackModels() {
  // Moving the focus makes the field send FocusOut, and eventFilter stores its text before the
  // library is packed.
  buttons_[2]->setFocus();  // a pending edit is stored first
  const int count = doc_->library.ModelCount();
  if (doc_->library.PackLibrary() != 0) return;
  // Packing changes what Save writes; the close question must know it.
  if (count > 0) doc_->MarkChanged();
  FillList();
  SelectModel(0);
  UpdateScrollRange();
}

void CLBRView::CopyModel() {
  LibraryModel* current = CurrentModel();
  if (!current) return;
  static POINT position{-1, -1};
  InputRequest request;
  request.templateId = kCopyModelDialog;
  request.flags = kInputSecondField | kInputRememberPosition;
  request.positionStore = &position;
  request.text = current->name;
  request.textSize = kLibraryNameSize;
  request.text2 = LastCopyTarget().empty() ? doc_->pathName : LastCopyTarget();
  request.text2Size = 260;
  if (Services::Dialogs().RunEditText(request) != kIdOk) return;
  std::string target = request.text2;
  while (!target.empty() && target.back() == ' ') target.pop_back();
  while (!target.empty() && target.front() == ' ') target.erase(target.begin());
  if (target.empty()) return;
  LastCopyTarget() = target;
  // The target is a library open in a window, this one included, or else a file. An open library
  // is changed in memory and left for the user to save; a file is read, extended and written back
  // here.
  CLBRView* targetView = ViewOfPath(target);
  if (!targetView && str_equal_nocase(target, doc_->pathName)) targetView = this;
  std::unique_ptr<CLBRDoc> made;
  CLBRDoc* library = targetView ? &targetView->FileDocument()->library : nullptr;
  if (!library) {
    made = std::make_unique<CLBRDoc>();
    // The reader has told the user why; nothing more happens.
    if (made->ReadLibraryFile(target, true) != 0) return;
    library = made.get();
  }
  // The source is looked up by the name as the user left it in the dialog, which need not be the
  // selected model.
  const LibraryModel* source = doc_->library.FindModelByName(request.text, type_);
  // Nothing copied: an unchanged target is not written again.
  if (!source) return;
  const bool same = library == &doc_->library;
  // The name is made unique before the new model is added, so the new entry does not take part in
  // the comparison.
  const std::string name = UniqueLibraryModelName(*library, type_, LibraryCopyName(source->name, same));
  LibraryModel* copy = library->AddNewModel(type_);
  if (!copy) return;
  // Only as many values are copied as both models have. source is read here after AddNewModel,
  // also when both are the same library, so adding a model must not move those already there.
  std::copy(source->values, source->values + std::min(source->valueCount, copy->valueCount), copy->values);
  if (copy->memo && source->memo) std::snprintf(copy->memo, kLibraryMemoSize, "%s", source->memo);
  std::snprintf(copy->name, sizeof copy->name, "%s", name.c_str());
  if (made) {
    if (const int code = made->WriteLibraryFile(target); code != 0 && code != kErrAlreadyReported)
      ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), code, target.c_str());
    return;
  }
  targetView->FileDocument()->MarkChanged();
  targetView->SwitchToType(type_);
  // The exact name is used and not a pattern, so the copy itself is selected.
  targetView->SelectModelInList(name, false);
}

void CLBRView::MergeLibrary() {
  std::string file;
  if (BrowseForFileOfType(this, 1, file, kFilterBinaryLibraries, "Merge", nullptr) != 1 || file.empty())
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The models are added to those already in the library, without freeing any first.
  const int code = doc_->library.ReadLibraryFile(file, true);
  QApplication::restoreOverrideCursor();
  // A failure was reported by the reader.
  if (code != 0) return;
  doc_->MarkChanged();
  FillList();
  // The index is kept as it was; calling SelectModel again brings it into range and fills the
  // controls.
  SelectModel(model_);
  UpdateScrollRange();
}

void CLBRView::FindParameter() {
  if (doc_->library.CountModelsOfType(type_) == 0) return;
  CFindModelParameterDlg dialog(this, type_);
  if (dialog.DoModal() != kIdOk || dialog.ChosenParameter() < 0) return;
  const int parameter = dialog.ChosenParameter();
  // The parameter chosen is hidden, so the binning parameters are turned on. Positions shift with
  // that, hence the new layout and range before the second try, which can then reach the cell.
  if (FocusParameter(parameter)) {
    ShowBinningSetting() = 1;
    binning_->setChecked(true);
    scrollRow_ = 0;
    Layout(width());
    RefreshValues(true);
    UpdateScrollRange();
    FocusParameter(parameter);
  }
}

void CLBRView::ExportAsText() {
  // Taking the focus from the field stores an edit still open in it, so the text file has it too.
  setFocus();
  std::string name = doc_->pathName;
  SetFileExtension(name, "LIB");
  IODocumentHost().SaveAsDialog(doc_, name, "", kKindSpiceText);
  if (name.empty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ExportLibraryAsText(doc_->library, name);
  QApplication::restoreOverrideCursor();
}

void CLBRView::FindModel() {
  OpenLibraryWindows windows;
  CLibraryFindDlg dialog(this, *this, windows);
  dialog.DoModal();
}

void CLBRView::MoveFocus(bool up) {
  int cell = -1;
  for (int i = 0; i < kLibraryCellCount; ++i)
    if (values_[i]->hasFocus()) cell = i;
  if (cell < 0) return;
  const int columns = std::max(1, columns_);
  const int row = cell / columns, rows = (visible_ + columns - 1) / columns;
  if (up) {
    // In the top row the grid moves and the cell keeps its place; elsewhere the focus goes up by
    // one row, which is columns_ cells back.
    if (row == 0) {
      ScrollTo(scrollRow_ - 1);
      FocusCell(cell);
    } else {
      FocusCell(cell - columns);
    }
  } else if (row == rows - 1) {
    ScrollTo(scrollRow_ + 1);
    // After scrolling, the same place may lie past the last parameter. The focus then goes one row
    // up, to the cell above it.
    FocusCell(values_[cell]->isVisible() ? cell : cell - columns);
  } else if (values_[cell + columns]->isVisible()) {
    FocusCell(cell + columns);
  }
}

bool CLBRView::TranslateAccelerator(QKeyEvent* event) {
  const std::uint16_t code = HotKeyCodeFromQtKey(event->key(), event->modifiers());
  if (code == 0) return false;
  for (const CommandDef& row : CommandTable()) {
    // Only commands whose mask has bit 8 are open to this window, and each may have two keys.
    if (!(row.windowMask & 0x8u) || (row.key1 != code && row.key2 != code)) continue;
    CmdUIState state;
    state.id = row.id;
    // A command that is disabled does not use up the key: the search goes on to a later row with
    // the same key.
    if (!DispatchUpdate(state) || !state.enabled) continue;
    DispatchCommand(row.id);
    return true;
  }
  return false;
}

void CLBRView::InstallCommands() {
  Commands().On(kCmdLibraryToText, [this] { ExportAsText(); });
  Commands().On({kCmdMdlFind, kCmdRepeat}, [this](int) { FindModel(); });
}

void CLBRView::ToggleBinning() {
  ShowBinningSetting() = ShowBinningSetting() ? 0 : 1;
  binning_->setChecked(ShowBinningSetting() != 0);
  // Turning the binning parameters on or off changes which parameter stands at which position, so
  // the old row is given up.
  scrollRow_ = 0;
  Layout(width());
  RefreshValues(true);
  UpdateScrollRange();
}

void CLBRView::ScrollPage(bool up) {
  // Only full rows count for a page: 22 visible cells in 4 columns scroll by 5 rows. ScrollTo
  // limits the result at both ends.
  const int page = std::max(1, visible_ / std::max(1, columns_));
  ScrollTo(scrollRow_ + (up ? -page : page));
}

std::string CLBRView::StatusHelp(int id) const {
  if ((id >= kLbrTypeSelector && id <= kLbrName) || (id >= kLbrAdd && id <= kLbrFind)) {
    char text[512];
    return LoadResString(text, sizeof text, id);
  }
  if (id >= kLbrCellValue && id < kLbrCellValue + kLibraryCellCount) {
    // The help follows the parameter the cell shows at present, so it changes as the grid scrolls.
    const int parameter = ParameterAtPosition(scrollRow_ * columns_ + id - kLbrCellValue, type_);
    return LibraryCellHelp(type_, parameter);
  }
  return {};
}

bool CLBRView::eventFilter(QObject* watched, QEvent* event) {
  if (markField_ && watched == markField_) KeepMark(event);
  auto* widget = qobject_cast<QWidget*>(watched);
  // A widget without a numeric name gives 0, which matches none of the fields below.
  const int id = widget ? widget->objectName().toInt() : 0;
  if (event->type() == QEvent::Enter && id) {
    const std::string help = StatusHelp(id);
    if (help.empty())
      Services::Status().ClearPrompt();
    else
      Services::Status().SetPrompt(help);
  }
  // This is where edits reach the library. The event is not consumed, so the field still handles
  // its loss of focus.
  if (event->type() == QEvent::FocusOut && !filling_) {
    if (id >= kLbrCellValue && id < kLbrCellValue + kLibraryCellCount)
      StoreCell(id - kLbrCellValue);
    else if (id == kLbrName)
      StoreName();
    else if (id == kLbrMemo)
      StoreMemo();
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Commands come before the cell's own keys, so a key bound to an enabled command does not
    // reach the grid.
    if (TranslateAccelerator(key)) return true;
    if (id >= kLbrCellValue && id < kLbrCellValue + kLibraryCellCount) {
      switch (key->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
          ScrollPage(key->key() == Qt::Key_PageUp);
          return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
          // The value is stored first because MoveFocus may scroll, after which this cell stands
          // for another parameter.
          StoreCell(id - kLbrCellValue);
          MoveFocus(key->key() == Qt::Key_Up);
          return true;
        default:
          break;
      }
    }
  }
  return CIOView::eventFilter(watched, event);
}

CLBRFrame::CLBRFrame() { kind = kKindModelLibrary; }

// ---- opening

namespace {

CLBRView* ShowLibraryDocument(CLBRFileDoc* doc, const std::string& path) {
  // From here on the document belongs to this function: if no library view comes of it, it is
  // closed and deleted, and the caller must not use it again.
  auto* view = dynamic_cast<CLBRView*>(CreateFrameAndView(doc, path.c_str()));
  if (!view) {
    CloseAndDeleteDocument(doc);
    return nullptr;
  }
  IODocumentHost().ShowAndActivate(doc);
  if (view->frame && !view->frame->isMaximized()) view->frame->showMaximized();
  // Loading comes after the frame is shown, since LoadFromDocument does nothing while the view has
  // no height.
  view->LoadFromDocument();
  return view;
}

CLBRFileDoc* NewLibraryDocument(const std::string& path) {
  auto* doc = new (std::nothrow) CLBRFileDoc;
  if (!doc) {
    ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), kErrOutOfMemory, path.c_str());
    return nullptr;
  }
  std::string fixed = path;
  // The path is changed in place in the string's own buffer, so its length stays the same.
  FixPathCase(fixed.data());
  doc->pathName = fixed;
  return doc;
}

}  // namespace

CMDIView* OpenLibraryDocument(const std::string& path) {
  // A library already open is brought to the front and not read again, so edits not yet saved
  // stay.
  if (CLBRView* open = ViewOfPath(path)) {
    IODocumentHost().ShowAndActivate(open->Document());
    return open;
  }
  CLBRFileDoc* doc = NewLibraryDocument(path);
  if (!doc) return nullptr;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int code = doc->library.ReadLibraryFile(doc->pathName, true);
  QApplication::restoreOverrideCursor();
  if (code != 0) {
    // No frame or view exists at this point, so a plain delete is enough.
    delete doc;
    IODocumentHost().RedrawMainWindow();
    // The reader has reported its failure (15055 shows nothing more).
    if (code != kErrAlreadyReported)
      ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), code, path.c_str());
    return nullptr;
  }
  doc->untitled = 0;
  doc->library.modified = false;
  doc->UpdateFileTime();
  IODocumentHost().AddRecentFile(doc->pathName);
  return ShowLibraryDocument(doc, doc->pathName);
}

CMDIView* NewLibraryWindow(const std::string& path) {
  CLBRFileDoc* doc = NewLibraryDocument(path);
  if (!doc) return nullptr;
  // Nothing is read from disk: the library starts empty and the document counts as untitled.
  doc->untitled = 1;
  return ShowLibraryDocument(doc, doc->pathName);
}

CLBRView* LibraryViewOf(CMDIView* view) { return dynamic_cast<CLBRView*>(view); }

// The result tells whether the document is a library, not whether the windows were made: if memory
// runs out it is still true and a pointer is null. No view is made without a frame.
bool MakeLibraryFrame(CDoc* document, CMDIFrame** frame, CMDIView** view) {
  auto* library = dynamic_cast<CLBRFileDoc*>(document);
  if (!library) return false;
  *frame = new (std::nothrow) CLBRFrame;
  *view = *frame ? new (std::nothrow) CLBRView(library) : nullptr;
  return true;
}

void InstallLibraryWindows() {
  LibraryExport().openTextDocument = [](const std::string& path) {
    // An open text window of the file shows the new text.
    if (CDoc* open = FindOpenDocByPath(path.c_str())) {
      // The export has just rewritten the file, so a window that already shows it reads it again
      // before it comes to the front.
      if (auto* io = dynamic_cast<CIODoc*>(open)) io->Reload();
      IODocumentHost().ShowAndActivate(open);
      return;
    }
    int code = 0;
    OpenTextDocument(path.c_str(), kOpenTextShowFrame, &code, nullptr);
  };
}

}  // namespace orvx
