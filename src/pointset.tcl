# The GUI's side of a plotter's points: the procedures that own its point
# dictionary ${o}_pointdict and highlight list ${o}_highlighted, for the
# plotter whose id is o. The plug-in sends one call per message.
#
# The single-point procedures take the view as their second word: {} while
# the plotter's ovals are not to be touched now (not shown, or a full redraw
# on its way), otherwise what ::qplot::update needs, "CANVAS LEFT TOP W H
# XMIN XSPAN YMIN YSPAN SCALE AT": the canvas, the geometry, and the entry
# indices in the dictionary of the points the call names, those of the last
# highlight's list first for highlight and unhighlight (an empty list where
# the plug-in does not know them).
namespace eval ::qplot {}

# rows: identifier, x and y for every row of a setpoints text; every point
# gets the given size and the class black, and the dictionary ends exactly
# as one "dict set" per key and row would leave it: entries in the order of
# their first row, each holding the values of its last. Each entry is kept
# as the plain list of its four keys and values, which reads as the same
# dictionary and takes half the memory of a dictionary's table; the walk
# reads it as it is. The entries go as one list made a dictionary at once;
# a text that names an identifier twice, where that list would keep both
# rows in its text, is set row by row instead. An empty text leaves no
# dictionary.
proc ::qplot::load {o size rows} {
    upvar #0 ${o}_pointdict d
    drop $o
    if {![llength $rows]} return
    set l {}
    foreach {key x y} $rows {
        lappend l $key [list x $x y $y size $size class black]
    }
    if {[dict size $l] * 3 == [llength $rows]} {
        set d $l
        return
    }
    foreach {key x y} $rows {
        dict set d $key [list x $x y $y size $size class black]
    }
}

# entries: the whole dictionary's text, as the loader's entries for a text
# that names every identifier once. It is taken as a list first, so that
# the dictionary made from it reads back in the same text as one made entry
# by entry.
proc ::qplot::load_entries {o entries} {
    upvar #0 ${o}_pointdict d
    drop $o
    if {$entries eq ""} return
    set d [lrange $entries 0 end]
    dict size $d
}

# Takes away the dictionary a load replaces. Freeing a large one takes the
# GUI a while, which it spends once it is idle, as it is while pd works out
# the ovals of the new one, instead of before reading the new one; until
# then the old one is ::qplot::dropped(o).
proc ::qplot::drop {o} {
    upvar #0 ${o}_pointdict d
    variable dropped
    if {![info exists d]} return
    if {![info exists dropped($o)]} {after idle [list unset -nocomplain ::qplot::dropped($o)]}
    set dropped($o) $d
    unset d
}

# rows: identifier and colour name for every row of a setlabels text.
proc ::qplot::labels {o rows} {
    upvar #0 ${o}_pointdict d
    foreach {key class} $rows {
        dict set d $key class $class
    }
}

# Sets or adds the point key with all four values.
proc ::qplot::setpoint {o view key x y size class} {
    upvar #0 ${o}_pointdict d
    dict set d $key x $x
    dict set d $key y $y
    dict set d $key size $size
    dict set d $key class $class
    if {[llength $view]} {update $o $view $key}
}

proc ::qplot::pointsize {o view key size} {
    upvar #0 ${o}_pointdict d
    dict set d $key size $size
    if {[llength $view]} {update $o $view $key}
}

proc ::qplot::pointcolor {o view key class} {
    upvar #0 ${o}_pointdict d
    dict set d $key class $class
    if {[llength $view]} {update $o $view $key}
}

# Divides back the sizes the last highlight tripled and forgets its list.
# Identifiers whose entry or size is gone since are skipped, so that no
# size is divided that was not multiplied. With a view, the points divided
# back are remembered for the next update, which brings their ovals up to
# date, each with its entry index.
proc ::qplot::unhighlight {o view} {
    upvar #0 ${o}_pointdict d ${o}_highlighted h ${o}_unhighlighted undone
    if {![info exists h]} return
    if {[llength $view]} {
        foreach key $h e [lrange [lindex $view end] 0 [llength $h]-1] {
            lappend undone $key $e
        }
    }
    foreach key $h {
        if {[info exists d] && [dict exists $d $key size]} {
            dict set d $key size [expr {[dict get $d $key size] / 3}]
        }
    }
    unset h
}

# Divides back the last highlight, then triples the sizes of the named
# points that have one and remembers those for the next highlight.
proc ::qplot::highlight {o view args} {
    upvar #0 ${o}_pointdict d ${o}_highlighted h
    unhighlight $o $view
    foreach key $args {
        if {[info exists d] && [dict exists $d $key size]} {
            lappend h $key
            dict set d $key size [expr {[dict get $d $key size] * 3}]
        }
    }
    if {[llength $view]} {update $o $view {*}$args}
}

proc ::qplot::clear {o} {
    unset -nocomplain ::${o}_pointdict ::${o}_highlighted
}

# For the plotter's destruction: every variable of its own goes.
proc ::qplot::forget {o} {
    clear $o
    forget_drawn $o
    unset -nocomplain ::qplot::dropped($o)
}
