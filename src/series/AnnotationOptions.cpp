/*
 * Defines the shared options object and resets an out-of-range factor instead of clamping it: 81
 * gives 50, not 80.
 */
#include "series/AnnotationOptions.h"

AnnotationOptions g_AnnotationOptions;

int ValidMeasurementFontFactor(int factor)
{
    return factor >= 12 && factor <= 80 ? factor : 50;
}
