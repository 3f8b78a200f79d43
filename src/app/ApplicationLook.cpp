#include "app/ApplicationLook.h"

#include "ui/CommandIds.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

ApplicationLook LookOf(unsigned id)
{
    const QString windows = QStringLiteral("Windows");
    const QString fusion = QStringLiteral("Fusion");
    switch (id) {
    case cmd::LookWindows2000:
        return {windows, QColor(212, 208, 200), QColor(10, 36, 106)};
    case cmd::LookOfficeXp:
        return {windows, QColor(246, 244, 242), QColor(182, 189, 210)};
    case cmd::LookWindowsXp:
        return {windows, QColor(236, 233, 216), QColor(49, 106, 197)};
    case cmd::LookOffice2003:
        return {fusion, QColor(196, 218, 250), QColor(255, 213, 140)};
    case cmd::LookVisualStudio2005:
        return {fusion, QColor(238, 237, 229), QColor(193, 210, 238)};
    case cmd::LookVisualStudio2008:
        return {fusion, QColor(233, 236, 238), QColor(51, 153, 255)};
    case cmd::LookOffice2007Black:
        return {fusion, QColor(83, 83, 83), QColor(255, 189, 105), true};
    case cmd::LookOffice2007Silver:
        return {fusion, QColor(221, 225, 230), QColor(255, 213, 140)};
    case cmd::LookOffice2007Aqua:
        return {fusion, QColor(208, 226, 236), QColor(255, 213, 140)};
    case cmd::LookWindows7:
        return {fusion, QColor(240, 240, 240), QColor(51, 153, 255)};
    case cmd::LookOffice2007Blue:
    default:
        return {fusion, QColor(213, 228, 242), QColor(255, 213, 140)};
    }
}

void ApplyApplicationLook(unsigned id)
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    const ApplicationLook look = LookOf(id);
    if (application->style()->name().compare(look.style, Qt::CaseInsensitive) != 0)
        if (QStyle* style = QStyleFactory::create(look.style))
            QApplication::setStyle(style);
    QPalette palette = QApplication::style()->standardPalette();
    const QColor text = look.dark ? QColor(240, 240, 240) : QColor(0, 0, 0);
    palette.setColor(QPalette::Window, look.window);
    palette.setColor(QPalette::Button, look.window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, look.highlight);
    palette.setColor(QPalette::HighlightedText, QColor(0, 0, 0));  // every highlight is a light colour
    if (look.dark) {
        palette.setColor(QPalette::Base, QColor(60, 60, 60));
        palette.setColor(QPalette::AlternateBase, QColor(70, 70, 70));
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::ToolTipBase, QColor(60, 60, 60));
        palette.setColor(QPalette::ToolTipText, text);
    }
    QApplication::setPalette(palette);
}
