#pragma once
// The settings section of the window layout: the docking state, the application look and the
// toolbars' hidden buttons.
#include <QString>

inline const QString kWorkspaceSection = QStringLiteral("Workspace");
