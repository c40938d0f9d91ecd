// The definitions pasted parts bring along: when schematic objects copied
// from one circuit (or another section of the same circuit) are pasted, the
// .MODEL statements, subcircuits and .DEFINE / .PARAM lines of the source
// section they use, and that the target section lacks, are appended to the
// target section's Models and Text pages under a header naming the source.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class CCirDoc;
class CCirThread;
struct DrawingItem;
struct GridTextItem;

// Header lines of what a paste appended.
inline constexpr const char* kPastedTextHeader = ";**** Pasted from \"%s\"";
inline constexpr const char* kPastedModelsHeader = ";**** Pasted from \"%s\" Section=\"%s\"";

// One definition of a page's text: kind 'M' (.MODEL), 'S' (.SUBCKT to its
// .ENDS), 'D' (.DEFINE) or 'P' (.PARAM, one per name), its name and its
// whole text (CR LF between lines, continuations included).
struct TextDefinition {
  char kind = 0;
  std::string name;
  std::string text;
};
std::vector<TextDefinition> FindTextDefinitions(const std::string& text);

// Appends to the target's current section what the pasted objects use of
// the source section and the target lacks. The .DEFINE, .PARAM and .FUNC
// definitions are those of the generated source section that the pasted
// parts reach, unless the generated target defines the name (in any form);
// where nothing can be generated (no document layer) they are read from the
// text pages. Nothing comes when a section does not generate. The number of
// definitions appended (0 also when the source section does not exist).
// With modelsHeader given, whether the Models page got the header line.
int TransferPastedDefinitions(CCirDoc& target, CCirDoc& source, int sourceSection,
                              const std::vector<DrawingItem*>& items, const std::vector<GridTextItem*>& texts,
                              bool* modelsHeader = nullptr);

// The macros pasted macro parts call: a section of the source named as a
// part's FILE names it, which the target lacks, is copied into a new macro
// section of the target, and the macro parts inside it bring theirs in turn;
// a macro the target cannot find that the source declares with a ".MACRO"
// statement gets that statement (on one line) on the Models page. The
// number of sections added goes to *sectionsAdded; the number of things
// brought in all is returned.
// modelsHeader: the paste wrote the Models page's header line already (a
// paste writes it once); set when this writes it.
int TransferPastedMacros(CCirDoc& target, CCirDoc& source, int sourceSection,
                         const std::vector<DrawingItem*>& items, int* sectionsAdded, bool* modelsHeader = nullptr);

// The section of the circuit a macro part's FILE text names (a section
// with pages of that name), -1 when none.
int MacroSectionNamed(const CCirThread& c, const std::string& name);
bool IsMacroPart(const CCirThread& c, const DrawingItem* item);
// Copies the source's section into a new hidden section of the target: its
// pages but Info pages with their texts, then its top-level parts and grid
// texts on the pages of the same names. The new index, or -1 (nothing is
// left of a copy that failed part way).
int CopyIntoHiddenSection(CCirThread& to, const CCirThread& from, int fromSection);

}  // namespace orvx
