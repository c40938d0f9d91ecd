/*
 * Runs the modal window that edits shape libraries or, in its other mode, title blocks, together
 * with the small dialog that finds a shape by name. Commands from buttons, keys and menus meet in
 * OnCommand, which tries the library commands first, then the editing session, then the dialog
 * base. The model holds the libraries and the current shape or group; the tree and the drawing
 * area are views of it, rebuilt or repainted after a change. Zoom, scroll position and view flags
 * live in the shared ShapeEditorView state, which the painting, the scroll bars and the timer's
 * auto-scroll read and write. OnInitDialog has to create the widgets and prepare the model before
 * the first layout and tree build, and OnClose undoes the shared open state.
 */
#include "desktop/library_windows/shape_editor_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <functional>

#include "circuit/cir_thread.h"
#include "core/commands/command_ids.h"
#include "core/folders/folders.h"
#include "core/profile/palette.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "desktop/gui/bmp_button.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/painter_dc.h"
#include "shell/bars/prompt_text.h"
#include "desktop/shape_paint/shape_renderer.h"
#include "schematic/library/shape_library_list.h"
#include "schematic/library/shape_tool_colours.h"
#include "desktop/library_windows/component_editor_dialogs.h"
#include "desktop/library_windows/component_editor_window.h"
#include "desktop/library_windows/object_edit_dlg.h"
#include "desktop/library_windows/shape_insert_dialogs.h"
#include "desktop/schematic_render/selection_edit_dlgs.h"
#include "shell/bars/tool_bar_rules.h"

