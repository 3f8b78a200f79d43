#include "export/PatientData.h"

#include "dicom/DicomHeader.h"

namespace {

// A date without dots gets one at index 4 and one at index 7 (appended when the text is
// shorter); an empty date or one already written with dots stays as it is.
QString DottedDate(QString date)
{
    if (date.isEmpty() || date.contains(QLatin1Char('.')))
        return date;
    date.insert(std::min<qsizetype>(4, date.size()), QLatin1Char('.'));
    date.insert(std::min<qsizetype>(7, date.size()), QLatin1Char('.'));
    return date;
}

} // namespace

QString PatientDataText(const CDicomHeader& header)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString text = QStringLiteral("Patient's name:\t") + header.GetPatientName() + lineEnd;
    text.replace(QLatin1Char('^'), QLatin1Char(' '));
    text += QStringLiteral("Patient ID:\t") + header.GetPatientId() + lineEnd;
    text += QStringLiteral("Birth Date:\t") + DottedDate(header.GetPatientBirthDate()) + lineEnd;
    text += QStringLiteral("Study Date:\t") + DottedDate(header.GetStudyDate()) + lineEnd;
    const QString series = header.GetSeriesDescription();
    const QString study = header.GetStudyDescription();
    if (!series.isEmpty())
        text += QStringLiteral("Description:\t") + series;
    else if (!study.isEmpty())
        text += QStringLiteral("Description:\t") + study;
    return text;
}
