// The Tcl that every plotter shares, sent to the GUI once when the plug-in is
// loaded, before any plotter can use it: the properties dialog's procedures,
// then those that load and draw points (in the GUI's ::qplot namespace; they
// hold no state of their own and work only on the variables of the object
// id they are given).
#include "qplot.h"

#include "pointset_lines.h"
#include "settings_dialog_lines.h"
#include "view_lines.h"

// The host's own test for a GUI that can take drawing (s_stuff.h).
extern "C" {
EXTERN int sys_havegui(void);
}

// Without a GUI there is nobody to take the lines, and some hosts print GUI
// lines on the console instead.
void qplot_send_gui_procs(void)
{
    if (!sys_havegui()) return;
    for (const char *line : settings_dialog_lines) sys_vgui("%s", line);
    for (const char *line : pointset_lines) sys_vgui("%s", line);
    for (const char *line : view_lines) sys_vgui("%s", line);
}
