// ORVX 11 program entry. Without windows the program runs AutoRun batches:
// "orvx @commands.txt" runs the decks and analyses the command file lists
// and writes the batch report; the exit code is the batch's. With a display
// and no batch named, the desktop program installed beside it ("ov11")
// takes over with the same arguments. The batch program itself does not
// link the window libraries: loading them would double the start-up time
// of every small batch run.
#include <unistd.h>

#include <string>

#include "app/program_main.h"

namespace {

// The folder of the running program, from the kernel's own link (never
// from argv[0] or the search path).
std::string ProgramFolder() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  if (orvx::DesktopWanted(orvx::MakeCommandArgs(argc, argv))) {
    const std::string folder = ProgramFolder();
    if (!folder.empty()) {
      const std::string desktop = folder + "/ov11";
      if (access(desktop.c_str(), X_OK) == 0) {
        argv[0] = const_cast<char*>(desktop.c_str());
        execv(desktop.c_str(), argv);
      }
    }
    // No desktop program beside this one: the batch program says how it is used.
  }
  return orvx::RunProgram(argc, argv, nullptr);
}
