/*
 * Turns a look command id into a widget style and a palette for the whole application. LookOf
 * supplies the style name, window and highlight colours and a dark flag; ApplyApplicationLook sets
 * the style first, because the palette is built on that style's standard colours. It can be called
 * again at any time to change the look.
 */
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
        // The only look marked dark, which makes ApplyApplicationLook use light text and dark
        // input fields.
        return {fusion, QColor(83, 83, 83), QColor(255, 189, 105), true};
    case cmd::LookOffice2007Silver:
        return {fusion, QColor(221, 225, 230), QColor(255, 213, 140)};
    case cmd::LookOffice2007Aqua:
        return {fusion, QColor(208, 226, 236), QColor(255, 213, 140)};
    case cmd::LookWindows7:
        return {fusion, QColor(240, 240, 240), QColor(51, 153, 255)};
    // An unknown id falls through to this look, so the caller gets a complete result for any
    // number.
    case cmd::LookOffice2007Blue:
    default:
        return {fusion, QColor(213, 228, 242), QColor(255, 213, 140)};
    }
}

namespace {

// A text colour for enabled widgets, and for disabled ones the text half faded into its
// background: a colour set for every group would draw a disabled button like an enabled one.
void SetTextColour(QPalette& palette, QPalette::ColorRole role, const QColor& text, const QColor& background)
{
    palette.setColor(QPalette::Active, role, text);
    palette.setColor(QPalette::Inactive, role, text);
    // The average is taken per channel in whole numbers: black text on the window colour (213,
    // 228, 242) gives (106, 114, 121) for disabled widgets.
    palette.setColor(QPalette::Disabled, role,
                     QColor((text.red() + background.red()) / 2, (text.green() + background.green()) / 2,
                            (text.blue() + background.blue()) / 2));
}

} // namespace

void ApplyApplicationLook(unsigned id)
{
    // The cast gives null when there is no application object or only a QCoreApplication without
    // widgets; there is then nothing to colour.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    const ApplicationLook look = LookOf(id);
    // The style is replaced only when its name differs, ignoring case. If the factory cannot make
    // it, the current style stays and the colours are still applied.
    if (application->style()->name().compare(look.style, Qt::CaseInsensitive) != 0)
        if (QStyle* style = QStyleFactory::create(look.style))
            QApplication::setStyle(style);
    // Starting from the standard palette, not the current one, keeps the dark look's Base and Text
    // colours from lingering after a change to a light look.
    QPalette palette = QApplication::style()->standardPalette();
    const QColor text = look.dark ? QColor(240, 240, 240) : QColor(0, 0, 0);
    palette.setColor(QPalette::Window, look.window);
    palette.setColor(QPalette::Button, look.window);
    SetTextColour(palette, QPalette::WindowText, text, look.window);
    SetTextColour(palette, QPalette::ButtonText, text, look.window);
    palette.setColor(QPalette::Highlight, look.highlight);
    palette.setColor(QPalette::HighlightedText, QColor(0, 0, 0));  // every highlight is a light colour
    // Light looks keep the style's own colours for input fields and tooltips. The dark one must
    // set background and text together, or one could become unreadable on the other.
    if (look.dark) {
        palette.setColor(QPalette::Base, QColor(60, 60, 60));
        palette.setColor(QPalette::AlternateBase, QColor(70, 70, 70));
        // Disabled text is faded towards the field colour here, not the window colour: 240 and 60
        // give 150 in each channel.
        SetTextColour(palette, QPalette::Text, text, QColor(60, 60, 60));
        palette.setColor(QPalette::ToolTipBase, QColor(60, 60, 60));
        palette.setColor(QPalette::ToolTipText, text);
    }
    QApplication::setPalette(palette);
}
