/*
 * Shows one page of a SPICE text document in a window: an editor pane, two scroll bars and the
 * window's commands. The view finds its document and page editor anew through TextDocument() and
 * CurrentEditor() when it needs them, and both can be null. The constructor connects the editor
 * window's callbacks to the document and the analysis, then installs the commands. Scrolling
 * passes through the editor's view model, and SyncScrollBars() copies the result back to the bars.
 * During an analysis the view can also show a subcircuit instance's level, which ShownLevel()
 * checks again on each call. The frame decides whether the window may close.
 */
#include "desktop/windows/documents/text_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>

#include "circuit/cir_view.h"
#include "circuit/circuit_services.h"
#include "circuit/file/password_protection.h"
#include "circuit/sections.h"
#include "core/commands/command_ids.h"
#include "core/errors/result_codes.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/spice_edits/localize.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/view_host.h"
#include "desktop/gui/window_management.h"
#include "schematic/ctwindow/text_password.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "desktop/schematic_render/graphic_defaults_dlg.h"
#include "tools/models/text_models.h"
#include "shell/bars/prompt_text.h"
#include "shell/documents/ct_view_rules.h"
#include "shell/documents/document_windows.h"
#include "shell/documents/io_document.h"
#include "shell/services/autorun/autorun.h"
#include "desktop/windows/tools/bill_of_materials_dlg.h"
#include "desktop/windows/documents/item_navigation.h"
#include "desktop/windows/documents/lbr_window.h"
#include "desktop/windows/documents/page_print_dlg.h"
#include "desktop/windows/analysis/plot_window.h"
#include "desktop/windows/analysis/probe_windows.h"
#include "desktop/windows/documents/text_edit_view.h"
#include "desktop/windows/dialogs/text_find_dlg.h"
#include "desktop/windows/documents/text_print.h"
#include "desktop/windows/documents/text_sheet_target.h"

