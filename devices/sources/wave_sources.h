// The user sources and WAV sources: voltage sources that play a stored
// waveform (one waveform of a user waveform file, one channel of a WAV
// file) into the circuit. Their values follow the run's sweep variable
// (time, DC sweep value or frequency) with repetition and enable gating;
// they request breakpoints at their points, load from their files at the
// start of each run case and stamp like any voltage source.
#pragma once

#include "core/math/complex_value.h"

namespace orvx {

struct SmallSignalContext;

class CDeviceHeader;
class CG2DDoc;
class CThread;
struct TransientContext;
class CUserFileSource;
class CWavFileSource;
class CWaveUserSource;
struct InfoDataFiles;

// The run's present sweep value (time, DC sweep value or frequency) and
// the value it starts from (0 when there is none).
double CurrentSweepValue(const TransientContext& context);
double SweepStartValue(const TransientContext& context);

// Lookup position, repetitions, trigger and start value back to the start.
void ResetWaveSource(TransientContext& context, CWaveUserSource& source);
// After an accepted time step: an enabled source starts (if it had not) at
// the present time; a disabled one loses its trigger.
void UpdateWaveSourceEnable(TransientContext& context, CWaveUserSource& source);

// The value at the present sweep value: the complex Y of a user source,
// the sample of a WAV source (1 in AC and stability runs, 0 in DC runs).
void UserSourceValue(TransientContext& context, ComplexValue* value, CUserFileSource& source);
void WavSourceValue(TransientContext& context, double* value, CWavFileSource& source);

// Per run case: every source of the family loaded from its file; 0 or the
// first failure (15055 once reported).
int LoadUserSources(CG2DDoc* document, TransientContext& context);
int LoadWavSources(CG2DDoc* document, TransientContext& context);
void ResetUserSources(TransientContext& context);
void ResetWavSources(TransientContext& context);
void UpdateUserSourceEnables(TransientContext& context);
void UpdateWavSourceEnables(TransientContext& context);
// The next lookup starts from the segment of the last accepted point.
void HoldSegment(CDeviceHeader& header);

// Transient breakpoints: at a user source's first and last point and where
// its waveform changes; at every WAV sample of the first REPEAT periods.
int AddUserBreakpoints(TransientContext& context);
int AddWavBreakpoints(TransientContext& context);

// The value field of every source (only those whose enable expression reads
// the circuit with onlyIterationDependent), for the load.
int UpdateWaveSourceValues(TransientContext& context, bool onlyIterationDependent);

// The families: node pairs, set-up (four branch entries) and load.
void WaveSourceNodeLinks(CDeviceHeader& header, int pass);
int WaveSourceSetup(CDeviceHeader& header);
int WaveSourceLoad(CDeviceHeader& header);
// Small-signal stamps (flag 0) and generated power (other flags).
int UserSourcesAC(SmallSignalContext& context, int flag);
int WavSourcesAC(SmallSignalContext& context, int flag);

// The listing's data files: each WAV source with its file's description.
void ListWavDataFiles(CThread& context, InfoDataFiles& files);
// The user and WAV sources' waveforms: loaded for a run (0 or the first
// failure), rewound, and held at an accepted point.
int LoadWaveSourceFiles(TransientContext& context);
void RewindWaveSources(TransientContext& context);
void HoldWaveSources(TransientContext& context);

}  // namespace orvx
