#include "app/desktop_run.h"

#include <QApplication>
#include <QUrl>
#include <optional>

#include "core/log/verbose_log.h"
#include "plots/workbook/excel_workbook.h"
#include "schematic/clipboard_list.h"
#include "desktop/library_windows/component_editor_dialogs.h"
#include "desktop/library_windows/migration_wizard.h"
#include "desktop/windows/documents/clipboard_list_dlg.h"
#include "desktop/windows/frame/orvane_app.h"
#include "desktop/windows/documents/window_hosts.h"

namespace orvx {

int RunDesktop(int& argc, char** argv, CommandArgs& args, const std::function<int(COrvaneApp&)>& loop) {
  std::optional<QApplication> qt;
  if (!QApplication::instance()) qt.emplace(argc, argv);
  InstallComponentEditorDialogs();
  InstallMigrationWizard();
  // The named clipboard list as the edit fields and rich-edit controls use it.
  CClipboardTextList textEntries;
  SetTextEntryList(&textEntries);
  InstallClipboardLimitFields();
  // A written workbook opens in the desktop's spreadsheet program.
  SetWorkbookOpener([](const std::string& path) {
    OpenDesktopUrl(
        QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString());
  });
  int code = 0;  // a start handed over to a running program ends at once, as a success
  {
    COrvaneApp app;
    if (app.InitInstance(args)) code = loop(app);
    const int exitCode = app.ExitInstance();
    if (exitCode) code = exitCode;
  }
  SetWorkbookOpener(nullptr);
  SetTextEntryList(nullptr);
  // The list is forgotten with the main window, never written on the way out.
  FreeClipboardList();
  VerboseLog("End COrvaneApp::Run\n");
  return code;
}

}  // namespace orvx
