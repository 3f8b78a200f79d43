#pragma once
// The menu bar of the main window, built from one table of (menu path, command id, text):
// every command of the program has its item here, whether its feature exists yet or not (the
// command table disables a command that has no handler).
#include <QString>

class CCommandTable;
class QMenu;
class QMenuBar;

struct MainMenuItem {
    const char* path;      // "&File" or "&File|&Open": the menu (and submenus) holding the item
    int id;                // 0: a separator
    const char* text;      // "text\tshortcut shown"
    const char* shortcut;  // key sequence set on the action, or null
};

// Fills the menu bar; returns the "Level-&Window" submenu of the Image menu, which the presets
// are added to.
QMenu* BuildMainMenu(QMenuBar& menuBar, CCommandTable& commands);
// The top-level menu titles in order.
QStringList MainMenuTitles();
