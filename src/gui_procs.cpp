// The Tcl procedures that every plotter shares, sent to the GUI once when
// the plug-in is loaded. They live in the GUI's ::qplot namespace, hold no
// state of their own and work only on the variables of the object id they
// are given.
#include "qplot.h"

#include "pointset_tcl.h"
#include "view_tcl.h"

static void send_lines(const char *const *lines)
{
    for (; *lines; lines++) sys_vgui("%s", *lines);
}

void qplot_send_gui_procs(void)
{
    send_lines(pointset_tcl);
    send_lines(view_tcl);
}
