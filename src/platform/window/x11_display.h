#pragma once
// What SDL does not tell of an X display: whether OpenGL can draw on a graphics card there,
// whether a window manager runs, an end of our own when the connection to the server is lost, and
// errors that no longer matter once the window goes.
// For a window on another kind of display these say what SDL can do on its own.
#include <SDL.h>

// False on an X server without direct rendering (DRI2 or DRI3), such as Xvfb or a server far
// away: OpenGL would be drawn in software, by the client's Mesa.
bool mayRenderDirectly(SDL_Window* window);

// Whether a window manager runs on the window's X display (as the EWMH says: a window named in the
// root window's _NET_SUPPORTING_WM_CHECK that names itself too).
bool windowManaged(SDL_Window* window);

// From now on a lost connection to any X server ends the program at once with status 1 and one
// line of our own on `errorFd` (Xlib would print its own and end the same way).
void endOnLostConnection(int errorFd);

// Before SDL's video starts, which keeps the error handler it finds and puts it back as it quits:
// an X error ends the program as Xlib's own handler would, until forgiveErrors.
void watchErrors();

// From now on an X error is let be: the window goes, and a request that meets it gone (SDL's
// wake-up, sent to the window on a connection of its own while the window is destroyed on the
// other) would otherwise end the program with status 1 as it closes.
void forgiveErrors();
