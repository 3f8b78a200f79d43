#pragma once
// The document's information and setup commands: View Palette, File Information, the four
// volume steps, Movie Options, Pixel Spacing & Slice Thickness Setup, US Region's Details, and
// the status bar's frame number (Select Frame).
class CCommandTable;
class CMainFrame;
class COrvekDicomApp;
class COrvekDicomDoc;
class MCImage;

// An 8-bit image with a colour table holding a colour that is not grey, or a 16-bit image with
// a palette: the images whose colour table View Palette shows.
bool HasViewablePalette(const MCImage* image);

void RegisterInformationCommands(CCommandTable& table, COrvekDicomApp& app, COrvekDicomDoc& document, CMainFrame& frame);
