#pragma once
// What SDL does not tell of an X display: whether OpenGL can draw on a graphics card there,
// whether a window manager runs, and an end of our own when the connection to the server is lost.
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
