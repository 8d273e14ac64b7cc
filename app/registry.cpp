#include "app/registry.h"

#include "core/windows.h"

namespace app {
void registerWindows() {
}
} // namespace app