namespace orvx {

namespace {

// A tree item carries one of these two: a library or group row holds a ComponentGroup pointer, a
// leaf holds a ShapeDef pointer. The role that was not set reads back as null, which is how the
// selection and drop code tell the two kinds apart. The pointers are borrowed from the libraries,
// so the tree must be rebuilt after a change that frees or moves what they point to.
constexpr int kRoleGroup = Qt::UserRole;
constexpr int kRoleShape = Qt::UserRole + 1;
constexpr int kGap = 4;

// The editing commands' button texts (and tool tips).
const char* EditLabel(int command) {
  // A null result means the command has no text here. BuildToolBar asks for this label after
  // CommandLabel has declined the command and the tool table has no row of its own for it.
  switch (command) {
    case kCmdUndo:
      return "Undo";
    case kCmdRedo:
      return "Redo";
    case kCmdCut:
      return "Cut";
    case kCmdCopy:
      return "Copy";
    case kCmdPaste:
      return "Paste";
    case kCmdClear:
      return "Delete";
    case kCmdSelectAll:
      return "Select All";
    case kCmdSelectNext: return "Next";
    case kCmdShapeRotate: return "Rotate";
    case kCmdShapeFlipX: return "Flip X";
    case kCmdShapeFlipY: return "Flip Y";
    case kCmdShapeMirror: return "Mirror";
    case kCmdToFront:
      return "Front";
    case kCmdToBack:
      return "Back";
    case kCmdPlotFont:
      return "Font";
    case kCmdAlignLeft: return "Align Left";
    case kCmdAlignRight: return "Align Right";
    case kCmdAlignTop: return "Align Top";
    case kCmdAlignBottom: return "Align Bottom";
    case kCmdZoomIn: return "Zoom In";
    case kCmdZoomOut: return "Zoom Out";
    case kCmdShowGrid: return "Grid";
    case kCmdSnapToGrid: return "Snap";
    case kCmdLineAttributes: return "Line";
    case kCmdFillColour: return "Fill";
    default: return nullptr;
  }
}

// The tools' button texts, short where the kind's keyword is long (the
// keyword is the tool tip).
const char* ToolLabel(int row) {
  const ShapeKindRow& kind = ShapeKindTable()[row];
  // The row must be a valid index into the kind table. Kinds without a short text here fall back
  // to their keyword, so a new kind still gets a label.
  switch (kind.command) {
    case kCmdSelect:
      return "Select";
    case kCmdHandTool: return "Hand";
    case 17588: return "Polygon";
    case 17600: return "Polyline";
    case 17605: return "7-Seg";
    case 17608: return "SPST";
    case 17609: return "SPDT";
    case 17610: return "DPST";
    case 17611: return "Traffic";
    case 17612: return "Meter";
    case 17613: return "Bar";
    case 17614: return "Relay";
    case 17615: return "LED";
    case 17616: return "Round LED";
    case 17617: return "Motor";
    default: return kind.keyword;
  }
}

// Besides giving the text, a non-null result sorts the command: BuildToolBar files it in buttons_
// as a library command, while a null sends it on to the tools and editing commands in
// editButtons_. A library command added to the bar therefore needs a case here.
const char* CommandLabel(int command) {
  switch (command) {
    case kCmdShapeNewLibrary: return "New";
    case kCmdShapeLoadLibrary: return "Load";
    case kCmdShapeSave: return "Save";
    case kCmdShapeSaveAs: return "Save As";
    case kCmdShapeRevertLibrary: return "Revert";
    case kCmdShapeSaveInVersion: return "Save in Version";
    case kCmdShapeCloseLibrary: return "Close Library";
    case kCmdShapeNewShape: return "New Shape";
    case kCmdShapeNewGroup: return "New Group";
    case kCmdCompSort:
      return "Sort";
    case kCmdShapeFind: return "Find Shape";
    case kCmdMoveParts:
      return "Move to Group";
    case kCmdHelpDialog: return "Help";
    default: return nullptr;
  }
}

// Model strings are treated as Latin-1, one byte per character. Passing the size keeps embedded
// zero bytes. On the way back, a character outside Latin-1 has no byte of its own and is lost, so
// a round trip is exact for Latin-1 text and not beyond it.
QString ToQt(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }
std::string FromQt(const QString& text) { return text.toLatin1().toStdString(); }

// A negative left edge means the window has not been placed yet; OnInitDialog tests for it to
// choose the first size. The constructor hands the address to the dialog base, so the rectangle
// has to outlive the window, hence the static. The two modes keep separate rectangles.
RectI& ShapeEditorRect() {
  static RectI rect{-1, -1, -1, -1};
  return rect;
}
RectI& TitleBlockEditorRect() {
  static RectI rect{-1, -1, -1, -1};
  return rect;
}

// Returned as a reference to the pointer so callers can assign it. OnInitDialog sets it; OnClose
// clears it, and so does the destructor if it still names the window being destroyed.
CShapeEditDlg*& ActiveShapeEditor() {
  static CShapeEditDlg* editor = nullptr;
  return editor;
}

// The drawing area: the current shape at the editor's zoom, scrolled so
// that the view's corner is the scroll position; its mouse goes to the
// editing session.
class ShapeArea : public QWidget {
 public:
  // The model and session belong to the editor and are borrowed here. Strong focus lets a click or
  // Tab bring the keys to the area, and mouse tracking is needed because a polygon follows the
  // pointer with no button held.
  ShapeArea(ShapeEditorModel& model, ShapeEditSession& session, QWidget* parent)
      : QWidget(parent), model_(model), session_(session) {
    setObjectName(QStringLiteral("ShapeArea"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    setFocus();
    const QPoint at = event->position().toPoint();
    const bool right = event->button() == Qt::RightButton;
    // The middle and extra buttons stop here, so the session hears about left and right presses
    // and nothing else.
    if (!right && event->button() != Qt::LeftButton) return;
    session_.ButtonDown(right, at.x(), at.y(), event->modifiers() & Qt::ShiftModifier,
                        event->modifiers() & Qt::ControlModifier);
    AfterMouse();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Tracking delivers moves with no button down as well. They matter to the session while a
    // polygon is being drawn, since its rubber line runs from the last point to the free pointer;
    // otherwise they are dropped before the costlier control update.
    if (!event->buttons() && !(session_.dragState & kDragPolygon)) return;
    const QPoint at = event->position().toPoint();
    session_.PointerMove(at.x(), at.y(), event->modifiers() & Qt::ControlModifier);
    AfterMouse();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
      session_.ButtonUp(at.x(), at.y());
    else if (event->button() == Qt::RightButton)
      session_.RightButtonUp();
    AfterMouse();
  }
  // The editor's keys work while the drawing area has the focus (never in
  // the name edit or the tree, whose keys are their own).
  void keyPressEvent(QKeyEvent* event) override {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Zero stands for a key the editor does not use. Letters count together with Ctrl alone, so a
    // plain Z also ends as zero and goes to the base class with the other unhandled keys.
    int command = 0;
    switch (event->key()) {
      case Qt::Key_Z:
        command = ctrl ? kCmdUndo : 0;
        break;
      case Qt::Key_Y:
        command = ctrl ? kCmdRedo : 0;
        break;
      case Qt::Key_X:
        command = ctrl ? kCmdCut : 0;
        break;
      case Qt::Key_C:
        command = ctrl ? kCmdCopy : 0;
        break;
      case Qt::Key_V:
        command = ctrl ? kCmdPaste : 0;
        break;
      case Qt::Key_A:
        command = ctrl ? kCmdSelectAll : 0;
        break;
      case Qt::Key_R: command = ctrl ? kCmdShapeRotate : 0; break;
      case Qt::Key_Delete:
        command = kCmdClear;
        break;
      case Qt::Key_Tab: command = kCmdSelectNext; break;
      case Qt::Key_Space:
        command = kCmdToggleMode;
        break;
      case Qt::Key_Plus: command = kCmdZoomIn; break;
      case Qt::Key_Minus: command = kCmdZoomOut; break;
      case Qt::Key_Escape: command = kCmdSelectToolRemember; break;
      case Qt::Key_Home:
        command = kCmdG3DResetView;
        break;
      case Qt::Key_End: command = kCmdScrollEnd; break;
      default: break;
    }
    // The area reaches its editor through the top-level window. The cast gives null if the area
    // sits in some other window, and the key is then left to Qt.
    auto* editor = dynamic_cast<CShapeEditDlg*>(window());
    if (!command || !editor) {
      QWidget::keyPressEvent(event);
      return;
    }
    event->accept();
    editor->OnCommand(command);
  }
  // Qt offers Tab to this function before it reaches keyPressEvent. Returning false refuses the
  // focus change, so the key arrives above as kCmdSelectNext.
  bool focusNextPrevChild(bool) override { return false; }  // Tab selects the next object
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    session_.DoubleClick(at.x(), at.y());
    AfterMouse();
  }
  void paintEvent(QPaintEvent*) override {
    // Drawn into a buffer first (the tracker's feedback is XOR'ed onto the
    // finished picture), then copied in one piece.
    QImage buffer(size(), QImage::Format_RGB32);
    buffer.fill(Qt::white);
    {
      QPainter qp(&buffer);
      PaintArea(qp);
    }
    QPainter(this).drawImage(0, 0, buffer);
  }

 private:
  void PaintArea(QPainter& qp) {
    const ShapeEditorViewState& view = ShapeEditorView();
    const double zoom = view.zoom;
    // The scroll position is kept in content units and turned into whole screen pixels here. With
    // scrollX -32 and zoom 2, sx is -64, so content x 0 is drawn 64 pixels in from the left edge.
    const int sx = static_cast<int>(std::lround(view.scrollX * zoom));
    const int sy = static_cast<int>(std::lround(view.scrollY * zoom));
    if (model_.currentShape && (view.viewFlags & 0x4) && zoom >= 1) {
      // Dots every 8 content pixels; above zoom 1 also a small cross at
      // every grid step.
      qp.setPen(QColor(160, 160, 160));
      // Gives the first pixel in the view that falls on a multiple of step. The double remainder
      // is needed because % keeps the sign of a negative scroll. With step 8, a scroll of 10 gives
      // remainder 2 and starts at pixel 6 (10 + 6 = 16); a scroll of -10 gives remainder 6 and
      // starts at pixel 2 (-10 + 2 = -8).
      auto first = [](int scroll, int step) {
        const int r = ((scroll % step) + step) % step;
        return r == 0 ? 0 : step - r;
      };
      for (int x = first(sx, 8); x < width(); x += 8)
        for (int y = first(sy, 8); y < height(); y += 8) qp.drawPoint(x, y);
      if (zoom > 1) {
        // The dots above keep a spacing of 8 screen pixels whatever the zoom, while the crosses
        // spread with it: at zoom 1.5 they stand 12 pixels apart, at zoom 2 they stand 16 apart.
        const int step = std::max(1, static_cast<int>(std::lround(8 * zoom)));
        qp.setPen(QColor(96, 96, 96));
        for (int x = first(sx, step); x < width(); x += step)
          for (int y = first(sy, step); y < height(); y += step) {
            qp.drawLine(x - 1, y, x + 1, y);
            qp.drawLine(x, y - 1, x, y + 1);
          }
      }
    }
    if (model_.currentShape && !model_.titleBlockMode) {
      // The origin: a circle of radius 4 crossed by two 9-pixel strokes.
      qp.setPen(QColor(0, 0, 160));
      // Content point (0, 0) lies at minus the scroll offset in screen pixels, so the mark moves
      // with the drawing but keeps its size at each zoom.
      const QPoint o(-sx, -sy);
      qp.drawEllipse(o, 4, 4);
      qp.drawLine(o.x() - 4, o.y(), o.x() + 4, o.y());
      qp.drawLine(o.x(), o.y() - 4, o.x(), o.y() + 4);
    }
    // With a group or nothing selected there is no shape to draw, and the overlays below read the
    // current shape, so painting ends with the blank area.
    if (!model_.currentShape) return;
    // The renderer scales by the painter's zoom itself (no unit scale).
    qp.save();
    qp.translate(-sx, -sy);
    {
      // The inner block ends the device context and draw context before the painter is restored. A
      // fresh pair is made further down for the XOR feedback, on the painter's restored state.
      CPainterDC dc(&qp);
      CDrawContext ctx(&dc);
      ShapePainter painter;
      InitShapePainter(&painter, &ctx, kShapeModeNormal);
      // The shape painter takes a document pointer. One default-built page serves here; being
      // static, it is created at the first paint and reused by later ones.
      static CCirThread page;
      painter.document = &page;
      painter.zoomX = zoom;
      painter.zoomY = zoom;
      painter.titleBlockEditor = model_.titleBlockMode;
      painter.editorPrimary = &model_.primaryObject;
      DrawShapeObjectRange(painter, ShapeAreaDrawFlags(view.viewFlags, model_.titleBlockMode, objectListOpen),
                           false, false, *model_.currentShape, 0, -1, 0, 0, 0);
    }
    qp.restore();
    // Maps a content point to the widget for drawing that is not under the translation above. The
    // scroll is subtracted after rounding because the renderer was shifted by the same whole
    // pixels. With zoom 1.5 and sx -48, content x 10 becomes 15 + 48 = 63.
    auto toScreen = [&](ShapePoint p) {
      return QPoint(static_cast<int>(std::lround(p.x * zoom)) - sx, static_cast<int>(std::lround(p.y * zoom)) - sy);
    };
    // A polygon being drawn, with its rubber line to the pointer.
    const std::vector<ShapePoint>& points = session_.PolygonPoints();
    if (!points.empty()) {
      qp.setPen(QPen(Qt::black, 1));
      for (std::size_t i = 1; i < points.size(); ++i) qp.drawLine(toScreen(points[i - 1]), toScreen(points[i]));
      qp.drawLine(toScreen(points.back()), toScreen(session_.Pointer()));
    }
    CPainterDC dc(&qp);
    CDrawContext ctx(&dc);
    if (session_.TrackerActive()) {
      // What the tracker drags out, drawn by the renderer as its XOR band.
      qp.save();
      qp.translate(-sx, -sy);
      // The tracker and a move of the selection are alternatives, and the tracker takes
      // precedence. The rectangle passed last is the visible part of the drawing in the translated
      // coordinates, which is why it starts at (sx, sy) and not at zero.
      ShapePoint ends[2];
      session_.TrackerArcEnds(ends);
      DrawRubberBand(ctx, session_.TrackerRect(), session_.TrackerKind(), ends, zoom, zoom,
                     {sx, sy, sx + width(), sy + height()});
      qp.restore();
    } else if (session_.dragState & kDragMove) {
      // The selection being moved, outlined in XOR over its place.
      qp.save();
      qp.translate(-sx, -sy);
      ShapePainter painter;
      InitShapePainter(&painter, &ctx, kShapeModeRubberBand);
      painter.zoomX = zoom;
      painter.zoomY = zoom;
      // The previous raster operation is kept and put back after the loop, so drawing that follows
      // on this context does not go on in XOR.
      const int rop = dc.SetROP2(kRop2XorPen);
      for (const ShapeObject& object : model_.currentShape->objects)
        if (object.Selected()) DrawShape(painter, object, 0, 0, 0, kDrawObject);
      dc.SetROP2(rop);
      qp.restore();
    }
    Rect u{};
    // The dashed frame stands 2 content units outside the selection's bounds, so its distance on
    // screen grows with the zoom. It is left out while the object list is open, and when the
    // session reports no bounds.
    if (!objectListOpen && session_.SelectionBounds(u)) {
      qp.setPen(QPen(QColor(0, 0, 255), 1, Qt::DashLine));
      qp.setBrush(Qt::NoBrush);
      qp.drawRect(QRect(toScreen({u.left - 2, u.top - 2}), toScreen({u.right + 2, u.bottom + 2})).normalized());
    }
  }

 public:
  // Set while the object list is open over the editor.
  bool objectListOpen = false;

 private:
  void AfterMouse() {
    // Runs after each mouse event passed to the session: a click can change the selection, the
    // tool or the undo list, and the buttons show all three. The update schedules one repaint, so
    // several calls before the next paint are merged.
    if (auto* editor = dynamic_cast<CShapeEditDlg*>(window())) editor->UpdateControls();
    update();
  }

  ShapeEditorModel& model_;
  ShapeEditSession& session_;
};

// The tree: an item dragged onto another is handed to the editor, which
// changes the libraries and rebuilds the tree from them (the tree never
// moves its own items).
class ShapeTree : public QTreeWidget {
 public:
  using DropHandler = std::function<void(QTreeWidgetItem* dragged, QTreeWidgetItem* target, bool copy, bool into)>;
  ShapeTree(QWidget* parent, DropHandler handler) : QTreeWidget(parent), handler_(std::move(handler)) {
    setDragEnabled(true);
    setAcceptDrops(true);
    // Drops on an item view arrive at its viewport, so that widget has to accept them as well as
    // the tree.
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
  }

