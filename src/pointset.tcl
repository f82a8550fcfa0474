# The GUI's side of loading a point set: a whole text arrives as one
# command, and the dictionary ends exactly as one "dict set" per key and row
# would leave it: entries in the order of their first row, each holding the
# values of its last.
namespace eval ::qplot {}

# rows: identifier, x and y for every row of a setpoints text; every point
# gets the given size and the class black. Each entry is kept as the plain
# list of its four keys and values, which reads as the same dictionary and
# takes half the memory of a dictionary's table; the walk reads it as it is.
# Into an absent dictionary the entries go as one list made a dictionary at
# once; a text that names an identifier twice, where that list would keep
# both rows in its text, is set row by row instead.
proc ::qplot::load {var size rows} {
    upvar #0 $var d
    if {![info exists d]} {
        set l {}
        foreach {key x y} $rows {
            lappend l $key [list x $x y $y size $size class black]
        }
        if {[dict size $l] * 3 == [llength $rows]} {
            set d $l
            return
        }
    }
    foreach {key x y} $rows {
        dict set d $key [list x $x y $y size $size class black]
    }
}

# rows: identifier and colour name for every row of a setlabels text.
proc ::qplot::labels {var rows} {
    upvar #0 $var d
    foreach {key class} $rows {
        dict set d $key class $class
    }
}
