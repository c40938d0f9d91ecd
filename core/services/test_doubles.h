// Recording doubles of the services, for tests of any layer.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/services/services.h"
#include "core/utilities/small_dialogs.h"

namespace orvx::doubles {

struct RecordedMessage {
  std::string caption;
  std::string text;
  unsigned style = 0;
};

class RecordingMessages final : public IMessageSink {
public:
  int ShowMessage(std::string_view caption, std::string_view text, unsigned style) override {
    messages.push_back({std::string(caption), std::string(text), style});
    return answer;
  }
  std::vector<RecordedMessage> messages;
  int answer = 1;
};

class RecordingStatus final : public IStatusSink {
public:
  void SetPrompt(std::string_view text) override { prompts.emplace_back(text); }
  void ClearPrompt() override { ++clears; }
  std::vector<std::string> prompts;
  int clears = 0;
};

class ScriptedKeys final : public IKeyPoller {
public:
  int PollKey() override {
    if (next >= keys.size()) return 0;
    return keys[next++];
  }
  std::vector<int> keys;
  std::size_t next = 0;
};

class FixedAnswers final : public IQuestionAsker {
public:
  int Ask(std::string_view, std::string_view text, unsigned) override {
    asked.emplace_back(text);
    return answer;
  }
  std::vector<std::string> asked;
  int answer = 6;
};

class MapStrings final : public IStringTable {
public:
  std::string GetString(int id) override {
    auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
  }
  std::vector<unsigned char> GetDialogTemplate(int dialogId) override {
    auto it = templates.find(dialogId);
    return it == templates.end() ? std::vector<unsigned char>() : it->second;
  }
  std::map<int, std::string> texts;
  std::map<int, std::vector<unsigned char>> templates;
};

class MapPages final : public IDocumentPageProvider {
public:
  bool GetOpenPageText(std::string_view path, std::string& text) override {
    auto it = pages.find(std::string(path));
    if (it == pages.end()) return false;
    text = it->second;
    return true;
  }
  std::map<std::string, std::string> pages;
};

// Small dialogs answered by a script: `edit` fills the request as a user
// would, then `answer` is returned.
class ScriptedDialogs final : public ISmallDialogs {
public:
  int RunEditText(InputRequest& request) override {
    ++runs;
    if (editText) editText(request);
    return answer;
  }
  int RunListSelect(ListSelectRequest& request) override {
    ++runs;
    if (editList) editList(request);
    return answer;
  }
  std::function<void(InputRequest&)> editText;
  std::function<void(ListSelectRequest&)> editList;
  int answer = 1;
  int runs = 0;
};

}  // namespace orvx::doubles
