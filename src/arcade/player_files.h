// The player's files are read, replaced and set aside through the operating system's room.
#pragma once

#include "os/os.h"
