/*
 * Formats lengths and values for list rows; a text of 8192 characters becomes 8188 plus three
 * dots, 8191 again.
 */
#include "dicom/ElementRowText.h"

#include "dicom/DicomConstants.h"

QString ElementLengthText(uint32_t length)
{
    return length == kUndefinedLength ? QStringLiteral("FFFFFFFF") : QString::number(length);
}

QString ListValueText(const QString& text)
{
    if (text.size() <= kLongestListText)
        return text;
    return text.left(kLongestListText - 3) + QStringLiteral("...");
}
