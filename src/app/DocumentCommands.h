#pragma once
// The document's image and series commands in the command table: turns and mirrors,
// inversion, frame order, the twelve palettes, undo and redo, the processing switch, the
// filters without parameters, Revert, the measurement units, the ultrasound region steps and
// the movie, each with its update rule.
class CCommandTable;
class COrvekDicomDoc;

void RegisterDocumentCommands(CCommandTable& table, COrvekDicomDoc& document);

// The palette command of palette 0..11 (Grayscale ... Slope).
constexpr int kFirstPaletteCommand = 32882;
constexpr int kPaletteCount = 12;