 protected:
  void dropEvent(QDropEvent* event) override {
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* target = itemAt(at);
    QTreeWidgetItem* dragged = currentItem();
    // The middle half of an item drops into it, its edges beside it.
    bool into = false;
    if (target) {
      const QRect rect = visualItemRect(target);
      // For a row at top 100 and height 20, the quarter is 5 and the bottom edge is 119, so a drop
      // at y 106 to 113 goes into the item and the rest of the row counts as beside it.
      into = at.y() > rect.top() + rect.height() / 4 && at.y() < rect.bottom() - rect.height() / 4;
    }
    const bool copy = (event->modifiers() & Qt::ControlModifier) != 0;
    // The item model's own MIME type marks a drag of tree items. Files or text dragged in from
    // elsewhere lack it and do not reach the handler.
    const bool ours = event->mimeData() && event->mimeData()->hasFormat(mimeTypes().value(0));
    // After a drag that ends as a move, the source view removes the dragged rows itself. Reporting
    // IgnoreAction prevents that, while accept() marks the event as handled. The base class is
    // deliberately not called, since it would insert items of its own.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (ours && dragged && target && dragged != target) handler_(dragged, target, copy, into);
  }

 private:
  DropHandler handler_;
};

}  // namespace

CFindShapeDlg::CFindShapeDlg(const ShapeEditorModel& model, QWidget* parent)
    : CDialog2(kFindShapeTemplate, parent), model_(model) {}

bool CFindShapeDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  auto* list = Item<QListWidget>(kFindShapeList);
  // Nothing here fills the list until the text first changes, so the dialog opens with it empty.
  // Double-clicking a row takes the same path as OK.
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
  if (auto* edit = Item<QLineEdit>(kFindShapeEdit)) {
    connect(edit, &QLineEdit::textChanged, this, [this, list](const QString& text) {
      // Refilled whole on every change, drawn once at the end.
      list->setUpdatesEnabled(false);
      list->clear();
      for (ShapeDef* shape : model_.FindShapes(FromQt(text))) {
        // Passing the list as parent appends the item and gives the list ownership; the shape
        // pointer in its data stays borrowed from the model.
        auto* item = new QListWidgetItem(ToQt(shape->name), list);
        item->setData(Qt::UserRole, QVariant::fromValue<void*>(shape));
      }
      // Preselecting the first match lets OK take it without a click in the list.
      if (list->count() > 0) list->setCurrentRow(0);
      list->setUpdatesEnabled(true);
    });
    edit->setFocus();
  }
  return false;
}

void CFindShapeDlg::OnOK() {
  auto* list = Item<QListWidget>(kFindShapeList);
  QListWidgetItem* item = list ? list->currentItem() : nullptr;
  // With no current row, chosen becomes null although the dialog still ends with OK. A caller has
  // to test both the result and the pointer, as the find command does.
  chosen = item ? static_cast<ShapeDef*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
  CDialog2::OnOK();
}

CShapeEditDlg::CShapeEditDlg(bool titleBlockMode, ShapeLibraryList& list, QWidget* parent)
    : CDialog2(titleBlockMode ? kTitleBlockEditorTemplate : kShapeEditorTemplate, parent,
               titleBlockMode ? &TitleBlockEditorRect() : &ShapeEditorRect()),
      model_(titleBlockMode, list) {
  // InstallCommands reads the mode from model_, so it has to run after the initializer list. The
  // handlers capture this and run later, when the widgets exist.
  InstallCommands();
}

CShapeEditDlg::~CShapeEditDlg() {
  // Covers a window destroyed without going through OnClose. The comparison keeps a dialog that is
  // not the active one from clearing another's entry.
  if (ActiveShapeEditor() == this) ActiveShapeEditor() = nullptr;
  // The drawing area and the tree outlive this part of the editor (its
  // children go with the widget base): their events must no longer reach
  // the editor's filter.
  if (area_) area_->removeEventFilter(this);
  if (tree_) tree_->viewport()->removeEventFilter(this);
}

// Looks up a library command's button; null when this mode's tool bar does not hold the command.
// UpdateControls relies on that to skip absent buttons.
QToolButton* CShapeEditDlg::ToolButton(int command) const {
  const auto found = buttons_.find(command);
  return found == buttons_.end() ? nullptr : found->second;
}

QToolButton* CShapeEditDlg::EditButton(int command) const {
  // Editing buttons are kept as a list of pairs. A drop-down is stored under its command plus
  // kDropDownOffset, so the main button and its drop-down can be asked for separately.
  for (const auto& [id, button] : editButtons_)
    if (id == command) return button;
  return nullptr;
}

void CShapeEditDlg::BuildToolBar() {
  bar_ = new QWidget(this);
  bar_->setObjectName(QStringLiteral("ShapeEditBar"));
  // Makes one button and appends it to barOrder_, so the order of the calls is the order on the
  // bar. Ids from kDropDownOffset up are not commands themselves, so they skip the lookup of a tip
  // and an image.
  auto make = [this](int command, const char* label) {
    auto* button = new QToolButton(bar_);
    button->setText(label);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    // The command's own 16 by 15 image where the program has one; its
    // text otherwise. The tip is the program's for the command (the
    // title-block editor's own for its New and Root), else the text.
    const std::string tip = command < kDropDownOffset ? CommandTipText(command, model_.titleBlockMode) : "";
    button->setToolTip(tip.empty() ? QString(label) : ToQt(tip));
    const QImage image = command < kDropDownOffset ? ButtonBitmaps().CommandBitmap(command) : QImage();
    if (!image.isNull()) {
      button->setIcon(QIcon(QPixmap::fromImage(image)));
      button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // The filter is what lets ShowHint notice the pointer entering this button.
    button->installEventFilter(this);
    barOrder_.push_back(button);
    return button;
  };
  for (const int command : ShapeEditorToolBar(model_.titleBlockMode)) {
    if (command == 0) {
      // A zero in the command list is a separator. It is kept as a null entry, which LayoutToolBar
      // turns into a gap; code that walks barOrder_ must allow for nulls.
      barOrder_.push_back(nullptr);
      continue;
    }
    if (const char* label = CommandLabel(command)) {
      // The library, group and help commands.
      QToolButton* button = make(command, label);
      connect(button, &QToolButton::clicked, this, [this, command] { OnCommand(command); });
      buttons_[command] = button;
      continue;
    }
    // The index alone does not prove that the command is a tool. Comparing the row's own command
    // does, and the result decides both the label and whether the button stays pressed.
    const int row = ToolIndexOfCommand(command);
    const bool tool = ShapeKindTable()[row].command == command;
    QToolButton* button = make(command, tool ? ToolLabel(row) : EditLabel(command));
    connect(button, &QToolButton::clicked, this, [this, command] { OnCommand(command); });
    editButtons_.emplace_back(command, button);
    if (tool) {
      button->setCheckable(true);
      // Replaces the tip set by make with the kind's keyword, or with the short label where the
      // keyword is empty.
      button->setToolTip(*ShapeKindTable()[row].keyword ? ShapeKindTable()[row].keyword : ToolLabel(row));
    }
    if (command == kCmdShowGrid || command == kCmdSnapToGrid) button->setCheckable(true);
    if (command == kCmdLineAttributes || command == kCmdFillColour) {
      // Room for the colour image from the start, and the drop-down of
      // choices beside the button.
      QPixmap blank(16, 15);
      blank.fill(Qt::transparent);
      button->setIcon(QIcon(blank));
      button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      // The drop-down button opens the popup through DropDown instead of going to OnCommand,
      // because its offset id has no handler.
      QToolButton* more = make(command + kDropDownOffset, "...");
      connect(more, &QToolButton::clicked, this, [this, command] { DropDown(command); });
      editButtons_.emplace_back(command + kDropDownOffset, more);
    }
  }
}

void CShapeEditDlg::InstallEditHooks() {
  // The session works without knowing any widget; what it needs from the window it gets through
  // these hooks. Cancelling a dialog gives back a neutral value: 0 pins, no mirror direction, a
  // null shape. The lambdas capture the editor, so they must not be called after it is gone.
  ShapeEditHooks& hooks = session_.hooks;
  hooks.repaint = [this] {
    SyncScrollBars();
    if (area_) area_->update();
  };
  hooks.areaSize = [this](int& w, int& h) {
    w = area_ ? area_->width() : 0;
    h = area_ ? area_->height() : 0;
  };
  hooks.askBlockPins = [this] {
    CShapeBlockDlg dialog(this);
    return dialog.DoModal() == kIdOk ? dialog.pinCount : 0;
  };
  hooks.chooseFont = [this](FontDesc& font) { return DialogHost().EditFont(this, &font); };
  hooks.choosePicture = [this](std::int32_t& fill, Rect& rect) { return ChoosePictureFill(this, fill, rect); };
  hooks.askText = [this](std::string& text, FontDesc& font, std::uint8_t& up) {
    return AskShapeText(this, model_.titleBlockMode, text, font, up);
  };
  hooks.chooseShape = [this]() -> ShapeDef* {
    CInsertShapeDlg dialog(this, model_.currentShape, model_.currentGroup);
    return dialog.DoModal() == kIdOk ? dialog.chosenShape : nullptr;
  };
  hooks.askMirror = [this] {
    CMirrorBox dialog(this);
    if (dialog.DoModal() != kIdOk) return 0;
    // Whatever is remembered, the answer is one of two directions: anything other than below
    // counts as right. Zero is kept for Cancel.
    return MirrorRemembered().direction == kMirrorChoiceBelow ? kMirrorChoiceBelow : kMirrorChoiceRight;
  };
  hooks.editObjects = [this](ShapeObject* initial) {
    if (!model_.currentShape) return false;
    CObjectEditDlg dialog(*model_.currentShape, initial, model_.titleBlockMode, model_.currentGroup, this);
    auto* area = static_cast<ShapeArea*>(area_);
    // While the list is open the area draws with other flags and without its selection frame, so
    // it is repainted before the dialog blocks. The flag must be cleared again afterwards, or the
    // frame would stay away. The result is whether the dialog modified something, however it was
    // closed.
    area->objectListOpen = true;
    area->update();
    dialog.DoModal();
    area->objectListOpen = false;
    return dialog.modified;
  };
}

void CShapeEditDlg::DropDown(int command) {
  QToolButton* button = EditButton(command + kDropDownOffset);
  if (!button || !session_.CommandEnabled(command)) return;
  // The popup opens 5 pixels below the button, in the editor's coordinates.
  const QPoint at = button->mapTo(this, QPoint(2, button->height() + 5));
  ColorValue colour = command == kCmdLineAttributes ? static_cast<ColorValue>(session_.SelectionLineColour())
                                                    : static_cast<ColorValue>(kDefaultColour);
  if (command == kCmdLineAttributes) {
    LineEffects line;
    ShapeLineStyle style;
    // The loop overwrites the style at each selected object that is not text, so the last one sets
    // what the popup starts with. With a line of weight 1 followed by a rectangle of weight 3, the
    // popup opens at 3. With nothing suitable selected, the default style stays.
    if (model_.currentShape)
      for (const ShapeObject& object : model_.currentShape->objects)
        if (object.Selected() && object.kind != kKindText) style = {object.weight, object.pattern, object.lineEnds};
    line.width = style.weight;
    line.style = style.pattern;
    line.lineEnds = style.lineEnds;
    line.lineEndsApply = 0xFFFF;
    if (!ShowColorPopup(this, &colour, &line, button, session_.LineStylePopupFlags(), at)) return;
    session_.ChooseLineStyle(static_cast<std::int32_t>(colour), {line.width, line.style, line.lineEnds});
  } else {
    if (!ShowColorPopup(this, &colour, nullptr, button, session_.FillPopupFlags(), at)) return;
    session_.ChooseFillColour(static_cast<std::int32_t>(colour));
  }
  UpdateControls();
}

void CShapeEditDlg::SyncScrollBars() {
  // Setting ranges and values makes the bars emit valueChanged. The flag keeps those signals from
  // writing a clamped value back into the view state, and stops this function from being entered
  // again through the repaint hook. It returns early while the bars do not exist yet.
  if (!vertical_ || !horizontal_ || syncingBars_) return;
  syncingBars_ = true;
  session_.UpdateScrollExtents();
  const ShapeEditorViewState& view = ShapeEditorView();
  // Pages and ranges are in content units, like the scroll position. An area 800 pixels wide at
  // zoom 2 shows 400 units; with xMax 1000 the bar ends at 600. When the drawing is smaller than
  // the page, the maximum falls back to the minimum and the bar cannot move.
  const int pageX = static_cast<int>(area_->width() / view.zoom), pageY = static_cast<int>(area_->height() / view.zoom);
  horizontal_->setRange(kDrawingMinimum, std::max(kDrawingMinimum, session_.xMax - pageX));
  vertical_->setRange(kDrawingMinimum, std::max(kDrawingMinimum, session_.yMax - pageY));
  horizontal_->setPageStep(std::max(1, pageX));
  vertical_->setPageStep(std::max(1, pageY));
  horizontal_->setSingleStep(8);
  vertical_->setSingleStep(8);
  // The range has to be set before the value, because a scroll bar clamps a value to the range it
  // has at that moment.
  horizontal_->setValue(view.scrollX);
  vertical_->setValue(view.scrollY);
  syncingBars_ = false;
}

void CShapeEditDlg::UpdateEditControls() {
  for (const auto& [id, button] : editButtons_) {
    if (!button) continue;
    // Takes a drop-down's id back to its command, so that both halves of the line and fill buttons
    // are enabled together.
    const int command = id > kDropDownOffset ? id - kDropDownOffset : id;
    button->setEnabled(session_.CommandEnabled(command));
    if (button->isCheckable()) button->setChecked(session_.CommandChecked(command));
  }
  // The pointer tells the tool: the hand while panning.
  if (area_) {
    const int tool = session_.CurrentToolCommand();
    area_->setCursor((session_.dragState & kDragPan) ? Qt::ClosedHandCursor
                     : tool == kCmdHandTool          ? Qt::OpenHandCursor
                     : tool == kCmdSelect            ? Qt::ArrowCursor
                                                     : Qt::CrossCursor);
  }
  // The line and fill buttons show what new objects take: the colour (or
  // a pattern in its two colours) in the image's foot, the picture tool's
  // image for a picture fill, the default's or none's own picture.
  for (int command : {kCmdLineAttributes, kCmdFillColour}) {
    QToolButton* button = EditButton(command);
    if (!button) continue;
    ButtonBitmap bitmap;
    PaintShapeToolColours(command, bitmap);
    QImage image(kButtonImageWidth, kButtonImageHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Both limits are tested so that a bitmap of another size than the button image neither reads
    // nor writes outside. Pixels not copied keep the transparent fill.
    for (int y = 0; y < bitmap.height && y < kButtonImageHeight; ++y)
      for (int x = 0; x < bitmap.width && x < kButtonImageWidth; ++x) {
        const std::uint32_t p = bitmap.At(x, y);
        if (p == kTransparentPixel) continue;
        // The bitmap keeps red in the lowest byte and blue in the third, so 0x0000FF is pure red.
        // Qt's order is the reverse, hence the unpacking by bytes.
        image.setPixel(x, y, qRgb(static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                  static_cast<int>((p >> 16) & 0xFF)));
      }
    button->setIcon(QIcon(QPixmap::fromImage(image)));
  }
  if (QToolButton* undo = EditButton(kCmdUndo)) undo->setToolTip(ToQt("Undo " + session_.UndoRedoHint(true)));
  if (QToolButton* redo = EditButton(kCmdRedo))
    redo->setToolTip(ToQt("Redo " + session_.UndoRedoHint(false)));
}

int CShapeEditDlg::LayoutToolBar(int top, int width) {
  // The buttons in the list's order, wrapped into rows as the width asks.
  int x = 0, y = 0, rowHeight = 0;
  // At width 300 with three buttons of 120, the third would end at 360, so it moves to x 0 in the
  // next row. The test for x above 0 keeps a button wider than the bar from being wrapped when it
  // already stands at the row's start. The returned height tells LayoutControls where the rest
  // begins.
  for (QToolButton* button : barOrder_) {
    if (!button) {
      x += 2 * kGap;
      continue;
    }
    button->adjustSize();
    if (x + button->width() > width && x > 0) {
      x = 0;
      y += rowHeight;
    }
    button->move(x, y);
    x += button->width();
    rowHeight = std::max(rowHeight, button->height());
  }
  bar_->setGeometry(kGap, top, width, y + rowHeight);
  return y + rowHeight;
}

bool CShapeEditDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  ActiveShapeEditor() = this;
  ShapeEditorOpen() = true;
  // Starts the view 32 content units before the origin on both axes, so that the origin mark is
  // not stuck in the corner.
  ShapeEditorView().scrollX = ShapeEditorView().scrollY = -32;
  setWindowTitle(model_.titleBlockMode ? "Title Block Editor" : "Shape Editor");
  tree_ = new ShapeTree(this, [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target, bool copy, bool into) {
    DropItem(dragged, target, copy, into);
  });
  tree_->setObjectName(QStringLiteral("ShapeTree"));
  tree_->setHeaderHidden(true);
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelection(); });
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Making the clicked item current runs OnTreeSelection at once, so the states read below
    // describe the item under the pointer and not the earlier selection. A click on empty space
    // keeps the selection.
    if (QTreeWidgetItem* item = tree_->itemAt(at)) tree_->setCurrentItem(item);
    const bool writable = model_.Writable();
    const ComponentGroup* group = model_.SelectedGroup();
    ShapeLibrary* library = model_.CurrentLibrary();
    const bool isRoot = library && model_.currentGroup == &library->rootGroup;
    QMenu menu(this);
    menu.addAction(model_.titleBlockMode ? "Add Title Block" : "Add Shape", this,
                   [this] { OnCommand(kCmdShapeNewShape); })
        ->setEnabled(writable);
    menu.addAction("Add Group", this, [this] { OnCommand(kCmdShapeNewGroup); })
        ->setEnabled(writable && group && group->depth < kMaxGroupDepth);
    menu.addSeparator();
    const bool selected = model_.currentShape || model_.currentGroup;
    // A library's root can be deleted even when the library is read-only, provided another library
    // stays loaded; for other items the library must be writable. UpdateControls applies the same
    // rule to the Delete button, so change both together.
    menu.addAction(model_.currentShape ? "Delete" : "Delete...", this, [this] { OnCommand(kCmdShapeDelete); })
        ->setEnabled(selected && (writable || (isRoot && model_.list.Count() > 1)));
    menu.exec(tree_->viewport()->mapToGlobal(at));
  });
  // Limited to the tree itself. In the drawing area the same key deletes the selected objects, and
  // in the name edit it deletes text.
  auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), tree_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, [this] { OnCommand(kCmdShapeDelete); });
  area_ = new ShapeArea(model_, session_, this);
  BuildToolBar();
  InstallEditHooks();
  vertical_ = new QScrollBar(Qt::Vertical, this);
  horizontal_ = new QScrollBar(Qt::Horizontal, this);
  // A new scroll bar runs from 0 to 99 and would clamp the starting position of -32 to 0, so a
  // wider range comes first. The signals are connected after the values are set, so this setup
  // does not write to the view state.
  for (QScrollBar* bar : {vertical_, horizontal_}) bar->setRange(kAutoScrollMin, 1000);
  vertical_->setValue(ShapeEditorView().scrollY);
  horizontal_->setValue(ShapeEditorView().scrollX);
  connect(vertical_, &QScrollBar::valueChanged, this, [this](int v) {
    if (syncingBars_) return;
    ShapeEditorView().scrollY = v;
    area_->update();
  });
  connect(horizontal_, &QScrollBar::valueChanged, this, [this](int v) {
    if (syncingBars_) return;
    ShapeEditorView().scrollX = v;
    area_->update();
  });
  area_->setMouseTracking(true);
  // The pointer's position and the hints follow the pointer over the
  // area and the controls.
  area_->installEventFilter(this);
  tree_->viewport()->setMouseTracking(true);
  tree_->viewport()->installEventFilter(this);
  // These template controls take part in the status bar's hints; ShowHint reads their id from the
  // object name.
  for (const int id : {kShapeNameEdit, kCmdShapeNewShape, kCmdShapeDelete, kCmdShapeCopy, kCmdRevertShape,
                       kCmdEditObjects, kShapeCloseButton, kCmdHelpDialog})
    if (QWidget* control = Item<QWidget>(id)) control->installEventFilter(this);
  // The pointer's position, where the program shows status bars.
  if (DialogHost().StatusBarShown()) {
    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("ShapeEditorStatus"));
    status_->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
      panes_[i] = new QLabel(status_);
      // The hint's pane takes the spare width, while the two coordinate panes keep a fixed one so
      // that they do not jump as the numbers change.
      if (i > 0) panes_[i]->setFixedWidth(50);
      status_->addPermanentWidget(panes_[i], i == 0 ? 1 : 0);
    }
    status_->show();
  }
  if (auto* name = Item<QLineEdit>(kShapeNameEdit)) {
    name->setMaxLength(259);
    // Fires on Enter and also when the edit loses the focus, so one edit can report twice;
    // CommitName uses the modified mark to act once.
    connect(name, &QLineEdit::editingFinished, this, [this] { CommitName(); });
  }
  // Has to come before RebuildTree, which takes the current shape or group from the model. The
  // shape editor passes the name of the shape shown when it last closed; the title block editor
  // passes an empty name.
  model_.Prepare(model_.titleBlockMode ? std::string() : ShapeEditorView().lastShapeName);
  RectI& stored = model_.titleBlockMode ? TitleBlockEditorRect() : ShapeEditorRect();
  if (stored.left < 0 && screen()) {
    // The first opening fills the work area's top-left corner, at most
    // 1024 by 740 pixels.
    const QRect area = screen()->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    // The limits are for the whole window, so the frame is taken off to get the client size. With
    // a frame of 16 by 39 pixels on a large screen, the client becomes 1008 by 701.
    const int w = std::min(1024, area.width()) - frame.width();
    const int h = std::min(740, area.height()) - frame.height();
    move(area.topLeft());
    resize(std::max(w, minimumWidth()), std::max(h, minimumHeight()));
  }
  // A child created after its parent is already visible stays hidden until it is shown, so the
  // widgets made in code are shown explicitly.
  for (QWidget* w : std::initializer_list<QWidget*>{bar_, tree_, area_, vertical_, horizontal_}) w->show();
  for (QToolButton* button : barOrder_)
    if (button) button->show();
  // Enter commits the name being edited; it presses no button.
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  LayoutControls();
  RebuildTree();
  // The id is kept because timerEvent compares it and OnClose stops the timer by it.
  timer_ = startTimer(kShapeEditorTimerMs);
  area_->setFocus();
  return false;
}

