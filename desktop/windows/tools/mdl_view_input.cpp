// The model program window's input: the keys, the mouse and the cells' edits.
#include "desktop/windows/tools/mdl_view.h"
#include "desktop/windows/tools/mdl_view_parts.h"
#include "core/errors/result_codes.h"
#include "desktop/windows/frame/side_panel_bar.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include <cmath>
#include <cstdio>
#include <map>
#include <new>
#include "catalog/model_types.h"
#include "circuit/edit_cursors.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/files/file_search.h"
#include "core/files/file_system.h"
#include "core/files/path_groups.h"
#include "core/lists/doc_list.h"
#include "core/math/guarded_math.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/did_you_know.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/clipboard_text.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/stepping_names.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/virtual_keys.h"
#include "tools/model/fit_runner.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/mdl_operations.h"
#include "tools/model/mdl_run_host.h"
#include "shell/documents/document_factory.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/main_menu.h"
#include "desktop/windows/tools/mdl_dialogs.h"
#include "desktop/windows/tools/mdl_engine.h"
#include "desktop/windows/tools/mdl_limits_dlg.h"
#include "desktop/windows/tools/mdl_part_files_command.h"
#include "desktop/windows/tools/mdl_prop_sheet.h"
#include "desktop/windows/tools/optimize_dlg.h"
#include "desktop/windows/tools/optimize_options_dlg.h"

