// The window layer's frames of documents: a circuit document opens in a
// frame whose view hosts the schematic window (CCirWindowView), a SPICE text
// document in a text frame and view; other kinds get a plain view until
// their own windows exist. Installed with the other window hosts.
#pragma once

#include <memory>

#include <string>

#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/schematic_render/title_block_dlg.h"

namespace orvx {

class TextEditView;
struct CircuitPage;

class CCirDoc;
class CCirWindowView;
class CCirThread;
class CCirView;
struct ComponentDef;
struct WindowPlacement;
class CSchematicRunDoc;

// The circuit frame's view: the schematic window fills it. It owns the
// circuit document it shows unless the frame is closed with the document
// kept.
class CCirHostView : public CMDIView {
 public:
  class RunValues;
  CCirHostView(CCirDoc* document, bool ownsDocument, QWidget* parent = nullptr);
  ~CCirHostView() override;
  CCirWindowView* Window() const { return window_; }
  CCirDoc* CircuitDocument() const { return circuit_; }
  void KeepDocument() { owns_ = false; }
  void OwnDocument() { owns_ = true; }
  // The document analyses of this schematic run on (the schematic's own,
  // SchematicRunDocumentOf); null when it cannot be made (reported).
  CSchematicRunDoc* RunDocument();
  // The run document was made and generates or runs (CSchematicRunDoc::Busy).
  bool RunUnderWay() const;
  // The window's tool mode; the component tool places the part the
  // component menu chose last (CurrentPlacementComp).
  void SetToolMode(int tool) override;
  // The component tool commands (14200 to 14219, the single-key palette
  // keys such as R and C): the part bound to the command becomes the one to
  // place and the window switches to the component tool, its preview at
  // the mouse. True when the id is one of them (also when no part of the
  // bound name is loaded: then nothing changes). The window's own key
  // handling calls it; the frame may call it for a key that it takes first.
  bool PlaceToolComponent(int commandId);
  // The window's own commands (fitting to standard values, tolerances);
  // false for any other id.
  bool OnWindowCommand(int id);
  // The main window's commands on the schematic: Save, Save As, Revert,
  // Undo and Redo with their step labels, Delete and Select All, then the
  // window's own commands and the shared view set.
  bool OnCommand(int id) override;
  bool UpdateCommand(CmdUIState& cmd) override;
  // The Tolerances command: the tolerance dialog over the schematic, its
  // changes one undo step that Cancel takes back. IDOK (1) or IDCANCEL (2).
  int OnTolerances();
  // PRINT: the pages marked for printing, or the page print dialog when
  // none is; PRINT_WINDOW: the current page fitted on one sheet.
  void Print() override;
  void PrintWindow() override;
  // Paste Image: the clipboard's picture as a new embedded picture object.
  void PasteImage() override;
  // PPREVIEW: the page print dialog on the current section and page; when
  // it changed a scale or the printer the windows are painted again.
  void PrintPreview();
  // No file name the user chose yet: saving asks for one.
  bool untitled = false;
  // The text documents of the subcircuit levels shown whose text comes from
  // no file.
  const DocList& LevelTextDocuments() const { return levelTexts_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  // Keys the schematic window leaves come here: a component tool key
  // places its part.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CCirDoc* circuit_;
  bool owns_;
  CCirWindowView* window_;
  // The editor of the Text or Info page a pane shows, laid over that pane
  // (null until one is shown); the page whose editor it holds.
  TextEditView* pageEditor_ = nullptr;
  CircuitPage* editedPage_ = nullptr;
  void ShowTextPage(CircuitPage* page, QRect pane);
  // The last run's values for the window's value labels.
  std::unique_ptr<RunValues> runValues_;
  // The text documents of subcircuit levels whose text comes from no file,
  // one per source name, closed with the window.
  DocList levelTexts_;
  CCirThread* LevelTextDocument(const CCirView& view, int level, const char* title);
};

// The loaded part bound to a component tool command (14200 to 14219), by
// the name the command's button carries; null when the id is none of them
// or no library has a part of that name.
ComponentDef* ToolComponentDef(int commandId);

// The title-block library as the title-block dialog and page see it.
TitleBlockShapes TitleBlockLibraryShapes();

class DocumentWindowService : public IWindowService {
 public:
  CMDIView* CreateFrameWindow(CDoc* document, const char* title) override;
  void ActivateFrame(CMDIView* view) override;
  void RestoreFramePlacement(CMDIView* view, int flag1, int flag2) override;
  void FillBackground(CMDIView* view) override;
  void CloseFrameKeepDocument(CMDIView* view) override;
  void ForgetDocument(CDoc* document) override;
  bool IsPartlyVisible(CMDIView* view) override;
  void RepaintNow(CMDIView* view) override;
  void RefreshPanels(int mask) override;
  void RefreshDocumentTabs(int onlyWhenChanged) override;
  void RefreshModelProgramPanel() override;
  void InvalidatePanels(int mask) override;
  void SetPanelsObject(const void* definition) override;
  CAnalysisDoc* CurrentAnalysisDocument() override { return nullptr; }
  bool ShowFullPathsInTitle() override;
  void SetViewTitle(CMDIView* view, std::string_view text) override;
  void RedrawView(CMDIView* view) override;
  void ShowToolButton(CDoc* document, int command, bool show) override;
};

// Opens a circuit file into a new circuit window (shown and active); its
// view, or null after the read's report (*result: the read's code). A file
// that is no schematic of a known version (a SPICE deck named ".cir") opens
// in a text window instead.
CMDIView* OpenCircuitWindow(const std::string& path, int* result = nullptr);

// Shows a document window at the stored place (kept inside the document
// area), or filling the area when none is stored (null or not valid); a
// window made before the main window shows is placed when it first shows.
void PlaceDocumentFrame(CMDIView& view, const WindowPlacement* stored);
// The same with the place the circuit's file stores.
void PlaceCircuitFrame(CCirHostView& host);

// A new circuit (its default sections and pages) under the untitled name,
// in a circuit window shown maximised and active; its view, or null when
// memory ran out (reported).
CMDIView* NewCircuitWindow(const std::string& untitledName);

// Saves the circuit of the window: an untitled one asks for its name first
// (the Save As dialog of circuits, through the file documents' host) and
// takes it. False when the name was not given or the write failed (the
// failure reported with the file's name).
bool SaveCircuitWindow(CCirHostView& view);
// Save As: the file dialog on the current name, then the save under the
// name chosen; false when cancelled or the save failed (reported).
bool SaveCircuitWindowAs(CCirHostView& view);

// The save question of a modified circuit whose window closes (the file
// documents' question and its preference, asked through their host): 0 cancel the close, 1 save
// first, 2 close without saving (also when no question is asked).
int AskToSaveCircuitChanges(const std::string& pathName);

// The Save As dialog of circuits (through the file documents' host) over
// the proposed name: the chosen name with the circuit extension when none
// was typed, or "" when cancelled.
std::string AskCircuitSaveName(const std::string& proposed);

// A performance plot's numeric output shown in a text window: opened,
// given the flags and the plain-text mode, and linked to the plot; when the
// plot goes its text windows forget it.
class CPDDoc;
void OpenPerformanceOutputText(CPDDoc& document, const std::string& path, int context, unsigned flags);
void ForgetPerformanceDocument(CPDDoc& document);

// The text template, the text pages' editors and the window service, for
// the program's life; Uninstall puts the headless defaults back.
void InstallDocumentWindows();
void UninstallDocumentWindows();

}  // namespace orvx