void CShapeEditDlg::DropItem(QTreeWidgetItem* dragged, QTreeWidgetItem* target, bool copy, bool into) {
  // The pointers are read from the items now, because the items will be deleted by the rebuild.
  // The deferred call below captures the model objects alone and touches no tree item. Passing
  // this as its context cancels the call if the editor is destroyed first.
  auto* shape = static_cast<ShapeDef*>(dragged->data(0, kRoleShape).value<void*>());
  auto* group = static_cast<ComponentGroup*>(dragged->data(0, kRoleGroup).value<void*>());
  auto* onShape = static_cast<ShapeDef*>(target->data(0, kRoleShape).value<void*>());
  auto* onGroup = static_cast<ComponentGroup*>(target->data(0, kRoleGroup).value<void*>());
  // The tree is rebuilt once the drop has returned to the tree.
  QTimer::singleShot(0, this, [this, shape, group, onShape, onGroup, copy, into] {
    bool changed = false;
    if (shape) {
      changed = model_.DropShape(shape, onShape, onGroup, copy, into);
    } else if (group && onGroup) {
      ShapeLibrary* from = model_.LibraryOfGroup(group);
      ShapeLibrary* to = model_.LibraryOfGroup(onGroup);
      // Dragging a library's root row means reordering libraries. That counts only when it lands
      // beside another root: a drop into one, or onto a subgroup, changes nothing. Other groups go
      // to DropGroup, within a library or across two.
      if (from && to && group == &from->rootGroup) {
        if (onGroup == &to->rootGroup && !into) changed = model_.DropLibrary(from, to);
      } else {
        changed = model_.DropGroup(group, onGroup, copy, into);
      }
    }
    // The tree is rebuilt just when the model reports a change, so a refused drop leaves the
    // expansion and selection alone.
    if (changed) AfterChange();
  });
}

