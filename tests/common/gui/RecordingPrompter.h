#pragma once
// A prompter for tests: records every message, answers file questions from a queue (save
// dialogs with saveAs) and runs
// nested dialogs through a handler instead of an event loop.
#include "ui/MCPrompter.h"

#include <QDialog>
#include <QStringList>
#include <functional>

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
    QStringList folders;   // the answers of the folder pickers, in turn (then cancelled)
    QStringList captions;  // the folder pickers' captions
    QString saveAs;        // the answer to every save dialog
    QStringList proposals; // the names the save dialogs proposed
    int answer = IDOK;
    std::function<int(QDialog&)> modal;
};
