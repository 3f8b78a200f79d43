#pragma once
// User options of one test in a profile of its own: what they save reaches no later test, and
// the rendering options they publish (which read that profile) are put back when they end.
#include "MemoryProfile.h"

#include "render/RenderOptions.h"
#include "ui/UserOptions.h"

struct ScratchOptions {
    ~ScratchOptions() { g_RenderOptions = savedRender; }

    RenderOptions savedRender = g_RenderOptions;
    MemoryProfile profile;
    CUserOptions options{profile};
};
