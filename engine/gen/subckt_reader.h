// SPICE text processing: the statements of a whole text go one by one to the
// line dispatcher; a subcircuit call opens a new macro instance, finds the
// .SUBCKT definition (remembering where, so later calls of the same
// subcircuit start there), binds the header's pins and parameters to the
// calling part and reads the definition's lines. Protected blocks are
// collected and handed to the decipher routine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "circuit/attributes.h"
#include "engine/context/subckt_reader_state.h"

namespace orvx {

class CThread;
class CTextFile;
struct DrawingItem;
struct ComponentItem;

inline constexpr int kInstanceSpiceSubckt = 49;    // kind of an instance made from a .SUBCKT
inline constexpr int kSubcktNoSearch = 0x10;       // use only what is open already
inline constexpr int kSubcktTopLevelFile = 0x100;  // the definition lies in the top-level text

inline constexpr std::uint16_t kAttrDefaultUsed = 0x4000;  // an instance value a header default took

// Standard attributes of a call.
inline constexpr AttributeId kAttrIdName = 5, kAttrIdParams = 29, kAttrIdText = 31, kAttrIdOptional = 108;

// A text the reader may search: its name and contents.
struct SubcktSource {
  std::string name;
  std::shared_ptr<const std::string> text;
};


// Where a subcircuit's text comes from besides the top-level text: the part's
// FILE and the model libraries. The default finds nothing.
struct SubcktSourceHooks {
  std::function<bool(CThread&, DrawingItem& part, std::string_view name, SubcktSource& out)> findInLibraries;
  // Deciphers a protected block: plain text and pending mask, or a code.
  std::function<int(CThread&, std::string_view block, std::string& plain, std::string& mask)> decipher;
  // After an editor emptied a definition in this document: the index of the
  // first model library is stale and is dropped.
  std::function<void(CThread&)> forgetLibraryIndex;
};
SubcktSourceHooks SetSubcktSourceHooks(SubcktSourceHooks hooks);

// CThread::genspice_processfile over a text: the first line is the title.
// 0, the first statement error or 15055.
int ProcessSpiceText(CThread& context, std::string_view text, std::string_view name = {});
// Opens the text of the context's own document (section 0, its first page):
// the page an open document serves, else the context's own copy of it.
// 0 or the source's status.
int OpenOwnDocumentText(CThread& context, CTextFile& source, int sourceIndex);
// The statements of an opened top-level text (the include stack's entry 0)
// up to its end or its ".END"; the kinds of model-dependent parts are matched
// afterwards. Every include entry is closed on return, also when an
// exception passes (its stack text then names the run).
int RunSpiceText(CThread& context, CTextFile& top, std::string_view name);

// CThread::genspice_processsubckt: expands the part's subcircuit into a new
// instance. With `header` the instance is not built and the header line's
// text is returned there.
int ProcessSubckt(CThread& context, int flags, ComponentItem& part, std::string* header = nullptr);

// CThread::ReadBracedField: a field, or a brace/bracket group of fields
// (nested braces become parentheses); none after message 11900.
std::optional<std::string> ReadBracedField(CThread& context, DrawingItem* part, int& field, char open,
                                           char close);

// CThread::DefineInstanceParam: one parameter of the token line into a
// "$<scope><kind> <name>" attribute of the part.
int DefineInstanceParam(CThread& context, DrawingItem& part, char scope, char kind, int& field,
                        const char* headerText);
// CThread::ReadInstanceParameters: the parameters of one attribute.
int ReadInstanceParameters(CThread& context, DrawingItem& part, AttributeId attribute, char kind,
                           bool noDefine);
// CThread::BindSubcktHeader: the header in the token line bound to the part.
int BindSubcktHeader(CThread& context, ComponentItem& part, int instance);
// CThread::CollectEncryptedBlock: after a "$ENCRYPTED_START" line.
int CollectEncryptedBlock(CThread& context);
// CThread::LeaveSubcktScope: back to `instance` (the instances above it are
// freed) and to the call depth; the part's transient attributes go.
void LeaveSubcktScope(CThread& context, DrawingItem* part, int instance, int callDepth);

// What an editor asks of CThread::GetSubcktText besides the text.
struct SubcktTextRequest {
  // In: a text that replaces the definition (or, when the definition is not
  // in this document, is added as a line at the end of the part section's
  // "Models" page); subcircuits whose definitions in this document are
  // emptied first; a text deleted from the page after the replacement.
  std::optional<std::string> replacement;
  std::vector<std::string> modelNames;
  std::string oldText;
  // Out: the whole definition (header to its .ENDS line) when there is no
  // replacement, where it was found, the page written.
  std::string definition;
  SubcktInstanceRecord instance;
  bool enciphered = false;  // the definition holds a protected block
  int section = -1, page = -1;
};
// CThread::GetSubcktText: the text of the subcircuit the part calls: for
// PARAMS: and TEXT: the header's text after that keyword, for FILE the name
// of the text holding it, otherwise the header line. None when not found.
std::optional<std::string> GetSubcktText(CThread& context, ComponentItem& part, AttributeId what,
                                         SubcktTextRequest* request);
// CThread::GetSubcktDefinitionText: the definition from its header to the
// .ENDS that closes it.
std::optional<std::string> GetSubcktDefinitionText(CThread& context, ComponentItem& part, bool& enciphered);
// The definition at the start of `text` up to the end of the .ENDS line that
// closes it (the whole text when none does).
std::string CutSubcktDefinition(std::string_view text, bool& enciphered);
// The offset just past the line end of that .ENDS line (the text's size
// when none closes the definition).
std::size_t SubcktDefinitionEnd(std::string_view text);

}  // namespace orvx
