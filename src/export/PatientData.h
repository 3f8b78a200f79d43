#pragma once
// The patient and study data that Edit > Copy Patient Data puts on the clipboard.
#include <QString>

class CDicomHeader;

// "Patient's name:\t" (carets as spaces), "Patient ID:\t", "Birth Date:\t", "Study Date:\t"
// lines ending in CR LF (eight-digit dates written YYYY.MM.DD), then "Description:\t" with the
// series description, else the study description, without a line end; no description line
// when both are empty.
QString PatientDataText(const CDicomHeader& header);
