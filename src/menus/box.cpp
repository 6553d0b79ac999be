/*
 * Joins the left-button flag and the last polled position into one test.
 */
#include "menus/box.h"

#include "input/mouse.h"

bool ClickedIn(const Box& box) {
  return MouseState.leftButton == 1 && MouseState.screenX > box.left &&
         MouseState.screenX < box.right && MouseState.y > box.top && MouseState.y < box.bottom;
}
