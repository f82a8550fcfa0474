// Settings after creation (send, receive, outline, latch, hover) and the
// properties dialog that edits all seven.
#pragma once

#include "plotter.h"

// settings.cpp: send, receive, outline, latch and hover
void qplot_send(t_qplot *x, t_symbol *s);
void qplot_receive(t_qplot *x, t_symbol *s);
void qplot_receive_bind(t_qplot *x);
void qplot_receive_release(t_qplot *x);
void qplot_outline(t_qplot *x, t_floatarg f);
void qplot_settings_setup(t_class *c);

// settings_dialog.cpp: the properties dialog
void qplot_properties(t_gobj *z, t_glist *owner);
void qplot_dialog_setup(t_class *c);
