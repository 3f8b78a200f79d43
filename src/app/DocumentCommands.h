#pragma once
// The document's image commands in the command table: turns and mirrors, inversion, frame
// order, the twelve palettes, undo and redo, the processing switch and the filters without
// parameters, each with its update rule.
class CCommandTable;
class COrvekDicomDoc;

void RegisterDocumentCommands(CCommandTable& table, COrvekDicomDoc& document);

// The palette command of palette 0..11 (Grayscale ... Slope).
constexpr int kFirstPaletteCommand = 32882;
constexpr int kPaletteCount = 12;
