#pragma once
class QWidget;

// Window placement as the forms ask for it. Left to itself, a window manager (or a bare X
// server) puts a new window anywhere, often at 0,0.
namespace WindowPlacement {

// Moves a top-level window so that its frame is centred on the available area of the
// screen it is on (the primary screen when it has none yet). The title bar never goes above
// the area's top, so a window taller than the screen can still be moved.
void CentreOnScreen(QWidget& window);

} // namespace WindowPlacement
