// Recording doubles of the services, for tests of any layer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/lists/doc_list.h"
#include "core/services/picture_decoder.h"
#include "core/services/services.h"
#include "core/report/report_message.h"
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
  void SetPrompt(std::string_view text) override {
    prompts.emplace_back(text);
    current = text;
  }
  void ClearPrompt() override {
    ++clears;
    current.clear();
  }
  std::string CurrentPrompt() override { return current; }
  std::vector<std::string> prompts;
  std::string current;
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
  std::string GetItemText(CWnd*, int controlId) override { return fields[controlId]; }
  void SetItemText(CWnd*, int controlId, const std::string& text) override { fields[controlId] = text; }
  int answer = 1;
  int runs = 0;
  std::map<int, std::string> fields;
};

// A host for message reporting that records every destination. The fields
// above the line are the state a test sets; those below are what was delivered.
class RecordingReportHost : public IReportHost {
public:
  bool mainWindow = false;
  int quiet[2] = {0, 0};
  double timeout = 0;
  bool errorBarShown = false;
  bool collecting = false;
  bool autoRun = false, worstCase = false, sanity = false, suppressWarnings = false, errorWindowOnly = false;
  bool demo = false, runActive = false, dynamicUpdate = false, helpInErrorWindow = false;
  ReportAnalysisDoc analysis;
  CThread* currentContext = nullptr;
  bool circuitDoc = false;
  bool runningCase = false;
  std::map<const DrawingItem*, std::string> partNames;
  std::map<const DrawingItem*, int> partMacro;
  std::map<int, ReportMacroInstance> instances;
  std::map<const SourcePos*, ReportSourcePos> sourcePositions;
  int dialogAnswer = 1;
  bool dialogInitialises = true;
  std::string shortcut = "Ctrl+Z";
  // ---
  struct ErrorCopy {
    std::string text;
    bool raise = false;
    const DrawingItem* part = nullptr;  // the part the message names
    const SourcePos* place = nullptr;   // the text line it names
  };
  std::vector<ErrorCopy> errorWindow;
  std::vector<int> beeps;
  std::vector<MessageRecord> dialogs;
  std::vector<std::string> systemBoxes;  // "caption|text|style"
  std::vector<std::string> batch, worstCaseMessages, sanityMessages, runCaseSkips, plotTexts, documentTexts;
  std::string demoError;
  int demoNotified = 0, places = 0, locations = 0, activated = 0;
  CThread* locationTarget = nullptr;  // the last error location set
  const DrawingItem* locationPart = nullptr;

