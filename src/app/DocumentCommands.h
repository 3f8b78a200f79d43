#pragma once
// The document's commands in the command table: close, the apply-to-range switches, frame
// navigation, the default window, synchronisation, turns and mirrors,
// inversion, frame order, the twelve palettes, undo and redo, the processing switch, the
// filters without parameters, Revert, the measurement units, the ultrasound region steps and
// the movie, each with its update rule.
class CCommandTable;
class COrvekDicomDoc;

void RegisterDocumentCommands(CCommandTable& table, COrvekDicomDoc& document);
