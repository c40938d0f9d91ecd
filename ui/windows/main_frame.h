// The program's main window: the document area, the eight tool bars, the
// status bar, dropped files, hand-overs from a second start, and the close
// that ends the program with its log lines.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/view_host.h"
#include "ui/shell/command_line_handover.h"
#include "ui/shell/document_templates.h"
#include "ui/shell/idle_work.h"

class QMdiArea;
class QToolBar;

namespace orvx {

inline constexpr int kFirstToolBarId = 14900;  // "File" .. "Help": 14900 to 14907
inline constexpr int kPanelBarId = 18349;
inline constexpr int kErrorBarId = 18348;
inline constexpr int kDocumentTabsId = 16450;
inline constexpr int kMsgConfirmExit = 14063;

class CMainFrame;
// The main frame while it exists (null before and after).
CMainFrame* MainFrame();

class CMainFrame : public QMainWindow, public IViewHost {
 public:
  explicit CMainFrame(bool firstInstance);
  ~CMainFrame() override;

  void SetMainTitle();
  // The first placement: in quiet mode a small minimised window at (0, 0),
  // else maximised.
  void PlaceMainWindow(bool quiet);
  bool CreateStatusBar(bool visible);
  bool CreateToolBars();
  const std::vector<QToolBar*>& ToolBars() const { return toolBars_; }
  QMdiArea* MdiArea() const { return mdi_; }
  // A hand-over received from a second start.
  void OnHandOver(const std::vector<std::string>& arguments);
  // Opens the files as a drop does.
  void DropFiles(const std::vector<std::string>& files);
  CommandLineRunner& CommandLine() { return *commandLine_; }
  // A command of the main window: logged, counted and run; false when the
  // main window has no handler of its own for it.
  bool OnCommand(int id, int code = 0);
  IdleState& Idle() { return idle_; }
  // The document templates the frame makes windows with, in creation order.
  void RegisterDocumentTemplates(std::span<const DocumentTemplateRow> rows);
  const std::vector<DocumentTemplateRow>& Templates() const { return templates_; }

  // The view host of the documents' windows.
  bool MainWindowExists() override { return true; }
  QMdiArea* MdiClient() override { return mdi_; }
  void BringMainWindowToFront() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool first_;
  QMdiArea* mdi_ = nullptr;
  std::vector<QToolBar*> toolBars_;
  std::unique_ptr<CommandLineHost> commandHost_;
  std::unique_ptr<CommandLineRunner> commandLine_;
  std::unique_ptr<IdleHost> idleHost_;
  IdleState idle_;
  std::vector<DocumentTemplateRow> templates_;
};

}  // namespace orvx
