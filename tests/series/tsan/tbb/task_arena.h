#pragma once
// Part of the parallel loops of the ThreadSanitizer build.
#include "parallel_for.h"
