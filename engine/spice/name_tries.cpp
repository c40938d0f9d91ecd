/*
 * Looks up parts by name and decides whether a part or symbol name may be used. CheckSymbolName
 * folds the name to upper case, asks FindPart for another holder of it, tests reserved names and
 * characters, and only then acts on a duplicate. FindPart answers from the context's part trie
 * when that has nodes and otherwise walks the item list. Three program-wide switches change how a
 * repeated or malformed name is handled and keep a Yes answer until it is cleared.
 */
#include "engine/spice/name_tries.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/document_files.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "engine/context/thread.h"
#include "engine/spice/define_table.h"
#include "expr/analysis_type.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"

namespace orvx {
namespace {

constexpr std::size_t kPartNameSize = 500;
constexpr std::size_t kSymbolNameSize = 100;

// Shared by the whole program rather than held per CThread, so a switch set for one run affects
// the checks of every context until it is set back.
std::atomic<int> g_collectDuplicates{0};
std::atomic<int> g_questionSuppressed{0};
std::atomic<int> g_renameYes{0};

}  // namespace

void SetDuplicateCollection(int on) { g_collectDuplicates.store(on); }
void SetRenameQuestionSuppressed(int on) { g_questionSuppressed.store(on); }
int RenameQuestionAnsweredYes() { return g_renameYes.load(); }
void ClearRenameQuestionAnswer() { g_renameYes.store(0); }


int IsNotIdentifier(const char* text) {
  if (!text || !HasClass(*text, CC_IDENT_START)) return 1;
  for (const char* p = text; *p; ++p)
    if (!HasClass(*p, CC_IDENT)) return 1;
  return 0;
}

// Only the dot bit of flags is looked at, so a caller may pass other bits along with it.
int HasNonNameCharacter(const char* text, int flags) {
  if (!text || !*text) return 1;
  for (const char* p = text; *p; ++p)
    if (!HasClass(*p, CC_NAME) && !(*p == '.' && (flags & kSymbolAllowDot))) return 1;
  return 0;
}

DrawingItem* FindPart(CThread& context, std::string_view name, int scope) {
  const std::string upper = str_upper_copy(name.substr(0, std::min(name.size(), kPartNameSize)));
  DrawingItem* found = nullptr;
  if (scope == -1) {
    if (context.nameTries.partNodes) {
      found = context.nameTries.FindPart(upper);
    } else {
      for (CNode* n = context.items.head; n && !found; n = n->next) {
        auto* item = static_cast<DrawingItem*>(n);
        if (item->kind != kItemComponent || item->style.disabled) continue;
        // Parts at the top level must be enabled in the active section; parts inside a macro
        // instance (2 and up) skip this test.
        if (item->place.macroInstance <= 1 &&
            !context.IsComponentEnabled(item, context.GetActiveSectionIndex()))
          continue;
        const char* part = GetAttributeText(item, kAttrIdPart);
        if (part && upper == part) found = item;
      }
    }
  } else {
    const std::string scoped = MakeScopedName(&context, upper, scope);
    if (context.nameTries.partNodes) {
      found = context.nameTries.FindPart(scoped);
    } else {
      // A scoped name with a dot is matched by its text alone. Without one, the part must also
      // stand in the instance asked for, and scope 0 counts as the top level, 1.
      const bool dotted = scoped.find('.') != std::string::npos;
      for (CNode* n = context.items.head; n && !found; n = n->next) {
        auto* item = static_cast<DrawingItem*>(n);
        if (item->kind != kItemComponent || item->style.disabled) continue;
        if (!dotted && item->place.macroInstance != std::max(scope, 1)) continue;
        const char* part = GetAttributeText(item, kAttrIdPart);
        if (part && (scoped == part || (scope == 1 && upper == part))) found = item;
      }
    }
  }
  // The probe part is the last resort on both paths: it is compared by the unscoped name, whatever
  // the scope, and its text is folded to upper case first.
  if (!found && context.probePart) {
    const char* probe = GetAttributeText(context.probePart, kAttrIdPart);
    if (probe && upper == str_upper_copy(probe)) found = context.probePart;
  }
  return found;
}

// The name is cut to 100 characters before any test, so the lookup, the checks and the messages
// all see the same shortened text.
int CheckSymbolName(CThread& context, const char* name, int scope, int flags, DrawingItem* part) {
  const std::string_view given = name ? name : "";
  const std::string upper = str_upper_copy(given.substr(0, std::min(given.size(), kSymbolNameSize)));
  const bool report = flags & kSymbolReport;
  // A part is not a duplicate of itself (a part bound again finds its own name).
  DrawingItem* const other = (flags & kSymbolRejectDuplicate) ? FindPart(context, upper, scope) : nullptr;
  const bool duplicate = other != nullptr && other != part;
  if (flags & (kSymbolCheckCharacters | kSymbolLetterFirst)) {
    bool rejected = false, reported = false;
    if (!(flags & kSymbolSkipBuiltins) &&
        IsReservedSymbolName(upper, false, AnalysisBit(CurrentAnalysisType()))) {
      rejected = true;
      if (report) {
        if (part)
          ReportMessage(&context, 0, "EN", 10889, part, upper.c_str());
        else
          ReportMessage(&context, 0, "EL", 10889, scope, upper.c_str());
        reported = true;
      }
    }
    if (!rejected) {
      const int allowDot = flags & kSymbolAllowDot;
      // The letter-first rule includes the character test, so it decides alone when both flags are
      // set.
      if (flags & kSymbolLetterFirst) {
        rejected = upper.empty() || !HasClass(upper[0], CC_IDENT_START) ||
                   HasNonNameCharacter(upper.c_str(), allowDot);
        if (rejected && report && part && !g_questionSuppressed.load()) {
          // The question is put only for a top-level part outside an automatic run; otherwise
          // message 10900 reports the name without asking.
          if (part->place.macroInstance == 1 && !Services::DocumentFiles().AutoRunActive()) {
            constexpr unsigned kYesNoQuestion = 0x24;
            const int answer = ReportMessage(&context, 0, "ENS", 10899, part, kYesNoQuestion, upper.c_str());
            // Yes is only remembered for RenameQuestionAnsweredYes; the name is still rejected in
            // this call.
            if (answer == 6) g_renameYes.store(1);  // Yes
          } else {
            ReportMessage(&context, 0, "EN", 10900, part, upper.c_str());
          }
          reported = true;
        }
      } else {
        rejected = HasNonNameCharacter(upper.c_str(), allowDot) != 0;
      }
    }
    if (rejected) {
      // 10897 covers what has had no message yet: a bad character, a letter-first failure without
      // a part, or one whose question is suppressed.
      if (report && !reported) {
        if (part)
          ReportMessage(&context, 0, "EN", 10897, part, upper.c_str());
        else
          ReportMessage(&context, 0, "EL", 10897, scope, upper.c_str());
      }
      return 1;
    }
  }
  // Reached only by names that passed the tests above, so a name both malformed and repeated gets
  // just the first complaint.
  if (!duplicate) return 0;
  if (!report) return 1;
  const char* value = part ? GetAttributeText(part, kAttrIdValue) : nullptr;
  // Judged by the first character alone: "4.7K" and ".5" count as numeric, "-5" does not.
  const bool numeric = value && (HasClass(*value, CC_DIGIT) || *value == '.');
  const std::string scoped = MakeScopedName(&context, upper, scope);
  // In collection mode a repeated part with a numeric value is listed and accepted. This needs the
  // report flag, since a silent check has already returned 1.
  if (part && numeric && g_collectDuplicates.load()) {
    std::string line = "Part Name:\t" + scoped;
    if (scope >= 2 && scope < context.instanceCount && context.instances[scope].name) {
      line += "\t\tPart:\t";
      line += context.instances[scope].name;
    }
    context.messageList.push_back(line);
    return 0;
  }
  if (part)
    ReportMessage(&context, 0, "EN", 10898, part, scoped.c_str());
  else
    ReportMessage(&context, 0, "EL", 10896, scope, scoped.c_str());
  return 1;
}

}  // namespace orvx
