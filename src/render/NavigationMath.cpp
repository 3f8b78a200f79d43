#include "render/NavigationMath.h"

int KeepFrameVisible(int current, int count, int tiles, int first)
{
    if (current == 0)
        return 0;
    if (current == count - 1)
        return current >= tiles - 1 ? current - tiles + 1 : first;
    if (current > first + tiles - 1)
        return current - tiles + 1;
    if (current < first)
        return current;
    return first;
}
