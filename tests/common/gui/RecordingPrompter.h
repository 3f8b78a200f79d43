#pragma once
// A prompter for tests: records every message, answers file questions from a queue and runs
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
    int RunModal(QDialog& dialog) override { return modal ? modal(dialog) : IDCANCEL; }

    QStringList messages;
    std::vector<MessageIcon> icons;
    QStringList files;
    QStringList filters;
    int answer = IDOK;
    std::function<int(QDialog&)> modal;
};