void CShapeEditDlg::LayoutControls() {
  // A resize can arrive before OnInitDialog has built the widgets; the tool bar stands for all of
  // them here.
  if (!bar_) return;
  const int top = LayoutToolBar(kGap, width() - 2 * kGap) + 2 * kGap;
  auto* name = Item<QLineEdit>(kShapeNameEdit);
  // The left column keeps the template's width; its buttons keep their rows.
  const QRect column = name ? name->geometry() : QRect(kGap, 0, 250, 20);
  const int left = column.left(), columnWidth = column.width();
  if (name) name->setGeometry(left, top, columnWidth, name->height());
  auto* firstButton = Item<QPushButton>(kCmdShapeNewShape);
  const int buttonHeight = firstButton ? firstButton->height() : 22;
  const int statusHeight = status_ ? status_->sizeHint().height() : 0;
  const int bottom = height() - statusHeight;
  if (status_) status_->setGeometry(0, bottom, width(), statusHeight);
  // The button rows are stacked up from the bottom edge. With buttons 22 high and a gap of 4, they
  // start 78, 52 and 26 pixels above it.
  const int rowTop[3] = {bottom - 3 * (buttonHeight + kGap), bottom - 2 * (buttonHeight + kGap),
                         bottom - (buttonHeight + kGap)};
  const int rows[3][3] = {{kCmdShapeNewShape, kCmdShapeDelete, kCmdShapeCopy}, {12116, 12115, 0}, {23, 9, 0}};
  for (int r = 0; r < 3; ++r) {
    // A zero in the third place means the row has two buttons, which then share the full column.
    // In a column 250 wide, three buttons are 83 wide at offsets 0, 83 and 166; two are 125 wide.
    const int n = rows[r][2] ? 3 : 2;
    for (int i = 0; i < n; ++i)
      if (auto* button = Item<QPushButton>(rows[r][i]))
        button->setGeometry(left + i * columnWidth / n, rowTop[r], columnWidth / n, buttonHeight);
  }
  // QRect::bottom() is the last row inside the rectangle, so one is added to get the first free
  // row. The tree below fills the space down to two gaps above the buttons.
  const int editBottom = name ? name->geometry().bottom() + 1 : top;
  tree_->setGeometry(left, editBottom + kGap, columnWidth, rowTop[0] - 2 * kGap - editBottom - kGap);
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int areaLeft = left + columnWidth + kGap;
  // The area gives up one scroll bar's thickness on the right and at the bottom, where the two
  // bars are placed next.
  area_->setGeometry(areaLeft, top, width() - areaLeft - bar, bottom - top - bar);
  vertical_->setGeometry(width() - bar, top, bar, bottom - top - bar);
  horizontal_->setGeometry(areaLeft, bottom - bar, width() - areaLeft - bar, bar);
  // Twice the tree's client width by fourteen button heights.
  setMinimumSize(2 * tree_->contentsRect().width(), 14 * buttonHeight);
}