namespace orvx {

using namespace mdl_view_parts;

// ------------------------------------------------------------------- input

void CMDLView::ScrollData(int first) {
  // The limit is pointCount itself rather than the last index, so the grid can scroll until its
  // top row is the blank row after the last point. With 5 points first is held to 0..5; with no
  // graph it is 0.
  MdlGraph* graph = CurrentGraph();
  const int limit = graph ? graph->pointCount : 0;
  firstRow_ = std::clamp(first, 0, std::max(0, limit));
  FillDataCells();
}

// A column and row without a cell are ignored. Moving the focus also ends the edit in the cell
// that had it, and eventFilter commits that cell on FocusOut. The text is selected so that typing
// replaces it.
void CMDLView::FocusCell(int column, int row) {
  if (QLineEdit* cell = Cell(column, row)) {
    cell->setFocus();
    cell->selectAll();
  }
}

// Takes the text of one cell into the current graph, sorts the graph and lets the grid follow the
// point. It is reached both from FocusOut and, before a scroll, from CommitFocusedDataCell, so a
// second call with nothing newly typed must do no harm.
void CMDLView::CommitCell(int id) {
  if (busy_ || !Accepting()) return;
  MdlPart* part = Model().currentPart;
  MdlGraph* graph = CurrentGraph();
  if (!part || !graph) return;
  selectedRow_ = -1;
  // Ids run down a column first: an id of kMdlCell + kMdlRows + 2 is column 1, row 2.
  // CommitFocusedDataCell builds ids the same way, so the two must change together.
  const int r = (id - kMdlCell) % kMdlRows, c = (id - kMdlCell) / kMdlRows;
  // From here d is the point's index in the graph and r only its place on the screen. d may equal
  // or pass pointCount, as rows below the last point are shown too.
  const int d = firstRow_ + r;
  QLineEdit* cell = Cell(c, r);
  if (graph->columnKind == 0) {
    cell->clear();
    return;
  }
  const std::string text = cell->text().left(64).toStdString();
  // A cell that was only visited still holds the text it was filled with. Leaving here keeps such
  // a visit from parsing that text back into the stored value and from marking the document
  // changed.
  if (Trim(text) == CellText(Model(), *part, *graph, c, d)) return;
  // A blank row below the last point adds no point when it is left blank. A cell of an existing
  // point that was emptied does go on to ParseNumber.
  if (Trim(text).empty() && d >= graph->pointCount) return;
  ActingScope acting(this);
  const double value = ParseNumber(text.c_str());
  // When the engine refuses the value, the refill puts the stored values back in place of the
  // typed text.
  if (!engine_->SetPointValue(c, d, value)) {
    FillDataCells();
    return;
  }
  Changed();
  // The typed point is marked, so that the focus follows it through the sort.
  std::vector<unsigned char> marks(static_cast<std::size_t>(graph->pointCount), 0);
  // The marks are sized after SetPointValue, so they match the point count as it stands after the
  // edit. The sort is handed them along with the graph, which is how the point's new index can be
  // found.
  if (d < graph->pointCount) marks[static_cast<std::size_t>(d)] = 1;
  engine_->SortGraphData(Model().currentGraph[part->type], marks.data());
  const auto moved = std::find(marks.begin(), marks.end(), 1);
  if (moved != marks.end()) {
    const int i = static_cast<int>(moved - marks.begin());
    // The point is kept on the screen row it was typed in where possible. A point typed in row 2
    // that sorts to index 7 gives a first row of 5; one that sorts to index 1 would give -1, is
    // held to 0 and so appears in row 1.
    firstRow_ = std::clamp(i - r, 0, std::max(0, graph->pointCount));
    FillDataCells();
    // The focus follows only if it is in the grid now. It keeps its own column and takes the moved
    // point's row; a focus that has gone to another control is left there.
    if (QWidget* focus = QApplication::focusWidget())
      for (int fc = 0; fc < 3; ++fc)
        for (int fr = 0; fr < kMdlRows; ++fr)
          if (Cell(fc, fr) == focus) FocusCell(fc, i - firstRow_);
  }
  FillDataCells();
  evaluateOnPaint_ = true;
  update();
}

// fillingParameters_ turns the call away while the fields are being filled. A row is a place on
// the screen; adding paramScroll_ gives the slot it stands for.
void CMDLView::CommitParameter(int row) {
  if (fillingParameters_ || busy_ || !Accepting()) return;
  CMDLDoc& doc = Model();
  MdlPart* part = doc.currentPart;
  MdlGraph* graph = CurrentGraph();
  if (!part || !graph) return;
  const int g = doc.currentGraph[part->type];
  const int slot = paramScroll_ + row;
  if (slot >= doc.fieldCount) return;
  const std::string text = Trim(params_[row]->text().left(350).toStdString());
  // An emptied field is not a value: the stored one is shown again.
  if (text.empty()) {
    ShowParameterValues();
    return;
  }
  MdlSlot* s = MdlSlotOf(*graph, slot);
  if (!s) return;
  // A fixed text slot of a user part is kept as the string typed. It is not parsed as a number and
  // asks for no new evaluation.
  if (part->IsUser() && s->hasFixedText) {
    if (s->fixedText != text) {
      s->fixedText = text;
      Changed();
    }
  } else if (part->IsSlotActive(g, slot)) {
    // workValues is indexed by the position among the active slots, not by the slot number, so the
    // slot has to be translated and the result checked against the array's bounds.
    const int k = MdlActiveSlotPosition(*graph, part->type, slot);
    const double v = ParseNumber(text.c_str());
    if (k >= 0 && k < kMdlMaxSlots && v != doc.workValues[k]) {
      doc.workValues[k] = v;
      Changed();
      // The flag is true here, where a work value has just been written, and false in
      // mousePressEvent, where another graph has just become current and its values are wanted.
      part->TransferParameters(g, true, doc.workValues, part->values.data());
      evaluateOnPaint_ = true;
      update();
    }
  }
  // The fields are rewritten whatever happened above, so text typed into a slot that takes no
  // value does not stay on the screen.
  ShowParameterValues();
}

void CMDLView::CommitCondition(int row) {
  if (busy_ || !Accepting()) return;
  MdlGraph* graph = CurrentGraph();
  if (!graph) return;
  // A row without a condition name has nothing to store, so its text is wiped.
  if (graph->conditionNames[row].empty()) {
    meas_[row]->clear();
    return;
  }
  const double v = ParseNumber(meas_[row]->text().toStdString().c_str());
  if (v != graph->conditions[row]) {
    graph->conditions[row] = v;
    Changed();
  }
  char text[64];
  // The field is rewritten from the stored number even if that did not change, which brings
  // different spellings to one form: 5.0 becomes 5.
  std::snprintf(text, sizeof text, "%g", graph->conditions[row]);
  CompactExponentText(text);
  SetTextIfChanged(meas_[row], text);
  evaluateOnPaint_ = true;
  update();
}

void CMDLView::CommitHeader(int field) {
  if (busy_ || !Accepting()) return;
  MdlPart* part = Model().currentPart;
  if (!part) return;
  // The order must match the header_ fields, since the field number indexes both. eventFilter
  // passes only 0 to 3.
  std::string* texts[4] = {&part->name, &part->source, &part->memo, &part->author};
  const std::string text = header_[field]->text().toStdString();
  if (*texts[field] == text) return;
  *texts[field] = text;
  Changed();
  // Of the four texts only the name, field 0, refreshes the document tabs and the model panel.
  if (field == 0) Services::Windows().RefreshPanels(kPanelDocumentTabs | kPanelModel);
}

void CMDLView::SetTestCircuitFile(const std::string& path) {
  MdlPart* part = Model().currentPart;
  MdlGraph* graph = CurrentGraph();
  if (!part || !part->IsUser() || !graph || busy_ || !Accepting()) return;
  // Paths that differ only in case count as the same file, so the stored path, and with it the
  // part, stays as it was.
  if (!str_equal_nocase(path, graph->circuitFile)) {
    ActingScope acting(this);
    graph->circuitFile = path;
    // The new path has to be in the graph before the shared parameter index is rebuilt and the
    // measured curve is chosen, and ShowPart comes last to display the result.
    part->BuildSharedParameterIndex();
    MdlChooseMeasuredCurve(*engine_);
    evaluateOnPaint_ = true;
    Changed();
    ShowPart(true, true);
  }
  // Also reached when the path was taken as unchanged; a different spelling in the field then
  // gives way to the stored one.
  SetTextIfChanged(circuit_, graph->circuitFile);
}

// On false the outputs are left untouched, so callers set them to -1 beforehand and may test for
// that.
bool CMDLView::FocusedDataCell(int* column, int* row) const {
  QWidget* focus = QApplication::focusWidget();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < kMdlRows; ++r)
      if (focus && Cell(c, r) == focus) {
        *column = c, *row = r;
        return true;
      }
  return false;
}

