// The desktop program: with a display it starts the main window; AutoRun
// batches ("ov11 @commands.txt") and starts without a display run as the
// batch program does, except that their pictures ("/IC", "/IA") are
// painted by hidden windows.
#include <QApplication>

#include "app/batch_pictures.h"
#include "app/desktop_run.h"
#include "app/program_main.h"

namespace {

int g_argc = 0;
char** g_argv = nullptr;

int RunDesktopLoop(orvx::CommandArgs& args) {
  return orvx::RunDesktop(g_argc, g_argv, args, [](orvx::COrvaneApp&) { return QApplication::exec(); });
}

}  // namespace

int main(int argc, char** argv) {
  g_argc = argc;
  g_argv = argv;
  orvx::WindowPicturePainter painter(g_argc, g_argv);
  orvx::SetBatchPicturePainter(&painter);
  const int code = orvx::RunProgram(argc, argv, RunDesktopLoop);
  orvx::SetBatchPicturePainter(nullptr);
  return code;
}
