#pragma once
// What every window reads of the application: the current mouse tool, the display layers and
// the options record. Views and tools get it through their constructors; it tells them when the
// tool or the layers change.
#include "ui/MouseToolId.h"

#include <QObject>

class CUserOptions;
class MCAppServices;

class MCAppState : public QObject {
    Q_OBJECT
public:
    // The options record and the profile; null before start-up has made them.
    virtual CUserOptions* Options() const = 0;
    virtual MCAppServices* Services() const = 0;

    // Makes a tool current; the views drop any tool state.
    void SetMouseTool(int tool)
    {
        m_nMouseTool = tool;
        Q_EMIT ToolChanged(tool);
    }
    // A layer flag changed.
    void NotifyLayersChanged() { Q_EMIT LayersChanged(); }

    int m_nMouseTool = ToolPan;
    bool m_bShowAnnotations = true;
    bool m_bShowTextsAndArrows = true;
    bool m_bShowMeasurements = true;
    bool m_bShowSelections = true;
    bool m_bShowRois = true;
    bool m_bShowOverlays = true;

Q_SIGNALS:
    void ToolChanged(int tool);
    void LayersChanged();
};
