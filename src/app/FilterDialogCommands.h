#pragma once
// The Filter commands that ask for their parameters in a dialog with a preview (Smoothing,
// Local Averaging, Unsharp Mask, Adjust Edge Enhancement, the three rank masks, Dust And
// Scratches, Simple Mask): the frame-range check, the dialog, and after OK the series
// operation over the frames the document's processing switch chooses.
class CCommandTable;
class COrvekDicomDoc;

void RegisterFilterDialogCommands(CCommandTable& table, COrvekDicomDoc& document);
