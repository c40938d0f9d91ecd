/*
 * Fills a tree with window rows from a source object and turns button presses on the selected rows
 * into calls on that source. Of the three sources, one reads the MDI area, one walks a linked list
 * of analysis documents and one calls a function it was given. The rows are sorted in rows_ before
 * the tree is built, so a tree position is also an index into rows_. Close and Delete work on the
 * positions selected at the start and refill the list once at the end. The sort column and column
 * ratio are kept outside the dialog object.
 */
#include "desktop/windows/dialogs/windows_dlg.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/lists/analysis_windows.h"
#include "core/services/services.h"
#include "desktop/gui/dialog_placement.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "shell/documents/io_document.h"
#include "desktop/windows/documents/io_view.h"

namespace orvx {
namespace {

constexpr int kCloseButton = 8;
constexpr int kHelpButton = 9;

struct ButtonDef {
  int id;
  const char* label;
};

// Holds no window pointers between calls: each command looks its window up again by document, so a
// row whose window has gone in the meantime does nothing.
class MdiSource : public IWindowListSource {
 public:
  explicit MdiSource(QMdiArea* area) : area_(area) {}
  std::vector<WindowRow> Rows() override {
    std::vector<WindowRow> rows;
    if (!area_) return rows;
    // Qt returns this order from the bottom window to the topmost one. Hidden frames and frames
    // without a document give no row, so a window that closing merely hides also leaves the list
    // at the next fill.
    for (QMdiSubWindow* window : area_->subWindowList(QMdiArea::StackingOrder)) {
      auto* frame = dynamic_cast<CMDIFrame*>(window);
      if (!frame || !frame->isVisible() || !frame->view || !frame->view->Document()) continue;
      CDoc* doc = frame->view->Document();
      auto* io = dynamic_cast<CIOView*>(frame->view);
      // A document without a path does not count as file-backed, and the Save command skips such
      // rows.
      const bool fileBacked = io && io->IODocument() && !doc->pathName.empty();
      rows.push_back(DocumentWindowRow(doc, doc->pathName, fileBacked, "", false));
    }
    return rows;
  }
  void Activate(const WindowRow& row) override {
    if (QMdiSubWindow* w = WindowOf(row.document)) area_->setActiveSubWindow(w);
  }
  void Save(WindowRow& row) override {
    // The static cast relies on WindowOf, which returns only windows that passed the dynamic cast
    // to CMDIFrame.
    if (QMdiSubWindow* w = WindowOf(row.document))
      if (auto* io = dynamic_cast<CIOView*>(static_cast<CMDIFrame*>(w)->view))
        if (CIODoc* doc = io->IODocument()) {
          doc->Save();
          // The row is rebuilt from the document after saving, so that the dialog can rewrite the
          // item's name and folder from it.
          row = DocumentWindowRow(row.document, row.document->pathName, true, "", row.currentAnalysis);
        }
  }
  void Close(const WindowRow& row) override {
    if (QMdiSubWindow* w = WindowOf(row.document)) w->close();
  }
  void Delete(const WindowRow& row) override { Close(row); }
  void Show(const WindowRow& row) override { Activate(row); }

 private:
  QMdiSubWindow* WindowOf(CDoc* doc) const {
    if (!area_ || !doc) return nullptr;
    for (QMdiSubWindow* window : area_->subWindowList()) {
      auto* frame = dynamic_cast<CMDIFrame*>(window);
      if (frame && frame->view && frame->view->Document() == doc) return window;
    }
    return nullptr;
  }
  QMdiArea* area_;
};

// The rows follow the documents and not their windows: a document stays listed for as long as it
// is linked from the list's head, whether or not it has a view.
class AnalysisSource : public IWindowListSource {
 public:
  AnalysisSource(AnalysisDocList* list, CDoc* current, CDoc* plot) : list_(list), current_(current), plot_(plot) {}
  std::vector<WindowRow> Rows() override {
    std::vector<WindowRow> rows;
    if (!list_) return rows;
    for (CAnalysisDoc* doc = list_->head; doc; doc = doc->nextAnalysis) {
      // The title is passed on only for a document that has no path and carries the releasable
      // flag.
      const bool untitled = doc->pathName.empty() && (doc->docFlags & kAnalysisDataReleasable);
      rows.push_back(DocumentWindowRow(doc, doc->pathName, false, untitled ? doc->title : "",
                                       doc == current_ || doc == plot_));
    }
    return rows;
  }
  void Activate(const WindowRow&) override {}
  void Save(WindowRow&) override {}
  // Closes just the frame and goes through the window service, whereas Delete closes the document
  // itself. A document without a view is left alone.
  void Close(const WindowRow& row) override {
    if (row.document && row.document->view) Services::Windows().CloseFrameKeepDocument(row.document->view);
  }
  void Delete(const WindowRow& row) override {
    if (auto* doc = static_cast<CAnalysisDoc*>(row.document)) doc->OnCloseDocument();
  }
  void Show(const WindowRow& row) override { ShowAnalysisWindow(static_cast<CAnalysisDoc*>(row.document)); }

