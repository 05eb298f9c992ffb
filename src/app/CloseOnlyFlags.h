#pragma once

#include <Qt>

// A title bar with a close button only: no minimise, maximise or system-menu buttons. Without
// the close button hint Qt tells the window manager nothing of the functions the window offers,
// and window managers then give it all of them.
inline constexpr Qt::WindowFlags CloseOnlyTitleFlags =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
