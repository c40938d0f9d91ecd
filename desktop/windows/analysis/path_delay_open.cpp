// The engine's headers come before any Qt header: they name members
// "slots", which Qt defines as a macro.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>

#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "digital/digital_network.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "shell/documents/schematic_run.h"
// clang-format off
#include "desktop/windows/analysis/path_delay_open.h"
#include "desktop/schematic_render/cir_draw_view.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/analysis/path_delay_dlg.h"
#include "desktop/gui/color_grid.h"
// clang-format on

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace orvx {

namespace {

constexpr int kPathDelayFormat = 1;  // the circuit's PathDelayFormat

bool SamePoint(std::int32_t x, std::int32_t y, GridPoint p) { return x == p.x && y == p.y; }

// Hidden items count as absent, so a route cannot run through something the user does not see.
bool OnPage(const DrawingItem& item, int section, int page) {
  return item.place.section == section && item.place.page == page && !(item.style.flags & kItemHidden);
}

// Converts a pin's grid position to drawing units, eight to a grid step: grid (3, 5) becomes (24,
// 40). Pin -1 is used for the main connection of a bus.
GridPoint PinPoint(const DrawingItem* item, int pin) {
  const GridPoint g = GetPinGridPos(item, pin);
  return {g.x * 8, g.y * 8};
}

// The schematic's component a part belongs to: itself at the top level,
// else the component of the macro instance holding it (and so on up).
DrawingItem* TopLevelPart(const CCirThread& circuit, DrawingItem* part) {
  // Instance numbers up to 1 count as top level. A part in instance 5, whose owner sits in
  // instance 2, whose owner is at top level, takes two rounds. The depth test ends the walk if the
  // owners form a loop, and an instance outside the table gives null.
  for (int depth = 0; part && part->place.macroInstance > 1; ++depth) {
    const int instance = part->place.macroInstance;
    if (depth > circuit.instanceCount || !circuit.instances || instance >= circuit.instanceCount) return nullptr;
    part = circuit.instances[instance].owner;
  }
  return part;
}

// The main frame's top-level menus 0 to 9, off while the dialog is open.
void EnableMainMenu(bool on) {
  CMainFrame* frame = MainFrame();
  if (!frame || !frame->menuBar()) return;
  const QList<QAction*> actions = frame->menuBar()->actions();
  // The frame may have fewer than ten menus, so the count is capped by the actual list.
  for (int i = 0; i < std::min<int>(10, actions.size()); ++i) actions[i]->setEnabled(on);
}

// What the open dialog works on: the generated circuit of the run
// document, released with the dialog.
struct PathDelaySession {
  // Not owned. ClosePathDelayDialogOf deletes the dialog before its window goes, which keeps this
  // pointer valid for the destructor.
  CCirHostView* view = nullptr;
  CSchematicRunDoc* run = nullptr;
  // Stays null until generation has run; the destructor then knows there is nothing to free.
  CThread* context = nullptr;
  int section = 0;
  PathTable table;

  ~PathDelaySession() {
    // The marks of the last path go with the dialog.
    if (CCirDoc* schematic = Schematic()) {
      // An empty part list makes HighlightPath clear the marks and trace nothing, so the page of
      // -1 is not looked at.
      HighlightPath(schematic->circuit, section, -1, {});
      if (view->Window()) view->Window()->RefreshView(0);
    }
    if (context) {
      // The table and the part pointers found through the network belong to this run data, so it
      // may be freed only once the dialog no longer calls the session.
      context->FreeRunData(1);
      GenerationServices().SetAnalysisTarget(*context, -1);
    }
    EnableMainMenu(true);
  }

  CCirDoc* Schematic() const { return view ? view->CircuitDocument() : nullptr; }

  // Turns the gates of a row into the components to mark. Gates count from 1, so 0 and numbers
  // past the part table are skipped, and a bad row gives an empty list. Only neighbours are
  // merged: gates in U1, U1, U2, U1 give U1, U2, U1, which keeps the path's order for tracing the
  // routes.
  std::vector<DrawingItem*> Parts(int row) const {
    std::vector<DrawingItem*> parts;
    const DigitalNetwork* net = context ? context->digitalNetwork.get() : nullptr;
    if (!net || row < 0 || row >= static_cast<int>(table.rows.size())) return parts;
    for (int g : table.rows[static_cast<std::size_t>(row)].gates) {
      if (g <= 0 || static_cast<std::size_t>(g) >= net->GatePart.size()) continue;
      const auto* part = static_cast<const DrawingItem*>(net->GatePart[static_cast<std::size_t>(g)]);
      DrawingItem* shown = TopLevelPart(*context, const_cast<DrawingItem*>(part));
      // Gates of one macro show as its one component.
      if (shown && (parts.empty() || parts.back() != shown)) parts.push_back(shown);
    }
    return parts;
  }

  void Highlight(int row) {
    CCirDoc* schematic = Schematic();
    if (!schematic || !view->Window()) return;
    CCirThread& circuit = schematic->circuit;
    const std::vector<DrawingItem*> parts = Parts(row);
    int page = circuit.GetCurrentSchematicPage(section);
    // The first part decides which page is shown. Parts on other pages are still marked, but
    // routes are traced on this page alone. Without parts the current page stays and the old marks
    // are cleared.
    if (!parts.empty() && parts.front() && parts.front()->place.page >= 0) {
      page = parts.front()->place.page;
      view->Window()->Model().SelectPage(section, page);
    }
    HighlightPath(circuit, section, page, parts);
    view->Window()->RefreshView(0);
  }

  void ChooseColour(QWidget* parent, int row) {
    CCirDoc* schematic = Schematic();
    if (!schematic) return;
    CCirThread& circuit = schematic->circuit;
    // The colour is stored per page, and the page changed is the one now showing in the section.
    CircuitPage* page = circuit.GetPage(section, circuit.GetCurrentSchematicPage(section));
    if (!page) return;
    const std::uint32_t old = page->display.digitalPathColor;
    ColorValue chosen = old;
    if (ShowColorDialog(parent, &chosen, false, false) != 1) return;
    page->display.digitalPathColor = chosen;
    // Marks the row again and refreshes the window, so the new colour appears at once.
    Highlight(row);
  }

  void Print(QWidget* parent, const std::vector<PathRowTexts>& rows) {
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter painter;
    if (!painter.begin(&printer)) return;
    painter.setFont(parent ? parent->font() : QApplication::font());
    // Metrics come from the painter after begin, so widths and heights are in the printer's units
    // and not the screen's.
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = metrics.height() + metrics.leading();
    const QRect area = painter.viewport();
    const int perPage = std::max(1, area.height() / std::max(1, lineHeight));
    CCirDoc* schematic = Schematic();
    const std::string name = schematic ? schematic->pathName : std::string();
    const std::vector<PrintedPage> pages = LayOutPathDelayPages(
        rows, name, area.width(), perPage,
        [&](const std::string& s) { return metrics.horizontalAdvance(QString::fromStdString(s)); });
    for (std::size_t p = 0; p < pages.size(); ++p) {
      // The painter starts on the first page by itself, so newPage is called only between pages.
      if (p > 0 && !printer.newPage()) break;  // a failed page stops the job
      // drawText takes the baseline, so the first line starts one ascent down or its top would be
      // cut off.
      int y = metrics.ascent();
      for (const PrintedLine& line : pages[p]) {
        for (const PrintedText& t : line) painter.drawText(t.x, y, QString::fromStdString(t.text));
        y += lineHeight;
      }
    }
    painter.end();
  }
};

// The session of the open dialog.
std::weak_ptr<PathDelaySession> g_session;

// Finds the gate built from a part by comparing pointers. Gates start at 1, so 0 stands for none,
// both for a null part and for a part that is no gate; the caller has to tell these two apart.
int GateOf(const DigitalNetwork& net, const DrawingItem* part) {
  if (!part) return 0;
  for (int g = 1; g <= net.GateCount && static_cast<std::size_t>(g) < net.GatePart.size(); ++g)
    if (net.GatePart[static_cast<std::size_t>(g)] == part) return g;
  return 0;
}

}  // namespace

// Searches from one point until an item ends at the other. The items come back from the
// destination to the start, which suits a caller that just marks them.
std::vector<DrawingItem*> TraceRoute(CCirThread& circuit, int section, int page, GridPoint from, GridPoint to) {
  // Breadth first over (point, bus line) states; each item is taken once.
  struct Step {
    GridPoint at;
    int line;  // the bus line followed, -1 none
    int parent;
    DrawingItem* item;
  };
  // Step 0 is the starting point and has no item, which is why the walk back through the parents
  // stops at index 0.
  std::vector<Step> steps{{from, -1, -1, nullptr}};
  std::deque<int> open{0};
  std::map<const DrawingItem*, bool> visited;
  auto reached = [&](int index) {
    std::vector<DrawingItem*> route;
    for (int i = index; i > 0; i = steps[static_cast<std::size_t>(i)].parent)
      route.push_back(steps[static_cast<std::size_t>(i)].item);
    return route;
  };
  while (!open.empty()) {
    const int index = open.front();
    open.pop_front();
    // A copy, because the push_back calls below can reallocate steps and would leave a reference
    // dangling.
    const Step step = steps[static_cast<std::size_t>(index)];
    for (CNode* node = circuit.items.head; node; node = node->next) {
      auto* item = static_cast<DrawingItem*>(node);
      if (!OnPage(*item, section, page) || visited[item]) continue;
      if (item->kind == kItemWire) {
        // A wire joins at its two ends only and may be followed either way; touching its middle
        // does not count.
        GridPoint other;
        if (SamePoint(item->x, item->y, step.at))
          other = {item->endX, item->endY};
        else if (SamePoint(item->endX, item->endY, step.at))
          other = {item->x, item->y};
        else
          continue;
        visited[item] = true;
        // The bus line is carried along the wire, so the next bus reached at its main connection
        // is left on the same line.
        steps.push_back({other, step.line, index, item});
        if (SamePoint(other.x, other.y, to)) return reached(static_cast<int>(steps.size()) - 1);
        open.push_back(static_cast<int>(steps.size()) - 1);
      } else if (item->kind == kItemBus) {
        const GridPoint main = PinPoint(item, -1);
        std::vector<std::pair<GridPoint, int>> exits;
        if (SamePoint(main.x, main.y, step.at)) {
          for (int l = 0; l < item->nodeCount; ++l)
            if (step.line < 0 || step.line == l) exits.push_back({PinPoint(item, l), -1});
        } else if (step.line < 0) {
          // Entered at a line, the bus is left at its main connection with that line remembered.
          // This is skipped while another line is being followed.
          for (int l = 0; l < item->nodeCount; ++l)
            if (const GridPoint p = PinPoint(item, l); SamePoint(p.x, p.y, step.at)) exits.push_back({main, l});
        }
        // A bus that does not touch this point stays unvisited, so a later step can still reach
        // it.
        if (exits.empty()) continue;
        visited[item] = true;
        for (const auto& [at, line] : exits) {
          steps.push_back({at, line, index, item});
          if (SamePoint(at.x, at.y, to)) return reached(static_cast<int>(steps.size()) - 1);
          open.push_back(static_cast<int>(steps.size()) - 1);
        }
      }
    }
  }
  return {};
}

// Clears the mark on every item of the circuit first, whatever its section or page, so marks from
// a path on another page do not linger.
void HighlightPath(CCirThread& circuit, int section, int page, const std::vector<DrawingItem*>& parts) {
  for (CNode* node = circuit.items.head; node; node = node->next)
    static_cast<DrawingItem*>(node)->style.flags &= static_cast<std::uint16_t>(~kItemDigitalPath);
  for (DrawingItem* part : parts)
    if (part) part->style.flags |= kItemDigitalPath;
  // Written as i + 1 < size because size() - 1 would wrap around for an empty list.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    DrawingItem* a = parts[i];
    DrawingItem* b = parts[i + 1];
    if (!a || !b || !a->nodes || !b->nodes || !OnPage(*a, section, page) || !OnPage(*b, section, page)) continue;
    // The pins of the two parts on one node: the route between them.
    for (int pa = 0; pa < a->nodeCount; ++pa)
      for (int pb = 0; pb < b->nodeCount; ++pb) {
        // Node numbers of 0 or less do not count as a connection. With nodes {0, 7, 9} and {9, 0,
        // 7}, the pins on 7 and those on 9 are both traced, while the zeros are not paired.
        if (a->nodes[pa] <= 0 || a->nodes[pa] != b->nodes[pb]) continue;
        for (DrawingItem* item : TraceRoute(circuit, section, page, PinPoint(a, pa), PinPoint(b, pb)))
          item->style.flags |= kItemDigitalPath;
      }
  }
}

