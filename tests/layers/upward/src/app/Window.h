#pragma once
#include "pixel/Image.h"
#include <QWidget>
