// An application for a test's lifetime, unless one runs already.
#pragma once

#include <QApplication>
#include <memory>

namespace orvx {

struct AppScope {
  int argc = 1;
  char name[20] = "orvx_render_tests";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> app;
  AppScope() {
    if (!qApp) app = std::make_unique<QApplication>(argc, argv);
  }
};

}  // namespace orvx
