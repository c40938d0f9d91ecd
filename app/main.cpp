// ORVX 11 program entry. The application shell is not built yet: for now the
// program reports what it can do and exits.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("ORVX 11.1\n");
      return 0;
    }
  }
  std::printf("ORVX 11.1: circuit simulator core libraries built.\n"
              "No analysis can be run yet: the engine, netlist reader and user interface are not built.\n");
  return 0;
}