  bool MainWindowExists() override { return mainWindow; }
  int QuietCounter(int which) override { return quiet[which & 1]; }
  double MessageTimeout() override { return timeout; }
  bool SoundOption(int) override { return true; }
  bool HelpInErrorWindow() override { return helpInErrorWindow; }
  bool IsErrorBarShown() override { return errorBarShown; }
  void ClearErrorBarOnEdit() override { ++editClears; }
  void ClearErrorBarOnRun() override { ++runClears; }
  void ClearErrorBar() override { ++barClears; }
  int editClears = 0, runClears = 0, barClears = 0;
  bool IsErrorWindowCollecting() override { return collecting; }
  void AddErrorMessage(const std::string& text, CThread*, const DrawingItem* part, const GridTextItem*,
                       const SourcePos* place, bool raise, bool) override {
    errorWindow.push_back({text, raise, part, place});
  }
  void Beep(int type) override { beeps.push_back(type); }
  std::string CommandShortcutText(int) override { return shortcut; }
  void ActivateFrame(CMDIView*) override { ++activated; }
  bool CurrentCircuitDocExists() override { return circuitDoc; }
  CThread* CurrentThreadContext() override { return currentContext; }
  CThread* CurrentCircuitContext() override { return currentContext; }
  bool RunningRunCase(CThread*) override { return runningCase; }
  bool HasMacroInstances(CThread*) override { return !instances.empty(); }
  bool MacroInstance(CThread*, int index, ReportMacroInstance* out) override {
    auto it = instances.find(index);
    if (it == instances.end()) return false;
    *out = it->second;
    return true;
  }
  std::string PartName(const DrawingItem* part) override {
    auto it = partNames.find(part);
    return it == partNames.end() ? std::string() : it->second;
  }
  int PartMacroIndex(const DrawingItem* part) override {
    auto it = partMacro.find(part);
    return it == partMacro.end() ? -1 : it->second;
  }
  std::string AttributeName(const DrawingItem*, int index) override { return "ATTR" + std::to_string(index); }
  std::string AttributeText(const DrawingItem*, int index) override { return "text" + std::to_string(index); }
  std::string ExpandedAttributeText(CThread*, const DrawingItem*, int index) override {
    return "expanded" + std::to_string(index);
  }
  ReportSourcePos DescribeSourcePos(const SourcePos* pos) override {
    auto it = sourcePositions.find(pos);
    return it == sourcePositions.end() ? ReportSourcePos{} : it->second;
  }
  bool AutoRunOutputOpen() override { return autoRun; }
  bool WorstCaseRecording() override { return worstCase; }
  bool SanityReportWriting() override { return sanity; }
  bool SuppressWarnings() override { return suppressWarnings; }
  bool ErrorWindowOnly() override { return errorWindowOnly; }
  bool DemoRunning() override { return demo; }
  bool AnalysisRunActive() override { return runActive; }
  bool DynamicUpdateRunning() override { return dynamicUpdate; }
  ReportAnalysisDoc CurrentAnalysisDoc() override { return analysis; }
  void RecordWorstCaseMessage(const std::string& caption, const std::string& text) override {
    worstCaseMessages.push_back(caption + "|" + text);
  }
  void WriteSanityMessage(const std::string& text) override { sanityMessages.push_back(text); }
  void WriteBatchMessage(CWnd*, const std::string& caption, const std::string& text) override {
    batch.push_back(caption + "|" + text);
  }
  void SkipRunCase(CThread*, int code, const std::string& text) override {
    runCaseSkips.push_back(std::to_string(code) + "|" + text);
  }
  void SetDocumentMessageText(CDoc*, const std::string& text) override { documentTexts.push_back(text); }
  void SetDemoErrorText(const std::string& text) override { demoError = text; }
  void NotifyDemoError() override { ++demoNotified; }
  void ShowPlotMessageText(const std::string& text) override { plotTexts.push_back(text); }
  void SetErrorPlace(CThread*, const SourcePos*) override { ++places; }
  void SetErrorLocation(CThread* target, const DrawingItem* part, const GridTextItem*) override {
    ++locations;
    locationTarget = target;
    locationPart = part;
  }
  int RunMessageDialog(const MessageRecord& record, CWnd*, bool* initialised) override {
    dialogs.push_back(record);
    *initialised = dialogInitialises;
    return dialogAnswer;
  }
  int SystemMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    systemBoxes.push_back(caption + "|" + text + "|" + std::to_string(style));
    return dialogAnswer;
  }
};

// Expressions answered from a table: text -> outcome (unknown texts fail
// with code 1); records the option masks of each call, the trailing-C flag
// and the section expansions. Substitutions replace "{NAME}" by their value;
// a name without one fails with `substituteError`.
class ScriptedExpressions : public IExpressionService {
public:
  std::map<std::string, ExpressionOutcome> outcomes;
  std::map<std::string, std::string> definitions;
  int substituteError = 0;
  int currentSection = 0;
  CThread* circuitContext = nullptr;
  CThread* globalSettings = nullptr;
  // ---
  std::vector<std::pair<unsigned, unsigned>> masks;
  std::vector<int> sectionsUsed;
  int trailingC = -1;
  int handlesCleared = 0;

  ExpressionOutcome Evaluate(CThread*, std::string_view text, unsigned mask1, unsigned mask2, int) override {
    masks.push_back({mask1, mask2});
    auto it = outcomes.find(std::string(text));
    if (it != outcomes.end()) return it->second;
    ExpressionOutcome out;
    out.code = 1;
    out.error = "unknown expression";
    return out;
  }
  void ClearEvaluationHandle(CThread*) override { ++handlesCleared; }
  void SetTrailingC(CThread*, int flag) override { trailingC = flag; }
  CThread* CurrentCircuitContext() override { return circuitContext; }
  CThread* GlobalSettings() override { return globalSettings; }
  int CurrentSection(CThread*) override { return currentSection; }
  int Substitute(CThread*, int section, int, std::string_view text, std::string* out) override {
    sectionsUsed.push_back(section);
    std::string s(text);
    for (std::size_t open = s.find('{'); open != std::string::npos; open = s.find('{')) {
      std::size_t close = s.find('}', open);
      if (close == std::string::npos) break;
      auto it = definitions.find(s.substr(open + 1, close - open - 1));
      if (it == definitions.end()) return substituteError;
      s.replace(open, close - open + 1, it->second);
    }
    *out = s;
    return 0;
  }
};