void CShapeEditDlg::resizeEvent(QResizeEvent* event) {
  CDialog2::resizeEvent(event);
  LayoutControls();
}

void CShapeEditDlg::FillGroup(QTreeWidgetItem* item, ComponentGroup* group, ShapeLibrary& library) {
  item->setText(0, ToQt(model_.GroupText(*group)));
  item->setData(0, kRoleGroup, QVariant::fromValue<void*>(group));
  // Restores the selection from the model while the rows are built. This emits currentItemChanged,
  // so the caller must hold treeGuard_.
  if (group == model_.currentGroup) tree_->setCurrentItem(item);
  for (const auto& child : group->children) FillGroup(new QTreeWidgetItem(item), child.get(), library);
  for (const auto& shape : library.shapes) {
    // A shape whose group id is not found in the library is listed under the root, so it stays
    // reachable. The library's shapes are scanned once per group, and subgroups come before the
    // shapes of a group.
    const ComponentGroup* owner = library.rootGroup.FindById(shape->groupId);
    if ((owner ? owner : &library.rootGroup) != group) continue;
    auto* leaf = new QTreeWidgetItem(item);
    leaf->setText(0, ToQt(model_.ShapeText(*shape)));
    leaf->setData(0, kRoleShape, QVariant::fromValue<void*>(shape.get()));
    if (shape.get() == model_.currentShape) tree_->setCurrentItem(leaf);
  }
}

void CShapeEditDlg::RebuildTree() {
  // Clearing the tree and setting the current item both emit the selection signal. Without the
  // guard OnTreeSelection would run in the middle of the build, leave the shape being edited and
  // change the model's selection. The steps after the guard bring the name, buttons and scroll
  // bars in line with the model.
  treeGuard_ = true;
  tree_->clear();
  for (const auto& library : model_.list.libraries)
    FillGroup(new QTreeWidgetItem(tree_), &library->rootGroup, *library);
  tree_->expandAll();
  if (QTreeWidgetItem* current = tree_->currentItem()) tree_->scrollToItem(current);
  treeGuard_ = false;
  ShowName();
  UpdateControls();
  UpdateScrollExtents();
  area_->update();
}

void CShapeEditDlg::OnTreeSelection() {
  if (treeGuard_) return;
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item) return;
  // Runs while the model still points at the old shape, so the session can finish with it before
  // Select replaces it.
  session_.LeaveShape();
  if (auto* shape = static_cast<ShapeDef*>(item->data(0, kRoleShape).value<void*>()))
    model_.Select(shape);
  else
    model_.SelectGroup(static_cast<ComponentGroup*>(item->data(0, kRoleGroup).value<void*>()));
  // The mark belongs to the shape just left. Clearing it keeps Revert disabled until the newly
  // shown shape is edited.
  model_.shapeChanged = false;
  ShowName();
  UpdateControls();
  UpdateScrollExtents();
  area_->update();
}

void CShapeEditDlg::ShowName() {
  // Setting the text from code also clears the edit's modified mark, so a name put there by the
  // program is not taken for a typed one in CommitName.
  if (auto* name = Item<QLineEdit>(kShapeNameEdit)) name->setText(ToQt(model_.NameText()));
}

