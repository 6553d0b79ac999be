// The window's X connection, watched beside SDL. A window destroyed by another client: under X11
// any client may destroy any window, and Xlib's default answer to the errors that follow ends the
// program at once, with status 1. The window host hears it instead as the window being closed.
// And whether anything came for SDL to take: SDL reads the connection four times to find there is
// nothing, where one look tells.
#pragma once

#include <SDL.h>

namespace host {

// Called once by the window host after its window is made: from then on an X error about that
// window marks it gone instead of ending the program (other errors go where they went before),
// and its destruction comes as a system event. Does nothing when the window is not an X11 one.
void WatchWindowGone(SDL_Window* window);

// Called by the window host with every event: true once the window was destroyed from outside,
// told by this event or before.
bool WindowGone(const SDL_Event& event);
bool WindowGone();

// Called by the window host before it lets SDL take events: false when the X connection has
// none, queued or unread (always true off X11 or before WatchWindowGone).
bool WindowEventsWaiting();

// Whether a window manager runs on the window's X display (one that says so, as every current
// one does). True off X11 or before WatchWindowGone: the desktop is then trusted to have one.
bool WindowManagerRunning();

}  // namespace host
