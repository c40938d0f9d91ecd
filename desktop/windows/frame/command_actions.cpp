#include "desktop/windows/frame/command_actions.h"

#include <QAction>
#include <QApplication>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "circuit/component_def.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/log/verbose_log.h"
#include "core/profile/edit_command_ids.h"
#include "core/report/report_message.h"
#include "core/resources/command_strings.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/window_management.h"
#include "plots/plot2d/plot_commands.h"
#include "plots/probe/probe_mode.h"
#include "desktop/plot_view/plot_view_window.h"
#include "schematic/library/component_editor_data.h"
#include "desktop/schematic_render/in_place_text_edit.h"
#include "shell/bars/prompt_text.h"
#include "shell/services/autorun/usage_file.h"
#include "shell/main_window/component_palettes.h"
#include "shell/main_window/frame_commands.h"
#include "shell/main_window/menu_builders.h"
#include "desktop/windows/frame/component_palette_bar.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/analysis/plot_window.h"
#include "desktop/windows/analysis/probe_windows.h"

namespace orvx {
namespace {

std::unordered_map<int, QAction*>& Actions() {
  static std::unordered_map<int, QAction*> actions;
  return actions;
}

// "FILE.CLEANUP" reads "File Cleanup" until the command has a text of its own.
std::string KeywordText(const char* keyword) {
  std::string out;
  bool start = true;
  for (const char* p = keyword; p && *p; ++p) {
    const char c = *p == '_' || *p == '.' ? ' ' : *p;
    out += start ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    start = c == ' ';
  }
  return out;
}

}  // namespace

bool IsComponentPlacement(int id) { return id >= kFirstComponentMenuId && FindCommandRow(id) < 0 && id < kWindowItemFirst; }

// A button places the part named in its slot (the names the user may
// edit), an item of the Component menu's popups the part given its command
// when the popup was built.
ComponentDef* ComponentOfCommand(int id) {
  return IsComponentButton(id) ? ToolComponentDef(id) : FindComponentByCommand(id);
}

std::string CommandMenuText(int id) {
  std::string text(CommandMenuString(id));
  const int row = FindCommandRow(id);
  if (text.empty() && IsComponentButton(id)) {
    if (ComponentDef* def = ComponentOfCommand(id)) text = FormatComponentLabel(def);
  }
  if (text.empty() && row >= 0) {
    const CommandDef& def = CommandTable()[static_cast<std::size_t>(row)];
    std::string label = def.label ? def.label : "";
    if (const auto dot = label.rfind('.'); dot != std::string::npos) label = label.substr(dot + 1);
    text = label;
    // A command without a menu text or label of its own (the tools) is
    // named by its tool tip, the name its button shows, before its keyword.
    if (text.empty()) {
      const std::string_view prompt = CommandPromptString(id);
      if (const auto end = prompt.find('\n'); end != std::string_view::npos) text = prompt.substr(end + 1);
    }
    if (text.empty()) text = KeywordText(def.keyword);
  }
  if (text.empty()) text = "Command " + std::to_string(id);
  return FormatMenuText(id, "%s", text.c_str());
}

std::string CommandToolTip(int id) {
  const std::string_view prompt = CommandPromptString(id);
  const auto end = prompt.find('\n');
  if (end != std::string_view::npos) return std::string(prompt.substr(end + 1));
  std::string text = CommandMenuText(id);
  text = text.substr(0, text.find('\t'));
  std::string plain;
  for (char c : text)
    if (c != '&') plain += c;
  if (plain.size() > 3 && plain.compare(plain.size() - 3, 3, "...") == 0) plain.resize(plain.size() - 3);
  return plain;
}

void InstallCommandActions(CMainFrame& frame) {
  auto& actions = Actions();
  if (!actions.empty()) return;
  // The actions are the main window's: they go with it.
  QObject::connect(&frame, &QObject::destroyed, [] { Actions().clear(); });
  for (const CommandDef& def : CommandTable()) {
    auto* action = new QAction(&frame);
    action->setText(QString::fromStdString(CommandMenuText(def.id)));
    action->setToolTip(QString::fromStdString(CommandToolTip(def.id)));
    action->setStatusTip(QString::fromStdString(std::string(CommandPromptString(def.id)).substr(
        0, CommandPromptString(def.id).find('\n'))));
    action->setData(def.id);
    action->setEnabled(false);
    const int id = def.id;
    QObject::connect(action, &QAction::triggered, &frame, [&frame, id] { RunCommand(frame, id); });
    actions.emplace(def.id, action);
  }
}

QAction* CommandAction(int id) {
  auto& actions = Actions();
  const auto it = actions.find(id);
  return it == actions.end() ? nullptr : it->second;
}

QAction* CMainFrame::SharedCommandAction(int command) {
  if (CommandAction(command)) UpdateCommandAction(*this, command);
  return CommandAction(command);
}

CmdUIState QueryCommand(CMainFrame& frame, int id, bool fromMenu) {
  CmdUIState cmd;
  cmd.id = id;
  cmd.fromMenu = fromMenu;
  // The main menu is off while the path-delay dialog holds the circuit.
  if (frame.PathDelayDialogOpen()) return cmd;
  CMDIView* view = GetActiveView();
  if (IsComponentButton(id) || IsComponentPlacement(id)) {
    cmd.enabled = ComponentOfCommand(id) && view && view->IsCircuitView() && !frame.RunInProgress();
    return cmd;
  }
  // Probe mode sees its commands before any window.
  if (ProbeCommandUpdateOf(id, frame.RunInProgress(), &cmd.enabled, &cmd.checked)) return cmd;
  if (view && view->DispatchUpdate(cmd)) return cmd;
  if (CommandState state; frame.Commands().Query(id, &state)) {
    cmd.enabled = state.enabled;
    cmd.checked = state.checked;
    if (fromMenu) cmd.text = state.text;
    return cmd;
  }
  if (CPlotHostView* plot = CurrentPlotView()) {
    const CommandUpdate update = plot->Window()->UpdateWindowCommand(id);
    cmd.enabled = update.enabled;
    cmd.checked = update.checked;
    // A plot option (data points, tokens, grids, ...) is checked while it
    // is on, on its menu item and its window bar button alike.
    if (CAPDoc* doc = plot->Window()->view.doc)
      if (const std::int32_t* option = PlotOptionField(*doc, id)) cmd.checked = *option != 0;
    // The plot window's commands without an update rule of their own (the
    // limits, the axis and cursor commands) are there whenever it is.
    const int row = FindCommandRow(id);
    const int group = row >= 0 ? CommandTable()[static_cast<std::size_t>(row)].group : -1;
    if (!PlotCommandHasUpdateRule(id) && id != kCmdCursorBottom && id != kCmdCursorTop &&
        (group == 5 || group == 10 || group == 11 || group == 12))
      cmd.enabled = !frame.RunInProgress();
  }
  return cmd;
}

void UpdateCommandAction(CMainFrame& frame, int id) {
  QAction* action = CommandAction(id);
  if (!action) return;
  const CmdUIState state = QueryCommand(frame, id, true);
  action->setEnabled(state.enabled);
  action->setCheckable(state.checked || action->isCheckable());
  action->setChecked(state.checked);
  const std::string text = state.text.empty() ? CommandMenuText(id) : state.text;
  if (action->text().toStdString() != text) action->setText(QString::fromStdString(text));
}

void UpdateCommandActions(CMainFrame& frame) {
  for (const auto& [id, action] : Actions()) UpdateCommandAction(frame, id);
}

bool RunCommand(CMainFrame& frame, int id) {
  const CmdUIState state = QueryCommand(frame, id, false);
  if (!state.enabled) return false;
  if (IsComponentButton(id) || IsComponentPlacement(id)) {
    ComponentDef* def = ComponentOfCommand(id);
    CMDIView* view = GetActiveView();
    if (!def || !view) return false;
    CurrentPlacementComp() = def;
    view->SetToolMode(kCmdComponent);
    return true;
  }
  // A text edited in place on the circuit window is written before any
  // command runs.
  EndInPlaceTextEdit(dynamic_cast<CInPlaceTextEdit*>(QApplication::focusWidget()));
  if (RouteProbeCommand(id)) return true;
  if (CMDIView* view = GetActiveView(); view && view->DispatchCommand(id)) return true;
  return frame.OnCommand(id);
}

bool RunMainFrameCommand(CMainFrame& frame, int id, int code) {
  if (LogsCommand(VerboseLevel(), !ViewHost().AnalysisPlotCurrent())) {
    char prompt[512];
    PromptTextForId(prompt, sizeof prompt, id);
    // The prompt's second line when it has one (the first is the status text).
    const char* shown = std::strchr(prompt, '\n') ? std::strchr(prompt, '\n') + 1 : prompt;
    VerboseLog("WM_COMMAND %d %d %s\n", id, code, shown);
  }
  if (IsComponentPlacement(id)) return false;  // the component menu places its component
  CountCommandUse(id);
  if (frame.Commands().Invoke(id)) return true;
  // The plot window's commands (Run, Stop, numeric output, ...).
  return FrameAnalysis().RunPlotCommand(id);
}

}  // namespace orvx
