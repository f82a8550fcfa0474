// The GUI's dictionary and highlight list written from the store: the whole
// dictionary's text for a load, and everything for a GUI that starts after
// the points were set.
#include "pointset.h"

#include "pointset_rules.h"
#include "tclline.h"

// " IDENT {x X y Y size SIZE class CLASS}" for entry i, the keys it has in
// the order they were first set, every number as the store holds it.
void qplot_mirror_word(t_tclline *l, const t_store *s, uint32_t i)
{
    const t_store_entry *e = &s->st_entry[i];
    const t_store_style *st = store_style(s, i);
    tclline_text(l, " ");
    tclline_word(l, e->e_sym->s_name);
    tclline_text(l, " {");
    int first = 1;
    for (int at = 0; at < 6; at += 2) {
        int group = (st->s_order >> at) & 3;
        if (!group) break;
        tclline_text(l, first ? "" : " ");
        first = 0;
        if (group == STORE_POSITION) {
            tclline_text(l, "x ");
            tclline_float(l, e->e_x);
            tclline_text(l, " y ");
            tclline_float(l, e->e_y);
        } else if (group == STORE_SIZE) {
            tclline_text(l, "size ");
            tclline_value(l, st->s_size);
        } else {
            tclline_printf(l, "class %s", colours[st->s_class]);
        }
    }
    tclline_text(l, "}");
}

// ::qplot::load_entries with every entry, in the store's order: the GUI
// takes the text as the dictionary itself.
void qplot_mirror_entries(t_qplot *x)
{
    const t_store *s = &x->x_store;
    t_tclline l;
    tclline_start(&l);
    tclline_printf(&l, "::qplot::load_entries %lx {", qplot_id(x));
    for (uint32_t i = 0; i < s->st_n; i++) qplot_mirror_word(&l, s, i);
    tclline_text(&l, "}");
    tclline_end(&l);
}

// For a GUI that has just started: the dictionary and the highlight list
// the plotter's messages have left.
void qplot_pointset_mirror(t_qplot *x)
{
    const t_store *s = &x->x_store;
    if (s->st_n) qplot_mirror_entries(x);
    if (!s->st_nlit) return;
    t_tclline l;
    tclline_start(&l);
    tclline_printf(&l, "::qplot::highlight %lx {", qplot_id(x));
    for (uint32_t k = 0; k < s->st_nlit; k++) {
        tclline_text(&l, " ");
        tclline_word(&l, s->st_lit[k]->s_name);
    }
    tclline_text(&l, "} {}");
    tclline_end(&l);
}
