# The GUI's mirror of a plotter's points: the point dictionary
# ${o}_pointdict and the highlight list ${o}_highlighted of the plotter
# whose id is o. The plug-in keeps the points; it writes both variables from
# its own copy, one call per message, every value as its own text, and
# never reads them back. Nothing here works out a number, and nothing draws
# from them: Tcl that writes the dictionary itself changes no oval.
#
# Everything else the GUI keeps for a plotter lies in the namespace
# ::qplot::o of its id (view.tcl), made by ::qplot::of when first needed and
# deleted with the plotter.
namespace eval ::qplot {}

proc ::qplot::of {o} {
    namespace eval ::qplot::$o {}
    return ::qplot::$o
}

# entries: the whole dictionary's text, written from the plug-in's copy in
# its order, every entry's keys in the order they were first set. It is
# taken as a list first, so that the dictionary made from it reads back in
# the same text as one made entry by entry. No entries: no dictionary.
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
# then the old one is ::qplot::o::dropped.
proc ::qplot::drop {o} {
    upvar #0 ${o}_pointdict d
    if {![info exists d]} return
    namespace upvar [of $o] dropped dropped
    if {![info exists dropped]} {after idle [list unset -nocomplain [of $o]::dropped]}
    set dropped $d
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
proc ::qplot::setpoint {o key x y size class} {
    upvar #0 ${o}_pointdict d
    dict set d $key x $x
    dict set d $key y $y
    dict set d $key size $size
    dict set d $key class $class
}

proc ::qplot::pointsize {o key size} {
    upvar #0 ${o}_pointdict d
    dict set d $key size $size
}

proc ::qplot::pointcolor {o key class} {
    upvar #0 ${o}_pointdict d
    dict set d $key class $class
}

# A highlight as the plug-in did it: sizes, identifier and new size for
# every entry whose size it divided back or tripled, and the new list
# (none: no list).
proc ::qplot::highlight {o list sizes} {
    upvar #0 ${o}_pointdict d ${o}_highlighted h
    foreach {key size} $sizes {
        dict set d $key size $size
    }
    if {[llength $list]} {
        set h $list
    } else {
        unset -nocomplain h
    }
}

proc ::qplot::clear {o} {
    unset -nocomplain ::${o}_pointdict ::${o}_highlighted
}

# For the plotter's destruction: its variables and its namespace go.
proc ::qplot::forget {o} {
    clear $o
    if {[namespace exists ::qplot::$o]} {namespace delete ::qplot::$o}
}
