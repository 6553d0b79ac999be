/*
 * Notices the destruction of the window by another client and answers questions about its X
 * connection. WatchWindowGone comes first: it stores the connection, installs OnXError and turns
 * on system events. From then on a failed request or a DestroyNotify sets gone, which is never
 * reset. Off X11 the connection stays null and the queries return their defaults.
 */
#include "host/window/window_gone.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace host {
namespace {

::Display* connection = nullptr;
::Window watched = 0;
bool gone = false;
XErrorHandler previous = nullptr;

// Once the window is gone, the requests SDL still makes for it fail one after another.
int OnXError(Display* display, XErrorEvent* error) {
  // The first error must name the window; once gone is set, errors about other resources are
  // swallowed too.
  if (watched != 0 && (error->resourceid == watched || gone)) {
    gone = true;
    return 0;
  }
  return previous != nullptr ? previous(display, error) : 0;
}

}  // namespace

void WatchWindowGone(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills in the rest.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  connection = info.info.x11.display;
  watched = info.info.x11.window;
  previous = XSetErrorHandler(OnXError);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool WindowGone(const SDL_Event& event) {
  if (event.type == SDL_SYSWMEVENT && event.syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watched) gone = true;
  }
  return gone;
}

bool WindowGone() {
  return gone;
}

bool WindowEventsWaiting() {
  if (connection == nullptr || XEventsQueued(connection, QueuedAlready) > 0) return true;
  // What came while Xlib waited for a reply is queued already; the rest is still unread.
  pollfd unread = {ConnectionNumber(connection), POLLIN, 0};
  // Nonzero includes a failed poll (-1), so SDL still gets to look.
  return poll(&unread, 1, 0) != 0;
}

bool WindowManagerRunning() {
  if (connection == nullptr) return true;
  // True looks up the atom without creating it; None means no client has made it.
  const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False, XA_WINDOW,
                         &type, &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace host