// Commits while the focus stays in the cell, for callers about to move or scroll, when waiting for
// FocusOut would be too late.
void CMDLView::CommitFocusedDataCell() {
  int column = -1, row = -1;
  if (FocusedDataCell(&column, &row)) CommitCell(kMdlCell + kMdlRows * column + row);
}

void CMDLView::MoveDataCellFocus(bool forward) {
  // What the cell holds is taken before the grid moves: a scroll refills
  // the cells, which would drop a value typed into the last visible row.
  // A point the sort moved keeps the focus where it went.
  int column = -1, row = -1;
  if (FocusedDataCell(&column, &row)) {
    // The point's index is remembered rather than its row, because the commit can change both
    // firstRow_ and the focused row. With first row 4 and row 3 this is point 7; if the focus is
    // on point 2 after the sort, the move is dropped.
    const int point = firstRow_ + row;
    CommitFocusedDataCell();
    int c = -1, r = -1;
    if (FocusedDataCell(&c, &r) && firstRow_ + r != point) return;
  }
  QWidget* focus = QApplication::focusWidget();
  // The position is read afresh, as the commit may have scrolled the grid.
  column = row = -1;
  FocusedDataCell(&column, &row);
  if (column < 0) {
    // Outside the grid, the move from one line edit goes to its neighbour in the tab order.
    if (qobject_cast<QLineEdit*>(focus)) focusNextPrevChild(forward);
    return;
  }
  const int V = Model().visibleRows;
  MdlGraph* graph = CurrentGraph();
  if (!graph) {
    ScrollData(0);
    FocusCell(column, 0);
    return;
  }
  if (forward) {
    if (row + 1 < V) {
      FocusCell(column, row + 1);
    } else if (row + firstRow_ + 1 <= graph->pointCount) {
      // On the last visible row the grid scrolls and the focus stays in place. The test before
      // this admits the blank row after the last point: with 5 points and 4 rows, the focus goes
      // from point 4 to blank row 5, and the next step down wraps to the top.
      ScrollData(firstRow_ + 1);
      FocusCell(column, row);
    } else {
      ScrollData(0);
      FocusCell(column, 0);
    }
  } else if (row > 0) {
    FocusCell(column, row - 1);
  } else if (firstRow_ > 0) {
    ScrollData(firstRow_ - 1);
    FocusCell(column, 0);
  } else {
    // Going up from the first point wraps to the last visible row, not to the last point, and does
    // not scroll.
    FocusCell(column, std::max(0, V - 1));
  }
}

