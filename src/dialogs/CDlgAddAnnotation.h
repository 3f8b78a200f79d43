#pragma once
// Add Annotation (and, captioned "Edit Annotation", the edit of a text annotation): the text,
// its font and colour and whether it goes onto every frame, built on an item of its own that
// the caller reads back after OK. From Header... takes the text from a row of the header dialog
// (reached through the application's HeaderViewers), and the element as the item's source.
#include "series/AnnotationItem.h"

#include <QDialog>

class CDicomSeries;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CDlgAddAnnotation : public QDialog {
    Q_OBJECT
public:
    // The series may be null; appliesToRange is the document's "Apply Annotations To Range",
    // the box's first state on a series of several frames.
    CDlgAddAnnotation(CDicomSeries* series, bool appliesToRange, QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    // The item to edit (a copy, ids included): the dialog starts from its text, font and colour.
    void SetAnnotation(const CAnnotationItem& item);
    int DoModal();

    CAnnotationItem m_Annotation;
    QString m_strText;
    bool m_bApplyToAllFrames = false;

    QLineEdit* TextEdit() const { return m_pText; }
    QCheckBox* ApplyToAllFrames() const { return m_pApplyToAll; }

protected:
    void accept() override;

private:
    // The text box shows m_strText, all of it selected.
    void ShowText();
    void OnFromHeader();
    void OnFont();
    void OnColor();

    CDicomSeries* m_pSeries = nullptr;
    bool m_bAppliesToRange = false;
    QLineEdit* m_pText = nullptr;
    QCheckBox* m_pApplyToAll = nullptr;
    QPushButton* m_pFromHeader = nullptr;
};