std::string CShapeEditDlg::PaneText(int pane) const {
  // An index out of range, or a window without a status bar, gives an empty string.
  return pane >= 0 && pane < 3 && panes_[pane] ? FromQt(panes_[pane]->text()) : std::string();
}

void CShapeEditDlg::OnAreaPointer(QEvent* event) {
  // The cast below is valid for these two event types alone. The position is stored even when no
  // status bar is shown, because the timer's auto-scroll uses it.
  if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonPress) return;
  const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
  pointerX_ = at.x();
  pointerY_ = at.y();
  ShowPointerPosition();
}

void CShapeEditDlg::ShowPointerPosition() {
  if (!status_ || !panes_[1] || !panes_[2]) return;
  const ShapePoint p = ShapePointerPosition(ShapeEditorView(), pointerX_, pointerY_);
  panes_[1]->setText(QStringLiteral("x=%1").arg(p.x));
  panes_[2]->setText(QStringLiteral("y=%1").arg(p.y));
}

void CShapeEditDlg::UpdateScrollExtents() { SyncScrollBars(); }

bool CShapeEditDlg::eventFilter(QObject* watched, QEvent* event) {
  // Observes the events without consuming them: the base class decides the result. Positions are
  // recorded in every case, while hints need the status bar.
  if (watched == area_) OnAreaPointer(event);
  if (status_ && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove))
    if (auto* widget = qobject_cast<QWidget*>(watched)) ShowHint(widget);
  return CDialog2::eventFilter(watched, event);
}

void CShapeEditDlg::ShowHint(QWidget* under) {
  if (!status_ || !panes_[0]) return;
  const bool tb = model_.titleBlockMode;
  // The id is searched in turn among the library buttons, the editing buttons, the area and the
  // tree, and finally in the widget's numeric object name. Zero means that none matched.
  int id = 0;
  for (const auto& [command, button] : buttons_)
    if (button == under) id = command;
  for (const auto& [command, button] : editButtons_)
    if (button == under) id = command > kDropDownOffset ? command - kDropDownOffset : command;
  if (under == area_) id = kShapeArea;
  if (tree_ && under == tree_->viewport()) {
    // Over a library's row: the file the current library is kept in.
    const QTreeWidgetItem* item = tree_->itemAt(under->mapFromGlobal(QCursor::pos()));
    ShapeLibrary* library = model_.CurrentLibrary();
    if (item && !item->parent() && library) {
      panes_[0]->setText(ToQt("Current Shape File:" + library->Path()));
      panes_[1]->clear();
      panes_[2]->clear();
      return;
    }
    id = kShapeTree;
  }
  if (!id) {
    bool number = false;
    id = under->objectName().toInt(&number);
    if (!number) id = 0;
  }
  char prompt[512];
  PromptTextForId(prompt, sizeof prompt, ShapeEditorHintId(id, tb));
  std::string text = prompt;
  // The prompt may hold more than one line, and the status pane shows the first.
  if (const std::size_t end = text.find_first_of("\r\n"); end != std::string::npos) text.resize(end);
  if (id == kCmdUndo || id == kCmdRedo) {
    const std::string hint = session_.UndoRedoHint(id == kCmdUndo);
    // The hint is put in brackets unless it brings its own, so Move is shown as (Move).
    text += hint.starts_with('(') ? hint : "(" + hint + ")";
  }
  panes_[0]->setText(ToQt(text));
  // Over the drawing area the pointer stays shown; elsewhere it goes.
  if (id == kShapeArea) {
    ShowPointerPosition();
  } else if (panes_[1] && panes_[2]) {
    panes_[1]->clear();
    panes_[2]->clear();
  }
}

void CShapeEditDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_) AutoScroll();
  CDialog2::timerEvent(event);
}

void CShapeEditDlg::AutoScroll() {
  if (!area_) return;
  ShapeEditorViewState& view = ShapeEditorView();
  // The step repaints at once; the view flags tell the drawing so.
  view.viewFlags |= kViewAutoScrolling;
  const bool moved = session_.AutoScroll(pointerX_, pointerY_);
  if (moved) {
    SyncScrollBars();
    area_->repaint();
  }
  view.viewFlags &= ~kViewAutoScrolling;
  if (!moved) return;
  // What is dragged follows the pointer over the scrolled drawing.
  session_.PointerMove(pointerX_, pointerY_, QApplication::keyboardModifiers() & Qt::ControlModifier);
  ShowPointerPosition();
}

void CShapeEditDlg::UpdateControls() {
  // This function runs after each mouse event, so comparing with the shape last shown keeps
  // ShowShape for a real change. Calling it more often would restart the session's state for the
  // shape in the middle of an edit.
  if (model_.currentShape != shownShape_) {
    // Another shape is shown: its own undo list and saved copy.
    shownShape_ = model_.currentShape;
    session_.ShowShape();
    SyncScrollBars();
  }
  const bool shown = model_.currentShape != nullptr;
  const bool selected = shown || model_.currentGroup != nullptr;
  const bool writable = model_.Writable();
  ShapeLibrary* library = model_.CurrentLibrary();
  const bool isRoot = library && model_.currentGroup == &library->rootGroup;
  // Read-only libraries still allow their root to be deleted, which removes a library from the
  // list, as long as one other remains.
  const bool canDelete = selected && (writable || (isRoot && model_.list.Count() > 1));
  if (auto* name = Item<QLineEdit>(kShapeNameEdit)) name->setEnabled(selected && writable);
  const std::pair<int, bool> states[] = {{kCmdShapeNewShape, writable}, {kCmdShapeDelete, canDelete},
                                         {kCmdShapeCopy, shown && writable}, {kCmdEditObjects, shown && writable},
                                         {kCmdRevertShape, shown && writable && model_.shapeChanged}};
  for (const auto& [id, on] : states)
    if (auto* button = Item<QPushButton>(id)) button->setEnabled(on);
  const ComponentGroup* group = model_.SelectedGroup();
  if (QToolButton* b = ToolButton(kCmdShapeNewGroup)) b->setEnabled(writable && group && group->depth < kMaxGroupDepth);
  if (QToolButton* b = ToolButton(kCmdShapeNewShape)) b->setEnabled(writable);
  if (QToolButton* b = ToolButton(kCmdCompSort)) b->setEnabled(writable);
  if (QToolButton* b = ToolButton(kCmdMoveParts)) b->setEnabled(model_.CanMoveToGroup());
  for (int id : {kCmdShapeSave, kCmdShapeSaveAs, kCmdShapeRevertLibrary, kCmdShapeSaveInVersion})
    if (QToolButton* b = ToolButton(id)) b->setEnabled(library != nullptr);
  // Narrows the state set by the loop above, so it must come after it: Save needs a writable
  // library, while Save As is open to a read-only one too.
  if (QToolButton* b = ToolButton(kCmdShapeSave)) b->setEnabled(library && library->header.writable);
  if (QToolButton* b = ToolButton(kCmdShapeCloseLibrary)) b->setEnabled(library && model_.list.Count() > 1);
  UpdateEditControls();
}

void CShapeEditDlg::CommitName() {
  if (closing_) return;
  auto* name = Item<QLineEdit>(kShapeNameEdit);
  // The modified mark is cleared before the rename, so a second editingFinished for the same text
  // does nothing. The model returns the name to show, which need not be the one typed.
  if (!name || !name->isModified()) return;
  name->setModified(false);
  const std::string shown = model_.CommitName(FromQt(name->text()));
  name->setText(ToQt(shown));
  RebuildTree();
}

std::string CShapeEditDlg::AskName(int templateId, int editId) {
  class NamePrompt : public CDialog2 {
   public:
    NamePrompt(int templateId, int editId, QWidget* parent) : CDialog2(templateId, parent), edit_(editId) {}
    std::string name;

   protected:
    bool OnInitDialog() override {
      CDialog2::OnInitDialog();
      if (auto* edit = Item<QLineEdit>(edit_)) {
        edit->setMaxLength(300);
        edit->setFocus();
      }
      return false;
    }
    void OnOK() override {
      if (auto* edit = Item<QLineEdit>(edit_)) name = FromQt(edit->text());
      CDialog2::OnOK();
    }

   private:
    int edit_;
  };
  NamePrompt prompt(templateId, editId, this);
  // The one-character string stands for Cancel, so that an empty name entered with OK can be told
  // from it. Callers compare with it before using the result.
  if (prompt.DoModal() != kIdOk) return "\x01";  // cancelled
  return prompt.name;
}

