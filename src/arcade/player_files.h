// The player's files: folders made on the way, a whole file read or replaced atomically, a
// damaged file moved aside under a name of its own (the operating system's part, in os/os.h),
// and the words the messages about them use. Where the files live is in
// arcade/player_paths.h.
#pragma once

#include <cstddef>
#include <string>

#include "os/os.h"

namespace arcwing {

// "1 MB" and the like, for messages about the limit.
std::string sizeText(std::size_t bytes);

}  // namespace arcwing
