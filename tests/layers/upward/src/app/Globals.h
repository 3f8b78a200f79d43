#pragma once
// The application shell may name its own globals.
extern struct Doc* g_pDocument;
