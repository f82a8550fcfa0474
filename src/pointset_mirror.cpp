// The GUI's dictionary and highlight list written from the store: the whole
// dictionary's text for a load, and everything for a GUI that starts after
// the points were set.
#include "pointset.h"

#include <string.h>

#include "number_text.h"
#include "pointset_rules.h"
#include "tclline.h"

// The text of a style's keys after the position, as an entry's value
// writes them: for the usual order (position, size, class) the whole rest
// of the value, " size SIZE class CLASS}", which a load's entries all
// share; made once for each run of entries of one style.
struct t_style_text {
    uint32_t st_style;  // the style it is the text of, or none
    char st_size[NUMBER_TEXT_MAX + 8];  // " size SIZE"
    const char *st_class;
    char st_rest[NUMBER_TEXT_MAX + 32];
};

static void style_text(t_style_text *t, const t_store *s, uint32_t i)
{
    uint32_t k = (uint32_t)(store_style(s, i) - s->st_style);
    if (k == t->st_style) return;
    const t_store_style *st = &s->st_style[k];
    t->st_style = k;
    memcpy(t->st_size, " size ", 6);
    size_t n = 6 + number_text_value(t->st_size + 6, st->s_size);
    t->st_class = colours[st->s_class];
    memcpy(t->st_rest, t->st_size, n);
    memcpy(t->st_rest + n, " class ", 7);
    size_t c = strlen(t->st_class);
    memcpy(t->st_rest + n + 7, t->st_class, c);
    memcpy(t->st_rest + n + 7 + c, "}", 2);
}

static const uint8_t usual_order = STORE_POSITION | STORE_SIZE << 2 | STORE_CLASS << 4;

// " IDENT {x X y Y size SIZE class CLASS}" for entry i, the keys it has in
// the order they were first set, every number as the store holds it.
static void mirror_word(t_tclline *l, const t_store *s, uint32_t i, t_style_text *t)
{
    const t_store_entry *e = &s->st_entry[i];
    const t_store_style *st = store_style(s, i);
    style_text(t, s, i);
    tclline_text(l, " ");
    tclline_word(l, e->e_sym->s_name);
    if (st->s_order == usual_order) {
        tclline_text(l, " {x ");
        tclline_float(l, e->e_x);
        tclline_text(l, " y ");
        tclline_float(l, e->e_y);
        tclline_text(l, t->st_rest);
        return;
    }
    tclline_text(l, " {");
    for (int at = 0; at < 6; at += 2) {
        int group = (st->s_order >> at) & 3;
        if (!group) break;
        if (group == STORE_POSITION) {
            tclline_text(l, at ? " x " : "x ");
            tclline_float(l, e->e_x);
            tclline_text(l, " y ");
            tclline_float(l, e->e_y);
        } else if (group == STORE_SIZE) {
            tclline_text(l, at ? t->st_size : t->st_size + 1);
        } else {
            tclline_text(l, at ? " class " : "class ");
            tclline_text(l, t->st_class);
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
    t_style_text t;
    t.st_style = 0xffffffffu;
    tclline_start(&l);
    tclline_printf(&l, "::qplot::load_entries %lx {", qplot_id(x));
    for (uint32_t i = 0; i < s->st_n; i++) mirror_word(&l, s, i, &t);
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
