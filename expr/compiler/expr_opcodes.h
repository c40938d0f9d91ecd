// Token kinds and opcodes that the compiler and the evaluator name in code.
// Every other opcode comes from the symbol table; these are the ones whose
// meaning the passes depend on (brackets, separators, operand kinds, the
// functions that are rewritten or carry running state).
#pragma once

#include "core/math/complex_value.h"

namespace orvx {

// Operand kinds written by the tokenizer (precedence 15).
inline constexpr int kOpEnd = 0;
inline constexpr int kOpDigitalLiteral = 1;     // value: index in "0RF1XZ?"
inline constexpr int kOpDigitalLiteralArg = 2;  // the same in an argument of class 0x20
inline constexpr int kOpDigitalNode = 3;        // address of a node's digital state
inline constexpr int kOpRealAddress = 4;        // address of a double
inline constexpr int kOpComplexAddress = 6;     // address of a complex value
inline constexpr int kOpConstant = 7;           // real constant
inline constexpr int kOpDelayConstant = 8;      // real constant inside a digital DELAY call
inline constexpr int kOpCurveNoTable = 10;      // curve or buffer name without run-data table
inline constexpr int kOpIntAddress = 11;        // address of an int
inline constexpr int kOpCallerDigitalName = 142;
inline constexpr int kOpCallerDigitalClassName = 143;
inline constexpr int kOpNodeByIndex = 144;   // node voltage by node index (AC-type analyses)
inline constexpr int kOpStateByIndex = 145;  // device state value by index
inline constexpr int kOpModelParameter = 155;
inline constexpr int kOpRandomConstant = 180;  // RNDC: a random number drawn at compile time
inline constexpr int kOpRunDataName = 400;
inline constexpr int kOpCurveRef = 516;  // curve index times 2, plus 1 for its Y expression
inline constexpr int kOpWaveformRef = 517;
inline constexpr int kOpStoredWaveformAt = 628;    // stored waveform at a stepping case ("@n")
inline constexpr int kOpStoredWaveformAtAt = 629;  // the same, "@@n"
inline constexpr int kOpBranch = 553;              // value: index of the header's branch sub-expression
inline constexpr int kOpLocalName = 576;           // address of a local (SERIES/PROD index) slot
inline constexpr int kOpUserFunction = 604;
inline constexpr int kOpDefinedName = 630;

// Brackets and separators.
inline constexpr int kOpComma = 27;
inline constexpr int kOpCloseParen = 121;
inline constexpr int kOpOpenParen = 122;
inline constexpr int kOpQuestion = 176;
inline constexpr int kOpColon = 177;

// Operators.
inline constexpr int kOpPow = 88;
inline constexpr int kOpMod = 89;
inline constexpr int kOpDiv = 90;
inline constexpr int kOpNot = 94;
inline constexpr int kOpAnd = 100;
inline constexpr int kOpOr = 101;
inline constexpr int kOpXor = 102;
inline constexpr int kOpLess = 103;
inline constexpr int kOpGreater = 104;
inline constexpr int kOpGreaterEqual = 105;
inline constexpr int kOpLessEqual = 106;
inline constexpr int kOpNotEqual = 107;
inline constexpr int kOpEqual = 108;
inline constexpr int kOpMultiply = 110;
inline constexpr int kOpDivide = 111;
inline constexpr int kOpAdd = 112;
inline constexpr int kOpSubtract = 113;
inline constexpr int kOpTilde = 114;
inline constexpr int kOpBitAnd = 115;
inline constexpr int kOpBitXor = 116;
inline constexpr int kOpBitOr = 117;
inline constexpr int kOpDigitalComplement = 118;
inline constexpr int kOpUnaryMinus = 120;
inline constexpr int kOpNand = 125;
inline constexpr int kOpNor = 126;
inline constexpr int kOpPwr = 169;

// Functions the compiler rewrites or folds.
inline constexpr int kOpVoltage = 15;
inline constexpr int kOpDigitalState = 130;  // D(node)
inline constexpr int kOpRe = 35;
inline constexpr int kOpIm = 36;
inline constexpr int kOpMag = 37;
inline constexpr int kOpPh = 38;
inline constexpr int kOpGd = 39;
inline constexpr int kOpImport = 42;
inline constexpr int kOpSum = 43;
inline constexpr int kOpDel = 44;
inline constexpr int kOpRms = 45;
inline constexpr int kOpAvg = 46;
inline constexpr int kOpHarm = 47;
inline constexpr int kOpFfts = 49;
inline constexpr int kOpFs = 50;
inline constexpr int kOpRes = 54;
inline constexpr int kOpThd = 69;
inline constexpr int kOpIhd = 70;
inline constexpr int kOpHa = 74;
inline constexpr int kOpHe = 75;
inline constexpr int kOpHo = 76;
inline constexpr int kOpHarmn = 77;
inline constexpr int kOpFftLast = 78;  // opcodes 47 to 78 are the FFT and spectral functions
inline constexpr int kOpExp = 92;
inline constexpr int kOpLn = 91;
inline constexpr int kOpLog = 95;
inline constexpr int kOpSqrt = 97;
inline constexpr int kOpBuffer = 127;
inline constexpr int kOpBin = 131;
inline constexpr int kOpDifa = 132;
inline constexpr int kOpCase = 133;
inline constexpr int kOpDefault = 134;
inline constexpr int kOpDifd = 137;
inline constexpr int kOpIfThen = 151;
inline constexpr int kOpIf = 165;
inline constexpr int kOpDdt = 167;
inline constexpr int kOpSdt = 168;
inline constexpr int kOpTable = 172;
inline constexpr int kOpDer = 178;
inline constexpr int kOpRndi = 181;
inline constexpr int kOpLast = 185;
inline constexpr int kOpDigitalDelay = 512;
inline constexpr int kOpCurveX = 551;
inline constexpr int kOpCurveY = 552;
inline constexpr int kOpJn = 570;
inline constexpr int kOpYn = 573;
inline constexpr int kOpSeries = 574;
inline constexpr int kOpFact = 575;
inline constexpr int kOpProd = 577;
inline constexpr int kOpDd = 578;
inline constexpr int kOpSd = 579;
inline constexpr int kOpSin = 580;
inline constexpr int kOpCos = 581;
// TANH (594) is kOpTanh of core/math/complex_value.h.
inline constexpr int kOpMinr = 605;
inline constexpr int kOpMaxr = 606;
inline constexpr int kOpDelay = 607;
inline constexpr int kOpPn = 613;
inline constexpr int kOpInt = 615;
inline constexpr int kOpUnif = 617;
inline constexpr int kOpAunif = 624;
inline constexpr int kOpGauss = 625;
inline constexpr int kOpAgauss = 626;
inline constexpr int kOpAddCurves = 656;

// Precedences of the token kinds the symbol table does not give.
inline constexpr int kPrecOperand = 15;
inline constexpr int kPrecFunction = 14;
inline constexpr int kPrecPrefix = 12;
inline constexpr int kPrecSubtract = 10;
inline constexpr int kPrecComma = -1;
inline constexpr int kPrecBracket = -2;

// Which kinds push a value is IsOperandOpcode (symbol_index.h); which make
// the expression complex is IsComplexOpcode (symbol_lookup.h).

}  // namespace orvx
