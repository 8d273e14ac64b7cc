#pragma once

namespace platform {
// Maps the Windows font names the layouts use (宋体, 黑体, …) to installed CJK
// faces, and sets the application's default font. Call once after QApplication.
void installFontSubstitutes();
} // namespace platform