std::vector<PrintedPage> LayOutPathDelayPages(const std::vector<PathRowTexts>& rows, const std::string& document,
                                              int pageWidth, int linesPerPage,
                                              const std::function<int(const std::string&)>& textWidth) {
  std::vector<PrintedPage> pages;
  if (rows.empty()) return pages;
  // The two heading lines and one row need three lines; with a smaller limit each page would
  // overflow it.
  linesPerPage = std::max(linesPerPage, 3);
  const int delayWidth = textWidth("XX-Delay ");
  const int numberWidth = textWidth("0000 ");
  int pathWidth = 0;
  for (const PathRowTexts& r : rows) pathWidth = std::max(pathWidth, textWidth(r.path + " "));
  // The path column is as wide as its longest text but capped by the page. With a page of 1000,
  // delays of 90 and a number of 50 the cap is 1000 - 180 - 50 = 770. The floor of 1 covers a page
  // too narrow for the columns.
  pathWidth = std::max(1, std::min(pathWidth, pageWidth - 2 * delayWidth - numberWidth));
  const int pathX = delayWidth, lhX = pathX + pathWidth, hlX = lhX + delayWidth;

  auto startPage = [&] {
    // The page is added before its header is written, so size() is already its number, counted
    // from 1. A long document name is cut to fit the buffer.
    pages.emplace_back();
    char header[512];
    std::snprintf(header, sizeof header, "Page %-2d  %s", static_cast<int>(pages.size()), document.c_str());
    pages.back().push_back({{0, header}});
    pages.back().push_back({{0, "No."}, {pathX, "Path"}, {lhX, "LH-Delay"}, {hlX, "HL-Delay"}});
  };
  auto put = [&](PrintedLine line) {
    // A page is started only when a line needs it, so no page holds just headings. A wrapped path
    // may continue on the next page, below new titles.
    if (pages.empty() || static_cast<int>(pages.back().size()) >= linesPerPage) startPage();
    pages.back().push_back(std::move(line));
  };
  for (const PathRowTexts& r : rows) {
    // The path in segments that fit its column: broken at the last blank that
    // fits, or one character before the overflow when none does.
    std::vector<std::string> segments;
    std::string rest = r.path;
    while (!rest.empty()) {
      std::size_t fit = rest.size();
      while (fit > 1 && textWidth(rest.substr(0, fit)) > pathWidth) --fit;
      // The search includes the character just after the fitting text. If five characters fit, "U1
      // U2 U3" is cut after the blank at index 5, giving "U1 U2 " and "U3". Without a blank
      // "ABCDEFG" gives "ABCD" and "EFG". At least one character is taken each time, so the loop
      // ends.
      if (fit < rest.size()) {
        const std::size_t blank = rest.rfind(' ', fit);
        if (blank != std::string::npos && blank > 0)
          fit = blank + 1;
        else if (fit > 1)
          --fit;
      }
      segments.push_back(rest.substr(0, fit));
      rest.erase(0, fit);
    }
    // A row with an empty path still needs one segment, since its number and delays are printed on
    // the line of the first.
    if (segments.empty()) segments.emplace_back();
    put({{0, r.number}, {pathX, segments[0]}, {lhX, r.rise}, {hlX, r.fall}});
    for (std::size_t i = 1; i < segments.size(); ++i) put({{pathX, segments[i]}});
  }
  return pages;
}

