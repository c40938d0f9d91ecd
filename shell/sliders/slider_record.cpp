/*
 * Creates slider records, finds the lists a document keeps them in, and reads and writes them as
 * "Slider" sections of a circuit file. Each document has one list per analysis kind, held behind
 * an untyped shared pointer that DocumentSliders fills on first use. ReadWriteSliderSection is the
 * entry point for both directions: reading handles one section and adds at most one slider, while
 * writing goes through all the lists. The file's version decides which keys are written, and
 * ReadSlider turns the older keys back into the present fields.
 */
#include "shell/sliders/slider_record.h"

#include <cstring>
#include <new>

#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "core/errors/result_codes.h"
#include "core/profile/key_bindings.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "shell/prefs/slider_preferences.h"

namespace orvx {

std::unique_ptr<SliderRecord> NewSlider(CDoc* document) {
  auto slider = std::make_unique<SliderRecord>();
  const SliderPreferences& defaults = SliderDefaults();
  slider->document = document;
  slider->font = defaults.font;
  slider->format = defaults.format;
  // Applies when the preferences hold no format, so a new slider always starts with one.
  if (!slider->format.text[0]) SetFormatSpec(&slider->format, "3");
  // The preference is a bare number and the record wants its unit: an empty preference gives
  // "10%", "5" gives "5%".
  slider->StepSize = (defaults.stepText.empty() ? std::string("10") : defaults.stepText) + "%";
  switch (defaults.dockSide) {
    case kSliderDockTop:
      slider->placement.dockBar = kDockBarTop;
      break;
    case kSliderDockRight:
      slider->placement.dockBar = kDockBarRight;
      break;
    case kSliderDockBottom:
      slider->placement.dockBar = kDockBarBottom;
      break;
    case kSliderDockFloat:
      slider->placement.floating = 1;
      // A floating slider also gets the left dock bar, so dockBar is set in every case.
      [[fallthrough]];
    default:
      slider->placement.dockBar = kDockBarLeft;
      break;
  }
  return slider;
}

// "R1(tc)" becomes "R1.tc". Only the first opening parenthesis turns into a dot, but every closing
// one is removed. A link without parentheses comes back unchanged.
std::string SliderDisplayName(const std::string& link) {
  std::string name = link;
  if (const std::size_t open = name.find('('); open != std::string::npos) name[open] = '.';
  std::erase(name, ')');
  return name;
}

const char* SliderMethodWord(int method) {
  // Log is tested before List, so a method with both bits set is written as "Log".
  if (method & kSliderLog) return "Log";
  if (method & kSliderList) return "List";
  return "Linear";
}

int SliderMethodFromWord(const char* word) {
  if (str_equal_nocase(word, "LINEAR")) return kSliderLinear;
  if (str_equal_nocase(word, "LIST")) return kSliderList;
  if (str_equal_nocase(word, "LOG")) return kSliderLog;
  // An unknown word gives 0, not an error.
  return 0;
}

bool IsSliderDocument(const CDoc* document) {
  return document && (dynamic_cast<const CCirDoc*>(document) ||
                      (document->kind == kKindSpiceText && dynamic_cast<const CCTDoc*>(document)));
}

CCirDoc* SliderSchematic(CDoc* document) { return dynamic_cast<CCirDoc*>(document); }

CCTDoc* SliderText(CDoc* document) {
  // Both the kind and the class must match; a CCTDoc of another kind gives null, as does a null
  // document.
  return document && document->kind == kKindSpiceText ? dynamic_cast<CCTDoc*>(document) : nullptr;
}

void MarkSlidersChanged(CDoc* document) {
  // Only schematics are marked here. For a SPICE text the call does nothing.
  if (CCirDoc* schematic = SliderSchematic(document)) schematic->modified = true;
}

namespace {

// Where the document keeps its lists: a schematic with its drawing, a
// text with its run contexts.
std::shared_ptr<void>* SliderSlot(CDoc& document) {
  // The slots are shared_ptr<void>, so the casts back to SliderLists hold only as long as nothing
  // else is ever stored in them. DocumentSliders is where they are filled.
  if (auto* schematic = dynamic_cast<CCirDoc*>(&document)) return &schematic->sliders;
  if (CCTDoc* text = SliderText(&document)) return &text->sliders;
  return nullptr;
}

}  // namespace

// Null means either a document that cannot have sliders or one that has none yet. The lists
// returned can be changed even though the document is const.
SliderLists* ExistingDocumentSliders(const CDoc& document) {
  std::shared_ptr<void>* slot = SliderSlot(const_cast<CDoc&>(document));
  return slot ? static_cast<SliderLists*>(slot->get()) : nullptr;
}

SliderLists& DocumentSliders(CDoc& document) {
  std::shared_ptr<void>* slot = SliderSlot(document);
  if (!slot) {
    // Nothing keeps them: whatever is put here goes with the next call.
    static SliderLists none;
    none = SliderLists{};
    return none;
  }
  // Creates the empty lists on first use; callers that only look should use
  // ExistingDocumentSliders.
  if (!*slot) *slot = std::make_shared<SliderLists>();
  return *static_cast<SliderLists*>(slot->get());
}

namespace {

bool AtLeast(const CircuitFileContext& file, int major) { return file.version >= FileVersion(major, 0); }

int WriteSlider(CircuitFileContext& file, int kind, SliderRecord& s) {
  file.WriteSectionHeader("Slider");
  // The analysis must come before the other entries, because ReadSlider ignores every key until it
  // has created the slider for that kind.
  file.WriteAnalysis(kind);
  file.WriteValue("Link", s.Link.c_str());
  file.WriteValue("Min", s.Min.c_str());
  file.WriteValue("Max", s.Max.c_str());
  if (AtLeast(file, 11)) file.WriteValue("Default", s.Default.c_str());
  file.WriteValue("Format", s.format.text);
  if (AtLeast(file, 10)) {
    if (!s.List.empty()) file.WriteValue("List", s.List.c_str());
    file.WriteValue("Method", SliderMethodWord(s.method));
  } else {
    // Files before version 10 know only linear or logarithmic, so a list slider is stored as
    // linear and its values are left out.
    file.WriteBool("Linear", !(s.method & kSliderLog));
  }
  file.WriteBool("Show", s.show != 0);
  file.WriteFont("Font", s.font);
  if (AtLeast(file, 10)) {
    file.WriteValue("StepSize", s.StepSize.c_str());
  } else {
    std::string perChange = s.StepSize;
    // The older key holds a bare number, so "10%" is written as "10"; ReadSlider adds the sign
    // again.
    std::erase(perChange, '%');
    file.WriteValue("PerChange", perChange.c_str());
  }
  file.WriteInt("MRUDockID", s.placement.dockBar);
  file.WriteBool("Floating", s.placement.floating != 0);
  file.WriteBool("LocalOffset", s.placement.localOffset != 0);
  file.WriteRect("Rect", s.placement.rect);
  return file.status;
}

// Reads one section. The slider is created when its ANALYSIS entry arrives, and the remaining
// entries fill it in place. The older LINEAR and PERCHANGE values are held back and applied after
// the loop, so the result does not depend on where they stand in the section.
int ReadSlider(CircuitFileContext& file, SliderLists& lists) {
  SliderRecord* slider = nullptr;
  std::string perChange;
  int linear = -1;
  bool stepRead = false;
  char line[200], key[100], value[200];
  while (file.ReadEntryLine(line, sizeof line)) {
    SplitKeyValue(line, key, sizeof key, value, sizeof value);
    if (std::strcmp(key, "ANALYSIS") == 0) {
      if (slider) continue;  // one slider per section
      const int kind = AnalysisFromKeyword(value);
      // An unknown analysis has no list to go into, so the whole section is skipped and no slider
      // is created.
      if (kind < 0 || kind >= kSliderListCount) {
        file.SkipSection();
        return file.status;
      }
      try {
        lists[kind].push_back(NewSlider(file.cirDoc));
      } catch (const std::bad_alloc&) {
        file.SkipSection();
        return kErrOutOfMemory;
      }
      slider = lists[kind].back().get();
      continue;
    }
    if (!slider) continue;
    if (std::strcmp(key, "METHOD") == 0) {
      slider->method = SliderMethodFromWord(value);
    } else if (std::strcmp(key, "LINEAR") == 0) {
      linear = IsTrue(value) ? 1 : 0;
    } else if (std::strcmp(key, "PERCHANGE") == 0) {
      perChange = value;
    } else {
      // An empty StepSize does not count as read, so a PERCHANGE value can still supply the step.
      if (std::strcmp(key, "STEPSIZE") == 0) stepRead = value[0] != 0;
      ProfileKeyBinding table[] = {
          {"Link", &slider->Link, nullptr, PV_CSTRING},
          {"Min", &slider->Min, nullptr, PV_CSTRING},
          {"Max", &slider->Max, nullptr, PV_CSTRING},
          {"Default", &slider->Default, nullptr, PV_CSTRING},
          {"Format", &slider->format, nullptr, PV_FORMAT_SPEC},
          {"List", &slider->List, nullptr, PV_CSTRING},
          {"Show", &slider->show, nullptr, PV_TRUE_FALSE},
          {"Font", &slider->font, nullptr, PV_FONT},
          {"StepSize", &slider->StepSize, nullptr, PV_CSTRING},
          {"MRUDockID", &slider->placement.dockBar, nullptr, PV_INT},
          {"Floating", &slider->placement.floating, nullptr, PV_TRUE_FALSE},
          {"LocalOffset", &slider->placement.localOffset, nullptr, PV_TRUE_FALSE},
          {"Rect", slider->placement.rect, nullptr, PV_RECT},
      };
      ApplyBinding(file, table, static_cast<int>(std::size(table)), key, value);
    }
  }
  if (slider) {
    // -1 means no LINEAR entry was seen. When there was one, it overrides a METHOD from the same
    // section.
    if (linear >= 0) slider->method = linear ? kSliderLinear : kSliderLog;
    // Files before 10.0 give the step as a percentage without its "%"
    // (the construction default stands until a StepSize is read).
    if (!perChange.empty() && !stepRead) slider->StepSize = perChange + "%";
    const std::int32_t* r = slider->placement.rect;
    // The floating size is not stored in the file but derived from the rectangle: 100, 100, 300,
    // 140 gives 200 by 40.
    slider->floatWidth = r[2] - r[0];
    slider->floatHeight = r[3] - r[1];
  }
  return file.status;
}

}  // namespace

int ReadWriteSliderSection(CircuitFileContext& file) {
  // Sliders need a circuit document and file version 9 or later. Otherwise writing puts out
  // nothing, and reading skips the section so that the next one is found.
  if (!file.cirDoc || !AtLeast(file, 9)) return file.Writing() ? 0 : file.SkipSection();
  if (!file.Writing()) return ReadSlider(file, DocumentSliders(*file.cirDoc));
  SliderLists* lists = ExistingDocumentSliders(*file.cirDoc);
  if (!lists) return 0;
  for (int kind = 0; kind < kSliderListCount; ++kind) {
    int written = 0;
    for (const std::unique_ptr<SliderRecord>& slider : (*lists)[kind]) {
      // Before version 10 at most ten sliders are written per analysis kind; an eleventh is
      // dropped, and the next kind starts counting from zero.
      if (!AtLeast(file, 10) && written == 10) break;
      // The first failure ends the writing for all remaining kinds and its code goes to the
      // caller.
      if (const int code = WriteSlider(file, kind, *slider)) return code;
      ++written;
    }
  }
  return file.status;
}

void RegisterSliderSection() { RegisterCircuitSectionHandler(kSecSlider, ReadWriteSliderSection); }

}  // namespace orvx
