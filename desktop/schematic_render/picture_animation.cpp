/*
 * Drives picture frames from one shared timer and handles pictures whose file is being rewritten.
 * The installed hook starts and stops the timer, and each timeout runs AnimationTick, which walks
 * the application's widgets for circuit windows and then the analysis documents. Releasing and
 * reloading take the same two walks. Nothing is registered here: open windows are found afresh on
 * each call.
 */
#include "desktop/schematic_render/picture_animation.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/picture_object.h"
#include "engine/context/analysis_doc.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_host.h"
#include "core/sys/tick.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx {
namespace {

// Created on first use and owned by the application object, so callers check that one exists
// before coming here.
QTimer* Timer() {
  static QTimer* timer = [] {
    auto* t = new QTimer(QApplication::instance());
    t->setInterval(kAnimationTimerMs);
    QObject::connect(t, &QTimer::timeout,
                     [] { AnimationTick(static_cast<std::uint32_t>(sys::TickMilliseconds())); });
    return t;
  }();
  return timer;
}

// The analysis documents shown in open windows, each once.
std::vector<CANDoc*> OpenAnalysisDocuments() {
  // Several windows can show one document; listing it twice would advance its pictures twice in a
  // tick.
  std::vector<CANDoc*> documents;
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* view = dynamic_cast<CMDIView*>(widget);
    auto* document = view ? dynamic_cast<CANDoc*>(view->Document()) : nullptr;
    if (document && std::find(documents.begin(), documents.end(), document) == documents.end())
      documents.push_back(document);
  }
  return documents;
}

// An immediate repaint finishes before the call returns, while update only queues a paint that Qt
// may merge with others.
void UpdateViewsOf(CANDoc& document, bool now) {
  for (CMDIView* view : document.AllViews()) {
    if (now)
      view->repaint();
    else
      view->update();
  }
}

}  // namespace

int AnimationTick(std::uint32_t now) {
  // The frames stand still while a run goes on, and move while it pauses.
  if (ViewHost().RunInProgress() && !ViewHost().RunPaused()) return 0;
  int redrawn = 0;
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* view = dynamic_cast<CCirWindowView*>(widget);
    // Documents with tracking in progress are passed over before their pictures advance, so their
    // frames do not move on unseen.
    if (!view || !view->Document() || view->Document()->tracking != 0) continue;
    if (AdvanceAnimatedPictures(view->Document()->circuit, now)) {
      view->update();
      ++redrawn;
    }
  }
  for (CANDoc* document : OpenAnalysisDocuments()) {
    if (document->tracking != 0 || !document->AdvanceAnimatedPictures(now)) continue;
    UpdateViewsOf(*document, false);
    // Counts one for the document, however many views it has.
    ++redrawn;
  }
  return redrawn;
}

bool ReleaseOpenPicturesOfFile(const std::string& path) {
  bool released = false;
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* view = dynamic_cast<CCirWindowView*>(widget);
    // The loop goes on after a hit, since each window showing the file has to let go of it. The
    // picture folder is taken from each view's own options.
    if (view && view->Document() &&
        ReleasePicturesOfFile(view->Document()->circuit, view->Painter().options.pictureFolder, path))
      released = true;
  }
  for (CANDoc* document : OpenAnalysisDocuments())
    if (document->ReleasePicturesOfFile(path)) released = true;
  return released;
}

void ReloadOpenMissingPictures() {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* view = dynamic_cast<CCirWindowView*>(widget);
    if (view && view->Document() &&
        ReloadMissingPictures(view->Document()->circuit, view->Painter().options.pictureFolder))
      view->repaint();
  }
  for (CANDoc* document : OpenAnalysisDocuments())
    if (document->ReloadPictures()) UpdateViewsOf(*document, true);
}

// Without an application object the answer is false and no timer gets created.
bool AnimationTimerRunning() { return QApplication::instance() && Timer()->isActive(); }

void InstallPictureAnimation() {
  SetAnimationTimerHook([](bool run) {
    if (!QApplication::instance()) return;
    // Starting a QTimer that already runs restarts its interval.
    if (run)
      Timer()->start();
    else
      Timer()->stop();
  });
}

}  // namespace orvx
