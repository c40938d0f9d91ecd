// The fixture of the model program window's tests: the limit tables in a
// scratch folder, recorded messages, and a window shown over a document
// of diode parts that the test makes.
#pragma once

// clang-format off
#include "desktop/windows/tools/mdl_view.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/mdl_run_host.h"
#include "tools/tests/mdl_test_util.h"

namespace orvx {

class MdlWindowTest : public QtAppTest {
 protected:
  static void SetUpTestSuite() {
    QtAppTest::SetUpTestSuite();
    PrepareModelTables();
  }
  // The window over "diode.mdl" in the scratch folder, its parts made by
  // `parts` through the window's engine, the first part selected.
  void OpenWindow(const std::function<void(MdlFitRunner&, CMDLDoc&)>& parts) {
    Services::SetMessages(&messages);
    ASSERT_EQ(AllocateLimitTables(dir.Path("MDL.DAT")), 0);
    doc = new CMDLFileDoc;
    doc->pathName = dir.Path("diode.mdl");
    ApplyFactoryAppearance(doc->model);
    view = std::make_unique<CMDLView>(doc);
    parts(view->Engine(), doc->model);
    view->resize(900, 640);
    view->show();
    view->SelectPart(doc->model.Part(0));
    QApplication::processEvents();
  }
  void TearDown() override {
    view.reset();
    delete doc;
    SetMdlRunHost(nullptr);
    FreeLimitTables();
    Services::SetMessages(nullptr);
  }

  testing::ScratchFolder dir;
  doubles::RecordingMessages messages;
  CMDLFileDoc* doc = nullptr;
  std::unique_ptr<CMDLView> view;
};

}  // namespace orvx
