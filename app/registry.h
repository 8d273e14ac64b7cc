#pragma once
namespace app {
// Registers every window other modules open by name (start-up's main window…).
void registerWindows();
}