CPathDelayDlg* OpenPathDelayDialog(CCirHostView& view, DrawingItem* start, DrawingItem* end) {
  // Returns before the run document is touched, because the open dialog still works on its
  // generated circuit. Open ignores the empty arguments.
  if (CPathDelayDlg::Current()) return CPathDelayDlg::Open({}, {}, nullptr);
  CCirDoc* schematic = view.CircuitDocument();
  if (!schematic || view.RunUnderWay()) return nullptr;
  int section = schematic->circuit.GetActiveSectionIndex();
  if (start) section = start->place.section;
  if (start && end && start->place.section != end->place.section) return nullptr;
  CSchematicRunDoc* run = view.RunDocument();
  if (!run || run->TakeSchematic() != 0) return nullptr;
  CThread* context = GetDocThread(run);
  if (!context) return nullptr;

  auto session = std::make_shared<PathDelaySession>();
  session->view = &view;
  session->run = run;
  session->section = section;
  GenerationServices().SetAnalysisTarget(*context, section);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int code = generate(*context, section, kGenTool);
  // Set before the code is checked, so that a failed generation is cleaned up too when the session
  // goes out of scope.
  session->context = context;  // released with the session from here on
  if (code) {
    QApplication::restoreOverrideCursor();
    // Errors already reported and a stop by the user get no second message.
    if (code != kErrAlreadyReported && code != kErrUserStop) ReportMessage(context, 0, "E", code);
    return nullptr;
  }
  std::vector<PathRowTexts> rows;
  // Without a digital network the rows stay empty and the dialog still opens.
  if (DigitalNetwork* net = context->digitalNetwork.get()) {
    const int from = GateOf(*net, start), to = GateOf(*net, end);
    // A clicked part that is no gate gives an empty table. Passing its 0 on would look the same as
    // no part having been chosen.
    if ((start && !from) || (end && !to)) {
      session->table = {};
    } else {
      session->table = BuildPathTable(*net, from, to);
    }
    // The timing is prepared before the delays are computed, and the rows are formatted last
    // because they show those delays.
    PreparePathDelayTiming(*context, *net);
    ComputePathDelays(*net, session->table);
    const FormatSpec& format = schematic->fileSettings.numberFormats[kPathDelayFormat];
    for (std::size_t i = 0; i < session->table.rows.size(); ++i)
      rows.push_back(FormatPathRow(*context, *net, session->table.rows[i], static_cast<int>(i),
                                   format.digits > 0 ? format.digits : 3, format.letter));
  }
  QApplication::restoreOverrideCursor();
  // A full table is only a warning; the rows that were found are still shown.
  if (session->table.truncated) ReportMessage(context, 0, "W", kMsgPathTableFull, static_cast<int>(kMaxPathRows));

  PathDelayActions actions;
  // The last highlighted row, shared by two callbacks so that a new colour is applied to the path
  // now shown.
  auto current = std::make_shared<int>(0);
  actions.highlight = [session, current](int row) {
    *current = row;
    session->Highlight(row);
  };
  actions.chooseColour = [session, current] { session->ChooseColour(CPathDelayDlg::Current(), *current); };
  actions.print = [session](const std::vector<PathRowTexts>& r) { session->Print(CPathDelayDlg::Current(), r); };
  actions.help = [] { Services::Help().ShowHelpContext(kPathDelayTemplate); };
  // The menus are turned on again by the session's destructor, so they follow the dialog's
  // lifetime.
  EnableMainMenu(false);
  // Set before Open, and weak so that it does not prolong the session. The callbacks and the
  // connection below hold the strong references.
  g_session = session;
  CPathDelayDlg* dialog = CPathDelayDlg::Open(std::move(rows), std::move(actions), MainFrame());
  // The session (and with it the generated circuit) goes with the dialog.
  QObject::connect(dialog, &QObject::destroyed, [session]() mutable { session.reset(); });
  return dialog;
}

void ClosePathDelayDialogOf(CCirHostView& view) {
  // The locked pointer keeps the session alive through the delete, so its destructor runs as this
  // function returns, while the view still exists. Deleting directly matters: close() would put
  // the destruction off to the event loop.
  const std::shared_ptr<PathDelaySession> session = g_session.lock();
  if (session && session->view == &view) delete CPathDelayDlg::Current();
}

}  // namespace orvx
