#pragma once
#include "platform/Base.h"
#include "pixel/Image.h"
