/*
 * Interns the atoms needed for a drag and drop exchange when constructed, so that messages can be
 * built and compared by number. The values belong to the server behind the given display and mean
 * nothing on another one.
 */
#pragma once

#include <X11/Xlib.h>

// The atoms both ends of an XDND exchange speak.
struct XdndAtoms
{
    explicit XdndAtoms(Display* display)
        : aware(intern(display, "XdndAware")), enter(intern(display, "XdndEnter")),
          position(intern(display, "XdndPosition")), status(intern(display, "XdndStatus")),
          leave(intern(display, "XdndLeave")), drop(intern(display, "XdndDrop")),
          finished(intern(display, "XdndFinished")), selection(intern(display, "XdndSelection")),
          typeList(intern(display, "XdndTypeList")), actionCopy(intern(display, "XdndActionCopy")),
          uriList(intern(display, "text/uri-list")), targets(intern(display, "TARGETS")),
          dropData(intern(display, "ZUB_XDND_TARGET_DATA"))
    {
    }

    Atom aware, enter, position, status, leave, drop, finished, selection, typeList, actionCopy, uriList,
        targets, dropData;

private:
    // False makes the server create a name it does not know yet.
    static Atom intern(Display* display, const char* name) { return XInternAtom(display, name, False); }
};
