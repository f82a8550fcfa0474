// Inside the point set's storage: the k-d tree over the positioned
// entries (pointstore_tree.cpp), as the rest of the store keeps it in step.
#pragma once

#include "pointstore.h"

enum : uint32_t {
    store_nil = 0xffffffffu,
    store_chain_end = 0x1fffffffu,  // also the most entries, less one
    store_positioned_bit = 0x80000000u,
    store_number_bit = 0x40000000u,
    store_oval_bit = 0x20000000u,
};

inline int store_finite(t_float f) { return f - f == 0; }

// Whether entry i is a node of the tree: positioned, at a finite place.
inline int store_in_tree(const t_store_entry *e)
{
    return (e->e_next & store_positioned_bit) && store_finite(e->e_x) && store_finite(e->e_y);
}

// The tree goes; the next query builds it anew.
void tree_drop(t_store *s);
// Entry i, just positioned at its place, goes into the tree.
void tree_insert(t_store *s, uint32_t i);
// Entry i leaves the tree, by the place it holds now.
void tree_remove(t_store *s, uint32_t i);
// Rebuilds the whole tree when its ghosts have grown too many.
void tree_tidy(t_store *s);
