#pragma once
// The values picked from a list instead of typed: the transfer syntaxes the header editor
// offers, the patient's sex codes and the modality with the SOP class it implies.
#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

class CDicomHeader;
class CDicomTag;

struct TransferSyntaxEntry {
    const char* uid;
    const char* description;
};
extern const std::array<TransferSyntaxEntry, 25> g_TransferSyntaxTable;

// The rows offered: RLE rows only with allowRle, "JPEG Lossless" rows only with
// allowJpegLossless, and with onlySavable only the syntaxes whose frames the program can encode
// (SavableTransferSyntax), so that a file saved after the change holds what its header says.
std::vector<TransferSyntaxEntry> OfferedTransferSyntaxes(bool allowRle, bool allowJpegLossless, bool onlySavable,
                                                         int bitsAllocated);
// Whether the program writes frames of that depth in the syntax: the native syntaxes, JPEG
// baseline (8 bits), JPEG extended (8 or 12 bits), the two lossless JPEG processes, JPEG 2000
// and RLE. The hierarchical, progressive and spectral JPEG processes have no encoder.
bool SavableTransferSyntax(const char* uid, int bitsAllocated);
// The two flags of the data set: RLE for 8 bits or 16-bit palette colour, JPEG lossless but
// for 12 bits.
bool AllowsRle(const CDicomHeader& dataSet);
bool AllowsJpegLossless(const CDicomHeader& dataSet);
// The position among the offered rows of the element's value (cut at its first space), or -1.
int PreselectedSyntax(const std::vector<TransferSyntaxEntry>& offered, const CDicomTag& element);

// Patient's sex: 1 "M", 2 "F", 3 "O" by the value's first byte, else 0 ("(Not specified)").
int SexIndex(const CDicomTag& element);
// "(Not specified)", "(Male)", "(Female)", "(Other)"; empty for other indexes.
QString SexCaption(int index);
// "M ", "F ", "O " for 1 to 3, empty otherwise.
QByteArray SexValue(int index);

// The modality row id of the element's value (cut at its first space), 0 when unknown.
int ModalityIdOf(const CDicomTag& element);
// The SOP class UID the modality table gives for a code (ignoring case), empty when none.
QByteArray SopClassOfModality(const QString& code);

// The refusal of an edited top-level element whose value the frames cannot follow: a transfer
// syntax the encoders do not write for the data set's depth. Empty when the value may stay.
QString RefusedPixelEdit(const CDicomTag& result, const CDicomHeader& dataSet);
