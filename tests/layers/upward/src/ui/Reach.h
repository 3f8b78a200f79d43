/*
 * Reports whether a document exists by testing the global pointer for null.
 */
#pragma once
#include "platform/Base.h"
inline bool HasDocument() { return g_pDocument != nullptr; }
