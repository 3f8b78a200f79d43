/*
 * Lets the DICOMDIR dialog open series without knowing the document, by forwarding its calls.
 */
#pragma once
// The open dialogs' series go to the document; their pumped loops defer its closes.
#include "app/OrvekDicomDoc.h"
#include "dialogs/DicomDirOpener.h"

#include <optional>

class CDocumentOpener : public MCDicomDirOpener {
public:
    CDocumentOpener(COrvekDicomDoc& document, QWidget* mainWindow) : m_Document(document), m_pMainWindow(mainWindow) {}
    void OpenSeries(const CDicomDir& dicomDir, int patient, int study, int series) override
    {
        m_Document.OpenSeriesFromDicomDir(dicomDir, patient, study, series);
    }
    // The scopes do not nest: a second call replaces the first scope, and one EndPumpedLoop ends
    // the deferral.
    void BeginPumpedLoop() override { m_Pumping.emplace(m_Document); }
    void EndPumpedLoop() override { m_Pumping.reset(); }
    QWidget* MainWindow() const override { return m_pMainWindow; }

private:
    // Held by reference, so the document must outlive this object.
    COrvekDicomDoc& m_Document;
    QWidget* m_pMainWindow;
    std::optional<COrvekDicomDoc::PumpScope> m_Pumping;
};
