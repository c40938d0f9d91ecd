// The desktop program: with a display it starts the main window; AutoRun
// batches ("ov11 @commands.txt") and starts without a display run as the
// batch program does.
#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include "app/program_main.h"
#include "core/log/verbose_log.h"
#include "plots/workbook/excel_workbook.h"
#include "schematic/library/windows/component_editor_dialogs.h"
#include "ui/windows/orvane_app.h"

namespace {

int g_argc = 0;
char** g_argv = nullptr;

int RunDesktop(orvx::CommandArgs& args) {
  QApplication qt(g_argc, g_argv);
  orvx::InstallComponentEditorDialogs();
  // A written workbook opens in the desktop's spreadsheet program.
  orvx::SetWorkbookOpener([](const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  });
  int code = 0;
  {
    orvx::COrvaneApp app;
    if (app.InitInstance(args)) code = QApplication::exec();
    const int exitCode = app.ExitInstance();
    if (exitCode) code = exitCode;
  }
  orvx::SetWorkbookOpener(nullptr);
  orvx::VerboseLog("End COrvaneApp::Run\n");
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  g_argc = argc;
  g_argv = argv;
  return orvx::RunProgram(argc, argv, RunDesktop);
}
