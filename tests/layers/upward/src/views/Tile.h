#pragma once
#include "dialogs/Dialog.h"
#include "app/Window.h"
