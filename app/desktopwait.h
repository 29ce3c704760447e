// The pause after each typed character of a reply, during which the window still answers the
// desktop.
//
// An input turn handles no window messages while it types, so that nothing the user does runs in
// the middle of it. A window that answers nothing for half a minute, though, is greyed out by the
// desktop, which offers to kill it. So the pause lets through exactly what the desktop needs: the
// window manager's messages (its liveness ping among them), exposes and repaints. User input
// (keys, mouse, menu commands), close requests, timer ticks and socket traffic (input methods,
// accessibility) stay queued for the message loop and run after the turn, in their order.
#pragma once

namespace desktopwait {

// Waits about the given time (at least one pass when 0 or less), answering the desktop at least
// every few milliseconds.
void pause(int milliseconds);

// One pass over the pending messages the pause lets through.
void answerDesktop();

} // namespace desktopwait