// Returning false means the move is not handled here, and eventFilter then lets Tab take its usual
// course out of the grid.
bool CMDLView::MoveAlongDataRow(bool forward) {
  MdlGraph* graph = CurrentGraph();
  // columnKind serves as the number of columns in use, held to the grid's three.
  const int columns = graph ? std::clamp(graph->columnKind, 0, 3) : 0;
  const int V = Model().visibleRows;
  if (!graph || columns == 0 || V <= 1) return false;  // a single row: plain tab order
  // After the commit the walk goes on from wherever the focus is now, so a point moved by the sort
  // is continued at its new place. MoveDataCellFocus stops there instead.
  CommitFocusedDataCell();
  int c = -1, r = -1;
  if (!FocusedDataCell(&c, &r)) return false;
  if (forward) {
    // With two columns the order is (0,0), (1,0), (0,1), (1,1). At the bottom the grid scrolls by
    // one until the blank row after the last point has been reached; after its last column Tab
    // leaves the grid.
    if (c + 1 < columns) {
      FocusCell(c + 1, r);
    } else if (r + 1 < V) {
      FocusCell(0, r + 1);
    } else if (firstRow_ + r < graph->pointCount) {
      ScrollData(firstRow_ + 1);
      FocusCell(0, r);
    } else {
      return false;
    }
  } else if (c > 0) {
    FocusCell(c - 1, r);
  } else if (r > 0) {
    FocusCell(columns - 1, r - 1);
  } else if (firstRow_ > 0) {
    ScrollData(firstRow_ - 1);
    FocusCell(columns - 1, 0);
  } else {
    return false;
  }
  return true;
}

bool CMDLView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && !busy_)
    if (auto* label = qobject_cast<QLabel*>(watched)) {
      // The labels' double clicks are acted on but not consumed, so the event still reaches the
      // base class below.
      for (int r = 0; r < kMdlParamRows; ++r)
        if (label == paramLabels_[r] && CurrentGraph()) EditParameterSlot(paramScroll_ + r);
      for (int r = 0; r < 3; ++r)
        if (label == measLabels_[r]) EditMeasurementCondition(r);
    }
  if (event->type() == QEvent::Enter && !busy_)
    if (auto* w = qobject_cast<QWidget*>(watched); w && !w->objectName().isEmpty()) {
      // The controls carry their numeric id as object name, and the id selects the help text. A
      // control without help clears the prompt, so that the previous control's text does not
      // linger.
      const std::string help = StatusHelp(w->objectName().toInt());
      if (help.empty())
        Services::Status().ClearPrompt();
      else
        Services::Status().SetPrompt(help);
    }
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (!edit) return CIOView::eventFilter(watched, event);
  const int id = edit->objectName().toInt();
  const bool isCell = id >= kMdlCell && id < kMdlCell + kCells;
  // Leaving a field is what commits it. The id ranges decide which commit runs, and the offset in
  // the range is the row or field number it expects.
  if (event->type() == QEvent::FocusOut) {
    if (isCell)
      CommitCell(id);
    else if (id >= kMdlParamField && id < kMdlParamField + kMdlParamRows)
      CommitParameter(id - kMdlParamField);
    else if (id >= kMdlMeasField && id < kMdlMeasField + 3)
      CommitCondition(id - kMdlMeasField);
    else if (id >= kMdlHeaderField && id < kMdlHeaderField + 4)
      CommitHeader(id - kMdlHeaderField);
    else if (id == kMdlCircuitField)
      SetTestCircuitFile(circuit_->text().left(260).toStdString());
  } else if (event->type() == QEvent::FocusIn && isCell) {
    // This is a point index, not a screen row; CommitCell sets it back to -1.
    selectedRow_ = firstRow_ + (id - kMdlCell) % kMdlRows;
    // Queued because the mouse press that brings the focus is handled after FocusIn and would
    // clear a selection made at once.
    QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Command keys are tried before the edit sees them, so a key bound to a command that is
    // allowed now does not reach the text.
    if (TranslateAccelerator(key)) return true;
    switch (key->key()) {
      case Qt::Key_Up:
        DispatchCommand(kCmdCursorKeyUp);
        return true;
      case Qt::Key_Down:
        DispatchCommand(kCmdCursorKeyDown);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        DispatchCommand(kCmdEditItem);
        return true;
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        // Tab goes through a point's values, then to the next point (Vf,
        // If, the next Vf ...), as a user types a table row by row;
        // Shift+Tab goes back the same way. The typed value is taken first.
        if (isCell && MoveAlongDataRow(key->key() == Qt::Key_Tab)) return true;
        break;
      default:
        break;
    }
  }
  return CIOView::eventFilter(watched, event);
}