// Windows as a log of events ("create:NAME", "activate:NAME", "place:NAME:1:1",
// "fill:NAME", "close:NAME", "repaint:NAME", "panels:32"; NAME is the
// document's path name). Views are tokens that are never dereferenced.
class RecordingWindows final : public IWindowService {
public:
  bool createFails = false;
  std::set<const CDoc*> covered;  // documents wholly covered by the active view
  CAnalysisDoc* current = nullptr;
  // ---
  std::vector<std::string> events;

  // Gives the document a window as if it had been opened before.
  CMDIView* OpenView(CDoc* doc) {
    auto* view = reinterpret_cast<CMDIView*>(static_cast<std::uintptr_t>(0x1000) * ++made_);
    docs_[view] = doc;
    doc->view = view;
    return view;
  }
  CMDIView* CreateFrameWindow(CDoc* doc, const char* title) override {
    events.push_back("create:" + Name(doc) + (title && *title ? ":" + std::string(title) : ""));
    if (createFails) return nullptr;
    if (!doc->homeList) DocListAdd(&GetOpenDocumentList(), doc);
    return OpenView(doc);
  }
  void ActivateFrame(CMDIView* view) override { events.push_back("activate:" + NameOf(view)); }
  void RestoreFramePlacement(CMDIView* view, int flag1, int flag2) override {
    events.push_back("place:" + NameOf(view) + ":" + std::to_string(flag1) + ":" + std::to_string(flag2));
  }
  void FillBackground(CMDIView* view) override { events.push_back("fill:" + NameOf(view)); }
  void CloseFrameKeepDocument(CMDIView* view) override {
    events.push_back("close:" + NameOf(view));
    CDoc* doc = docs_.at(view);
    if (doc->homeList) DocListRemove(doc->homeList, doc);
    doc->view = nullptr;
    docs_.erase(view);
  }
  bool IsPartlyVisible(CMDIView* view) override { return !covered.count(docs_.at(view)); }
  void RepaintNow(CMDIView* view) override { events.push_back("repaint:" + NameOf(view)); }
  void RefreshPanels(int mask) override { events.push_back("panels:" + std::to_string(mask)); }
  CAnalysisDoc* CurrentAnalysisDocument() override { return current; }
  bool fullPaths = false;  // the full-path title preference
  bool ShowFullPathsInTitle() override { return fullPaths; }
  void RefreshDocumentTabs(int onlyWhenChanged) override {
    events.push_back("tabs:" + std::to_string(onlyWhenChanged));
  }
  void RefreshModelProgramPanel() override { events.push_back("model-program-panel"); }
  void ShowToolButton(CDoc*, int command, bool show) override {
    events.push_back((show ? "show-tool:" : "hide-tool:") + std::to_string(command));
  }

private:
  static std::string Name(const CDoc* doc) { return doc->pathName; }
  std::string NameOf(CMDIView* view) const {
    auto it = docs_.find(view);
    return it == docs_.end() ? "?" : Name(it->second);
  }
  std::map<CMDIView*, CDoc*> docs_;
  std::uintptr_t made_ = 0;
};

// Help requests recorded: topics shown and keywords asked for.
class RecordingHelp final : public IHelpViewer {
public:
  bool HelpAvailable() override { return available; }
  void ShowHelpContext(int topic) override { topics.push_back(topic); }
  bool ShowKeywordHelp(std::string_view keyword) override {
    keywords.emplace_back(keyword);
    return knownKeywords.count(std::string(keyword)) != 0;
  }
  int MessageHelpContext(int message) override { return message == contextMessage ? context : 0; }
  bool available = true;
  int contextMessage = 0, context = 0;
  std::set<std::string> knownKeywords;
  std::vector<int> topics;
  std::vector<std::string> keywords;
};

// Takes every name and every byte string as a picture (of the given size),
// except those listed as undecodable; registered while it lives.
class AcceptingPictures final : public IPictureDecoder {
 public:
  AcceptingPictures() { SetPictureDecoder(this); }
  ~AcceptingPictures() override { SetPictureDecoder(nullptr); }
  PictureDecodeResult DecodeBytes(const unsigned char* bytes, std::size_t size, std::string_view) override {
    if (!bytes || size == 0 || refused.count(std::string(reinterpret_cast<const char*>(bytes), size)))
      return {};
    return {true, Picture()};
  }
  PictureDecodeResult DecodeFile(const std::string& path) override {
    ++fileDecodes;
    if (refused.count(path)) return {};
    return {true, Picture()};
  }
  std::set<std::string> refused;
  int fileDecodes = 0;
  int width = 20, height = 10;

 private:
  std::shared_ptr<DecodedPicture> Picture() const {
    auto p = std::make_shared<DecodedPicture>();
    p->width = width;
    p->height = height;
    return p;
  }
};

}  // namespace orvx::doubles
