/*
 * Finds the prompt for an id by trying sources in a fixed order: a pending two-node pick, the
 * shared string number, the overrides, then the id ranges that take text from program lists.
 * PromptTextForId runs these steps and fills the caller's buffer, with PromptStringForId supplying
 * the number used when no range applies. SetPromptSources stores the callbacks that reach later
 * layers, and each is tested before use because it may be empty.
 */
#include "shell/bars/prompt_text.h"

#include <cstdio>
#include <cstring>

#include "catalog/program_globals.h"
#include "core/resources/resource_texts.h"

namespace orvx {
namespace {

PromptSources& Sources() {
  static PromptSources sources;
  return sources;
}

constexpr int kHelpButtonString = 18009;

bool In(int id, int low, int high) { return id >= low && id <= high; }

// Ids whose string is another fixed string whatever came before; 0 for none.
int OverrideString(int id) {
  // These ids keep a string each, so 1465 gives 24300 and 1467 gives 24302, while the ranges below
  // share one.
  if (In(id, 1465, 1467)) return 24300 + (id - 1465);
  if (In(id, 7320, 7327)) return 7320;
  if (In(id, 7410, 7412)) return 7410;
  if (In(id, 14672, 14681)) return 14672;
  if (In(id, 15390, 15399)) return 15390;
  if (In(id, 17371, 17380)) return 17371;
  if (id == 19864 || id == 19930 || id == 19996) return 19798;
  return 0;
}

void Copy(char* buffer, int size, const std::string& text) {
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text.c_str());
}

void CutAtLineEnd(char* buffer) { buffer[std::strcspn(buffer, "\r\n")] = 0; }

}  // namespace

void SetPromptSources(PromptSources sources) { Sources() = std::move(sources); }

int PromptStringForId(int id) {
  switch (id) {
    case 1:
      return 18001;
    case 2:
      return 18002;
    case 9:
      return 18009;
    case 12321:
      return 18012;
    default:
      break;
  }
  // The order of these tests matters because the ranges overlap. 19882 must give 19816 here,
  // before the subtraction of 66 further down could claim it. 19870 is in none of these ranges and
  // gives 19804 by that subtraction, and 19932 gives 19800 by the subtraction of 132.
  if (In(id, 19816, 19863) || In(id, 19882, 19929) || In(id, 19948, 19995)) return 19816;
  if (In(id, 19932, 19947) || id == 19996 || id == 19997) return id - 132;
  if (In(id, 20552, 20603)) return 20552;
  if (In(id, 19866, 19931)) return id - 66;
  if (In(id, 19800, 19865)) return id;
  // Sixteen neighbouring ids share a string, as the low four bits are shifted out: 61456 to 61471
  // all give 61185.
  if (In(id, 61441, 61776)) return 61184 + ((id >> 4) & 255);
  if (In(id, 14603, 14612)) return 14603;
  if (In(id, 14573, 14582)) return 14573;
  if (In(id, 14932, 14941) || In(id, 14962, 14971)) return 14932;
  if (In(id, 14652, 14661)) return 14652;
  return id;
}

void PromptTextForId(char* buffer, int size, int id) {
  if (!buffer || size <= 0) return;
  // Emptied first, so an id for which nothing is found leaves an empty prompt and not old text.
  buffer[0] = 0;
  const PromptSources& sources = Sources();
  int string = 0;
  bool overrides = true;
  std::string firstNode;
  // string stays 0 in this case, so the last branch below cannot load the id's usual string over
  // the message.
  if (sources.pendingFirstNode && sources.pendingFirstNode(firstNode)) {
    // The node name is a value, never a format.
    Copy(buffer, size, "First node is " + firstNode + ". Click again for the second node.");
  } else {
    string = PromptStringForId(id);
    // The standard dialog buttons keep their own strings.
    overrides = !(id == 1 || id == 2 || id == 9 || id == 12321);
  }
  if (overrides) {
    if (const int o = OverrideString(id)) {
      LoadResText(buffer, size, o);
      return;
    }
  }
  // Set only where a resource string is loaded, so text copied from a list is never cut at a line
  // end by the help button's rule.
  int loaded = 0;
  if (In(id, 18600, 18649)) {
    CRecentList& recent = GetProgramGlobals().RecentList(kRecentFiles);
    const int index = id - 18600;
    if (index < recent.size && recent.entries[static_cast<std::size_t>(index)] &&
        recent.entries[static_cast<std::size_t>(index)][0])
      Copy(buffer, size, std::string("Load ") + recent.entries[static_cast<std::size_t>(index)]);
  } else if (In(id, 17700, 17749)) {
    if (sources.recentComponentLabel) Copy(buffer, size, sources.recentComponentLabel(id - 17700));
  } else if (In(id, 14303, 14398)) {
    LoadResText(buffer, size, loaded = 14303);
  } else if (In(id, 14403, 14498)) {
    LoadResText(buffer, size, loaded = 14403);
  } else if (In(id, 9001, 9615)) {
    if (sources.sampleCircuitPrompt) Copy(buffer, size, sources.sampleCircuitPrompt(id - 9001));
  } else if (id >= 25000 && sources.componentMenuEnd && id < sources.componentMenuEnd()) {
    if (sources.componentMenuLabel) Copy(buffer, size, sources.componentMenuLabel(id));
  } else if (string != 0) {
    LoadResText(buffer, size, loaded = string);
  }
  // The help button's string holds more than its prompt.
  if (loaded == kHelpButtonString) CutAtLineEnd(buffer);
}

}  // namespace orvx