void CMDLView::mousePressEvent(QMouseEvent* event) {
  CMDLDoc& doc = Model();
  MdlPart* part = doc.currentPart;
  if (event->button() != Qt::LeftButton || busy_ || !Accepting() || !part) {
    CIOView::mousePressEvent(event);
    return;
  }
  ActingScope acting(this);
  const QPoint p = event->position().toPoint();
  // Taken before the loop, which may itself switch the current graph; the comparison after the
  // loop still needs the old one.
  const int current = doc.currentGraph[part->type];
  int clicked = -1, rowTo = 0;
  bool added = false;
  for (int g = 0; g < part->graphCount && g < kMdlMaxGraphs && clicked < 0; ++g) {
    const MdlRect& r = engine_->graphRects[g];
    if (r.Empty()) continue;
    // A click on a title selects the graph without touching its points. rowTo stays 0, so the
    // table then starts at the top.
    if (titles_[g]->isVisible() && titles_[g]->geometry().contains(p)) {
      clicked = g;
      break;
    }
    if (p.x() < r.left || p.x() > r.right || p.y() < r.top || p.y() > r.bottom) continue;
    clicked = g;
    MdlGraph* graph = part->GetGraph(g);
    const bool drawn = graph->plotFlag && graph->axisTransform[2] != 0;
    // For these graphs a click in the plot only selects: no point can be caught or added.
    if (part->type == kMdlOpamp || !drawn || (part->type == kMdlMosfet && g >= 4 && g <= 6)) break;
    rowTo = graph->pointCount;
    // With style 2 only the first two points can be caught.
    const int n = graph->style == 2 ? std::min(graph->pointCount, 2) : graph->pointCount;
    for (int i = 0; i < n; ++i) {
      int x = 0, y = 0;
      if (!engine_->PointToPixel(g, i, &x, &y)) continue;
      // The catch area is 2 pixels to each side: a point drawn at (100, 50) is caught from x 98 to
      // 102 and y 48 to 52. Where points overlap, the lowest index wins.
      if (std::abs(p.x() - x) <= 2 && std::abs(p.y() - y) <= 2) {
        dragPoint_ = i;
        dragGraph_ = g;
        dragLast_ = QPoint(x, y);
        // The grab keeps the moves and the release coming here when the mouse leaves the view.
        // mouseReleaseEvent gives it back.
        grabMouse();
        Changed();
        break;
      }
    }
    if (dragPoint_ >= 0) {
      doc.currentGraph[part->type] = g;
      break;
    }
    // A click that caught no point adds one, provided the graph has both x and y columns and room
    // for another.
    if (graph->columnKind >= 2 && graph->pointCount < kMdlMaxPoints) {
      const int index = graph->pointCount;
      double family = 0;
      // The mouse gives only two values, so a graph with three columns takes the third from the
      // nearest point, measured in pixels.
      if (graph->columnKind == 3)
        family = engine_->NearestPointFamily(g, p.x(), p.y(), [&](int i, double* x, double* y) {
          int px = 0, py = 0;
          engine_->PointToPixel(g, i, &px, &py);
          *x = px;
          *y = py;
        });
      const double x = engine_->PixelToValue(g, p.x(), 0), y = engine_->PixelToValue(g, p.y(), 1);
      // SetPointValue is given no graph, so the clicked one must be made current before the point
      // is written.
      doc.currentGraph[part->type] = g;
      part->TransferParameters(g, false, doc.workValues, part->values.data());
      engine_->SetPointValue(0, index, x);
      engine_->SetPointValue(1, index, y);
      if (graph->columnKind == 3) engine_->SetPointValue(2, index, family);
      added = true;
      Changed();
    }
  }
  if (clicked >= 0 && (clicked != current || added)) {
    doc.currentGraph[part->type] = clicked;
    part->TransferParameters(clicked, false, doc.workValues, part->values.data());
    evaluateOnPaint_ = true;
    // The layout comes first because the number of visible rows is read from the document right
    // after it.
    LayoutControls(width(), height(), 3);
    const int k = doc.visibleRows;
    // Leaves one row free below row rowTo: with rowTo 10 and 6 visible rows the first row is 6,
    // and row 10 is the fifth of the six. A grid already scrolled further down stays there, up to
    // rowTo.
    int first = std::max(firstRow_, rowTo - k + 2);
    first = std::clamp(first, 0, std::max(0, rowTo));
    if (first > rowTo) first = rowTo;
    firstRow_ = std::max(0, first);
    ShowPart(true, true);
    FocusCell(0, rowTo - firstRow_);
  }
  if (dragPoint_ >= 0) {
    const int k = doc.visibleRows;
    // Brings the caught point into view, again with a row to spare: point 9 with 6 rows gives a
    // first row of 5.
    if (dragPoint_ >= firstRow_ + k) firstRow_ = std::max(0, dragPoint_ - k + 2);
    if (dragPoint_ < firstRow_) firstRow_ = dragPoint_;
    FillDataCells();
    update();
  }
  CIOView::mousePressEvent(event);
}