namespace orvx {

// Leaves a strip at the right and bottom that is one pixel narrower than a scroll bar. A client
// 800 by 600 with bars of 17 gives a pane 784 by 584 and strips of 16. A client too small for the
// bars gives an empty rectangle, which the callers test for.
QRect TextPaneRect(const QRect& client, int pane, int scrollBarWidth, bool iconic) {
  if (pane < 0 || iconic) return {};
  QRect r = client;
  r.setRight(r.right() - (scrollBarWidth - 1));
  r.setBottom(r.bottom() - (scrollBarWidth - 1));
  return r.isValid() ? r : QRect();
}

// The square where the two bars would meet: with the pane ending at 783, 583 in a client of 800 by
// 600 it covers 784, 584 to 799, 599.
QRect TextPaneCorner(const QRect& client, const QRect& pane) {
  if (pane.isEmpty()) return {};
  return QRect(QPoint(pane.right() + 1, pane.bottom() + 1), client.bottomRight());
}

// 0 means that the frame is not shown at all. Otherwise a new window is maximised when it is alone
// or joins a maximised one, and opens at normal size beside windows that are not maximised, or
// when a probe analysis is current.
int TextFrameShowCommand(bool quietBatch, bool probeAnalysis, bool otherVisible, bool otherMaximised) {
  if (quietBatch) return 0;
  if (probeAnalysis) return kSwShowNormal;
  return !otherVisible || otherMaximised ? kSwShowMaximized : kSwShowNormal;
}

void CTxtView::MaximizeFrame() {
  IViewHost& host = ViewHost();
  QMdiArea* area = host.MdiClient();
  bool otherVisible = false, otherMaximised = false;
  if (area)
    for (QMdiSubWindow* sub : area->subWindowList()) {
      // The view's own frame is left out, or it would count as another visible window and never
      // open maximised as the only one.
      if (sub == frame || !sub->isVisible()) continue;
      otherVisible = true;
      otherMaximised = otherMaximised || sub->isMaximized();
    }
  const int show =
      TextFrameShowCommand(AutoRunState().switches.quiet, host.AnalysisPlotCurrent() && host.ProbeMode(),
                           otherVisible, otherMaximised);
  if (show == 0) return;
  // Painting is held back until the frame has its final state; the call must be paired with the
  // one below, or the whole area stops repainting.
  if (area) area->setUpdatesEnabled(false);
  ShowFrame(this, show);
  if (area) area->setUpdatesEnabled(true);
}

// 0 stands for no prompt. Probe mode changes the answer for control 101 alone.
int TextViewCursorPrompt(int childControlId, bool probeMode) {
  if (childControlId == 102) return 17885;
  if (childControlId == 101) return probeMode ? 17910 : 17886;
  return 0;
}

void CTxtView::OnSetCursor(int childControlId, bool promptsShown, bool probeMode) {
  const int prompt = promptsShown ? TextViewCursorPrompt(childControlId, probeMode) : 0;
  // Without a prompt the status text is left as it was, not cleared.
  if (prompt == 0) return;
  char text[512];
  PromptTextForId(text, sizeof text, prompt);
  Services::Status().SetPrompt(text);
}

// Order matters here: the editor window must exist before InstallCommands(), which registers the
// edit commands only when it does, and both bars must exist before LayoutPane() places them.
CTxtView::CTxtView(CTxtDoc* document, QWidget* parent) : CMDIView(document, parent) {
  kind = kKindSpiceText;
  if (document) document->beingOpened = 1;
  SetToolMode(kCmdSelect);
  // The editor is reached through the document, so inside this block document is not null. The
  // callbacks keep document and editor as plain pointers, so both must live as long as the editor
  // window can call them.
  if (TextPageEditor* editor = CurrentEditor()) {
    editorWindow_ = new TextEditView(editor, this);
    editorWindow_->undo = [document] { document->Undo(); };
    editorWindow_->redo = [document] { document->Redo(); };
    editorWindow_->canUndo = [document] { return document->CanUndo(); };
    editorWindow_->canRedo = [document] { return document->CanRedo(); };
    editorWindow_->setGeometry(GetPaneRect(0));
    editorWindow_->toolMode = [document] { return document ? document->tool : 0; };
    // In probe mode a click on a node or part name plots it.
    editorWindow_->probeMode = [] { return ProbeModeActive(); };
    editorWindow_->probeClick = [document](int keys) { return ProbeTextWindowClick(document, keys); };
    // INFO on a statement opens what it names.
    // While a run is on, an X line's instance is shown as the window's level.
    editorWindow_->lineInfo = [this, editor](int line) {
      CTxtDoc* doc = TextDocument();
      CThread* context = doc ? GetDocThread(doc) : nullptr;
      // A negative instance means the line has no instance to show, and INFO goes on to what the
      // statement names. 0 ends the click without a change of level, and a positive one is shown
      // as the window's level.
      if (const int instance = TextLineInstance(context, editor->buffer, line, ShownLevel()); instance >= 0) {
        if (instance > 0) ShowInstanceLevel(instance);
        return;
      }
      InfoFromTextLine(context, editor->buffer, line, doc ? doc->pathName : std::string());
    };
    // The editor scrolls by itself when the caret moves or text is typed. Following its painting
    // keeps the bars right without a call at each of those places.
    editorWindow_->painted = [this] { SyncScrollBars(); };
    // A text document is no circuit: only an analysis of this deck hears
    // of its edits.
    editorWindow_->circuitEdited = [this] {
      IViewHost& host = ViewHost();
      // The test for a circuit document that is not null matters: without it, no analysed document
      // and no text document would compare as equal.
      const bool analysed = CurrentAnalysis().currentKind >= 0 && CurrentAnalysis().circuitDocument &&
                            CurrentAnalysis().circuitDocument == TextDocument();
      if (!TellAnalysisOfEdit(host.RunBeingPrepared(), host.DynamicAnalysisMode(), false,
                              analysed || host.CurrentAnalysisView() == this))
        return;
      // Told once per edit: the analysis may run again on it, and a later
      // click in the unchanged text must not run it once more.
      editorWindow_->Buffer().circuitEdited = 0;
      host.OnCircuitEdited(this, 1);
    };
    // Giving the focus to the view thus gives it to the editor.
    setFocusProxy(editorWindow_);
  }
  vbar_ = new QScrollBar(Qt::Vertical, this);
  hbar_ = new QScrollBar(Qt::Horizontal, this);
  for (QScrollBar* bar : {vbar_, hbar_}) {
    const bool vertical = bar == vbar_;
    bar->setFocusPolicy(Qt::NoFocus);
    // actionTriggered comes from user actions and not from setValue(), so SyncScrollBars() can
    // move the bars without starting a scroll. At this moment sliderPosition() already holds the
    // new position while value() still holds the old one.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, vertical](int action) {
      int code = -1;
      switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
          code = kSbLineUp;
          break;
        case QAbstractSlider::SliderSingleStepAdd:
          code = kSbLineDown;
          break;
        case QAbstractSlider::SliderPageStepSub:
          code = kSbPageUp;
          break;
        case QAbstractSlider::SliderPageStepAdd:
          code = kSbPageDown;
          break;
        case QAbstractSlider::SliderToMinimum:
          code = kSbTop;
          break;
        case QAbstractSlider::SliderToMaximum:
          code = kSbBottom;
          break;
        case QAbstractSlider::SliderMove:
          code = kSbThumbTrack;
          break;
        default:
          // An action without a scroll code changes nothing.
          return;
      }
      OnScroll(vertical, code, bar->sliderPosition());
    });
  }
  InstallCommands();
  LayoutPane();
}