 private:
  AnalysisDocList* list_;
  CDoc* current_;
  CDoc* plot_;
};

}  // namespace

std::unique_ptr<IWindowListSource> AnalysisWindowListSource(AnalysisDocList* list, CDoc* current,
                                                            CDoc* currentPlot) {
  return std::make_unique<AnalysisSource>(list, current, currentPlot);
}

namespace {

// An empty function gives an empty list. The commands reach the window through the document's
// view, and a row without a document or view is ignored.
class ResultSource : public IWindowListSource {
 public:
  explicit ResultSource(std::function<std::vector<WindowRow>()> rows) : rows_(std::move(rows)) {}
  std::vector<WindowRow> Rows() override { return rows_ ? rows_() : std::vector<WindowRow>{}; }
  void Activate(const WindowRow& row) override { Show(row); }
  void Save(WindowRow&) override {}
  void Close(const WindowRow& row) override {
    if (CMDIView* view = row.document ? row.document->view : nullptr; view && view->frame)
      view->frame->close();
  }
  void Delete(const WindowRow& row) override { Close(row); }
  void Show(const WindowRow& row) override {
    if (CMDIView* view = row.document ? row.document->view : nullptr) view->ShowAndLayoutFrame(1, 0);
  }

 private:
  std::function<std::vector<WindowRow>()> rows_;
};

}  // namespace

std::unique_ptr<IWindowListSource> ResultWindowListSource(std::function<std::vector<WindowRow>()> rows) {
  return std::make_unique<ResultSource>(std::move(rows));
}

std::unique_ptr<IWindowListSource> MdiWindowListSource(QMdiArea* area) { return std::make_unique<MdiSource>(area); }

// The source is held by reference and must outlive the dialog. The slider and analysis lists share
// one position record, while the list of all windows has its own.
CWindowsDlg::CWindowsDlg(WindowListMode mode, IWindowListSource& source, QWidget* owner)
    : CDialog2(DialogPositionRecord(mode == WindowListMode::kAllWindows ? kWindowListStore
                                                                          : kWindowListAnalysisStore)),
      mode_(mode),
      source_(source) {
  // The flags are passed along because reparenting a widget without them resets its window flags,
  // which would embed the dialog in its owner.
  if (owner) setParent(owner, windowFlags() | Qt::Dialog);
  setWindowTitle(mode == WindowListMode::kSliders ? "Sliders" : "Windows");
  SetHelpContext(mode == WindowListMode::kSliders    ? kWindowListSlidersTemplate
                 : mode == WindowListMode::kAllWindows ? kWindowListAllTemplate
                                                       : kWindowListAnalysisTemplate);
  auto* layout = new QHBoxLayout(this);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QString::number(kWindowListControl));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The filter sits on the viewport because the column widths are computed from the viewport's
  // width, which also changes when a scroll bar appears.
  list_->viewport()->installEventFilter(this);
  layout->addWidget(list_, 1);
  auto* buttons = new QVBoxLayout;
  std::vector<ButtonDef> defs;
  if (mode == WindowListMode::kAllWindows)
    defs = {{kWindowListActivate, "Activate"}, {kWindowListSave, "Save"}, {kWindowListClose, "Close Window"}};
  else
    defs = {{kWindowListClose, mode == WindowListMode::kSliders ? "Hide" : "Close"},
            {kWindowListDelete, "Delete"},
            {kWindowListShow, "Show"}};
  defs.push_back({kCloseButton, "Close"});
  defs.push_back({kHelpButton, "Help"});
  for (const ButtonDef& d : defs) {
    // The stretch goes in just before Close, which pushes Close and Help to the bottom, apart from
    // the commands on rows.
    if (d.id == kCloseButton) buttons->addStretch(1);
    auto* button = new QPushButton(d.label, this);
    button->setObjectName(QString::number(d.id));
    buttons->addWidget(button);
    // The id is captured by value, since d refers to an element of a local vector that is gone
    // once the constructor returns.
    connect(button, &QPushButton::clicked, this, [this, id = d.id] { OnCommand(id); });
  }
  layout->addLayout(buttons);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { EnableButtons(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnDoubleClick(); });
  connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column); });
  connect(list_->header(), &QHeaderView::sectionResized, this, [this] {
    LayoutColumns(true);  // our own width changes are made with the header's signals blocked
  });
  resize(460, 300);
}

bool CWindowsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  // A ratio of 0 means that none has been set yet; the first column then starts with a third of
  // the width.
  if (WindowListColumnRatio() == 0) WindowListColumnRatio() = 1.0 / 3.0;
  const bool two = mode_ == WindowListMode::kAllWindows;
  list_->setColumnCount(two ? 2 : 1);
  list_->setHeaderLabels(two ? QStringList{"Name", "Folder"} : QStringList{"Name"});
  // With the stretch on, the header would widen the last column by itself and override the widths
  // set in LayoutColumns.
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionsClickable(true);
  LayoutColumns(false);
  Fill();
  return true;
}

