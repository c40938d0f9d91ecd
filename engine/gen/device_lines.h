// Readers of SPICE device lines: each line of a text that is not a dot
// command becomes a component item of the circuit, with its PART name, pins
// on named nodes, MODEL and value text, just like a drawn part; the
// expansion callbacks then make devices from it. The readers are registered
// with the catalog's element-letter table (RegisterDeviceLineReaders).
#pragma once

#include <string>
#include <string_view>

#include "circuit/attributes.h"

namespace orvx {

class CThread;
struct ComponentItem;
struct ComponentDef;

// Messages of the device-line readers.
inline constexpr int kMsgChebyshevRefused = 10902;
inline constexpr int kMsgNodeMissing = 10908;
inline constexpr int kMsgUnknownPrimitive = 10910;
inline constexpr int kMsgGateCountBelowOne = 10913;
inline constexpr int kMsgNoPinCount = 10914;
inline constexpr int kMsgParameterNotWhole = 10922;
inline constexpr int kMsgGroundOnNamedPin = 10923;
inline constexpr int kMsgMissingToken = 11900;
inline constexpr int kMsgMissingAfter = 11901;
inline constexpr int kMsgExpectedKeyword = 11902;
inline constexpr int kMsgUnexpectedText = 11903;

// Selector bits of ReadSourceKeywords.
inline constexpr unsigned kKeyFreq = 1, kKeyCharge = 2, kKeyFlux = 4, kKeyNoiseExpression = 8, kKeyTripDv = 16,
                          kKeyTripDt = 32;

// The changed-names list keeps this many lines, then one "..." line.
inline constexpr int kChangedNamesListed = 10;

// CThread::CreateSpiceItem: a new item of the type in the current macro
// instance at the current text line's place, named `name` (checked with
// CheckPartName), with its node array sized to the type's pins and the text
// source's dialect. Null with 15002 in code when memory runs out.
ComponentItem* CreateSpiceItem(CThread& context, std::string_view name, int type, int& code);

// Replaces every character of PART that is not a letter, digit, "$", "%" or
// "_" by "_"; a changed name is noted in the error bar when it is shown,
// otherwise in the changed-names list (the first ten changes, then "...").
void CheckPartName(CThread& context, ComponentItem& item);

// Reports the message with the item (its text place); 15055.
int ReportLineItem(CThread& context, ComponentItem& item, int message, const std::string& a = {},
                   const std::string& b = {});
// Sets the attribute; 0 or 15002.
int SetItemText(DrawingItem& item, AttributeId id, const std::string& text);

// AddParamAttribute: the hidden, empty attribute "$Param <name>" that marks
// a parameter of the item. 0 or 15002.
int AddParamAttribute(CThread& context, DrawingItem& item, std::string_view name);

// Stores the text (trimmed) as the item's value attribute (RESISTANCE,
// INDUCTANCE, CAPACITANCE, COUPLING or VALUE by its type). 0 or 15002.
int SetPartValueText(ComponentItem& item, std::string_view text);

int ReadGenericDeviceLine(CThread& context, std::string_view line, int type, int nodeCount);
int ReadPassiveLine(CThread& context, std::string_view line, int type);
// Trailing keyword assignments of a value (the selector bits above say which
// are allowed); another word is reported (11903, 15055).
int ReadSourceKeywords(CThread& context, ComponentItem& item, std::string_view text, unsigned selector);
int ReadKLine(CThread& context, std::string_view line);
int ReadTLine(CThread& context, std::string_view line);
int ReadWLine(CThread& context, std::string_view line);

// E, F, G and H lines with the five types of the letter: linear or POLY,
// VALUE, TABLE, LAPLACE, FREQ.
int ReadControlledSourceLine(CThread& context, std::string_view line, const int (&types)[5]);
int ReadBLine(CThread& context, std::string_view line);
int ReadALine(CThread& context, std::string_view line);

// Digital interface lines (N and O) and digital primitives (U).
int ReadNLine(CThread& context, std::string_view line);
int ReadOLine(CThread& context, std::string_view line);
int ReadULine(CThread& context, std::string_view line);

// Subcircuit calls.
int ReadXLine(CThread& context, std::string_view line);

// A new generated definition of the type in the context's definitions
// (named prefix, running number and "$"); null when memory runs out.
ComponentDef* MakeAnonymousDefinition(CThread& context, int type);

// Registers the readers above with the element-letter table.
void RegisterDeviceLineReaders();

}  // namespace orvx
