// The handlers a window or tool registers for the commands it owns. A
// command is one object of the command table (its id, keyword, texts,
// shortcuts, picture and tool-bar places); what it does in a window, and
// when it is enabled or checked there, is one registration here, made by
// the window that owns it. Routing asks the owners' handler sets in turn
// (the active view, the main window, the current plot) and runs the first
// that holds the command; menus, tool bars and shortcuts show its state.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>

namespace orvx {

// What an owner says of a command now.
struct CommandState {
  bool enabled = false;
  bool checked = false;
  std::string text;  // set only when the owner changes the menu text
};

// One owner's handling of one command. A null condition is the usual
// answer: enabled, unchecked, the command's own text.
struct CommandHandler {
  std::function<void()> run;
  std::function<bool()> enabled;
  std::function<bool()> checked;
  std::function<std::string()> text;
  // The program itself issues the command at times when a user could not
  // (a run asks for its stepping dialog while it still holds the circuit):
  // Invoke runs it even while greyed; menus, buttons and keys still can't.
  bool programMayRunGreyed = false;
};

class CommandHandlers {
 public:
  // Registers the handler of a command, replacing an earlier one.
  CommandHandlers& On(int id, CommandHandler handler);
  CommandHandlers& On(int id, std::function<void()> run, std::function<bool()> enabled = {},
                      std::function<bool()> checked = {});
  // Several commands one handler serves, told which one ran (a list of the
  // commands, never a range of ids).
  CommandHandlers& On(std::initializer_list<int> ids, std::function<void(int)> run,
                      std::function<bool(int)> enabled = {}, std::function<bool(int)> checked = {});
  void Remove(int id);

  bool Has(int id) const;
  // The registration of a command; null when none.
  const CommandHandler* Find(int id) const;
  // Runs the command whatever its condition says, for an owner whose
  // actions guard themselves (a shortcut may come whatever a bar shows);
  // true when it is registered.
  bool RunUnguarded(int id) const;
  // Runs the command when it is registered and enabled; true when it is
  // registered (a disabled command is handled by doing nothing).
  bool Run(int id) const;
  // Runs a command the program issues itself (not a user's menu item, button
  // or key): as Run, except that a handler that the program may run while
  // greyed runs whatever its enabled condition says.
  bool Invoke(int id) const;
  // The command's state; false when it is not registered.
  bool Query(int id, CommandState* state) const;

 private:
  std::unordered_map<int, CommandHandler> handlers_;
};

}  // namespace orvx