void CMDLView::mouseDoubleClickEvent(QMouseEvent* event) {
  MdlPart* part = Model().currentPart;
  // Only user parts have a graph definition to edit here; for the others the double click goes to
  // the base class.
  if (event->button() != Qt::LeftButton || busy_ || !Accepting() || !part || !part->IsUser()) {
    CIOView::mouseDoubleClickEvent(event);
    return;
  }
  // A user graph's title, or the first two column headings, edit the graph.
  const QPoint p = event->position().toPoint();
  bool onGraph = headings_[0]->geometry().contains(p) || headings_[1]->geometry().contains(p);
  for (int g = 0; g < part->graphCount && g < kMdlMaxGraphs && !onGraph; ++g)
    onGraph = titles_[g]->isVisible() && titles_[g]->geometry().contains(p);
  if (onGraph)
    DispatchCommand(kCmdMdlEditGraph);
  else
    CIOView::mouseDoubleClickEvent(event);
}

void CMDLView::UpdateModeCursor() {
  if (!Services::Windows().CurrentAnalysisDocument()) {
    unsetCursor();
    return;
  }
  CursorFacts facts;
  const QCursor* shown = QGuiApplication::overrideCursor();
  // A wait cursor set for the whole application is taken as the sign that it is busy.
  facts.appBusy = shown && shown->shape() == Qt::WaitCursor;
  facts.viewKind = kKindModelProgram;
  facts.viewBusy = busy_;
  facts.tool = doc_->tool;
  const int id = UpdateCursor(facts);
  if (id == kCursorKeep) return;
  const auto shape = static_cast<Qt::CursorShape>(StandardCursorShape(id));
  // This runs on every mouse move, so the cursor is set only when its shape differs.
  if (cursor().shape() != shape) setCursor(shape);
}

