/*
 * Accepts a dragged local file and selects it in the combo box. The three drag handlers share
 * FirstLocalFile to decide whether a drag is welcome; a drop then looks the path up, adds it if
 * absent, selects it and emits FileChanged. Choosing an entry or changing the text of an editable
 * box emits the same signal.
 */
#include "ui/MCDropFilesCombo.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace {

// The first local file of the drop; empty when it holds none.
QString FirstLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    return QString();
}

bool NameOrderBefore(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    // Names equal but for case fall back to an exact comparison, so "A" and "a" still have a fixed
    // order.
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

MCDropFilesCombo::MCDropFilesCombo(QWidget* parent) : QComboBox(parent)
{
    setAcceptDrops(true);
    // This signal also comes when the user picks the entry already selected, so FileChanged does
    // not prove that the path differs.
    connect(this, &QComboBox::activated, this, &MCDropFilesCombo::FileChanged);
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (isEditable())
            Q_EMIT FileChanged();
    });
}

int MCDropFilesCombo::FindPath(const QString& path) const
{
    return findText(path, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

int MCDropFilesCombo::AddPath(const QString& path)
{
    int index = count();
    // The scan stops at the first entry that sorts after the path and relies on the entries being
    // in order already: "b" into "A", "B", "c" goes to index 2.
    if (m_bSorted) {
        index = 0;
        while (index < count() && !NameOrderBefore(path, itemText(index)))
            ++index;
    }
    insertItem(index, path);
    return index;
}

QString MCDropFilesCombo::CurrentPath() const
{
    if (currentIndex() >= 0)
        return itemText(currentIndex());
    // A box that is not editable has no line edit; with nothing selected its path is empty.
    return lineEdit() ? lineEdit()->text() : QString();
}

void MCDropFilesCombo::dragEnterEvent(QDragEnterEvent* event)
{
    if (!FirstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MCDropFilesCombo::dragMoveEvent(QDragMoveEvent* event)
{
    // Move events are answered separately from the enter event, so the same test is made again.
    if (!FirstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MCDropFilesCombo::dropEvent(QDropEvent* event)
{
    const QString path = FirstLocalFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The lookup comes first so that dropping a file the box already holds does not add it twice.
    int index = FindPath(path);
    if (index < 0)
        index = AddPath(path);
    {
        // Selected quietly: the one notice is FileChanged below.
        const QSignalBlocker quiet(this);
        setCurrentIndex(index);
    }
    Q_EMIT FileChanged();
}
