#pragma once
// Web pages of the maker opened in the user's browser.
#include <QString>

namespace app {

// The help page as shown to the user: the web site host followed by
// "/kdd/help.html" (no scheme, as the host setting holds none).
QString helpPageAddress();

// Opens an address in the browser through the shell seam. "http://" is put in
// front when the address names no scheme; anything but http and https is
// refused. True when the shell took it.
bool openWebAddress(const QString &address);

} // namespace app
