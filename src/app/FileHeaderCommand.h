#pragma once
// View > File Header...: the header dialog over the series at the current index. With Ctrl held
// (always so from the accelerator Ctrl+H) the series variant with apply-to-all-files set, which
// is the editable form; a plain menu click the read-only view of the current frame's file.
class COrvekDicomDoc;

void OpenFileHeader(COrvekDicomDoc& document, bool controlHeld);
