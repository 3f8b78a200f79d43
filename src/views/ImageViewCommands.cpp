/*
 * Registers the annotation commands, then six zoom commands that share one handler and one state
 * rule. The view is looked up on each run and each state query, so no handler keeps a view, and a
 * null view makes running do nothing.
 */
#include "views/ImageViewCommands.h"

#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "views/AnnotationCommands.h"
#include "views/ImageView.h"

void RegisterImageViewCommands(CCommandTable& table, std::function<CImageView*()> activeView)
{
    RegisterAnnotationCommands(table, activeView);
    const int zoomCommands[] = {cmd::ImageActualSize, cmd::ImageZoomIn,   cmd::ImageZoomOut,
                                cmd::ImageFitOnScreen, cmd::ImageFitWidth, cmd::ImageFitHeight};
    for (const int id : zoomCommands)
        table.SetHandler(id, [activeView, id] {
            if (CImageView* view = activeView())
                view->OnZoomCommand(id);
        }, [activeView] {
            const CImageView* view = activeView();
            return CommandState{view && view->CanZoom(), false};
        });
}
