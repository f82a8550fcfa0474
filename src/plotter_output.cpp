// What leaves the plotter (plotter.h): presses, drags and the answers to
// queries, each out of the outlet and then to the send name.
#include "plotter.h"

int qplot_deliver(t_qplot *x, t_symbol *sel, int argc, t_atom *argv, int answer)
{
    t_qplot_delivery d = {0, answer, x->x_delivery};
    x->x_delivery = &d;
    outlet_anything(x->x_outlet, sel, argc, argv);
    if (!d.d_gone && x->x_snd != &s_ && x->x_snd->s_thing)
        pd_typedmess(x->x_snd->s_thing, sel, argc, argv);
    if (d.d_gone) return 0;
    x->x_delivery = d.d_outer;
    return 1;
}

int qplot_answering(const t_qplot *x)
{
    for (const t_qplot_delivery *d = x->x_delivery; d; d = d->d_outer)
        if (d->d_answer) return 1;
    return 0;
}

void qplot_deliveries_end(t_qplot *x)
{
    for (t_qplot_delivery *d = x->x_delivery; d; d = d->d_outer) d->d_gone = 1;
    x->x_delivery = 0;
}