void CTxtView::LayoutPane() {
  // A minimised window has no useful size; the old geometry stays until the next resize.
  if (window() && window()->isMinimized()) return;
  const QRect pane = GetPaneRect(0);
  if (editorWindow_) editorWindow_->setGeometry(pane);
  // The editor has already been given the empty rectangle, which hides it. The bars are not
  // placed, as their sizes are worked out from the pane's edges.
  if (pane.isEmpty()) return;
  if (vbar_) vbar_->setGeometry(pane.right() + 1, 0, width() - pane.right() - 1, pane.height());
  if (hbar_) hbar_->setGeometry(0, pane.bottom() + 1, pane.width(), height() - pane.bottom() - 1);
  SyncScrollBars();
}

// The base class paints first, so the corner is filled over whatever it drew there.
void CTxtView::paintEvent(QPaintEvent* event) {
  CMDIView::paintEvent(event);
  const QRect corner = TextPaneCorner(rect(), GetPaneRect(0));
  if (corner.isEmpty()) return;
  QPainter painter(this);
  painter.fillRect(corner, palette().color(QPalette::Button));
}

void CTxtView::resizeEvent(QResizeEvent* event) {
  CMDIView::resizeEvent(event);
  LayoutPane();
}

void CTxtView::OnScroll(bool vertical, int code, int position) {
  if (editorWindow_) editorWindow_->OnScrollCode(vertical, code, position);
  // The bars are set from where the view really went, which may differ from the position asked for
  // when the model stops at an end of the text.
  SyncScrollBars();
}

void CTxtView::SyncScrollBars() {
  TextPageEditor* editor = CurrentEditor();
  // syncing_ stops the method from entering itself while it moves the bars. The null tests cover
  // calls that come while the window is still being built.
  if (!editor || !vbar_ || !hbar_ || syncing_) return;
  syncing_ = true;
  TextBuffer& buffer = editor->buffer;
  TextViewModel& model = editor->view;
  const std::int32_t lines = buffer.GetLineCount();
  // The vertical bar counts in units of scale lines, and its range, page step and value must all
  // use that unit. With a scale of 4 a view of 40 rows has a page step of 10; the lower bound of 1
  // keeps page clicks working when the view has fewer rows than the scale.
  const std::int32_t scale = VerticalScrollScale(lines);
  vbar_->setRange(0, VerticalScrollMaximum(lines));
  vbar_->setPageStep(std::max(model.rows / scale, 1));
  vbar_->setValue(model.VerticalPosition());
  const std::int64_t longest = buffer.LongestLine();
  // The last position puts the end of the longest line at the right edge: 120 characters in 80
  // columns give 0 to 40. Lengths are 64 bits wide and the bar takes an int, so the values are
  // held to 1 << 30; a line shorter than the view gives 0.
  hbar_->setRange(0, static_cast<int>(std::clamp<std::int64_t>(longest - model.columns, 0, 1 << 30)));
  hbar_->setPageStep(static_cast<int>(std::clamp<std::int64_t>(model.columns, 1, 1 << 30)));
  hbar_->setValue(static_cast<int>(std::min<std::int64_t>(model.hScroll, 1 << 30)));
  syncing_ = false;
}

void CTxtView::focusInEvent(QFocusEvent* event) {
  CMDIView::focusInEvent(event);
  if (editorWindow_) editorWindow_->setFocus();
}

