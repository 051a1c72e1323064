#pragma once

// Requests to the X display server wait in the program's output buffer until the next request
// that needs an answer. A new window's backing store comes with a pixmap of the window's size
// on the server, which the server clears when it makes it: megabytes for a full-size window.
// Sent at once, the server does that while the program goes on building the window; left in
// the buffer, it does it while the first show waits for an answer.
// True when the requests went out; false without an X11 display (offscreen, Wayland) or
// without libxcb.
bool SendPendingDisplayRequests();
