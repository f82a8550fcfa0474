// The edit proxy: a hidden receiver on the canvas's own name that keeps the
// plotter's nubs and edit outline in step with the canvas's edit mode.
#pragma once

#include "plotter.h"

struct t_edit_proxy {
    t_object p_obj;
    t_symbol *p_sym;           // ".x<canvas>": the canvas's editor messages
    t_clock *p_clock;          // follows the canvas's edit mode after each
                               // message to it; frees the proxy one tick
                               // after its owner went
    t_qplot *p_owner;          // null once the owner is freed
};

void edit_proxy_setup(void);
t_edit_proxy *edit_proxy_new(t_qplot *owner, t_symbol *canvasname);
void edit_proxy_release(t_edit_proxy *p);