CTxtDoc* CTxtView::TextDocument() const { return dynamic_cast<CTxtDoc*>(Document()); }

// Serves Find, Repeat and Replace, told apart by id. It does nothing without an editor or while
// the frame is minimised.
void CTxtView::RunFind(int id) {
  CTxtDoc* doc = TextDocument();
  if (!doc || !CurrentEditor()) return;
  if (frame && frame->isMinimized()) return;
  if (editorWindow_) editorWindow_->setFocus();
  // The window shows one page: the search stays on it.
  TextFindTarget target;
  target.document = doc;
  target.pages = {FindPage{0, currentPage, CurrentEditor()}};
  target.current = 0;
  // The page passed in is ignored, since the target holds just the page this window shows.
  target.repaint = [this](const FindPage&) {
    if (editorWindow_) editorWindow_->update();
  };
  target.parent = this;
  if (id == kCmdReplaceText) {
    // The analysis hears of the replacing once, after the dialog has ended and when it reports a
    // change.
    if (RunReplaceText(target)) ViewHost().OnCircuitEdited(this, 1);
  } else {
    // The second argument is true for Find and false for Repeat, which share this branch.
    RunFindText(target, id == kCmdMdlFind);
  }
  // The dialog gone, the window and its editor take the keys again.
  window()->activateWindow();
  if (editorWindow_) {
    editorWindow_->setFocus();
    editorWindow_->update();
  }
  SyncScrollBars();
}

// Looked up on each call instead of being stored, so it follows currentPage. It is null when there
// is no document, no such page, or a page whose window is no text editor; callers must test for
// that.
TextPageEditor* CTxtView::CurrentEditor() const {
  CTxtDoc* doc = TextDocument();
  CircuitPage* page = doc ? doc->TextPage(0, currentPage) : nullptr;
  return page ? dynamic_cast<TextPageEditor*>(page->textWindow) : nullptr;
}

QRect CTxtView::GetPaneRect(int pane) const {
  return TextPaneRect(rect(), pane, CircuitServices::Fonts().VerticalScrollBarWidth(),
                      window() && window()->isMinimized());
}

void CTxtView::ZoomText(int command) {
  if (CTxtDoc* doc = TextDocument(); doc && ZoomTextPage(*doc, 0, currentPage, command)) update();
}