std::string CShapeEditDlg::BrowseFile(bool save, const char* title, const std::string& initial) {
  // An empty result means the dialog was cancelled, so callers test for it. The initial text is
  // used as the starting file name.
  std::string path = initial;
  const std::string folder = ProgramFolder();
  // Loading into a shape list uses a filter of its own; saving, and loading into other lists, use
  // the filter of the list.
  const int filter = save || !model_.list.isShapeList ? model_.list.filterId : 10129;
  if (RunFileDialog(save ? 0 : 1, this, folder.c_str(), path, filter, nullptr, title, save ? 1 : 0, nullptr) != 1)
    return {};
  return path;
}

void CShapeEditDlg::AfterChange() {
  RebuildTree();
  area_->update();
}

bool CShapeEditDlg::OnCommand(int id) {
  // Every command ends a polygon being drawn.
  if (session_.dragState) session_.FinishPolygon();
  // The order matters: the library commands come first, then Close, then the session, and what is
  // left goes to the dialog base. An id handled at one stage does not reach the next.
  if (libraryCommands_.RunUnguarded(id)) return true;
  if (id == kShapeCloseButton) {
    OnClose();
    return true;
  }
  if (session_.OnCommand(id)) {
    UpdateControls();
    area_->update();
    // Gives the keys back to the drawing area after a button was clicked, so that shortcuts go on
    // working.
    if (id != kCmdEditObjects) area_->setFocus();
    return true;
  }
  return CDialog2::OnCommand(id);
}

// The library commands of the window, each registered once; the editing
// commands of the shape are the session's.
void CShapeEditDlg::InstallCommands() {
  CommandHandlers& c = libraryCommands_;
  const bool tb = model_.titleBlockMode;
  // A command that changes what the tree holds leaves the shape being
  // edited, and its undo steps with it.
  auto leaving = [this](std::function<void()> run) {
    return [this, run] {
      session_.LeaveShape();
      session_.ClearUndo();
      run();
    };
  };
  c.On(kCmdShapeNewLibrary, leaving([this, tb] {
         const std::string path = BrowseFile(true, tb ? "New Title Block" : "New Shape", "New");
         if (!path.empty()) model_.NewLibrary(path);
         AfterChange();
       }));
  c.On(kCmdShapeLoadLibrary, [this, tb] {
    const std::string path = BrowseFile(false, tb ? "Load Title Block" : "Load Shape", "");
    if (!path.empty()) model_.LoadLibrary(path);
    AfterChange();
  });
  c.On(kCmdShapeCloseLibrary, leaving([this] {
         if (model_.CloseLibrary()) AfterChange();
       }));
  c.On(kCmdShapeSave, [this] {
    // The shape being edited goes into the file with its bounds.
    session_.LeaveShape();
    model_.SaveLibrary();
    UpdateControls();
  });
  c.On(kCmdShapeSaveAs, [this, tb] {
    ShapeLibrary* library = model_.CurrentLibrary();
    if (!library) return;
    session_.LeaveShape();
    const std::string path = BrowseFile(true, tb ? "Save Title Block as" : "Save Shape as", library->Path());
    if (!path.empty() && model_.SaveLibraryAs(path)) AfterChange();
  });
  c.On(kCmdShapeRevertLibrary, [this] {
    if (model_.RevertLibrary()) AfterChange();
  });
  c.On(kCmdShapeSaveInVersion, [this, tb] {
    ShapeLibrary* library = model_.CurrentLibrary();
    // Title blocks have no saving in a version, so the command does nothing in that mode.
    if (tb || !library) return;
    CCompSaveDlg save(this, kShapeSaveTemplate, library->Path(), model_.list.filterId);
    if (save.DoModal() == kIdOk && !save.fileName.empty()) model_.SaveLibraryInVersion(save.fileName, save.version);
    UpdateControls();
  });
  c.On(kCmdShapeNewGroup, leaving([this] {
         if (!model_.Writable()) return;
         const std::string name = AskName(kAddGroupTemplate, kAddGroupEdit);
         // A cancelled prompt stops here; an empty name is passed on, and the model's result
         // decides whether anything was added.
         if (name != "\x01" && model_.NewGroup(name)) AfterChange();
       }));
  c.On(kCmdShapeNewShape, leaving([this] {
         if (!model_.Writable()) return;
         const std::string name = AskName(kNewShapeTemplate, kNewShapeEdit);
         if (name != "\x01" && model_.NewShape(name)) AfterChange();
       }));
  c.On(kCmdShapeDelete, [this] {
    if (model_.DeleteSelection()) AfterChange();
  });
  c.On(kCmdShapeCopy, leaving([this] {
         if (model_.CopyShape()) AfterChange();
       }));
  c.On(kCmdShapeFind, [this] {
    CFindShapeDlg find(model_, this);
    if (find.DoModal() == kIdOk && find.chosen) {
      // The tree is not asked to select the shape. The model's selection changes first, and the
      // rebuild then makes the matching row current and scrolls to it.
      model_.Select(find.chosen);
      AfterChange();
    }
  });
  c.On(kCmdMoveParts, [this] {
    if (!model_.CanMoveToGroup()) return;
    CGroupMoveDlg move(model_, this);
    move.DoModal();
    // The result of DoModal is not used: the dialog's own mark tells whether it moved something.
    if (move.changed) AfterChange();
  });
  c.On(kCmdCompSort, [this] {
    // Taking the focus from the name edit makes it report that editing is finished, so a name
    // still being typed is committed before the sort.
    setFocus();
    if (model_.Sort()) AfterChange();
  });
}

void CShapeEditDlg::closeEvent(QCloseEvent* event) {
  // The window must not close by itself, because the user may still cancel. The event is refused,
  // and OnClose ends the dialog when nothing stands in the way.
  event->ignore();
  OnClose();
}

void CShapeEditDlg::OnClose() {
  if (closing_) return;
  session_.FinishPolygon();  // a polygon being drawn is kept
  // The name is committed before the save list is built, so that a rename typed last is counted
  // among the changes. If the focus change has already committed it, the direct call finds the
  // modified mark cleared and returns.
  setFocus();
  CommitName();
  std::vector<EditorSaveEntry> entries = model_.BuildSaveList();
  if (!entries.empty()) {
    const std::vector<std::string> warnings = model_.CloseWarnings();
    // While a demo runs the question is skipped, and the entries go to FinishClose as the model
    // built them. On Cancel the function returns with closing_ still false, so the window stays
    // usable and can be closed later.
    if (!Services::ReportHost().DemoRunning()) {
      CSaveChangesDlg list(model_.titleBlockMode ? "Title Block Editor" : "Shape Editor", entries, this, &warnings);
      if (list.DoModal() == kIdCancel) return;
    }
  }
  // Set before the dialog is taken down, because a focus change during that can fire
  // editingFinished once more; CommitName then returns at once. It also stops a second OnClose.
  closing_ = true;
  model_.FinishClose(entries);
  if (!model_.titleBlockMode)
    ShapeEditorView().lastShapeName = model_.currentShape ? model_.currentShape->name : std::string();
  RefreshAllComponentShapes();
  if (timer_) killTimer(timer_);
  timer_ = 0;
  EndDialog(0);
  ActiveShapeEditor() = nullptr;
  ShapeEditorOpen() = false;
}

void RunShapeEditorWindow(bool titleBlockMode) {
  // The dialog lives on the stack and DoModal blocks until it ends. The open mark is cleared again
  // afterwards, which covers a dialog that ended without passing through OnClose.
  CShapeEditDlg dialog(titleBlockMode, titleBlockMode ? TitleBlockLibraries() : ShapeLibraries(),
                       QApplication::activeWindow());
  dialog.DoModal();
  ShapeEditorOpen() = false;
}

void InstallShapeEditorWindow() { SetShapeEditorRunner(RunShapeEditorWindow); }

}  // namespace orvx
