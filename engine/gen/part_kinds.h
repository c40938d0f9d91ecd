// Part kinds that follow their models: a generic transistor or JFET part
// takes the polarity and variant its .MODEL asks for, found in the part's
// macro scope or the scopes around it. Also the most-recently-used cache of
// component-type definition records and the lookups the source and bipolar
// device lines use.
#pragma once

#include <string_view>

#include "engine/context/type_definitions.h"

namespace orvx {

class CThread;
struct ComponentDef;
struct ComponentItem;
struct DrawingItem;

// Component-type rows whose kind follows the model.
inline constexpr int kTypeNpn = 6, kTypePnp = 7, kTypePmos = 8, kTypeNmos = 9, kTypePjfet = 24,
                     kTypeNjfet = 25, kTypeNpn4 = 36, kTypePnp4 = 38, kTypeNpnT = 148, kTypeNpn4T = 149,
                     kTypePnpT = 150, kTypePnp4T = 151, kTypeNmosT = 152, kTypePmosT = 153;

// Item flags: made from a device line of a schematic's grid text; left out
// of model-kind matching.
inline constexpr unsigned kItemFromGridText = 0x10;
inline constexpr unsigned kItemSkipKindMatch = 0x200;

// Index of the word in "MAG", "DB", "DEG", "RAD", "R_I" (exact case), -1 else.
int AcFormatIndex(std::string_view word);

// The component type a part of type `partType` becomes with a model of the
// keyword type `modelType` whose LEVEL selects `levelType` (-1: the same);
// -1 when the model does not fit the part.
int PartTypeForModel(int partType, int modelType, int levelType = -1);
// The four-terminal variant of a three-terminal bipolar type, -1 for none.
int SubstrateVariant(int partType);
// Whether a model record named `recordName` of kind `modelKind` answers the
// MODEL text: equal ignoring case, or for binned kinds "<text>.<bin>".
bool ModelNameMatches(std::string_view recordName, int modelKind, std::string_view text);

// CThread::FindTypeDefinition (id 0 empties the cache) and the library walk.
const ComponentDef* FindTypeDefinition(CThread& context, int type);
const ComponentDef* FindGlobalTypeDefinition(int type);
// CThread::SetPartType: the definition of the type, or one made from the
// component-type table; 0.
int SetPartType(CThread& context, ComponentItem& part, int type);

int MatchPartKindToModel(CThread& context, ComponentItem& part, int scope, int& found);
int MatchPartKindsToModels(CThread& context, int scope, DrawingItem* first, bool onlyMarked);
// CThread::TakeSubstrateNode: a bipolar line read with its substrate node
// as the model; found 1 when the first word of the value names the model.
int TakeSubstrateNode(CThread& context, ComponentItem& part, int& found);

// Device-line readers note every part of a kind that follows its model
// (NPN, NMOS, NJFET, NPN4, NPNT, NPN4T, NMOST), so the text processing
// matches the kinds once the lines are read.
void NoteModelDependentPart(CThread& context, int type);
// CThread::NewDevicePart: a component for a device line of the instance;
// one read from a schematic page's grid text is marked kItemFromGridText.
ComponentItem* NewDevicePart(CThread& context, int instance, bool fromGridText);

// Searches or loads a model by kind (15 bipolar, 16 MOS, 17 JFET) into the
// part's scope before matching again; the default finds nothing.
using ModelLoader = int (*)(CThread& context, ComponentItem& part, int searchKind);
void SetPartKindModelLoader(ModelLoader loader);

}  // namespace orvx