namespace {

bool IsExistingFile(const std::string& path) {
  // With an error code the file test reports trouble, such as an unreadable folder, as false
  // instead of throwing out of a command's enabled test.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

// An empty path asks for a name, offering the present one. The dialog changes path in place, and
// an empty path afterwards means that the user cancelled.
bool CTxtView::SaveTextAs(std::string path) {
  CTxtDoc* doc = TextDocument();
  if (!doc) return false;
  if (path.empty()) {
    path = doc->pathName;
    IODocumentHost().SaveAsDialog(nullptr, path, "", kKindSpiceText);
    if (path.empty()) return false;
  }
  // Saving comes before renaming, so a failed save leaves the document with its old path and
  // title.
  if (doc->SaveText(path) != 0) return false;  // reported
  if (path != doc->pathName) {
    doc->pathName = path;
    doc->SetTitle(path.c_str());
    if (frame) frame->setWindowTitle(QString::fromStdString(doc->title));
  }
  return true;
}

// The dialog gets pointers to the document's own fields and edits them directly, so there is
// nothing to copy back; the document is only marked as changed when the dialog reports a change.
void EditTextGraphicDefaults(CTxtDoc& doc, QWidget* parent) {
  if (EditGraphicDefaults({&doc.applyBorderToText, &doc.applyFillToText, &doc.objectPen, &doc.objectFont}, parent))
    doc.SetChanged();
}

void CTxtView::InstallCommands() {
  CommandHandlers& commands = Commands();
  // Several handlers below use *TextDocument() without a test of their own and rely on this as
  // their enabled test. A handler registered without it has to check for null itself.
  const auto open = [this] { return TextDocument() != nullptr; };
  // The edit commands the page's editor carries out itself.
  if (editorWindow_)
    commands.On({kCmdUndo, kCmdRedo, kCmdCut, kCmdCopy, kCmdPaste, kCmdClear, kCmdSelectAll}, [this](int id) {
      if (editorWindow_->RunCommand(id)) editorWindow_->update();
    });
  // Up a level while an analysis is on and the window shows an instance's
  // level: the level the shown instance's call stands on.
  commands.On(kCmdUpLevel, {.run =
                                [this] {
                                  if (const int level = ShownLevel(); level > 1) {
                                    const std::optional<TextInstanceLevel> shown =
                                        TextInstance(GetDocThread(TextDocument()), level);
                                    // From level 3, called from level 2, this goes to 2 and then
                                    // to 1, the text itself. An instance that can no longer be
                                    // found also leads to 1.
                                    ShowInstanceLevel(shown ? shown->parent : 1);
                                  }
                                },
                            .enabled =
                                [this] {
                                  CTxtDoc* doc = TextDocument();
                                  const bool analysed = (doc && CurrentAnalysis().circuitDocument == doc) ||
                                                        ViewHost().CurrentAnalysisView() != nullptr ||
                                                        ViewHost().RunInProgress();
                                  // The call is not a plain read: when the level shown has gone,
                                  // ShownLevel() resets the window to 1, and the command is then
                                  // disabled.
                                  return analysed && ShownLevel() > 1;
                                }});
  commands.On(
      {kCmdMdlFind, kCmdRepeat}, [this](int id) { RunFind(id); },
      [this](int) { return CurrentEditor() != nullptr; });
  commands.On(kCmdReplaceText, {.run = [this] { RunFind(kCmdReplaceText); },
                                .enabled =
                                    [this] {
                                      // Replacing and pasting need an editor that accepts changes,
                                      // while finding and copying also work in a read-only one.
                                      const TextPageEditor* editor = CurrentEditor();
                                      return editor && !editor->ReadOnly();
                                    }});
  commands.On(
      {kCmdZoomIn, kCmdZoomOut}, [this](int id) { ZoomText(id); }, [open](int) { return open(); });
  commands.On(kCmdPlotFont, {.run = [this] { ChooseTextFont(); }, .enabled = open});
  commands.On(kCmdColor, {.run = [this] { ChooseTextColor(); }, .enabled = open});
  commands.On(kCmdPrintPreview, {.run =
                                     [this] {
                                       CPagePrintDlg dialog(TextDocument(), WindowOf(this), 0, currentPage);
                                       // A result of 1 repaints the editor, so that changes made
                                       // through the dialog show.
                                       if (dialog.DoModal() == 1 && editorWindow_) editorWindow_->update();
                                     },
                                 .enabled =
                                     [this] {
                                       return TextDocument() != nullptr && !PrintJobRunning() &&
                                              !ViewHost().PathDelayDialogOpen();
                                     }});
  commands.On(kCmdProperty, {.run = [this] { OnProperties(); }, .enabled = open});
  commands.On(kCmdGraphicProperties,
              {.run = [this] { EditTextGraphicDefaults(*TextDocument(), this); }, .enabled = open});
  // The named clipboard list: the current page's editor copies to it and
  // pastes from it.
  commands.On(kCmdCopyToList, {.run = [this] { CopyToClipboardList(); },
                               .enabled = [this] { return CurrentEditor() != nullptr; }});
  commands.On(kCmdPasteFromList, {.run = [this] { PasteFromClipboardList(); },
                                  .enabled =
                                      [this] {
                                        const TextPageEditor* editor = CurrentEditor();
                                        return editor && !editor->ReadOnly();
                                      }});
  InstallFileCommands();
}

// Save, Save As and Revert of the text's file, its bill of materials, the
// localising of its subcircuits, its password and its library.
void CTxtView::InstallFileCommands() {
  CommandHandlers& commands = Commands();
  const auto open = [this] { return TextDocument() != nullptr; };
  commands.On(kCmdFileSave, {.run =
                                 [this] {
                                   CTxtDoc* doc = TextDocument();
                                   // An empty path makes SaveTextAs ask for a name. That happens
                                   // for a text that was never saved and for one whose file no
                                   // longer exists, so Save does not silently create a file that
                                   // was removed.
                                   SaveTextAs(doc->pathName.empty() || !IsExistingFile(doc->pathName)
                                                  ? std::string()
                                                  : doc->pathName);
                                 },
                             .enabled = open});
  commands.On(kCmdFileSaveAs, {.run = [this] { SaveTextAs({}); }, .enabled = open});
  // Read again from the file: the window is replaced by a fresh one.
  commands.On(kCmdFileRevert, {.run =
                                   [this] {
                                     CTxtDoc* doc = TextDocument();
                                     // Copied, because the text is opened again after the frame
                                     // was told to close, when the document must no longer be
                                     // relied on.
                                     const std::string path = doc->pathName;
                                     // Cleared before closing, or the frame's OnClose() would ask
                                     // whether to save the very edits that are being thrown away.
                                     doc->modified = false;
                                     if (frame) frame->close();
                                     OpenDocumentOfKind(path, kKindSpiceText);
                                   },
                               .enabled =
                                   [this] {
                                     CTxtDoc* doc = TextDocument();
                                     // Revert needs edits to drop and a file to read back.
                                     return doc && doc->modified && !doc->pathName.empty() &&
                                            IsExistingFile(doc->pathName);
                                   }});
  commands.On(kCmdBillOfMaterials, {.run = [this] { RunTextBillOfMaterials(*this, *TextDocument()); },
                                    .enabled =
                                        [this] {
                                          CTxtDoc* doc = TextDocument();
                                          return doc && IsBillOfMaterialsEnabled(ViewHost().RunInProgress(),
                                                                                 doc->pathName);
                                        }});
  commands.On(kCmdLocalize, {.run =
                                 [this] {
                                   CThread* context = GetDocThread(TextDocument());
                                   // 0 means success; the buffer has then changed without the
                                   // editor window knowing, so it is repainted here.
                                   if (context && Localize(*context, false, true) == 0 && editorWindow_)
                                     editorWindow_->update();
                                 },
                             .enabled =
                                 [this] {
                                   const TextPageEditor* editor = CurrentEditor();
                                   return TextDocument() && editor && !editor->ReadOnly() &&
                                          !ViewHost().RunInProgress();
                                 }});
  commands.On(kCmdFilePassword, {.run =
                                     [this] {
                                       OnTextFilePassword(*TextDocument());
                                       if (editorWindow_) editorWindow_->update();
                                     },
                                 .enabled =
                                     [this] {
                                       return TextDocument() &&
                                              IsFilePasswordEnabled(ViewHost().RunInProgress(),
                                                                    CurrentToolDialog() != nullptr,
                                                                    ViewHost().DynamicAnalysisMode());
                                     }});
  commands.On(kCmdLib2Lbr, {.run =
                                [this] {
                                  CTxtDoc* doc = TextDocument();
                                  // Offers the text's own path with the library extension, or a
                                  // fixed name for a text that has no path. The dialog empties
                                  // target when it is cancelled, and nothing is converted then.
                                  std::string target =
                                      doc->pathName.empty() ? std::string("models.lbr") : doc->pathName;
                                  SetFileExtension(target, "LBR");
                                  IODocumentHost().SaveAsDialog(nullptr, target, "", kKindModelLibrary);
                                  // The library made shows in its window (one already open on the file
                                  // reads it again unless it holds edits of its own).
                                  if (!target.empty() && ConvertToLibrary(target) == 0) {
                                    auto* opened = dynamic_cast<CIODoc*>(FindOpenDocByPath(target.c_str()));
                                    if (opened && !opened->IsModified()) opened->Reload();
                                    OpenLibraryDocument(target);
                                  }
                                },
                            .enabled = open});
}

// The sheet works through pointers into the document and its context, so both must stay alive
// while it is open. The repaint follows whatever the result, as the sheet may have stored changes
// before it was closed.
void CTxtView::OnProperties() {
  const CirSheetText text = TextSheetTarget(TextDocument());
  if (!text.circuit) return;
  CCirPropSheet sheet(text, this);
  sheet.DoModal();
  if (editorWindow_) editorWindow_->update();
  update();
}

namespace {

// A context let go of its levels (on whatever thread did it): the text
// windows look, on their own thread, whether the level they show went with
// it, so that the title and Up Level follow without the window being made
// current.
void LevelsReleased(const CCirThread*) {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application object there is no event loop to take the call and no window to
  // correct.
  if (!app) return;
  // Queued, so the work runs later on the application's thread and no widget is touched from the
  // releasing one. The views are looked up only then, so none that closed in the meantime is used.
  QMetaObject::invokeMethod(
      app,
      [] {
        for (QWidget* widget : QApplication::allWidgets())
          if (auto* view = dynamic_cast<CTxtView*>(widget)) view->ShownLevel();
      },
      Qt::QueuedConnection);
}

}  // namespace

// More than a getter: it checks that the stored level still names the same instance and goes back
// to level 1, title included, when it does not.
int CTxtView::ShownLevel() {
  if (shownLevel_ <= 1) return 1;
  const CThread* context = GetDocThread(TextDocument());
  const std::optional<TextInstanceLevel> shown = TextInstance(context, shownLevel_);
  // The level number alone proves little, since after a release the same number can stand for
  // another instance. The name, the context and its release count must all match what was stored
  // when the level was shown.
  if (!shown || shown->name != shownName_ || context != shownContext_ ||
      TextLevelReleases(context) != shownRelease_) {
    ShowInstanceLevel(1);
  }
  return shownLevel_;
}

// Level 1, or a level that cannot be found, shows the plain document title again.
void CTxtView::ShowInstanceLevel(int level) {
  CTxtDoc* doc = TextDocument();
  const CThread* context = doc ? GetDocThread(doc) : nullptr;
  const std::optional<TextInstanceLevel> shown = level > 1 ? TextInstance(context, level) : std::nullopt;
  // These four describe one shown instance and must be set together; ShownLevel() compares them
  // and would take a partly updated set for a level that has gone.
  shownLevel_ = shown ? level : 1;
  shownName_ = shown ? shown->name : "";
  shownContext_ = shown ? context : nullptr;
  shownRelease_ = shown ? TextLevelReleases(context) : 0;
  // Needed from the first level shown on: without the listener the title would keep naming a
  // released instance until something else called ShownLevel().
  if (shown) SetLevelReleaseListener(&LevelsReleased);
  if (!doc) return;
  std::string title = doc->title;
  if (shown) {
    // A document titled "amp" that shows instance X1 with source "opamp" reads "amp [X1] (opamp)".
    title += " [" + shown->name + "] (" + shown->source + ")";
    // The definition's header at the top, when it stands in this text.
    // The caret goes there too, so that the click's end keeps it in view.
    if (TextPageEditor* editor = CurrentEditor(); editor && shown->headerLine >= 0) {
      editor->buffer.MoveCaret(editor->buffer.LineIndex(shown->headerLine));
      const int delta = shown->headerLine - editor->view.topLine;
      if (delta > 0) editor->view.ScrollDown(delta);
      if (delta < 0) editor->view.ScrollUp(-delta);
      if (editorWindow_) editorWindow_->update();
      SyncScrollBars();
    }
  }
  if (frame) frame->setWindowTitle(QString::fromStdString(title));
}

// Works on a copy of the font, so a cancelled dialog leaves the page alone. A font that comes back
// the same is dropped before ChangeFont(), which would otherwise record a change that changes
// nothing.
void CTxtView::ChooseTextFont() {
  CTxtDoc* doc = TextDocument();
  CircuitPage* page = doc ? doc->TextPage(0, currentPage) : nullptr;
  if (!page) return;
  FontDesc font = page->display.textFont;
  if (!DialogHost().EditFont(this, &font)) return;
  const FontDesc& old = page->display.textFont;
  if (font.colour == old.colour && font.height == old.height && font.face == old.face &&
      font.style == old.style)
    return;
  if (doc->ChangeFont(0, currentPage, font, "Font Change") && editorWindow_) editorWindow_->update();
}

// The colour is also edited in a copy and reaches the page through SetTextPageColor() once one was
// chosen.
void CTxtView::ChooseTextColor() {
  CTxtDoc* doc = TextDocument();
  CircuitPage* page = doc ? doc->TextPage(0, currentPage) : nullptr;
  if (!page) return;
  ColorValue colour = page->display.textFont.colour;
  // From the tool bar's drop-down the colour popup opens at its button.
  const bool chosen = IsCommandFromToolbar() ? ShowLineEffectsPopup(this, &colour, kColorPopupTextColour,
                                                                    ToolButtonCorner(kCmdColor))
                                             : DialogHost().ChooseColour(this, &colour);
  if (!chosen) return;
  if (SetTextPageColor(*doc, 0, currentPage, static_cast<std::uint32_t>(colour)) && editorWindow_)
    editorWindow_->update();
}

// The focus decides what is printed. With the caret in the editor it is the current page, with the
// range dialog; otherwise it is each text page whose print flag is set, without that dialog.
void CTxtView::Print() {
  CTxtDoc* doc = TextDocument();
  if (!doc) return;
  CWnd* owner = WindowOf(this);
  if (editorWindow_ && editorWindow_->hasFocus()) {
    if (CircuitPage* page = doc->TextPage(0, currentPage)) PrintTextPage(owner, *page, false);
    return;
  }
  PrintTextPages(owner, *doc, -1, -1);
}

void CTxtView::CopyToClipboardList() {
  if (editorWindow_) editorWindow_->RunCommand(kCmdCopyToList);
}

void CTxtView::PasteFromClipboardList() {
  if (editorWindow_) editorWindow_->RunCommand(kCmdPasteFromList);
}

int CTxtView::ConvertToLibrary(const std::string& libraryPath) {
  CTxtDoc* doc = TextDocument();
  // Without a document the result is not 0, so a caller that tests for success does not open a
  // library that was never made.
  return doc ? ConvertTextDocumentToLibrary(*doc, libraryPath) : kErrAlreadyReported;
}

// Only the sign of delta counts: 120 and 240 both scroll one line or zoom one step. A delta of 0,
// as from a purely sideways wheel, does nothing.
void CTxtView::OnMouseWheel(bool ctrl, int delta) {
  if (delta == 0) return;
  if (ctrl) {
    ZoomText(delta > 0 ? kCmdZoomIn : kCmdZoomOut);
    return;
  }
  TextPageEditor* editor = CurrentEditor();
  if (!editor) return;
  if (delta > 0)
    editor->view.ScrollUp(1);
  else
    editor->view.ScrollDown(1);
  if (editorWindow_) editorWindow_->update();
  SyncScrollBars();
  update();
}

void CTxtView::wheelEvent(QWheelEvent* event) {
  OnMouseWheel((event->modifiers() & Qt::ControlModifier) != 0, event->angleDelta().y());
  // Accepted even when nothing moved, so that the event is not passed on to the parent widget.
  event->accept();
}

CTxtFrame::CTxtFrame(QWidget* parent) : CMDIFrame(parent) { kind = kKindSpiceText; }

// Returns whether the window may close. The questions go from the analysis to the base class and
// then to unsaved text, and the first refusal ends them, so the user is not asked to save a window
// that stays open anyway.
bool CTxtFrame::OnClose() {
  IViewHost& host = ViewHost();
  CMDIView* analysed = host.CurrentAnalysisView();
  const int step = FrameCloseCommand(QApplication::activeModalWidget() != nullptr && !closedByDialog,
                                     analysed != nullptr, analysed && analysed->frame == this);
  if (step == -1) return false;
  // Here the request to close is spent on going up one level; the window stays.
  if (step == kCmdUpLevel) {
    if (view) view->OnViewCommand(kCmdUpLevel);
    return false;
  }
  if (!MayClose()) return false;
  // Closing goes ahead without a question when the text has no changes, when file warnings are
  // off, or in a batch run, where nobody could answer.
  auto* doc = view ? dynamic_cast<CTxtDoc*>(view->Document()) : nullptr;
  if (!doc || !doc->modified || !IODocumentHost().FileWarning() || IODocumentHost().AutoRunBatch())
    return true;
  const std::string name = doc->pathName.empty() ? std::string("unnamed") : GetFileName(doc->pathName);
  const int answer = IODocumentHost().Ask(nullptr, kMsgSaveChanges, name, false);
  if (answer == kAnswerCancel) return false;
  // A failed save refuses the close, so the edits are not lost with the window. Answering no falls
  // through and closes without saving.
  if (answer == kAnswerYes && doc->SaveText(doc->pathName) != 0) return false;
  return true;
}

// The analysis is ended only after OnClose() has agreed, so cancelling the save question leaves it
// as it was. The base class closes last, while the view's document can still be passed on above.
void CTxtFrame::closeEvent(QCloseEvent* event) {
  // A run of this text is stopped first; the window closes after it.
  if (DeferCloseWhileRunning(this, view ? view->Document() : nullptr)) {
    event->ignore();
    return;
  }
  if (!OnClose()) {
    event->ignore();
    return;
  }
  EndAnalysisOfClosingWindow(view ? view->Document() : nullptr);
  CMDIFrame::closeEvent(event);
}

}  // namespace orvx
