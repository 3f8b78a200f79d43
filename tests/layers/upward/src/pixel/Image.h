#pragma once
#include "dicom/Element.h"
#include <QWidget>
