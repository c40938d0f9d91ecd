#include "core/commands/command_handlers.h"

#include <utility>

namespace orvx {

CommandHandlers& CommandHandlers::On(int id, CommandHandler handler) {
  handlers_[id] = std::move(handler);
  return *this;
}

CommandHandlers& CommandHandlers::On(int id, std::function<void()> run, std::function<bool()> enabled,
                                     std::function<bool()> checked) {
  return On(id, CommandHandler{std::move(run), std::move(enabled), std::move(checked), {}});
}

CommandHandlers& CommandHandlers::On(std::initializer_list<int> ids, std::function<void(int)> run,
                                     std::function<bool(int)> enabled, std::function<bool(int)> checked) {
  for (const int id : ids) {
    CommandHandler handler;
    handler.run = [run, id] { run(id); };
    if (enabled) handler.enabled = [enabled, id] { return enabled(id); };
    if (checked) handler.checked = [checked, id] { return checked(id); };
    handlers_[id] = std::move(handler);
  }
  return *this;
}

void CommandHandlers::Remove(int id) { handlers_.erase(id); }

bool CommandHandlers::Has(int id) const { return handlers_.count(id) != 0; }

const CommandHandler* CommandHandlers::Find(int id) const {
  const auto it = handlers_.find(id);
  return it == handlers_.end() ? nullptr : &it->second;
}

bool CommandHandlers::Run(int id) const {
  const auto it = handlers_.find(id);
  if (it == handlers_.end()) return false;
  // The handler may register or remove handlers of its owner; run a copy.
  const CommandHandler handler = it->second;
  if (handler.enabled && !handler.enabled()) return true;
  if (handler.run) handler.run();
  return true;
}

bool CommandHandlers::RunUnguarded(int id) const {
  const auto it = handlers_.find(id);
  if (it == handlers_.end()) return false;
  // The handler may register or remove handlers of its owner; run a copy.
  const CommandHandler handler = it->second;
  if (handler.run) handler.run();
  return true;
}

bool CommandHandlers::Invoke(int id) const {
  const auto it = handlers_.find(id);
  if (it == handlers_.end()) return false;
  const CommandHandler handler = it->second;
  if (!handler.programMayRunGreyed && handler.enabled && !handler.enabled()) return true;
  if (handler.run) handler.run();
  return true;
}

bool CommandHandlers::Query(int id, CommandState* state) const {
  const auto it = handlers_.find(id);
  if (it == handlers_.end()) return false;
  const CommandHandler& handler = it->second;
  state->enabled = !handler.enabled || handler.enabled();
  state->checked = handler.checked && handler.checked();
  if (handler.text) state->text = handler.text();
  return true;
}

}  // namespace orvx
