#pragma once
// A prompter for tests: records every message, answers file questions from a queue (save
// dialogs with saveAs, file dialogs of several files through choose or selections) and runs
// nested dialogs through a handler instead of an event loop.
#include "ui/MCPrompter.h"

#include <QDialog>
#include <QFileDialog>
#include <QStringList>
#include <functional>
#include <vector>

class RecordingPrompter : public MCPrompter {
public:
    int MessageBox(QWidget*, const QString& text, MessageIcon icon, MessageButtons) override
    {
        messages << text;
        icons.push_back(icon);
        return answer;
    }
    QString OpenFileName(QWidget*, const QString& filter, const QString&) override
    {
        filters << filter;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    // Records the dialog's filters in Qt's form; choose drives the dialog when set, else the
    // next selection answers, else the next of files as a choice of one.
    QStringList ChooseFiles(QFileDialog& dialog) override
    {
        filters << dialog.nameFilters().join(QStringLiteral(";;"));
        if (choose)
            return choose(dialog);
        if (!selections.empty()) {
            const QStringList chosen = selections.front();
            selections.erase(selections.begin());
            return chosen;
        }
        return files.isEmpty() ? QStringList() : QStringList{files.takeFirst()};
    }
    QString SaveFileName(QWidget*, const QString& filter, const QString& proposed) override
    {
        filters << filter;
        proposals << proposed;
        return saveAs;
    }
    QString FolderName(QWidget*, const QString& caption, const QString&) override
    {
        captions << caption;
        return folders.isEmpty() ? QString() : folders.takeFirst();
    }
    int RunModal(QDialog& dialog) override { return modal ? modal(dialog) : IDCANCEL; }

    QStringList messages;
    std::vector<MessageIcon> icons;
    QStringList files;
    QStringList filters;
    std::vector<QStringList> selections;            // the answers of file dialogs, in turn
    std::function<QStringList(QFileDialog&)> choose;  // drives every file dialog when set
    QStringList folders;   // the answers of the folder pickers, in turn (then cancelled)
    QStringList captions;  // the folder pickers' captions
    QString saveAs;        // the answer to every save dialog
    QStringList proposals; // the names the save dialogs proposed
    int answer = IDOK;
    std::function<int(QDialog&)> modal;
};
