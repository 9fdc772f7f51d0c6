/* The reference of the clipboard-change benchmark: the least a program can do
 * to learn of a clipboard change on X11. It asks XFixes for CLIPBOARD owner
 * notifications and prints "changed" for each one ("ready" first). */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <stdio.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  int eventBase = 0, errorBase = 0;
  if (!display || !XFixesQueryExtension(display, &eventBase, &errorBase)) return 1;
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XFixesSelectSelectionInput(display, window, XInternAtom(display, "CLIPBOARD", False),
                             XFixesSetSelectionOwnerNotifyMask);
  XSync(display, False);
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == eventBase + XFixesSelectionNotify) {
      printf("changed\n");
      fflush(stdout);
    }
  }
}
