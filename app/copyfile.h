#pragma once
// The program's file copy lives in platform/ so every window folder can use it.
#include "platform/filecopy.h"

namespace app {
using platform::copy_file;
using platform::CopyResult;
using platform::reportCopy;
using platform::refuseWhileOthersRun;
using platform::setCopyChunkHook;
using platform::shellCopy;
} // namespace app