// Rows and items are rebuilt together and in the same order. The tree must not be sorted on its
// own, or the selected positions would point at the wrong rows. Rebuilding drops the selection, so
// the buttons are set again at the end.
void CWindowsDlg::Fill() {
  rows_ = source_.Rows();
  SortWindowRows(rows_, mode_, WindowListSortColumn());
  list_->clear();
  for (const WindowRow& row : rows_) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, QString::fromStdString(row.name));
    if (mode_ == WindowListMode::kAllWindows) item->setText(1, QString::fromStdString(row.folder));
  }
  EnableButtons();
}

// The positions come out in ascending order, which the Delete command uses to walk them backwards.
std::vector<int> CWindowsDlg::Selection() const {
  std::vector<int> out;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isSelected()) out.push_back(i);
  return out;
}

void CWindowsDlg::EnableButtons() {
  const WindowListButtons b = WindowListEnables(mode_, rows_, Selection());
  // A mode creates only some of these buttons; the null test lets one list of ids serve all modes.
  auto set = [this](int id, bool on) {
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
  };
  set(kWindowListActivate, b.activate);
  set(kWindowListSave, b.save);
  set(kWindowListClose, b.close);
  set(kWindowListDelete, b.remove);
  set(kWindowListShow, b.show);
}

void CWindowsDlg::SortByColumn(int column) {
  // The slider list leaves the stored column alone and is merely refilled. In the list of all
  // windows, a click on Folder stores 1 and the refill sorts with it.
  if (mode_ != WindowListMode::kSliders) WindowListSortColumn() = column;
  Fill();
}

void CWindowsDlg::OnDoubleClick() {
  const std::vector<int> selected = Selection();
  if (mode_ == WindowListMode::kSliders || selected.size() != 1 || !list_->currentItem()) return;
  source_.Activate(rows_[static_cast<std::size_t>(selected[0])]);
  EndDialog(1);
}

// The selection is read once, before any command runs. Commands that break out of the switch get
// their buttons updated at the end; Close and the ids handed to the base class return directly.
bool CWindowsDlg::OnCommand(int id) {
  const std::vector<int> selected = Selection();
  switch (id) {
    case kWindowListActivate:
      if (mode_ == WindowListMode::kAllWindows)
        for (int i : selected) source_.Activate(rows_[static_cast<std::size_t>(i)]);
      break;
    case kWindowListSave:
      for (int i : selected) {
        // Taken by reference so that the refreshed row stays in rows_. The list is not sorted
        // again here, which keeps the remaining positions valid.
        WindowRow& row = rows_[static_cast<std::size_t>(i)];
        if (!row.fileBacked) continue;
        source_.Save(row);
        list_->topLevelItem(i)->setText(0, QString::fromStdString(row.name));
        if (mode_ == WindowListMode::kAllWindows) list_->topLevelItem(i)->setText(1, QString::fromStdString(row.folder));
      }
      break;
    case kWindowListClose:
      // CloseTargets decides which of the selected rows are closed. The refill waits until after
      // the loop because it would renumber the rows.
      for (int i : CloseTargets(mode_, rows_, selected)) source_.Close(rows_[static_cast<std::size_t>(i)]);
      Fill();
      break;
    case kWindowListDelete:
      if (mode_ == WindowListMode::kAllWindows) break;
      // Goes from the highest position down: a selection of 1, 3 and 4 is deleted as 4, 3, 1.
      for (auto it = selected.rbegin(); it != selected.rend(); ++it) source_.Delete(rows_[static_cast<std::size_t>(*it)]);
      Fill();
      break;
    case kWindowListShow:
      if (mode_ == WindowListMode::kAllWindows) break;
      for (int i : selected) source_.Show(rows_[static_cast<std::size_t>(i)]);
      break;
    case kCloseButton:
      EndDialog(kCloseButton);
      return true;
    default:
      // The Help button's id ends up here and is handled by the base class.
      return CDialog2::OnCommand(id);
  }
  EnableButtons();
  return true;
}

bool CWindowsDlg::eventFilter(QObject* watched, QEvent* event) {
  // The stored ratio is kept on a resize, so both columns grow and shrink in proportion. The event
  // is passed on, not consumed.
  if (list_ && watched == list_->viewport() && event->type() == QEvent::Resize) LayoutColumns(false);
  return CDialog2::eventFilter(watched, event);
}

void CWindowsDlg::LayoutColumns(bool fromDrag) {
  if (!list_ || list_->columnCount() == 0) return;
  const int width = list_->viewport()->width();
  if (mode_ != WindowListMode::kAllWindows) {
    list_->setColumnWidth(0, width - 2);
    return;
  }
  // Only the first column is measured: dragged to 150 in a viewport 300 wide, it gives 0.5 before
  // clamping. The cast avoids an integer division, and the width test a division by zero.
  if (fromDrag && width > 0) WindowListColumnRatio() = ClampColumnRatio(double(list_->columnWidth(0)) / width);
  const ColumnWidths c = WindowListColumns(width, ClampColumnRatio(WindowListColumnRatio()), true);
  // Without the blocker, setting a width would signal a resize and come back here as if the user
  // had dragged the column.
  const QSignalBlocker block(list_->header());
  list_->setColumnWidth(0, c.first);
  list_->setColumnWidth(1, c.second);
}

}  // namespace orvx
