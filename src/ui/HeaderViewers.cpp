/*
 * Holds the one table of entry points, created empty on first use and shared by all callers.
 */
#include "ui/HeaderViewers.h"

HeaderViewers& GetHeaderViewers()
{
    static HeaderViewers viewers;
    return viewers;
}
