// Prompt texts of command and control ids: the status-bar text shown while
// the mouse is over a tool button, menu item or dialog control. Many ids
// share one string; some ids take their text from program lists (recent
// files, recent components, sample circuits, component menus).
#pragma once

#include <functional>
#include <string>

namespace orvx {

// What the prompts need of later layers; each empty in headless runs.
struct PromptSources {
  // The current plot document waits for the second node of a two-node
  // pick: true with the first node's name.
  std::function<bool(std::string& firstNode)> pendingFirstNode;
  // Label of entry index of the recent-components list ("" when empty).
  std::function<std::string(int index)> recentComponentLabel;
  // Prompt of sample circuit menu entry index (id - 9001).
  std::function<std::string(int index)> sampleCircuitPrompt;
  // One past the last component-menu id (ids from 25000 up to it).
  std::function<int()> componentMenuEnd;
  // Label of the component whose menu id is id.
  std::function<std::string(int id)> componentMenuLabel;
};
void SetPromptSources(PromptSources sources);

// The string number an id shares (step of the mapping before the overrides
// and the list texts); 0 for none. Exposed for the status bar's cache.
int PromptStringForId(int id);
// The prompt of id into buffer (at most size - 1 characters, terminated).
void PromptTextForId(char* buffer, int size, int id);

}  // namespace orvx