void CMDLView::enterEvent(QEnterEvent* event) {
  CIOView::enterEvent(event);
  UpdateModeCursor();
}

void CMDLView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  UpdateModeCursor();
  if (!busy_) {
    const std::string coordinates = CursorCoordinates(p);
    // Coordinates come first; a title's parameter text is looked for only where there are none.
    if (!coordinates.empty()) {
      Services::Status().SetPrompt(coordinates);
    } else {
      const MdlPart* part = Model().currentPart;
      for (int g = 0; part && g < part->graphCount && g < kMdlMaxGraphs; ++g)
        if (titles_[g]->isVisible() && titles_[g]->geometry().contains(p))
          Services::Status().SetPrompt(TitleParameterText(g));
    }
  }
  if (dragPoint_ >= 0 && !busy_ && (event->buttons() & Qt::LeftButton)) {
    MdlPart* part = Model().currentPart;
    MdlGraph* graph = part ? part->GetGraph(dragGraph_) : nullptr;
    // The point is checked against the count again at each move before the arrays are written.
    if (graph && dragPoint_ < graph->pointCount) {
      const int sx = AxisSign(*part, *graph, 0), sy = AxisSign(*part, *graph, 1);
      // The values under the mouse, stored as the document keeps them.
      graph->x[static_cast<std::size_t>(dragPoint_)] = engine_->PixelToValue(dragGraph_, p.x(), 0) * sx;
      graph->y[static_cast<std::size_t>(dragPoint_)] = engine_->PixelToValue(dragGraph_, p.y(), 1) * sy;
      dragLast_ = p;
      FillDataCells();
      update();
    }
  }
  CIOView::mouseMoveEvent(event);
}

void CMDLView::mouseReleaseEvent(QMouseEvent* event) {
  if (dragPoint_ >= 0 && !busy_) {
    releaseMouse();
    // The index is kept for the focus at the end, as dragPoint_ is cleared first to end the drag.
    const int point = dragPoint_;
    dragPoint_ = -1;
    ActingScope acting(this);
    // Moves during the drag only redraw; the evaluation is asked for once, when the point is
    // dropped.
    evaluateOnPaint_ = true;
    LayoutControls(width(), height(), 3);
    ShowPart(true, true);
    if (point >= firstRow_ && point < firstRow_ + Model().visibleRows) FocusCell(0, point - firstRow_);
  }
  CIOView::mouseReleaseEvent(event);
}

bool CMDLView::TranslateAccelerator(QKeyEvent* event) {
  const std::uint16_t code = HotKeyCodeFromQtKey(event->key(), event->modifiers());
  // A key without a hot key code stops here, or it would match table rows whose key is 0.
  if (code == 0) return false;
  for (const CommandDef& row : CommandTable()) {
    if (!(row.windowMask & 0x10u) || (row.key1 != code && row.key2 != code)) continue;
    // A command the rule refuses is passed over, not treated as a match, so a later row with the
    // same key can still take it. If none does, the key goes on as ordinary input.
    if (!MdlCommandRule(Model(), WindowState(), row.id)) continue;
    DispatchCommand(row.id);
    return true;
  }
  return false;
}

void CMDLView::keyPressEvent(QKeyEvent* event) {
  // Serves keys that reach the view itself; those typed in its line edits go through eventFilter.
  if (TranslateAccelerator(event)) {
    event->accept();
    return;
  }
  CIOView::keyPressEvent(event);
}

void CMDLView::focusInEvent(QFocusEvent* event) {
  CIOView::focusInEvent(event);
  // A window made active with the focus on the view itself goes to the
  // part's name.
  if (QApplication::focusWidget() == this && header_[0]->isVisible()) header_[0]->setFocus();
}

void CMDLView::contextMenuEvent(QContextMenuEvent* event) {
  // The Model menu at the mouse.
  QMenu menu(this);
  // The menu is filled anew at each opening, and exec returns only once it has closed, so the
  // local object lives long enough.
  FillModelMenu(&menu);
  menu.exec(event->globalPos());
}

}  // namespace orvx
