# The GUI's side of drawing a plotter's points. The plug-in draws the frame
# and then sends the ovals it worked out from its copy of the points
# (::qplot::draw_begin, ::qplot::draw for each run, ::qplot::draw_end), or,
# while that copy is not whole, calls ::qplot::walk, which creates one oval
# per entry of the point dictionary that lies within the ranges;
# single-point messages call ::qplot::update, which changes only the ovals
# of the points they name.
#
# Besides the dictionary, a drawn plotter O keeps, all removed when it is
# erased or freed:
#   O_runs      the runs of ovals the plug-in sent (::qplot::item): an update
#               finds a point's oval there from the entry index the plug-in
#               names
#   O_starts    the first entry index of each run, for finding its run
#   O_drawn     how many ovals the runs hold
#   O_fills     their fills as drawn, in order, one byte each
#   O_touched   the places among them of the ovals updates changed since
#               (both go once there are more places than ovals)
#   O_old       the ovals there were, their fills and the places changed,
#               between ::qplot::draw_begin and ::qplot::draw_end
#   O_items     dictionary: identifier -> its oval (hidden while the point is
#               out of range or incomplete), for the ovals the runs do not
#               hold: those updates create, and all of them after the GUI's
#               own walk, which appends to it as a flat list that becomes a
#               dictionary once the GUI is idle
#   O_topitem   the topmost of the frame and the ovals: a point added to the
#               dictionary later is drawn just above it, as a walk would
#   O_known     how many entries the dictionary had when the ovals were
#               drawn, plus those added since
#   O_unhighlighted  identifiers, each with its entry index, whose size a
#               highlight has divided back since the ovals were last brought
#               up to date
namespace eval ::qplot {}

# Every drawing of a point, by the walk and by an update, goes through the
# same steps, so that both give the same coordinates to the last bit. An
# entry that lacks a key or holds no numbers is passed over, not an error.
# An entry in the form the loader makes (x, y, size and class in this order)
# is read as a list, any other as a dictionary.
#
# ::qplot::place sets box (the oval's corners) and fill in the caller and
# returns whether the point is drawn.
proc ::qplot::place {v left top w h xmin xspan ymin yspan scale} {
    upvar box box fill fill
    if {([catch {lassign $v kx x ky y ks size kc fill}]
         || !($kx eq "x" && $ky eq "y" && $ks eq "size" && $kc eq "class" && [llength $v] == 8))
        && [catch {
            set x [dict get $v x]
            set y [dict get $v y]
            set size [dict get $v size]
            set fill [dict get $v class]
        }]} {return 0}
    if {[catch {
        set sx [expr {($x - $xmin) / $xspan}]
        set sy [expr {($y - $ymin) / $yspan}]
        set r [expr {$scale * $size * 0.5}]
    }]} {return 0}
    if {!($sx >= 0 && $sx <= 1 && $sy >= 0 && $sy <= 1)} {return 0}
    set px [expr {$left + $sx * $w}]
    set py [expr {$top + (1 - $sy) * $h}]
    set box [list [expr {$px - $r}] [expr {$py - $r}] [expr {$px + $r}] [expr {$py + $r}]]
    return 1
}

# Draws every point of plotter o on canvas c, in the dictionary's order, over
# the frame just drawn: the walk the GUI does itself when the plug-in's copy
# of the points is not whole, and when an update needs every point placed
# anew. It only appends what it drew to a list and leaves making that list a
# dictionary, which updates look points up in, until after the ovals are
# shown.
proc ::qplot::walk {o c left top w h xmin xspan ymin yspan scale} {
    upvar #0 ${o}_pointdict d ${o}_items items ${o}_topitem above ${o}_known known
    unset -nocomplain items ::${o}_unhighlighted
    forget_runs $o
    set items {}
    set above [lindex [$c find withtag ${o}_frame] end]
    set known 0
    if {![info exists d]} return
    set known [dict size $d]
    set tag ${o}_points
    dict for {key v} $d {
        if {[place $v $left $top $w $h $xmin $xspan $ymin $yspan $scale]} {
            lappend items $key [$c create oval {*}$box -fill $fill -tags $tag]
        }
    }
    if {[llength $items]} {
        set above [lindex $items end]
        after idle [list ::qplot::index $o]
    }
}

# Forgets what the plotter drew, when its ovals are erased or it is freed.
proc ::qplot::forget_drawn {o} {
    unset -nocomplain ::${o}_items ::${o}_topitem ::${o}_known ::${o}_unhighlighted ::${o}_old
    forget_runs $o
}

# Forgets the runs of ovals and what goes with them, once O_items holds the
# ovals instead or nothing is drawn.
proc ::qplot::forget_runs {o} {
    unset -nocomplain ::${o}_runs ::${o}_starts ::${o}_drawn ::${o}_fills ::${o}_touched
}

# Draws the ovals the plug-in worked out from its copy of the dictionary for
# plotter o on canvas c, over the frame just drawn: ::qplot::draw_begin, one
# ::qplot::draw for each run of ovals, then ::qplot::draw_end. A run gives
# the entry index in the dictionary of its first oval and three lists,
# base64 text of little-endian binary in the order drawn: each oval's entry
# index (32-bit, rising; {} where they follow each other from the first),
# its corners (four doubles) and its fill (an 8-bit index into
# ::qplot::colours). The corners are the very doubles the walk's expr would
# give, so both ways of drawing leave the same canvas.
#
# The ovals already on the canvas are drawn anew, in their stacking order,
# which moving them keeps, and the frame goes just below them: moving an
# oval costs Tk a third of deleting it and creating another, and a run whose
# ovals keep the fills they had, with none of them changed by an update
# since, is only moved. Ovals left over are deleted; those still missing are
# created and go just above the last of the others. The entry indices stay
# as they came until an update looks one up.
proc ::qplot::draw_begin {o c} {
    upvar #0 ${o}_pointdict d ${o}_items items ${o}_topitem above ${o}_known known \
        ${o}_runs runs ${o}_starts starts ${o}_drawn drawn ${o}_fills fills \
        ${o}_touched touched ${o}_old old
    unset -nocomplain items ::${o}_unhighlighted
    set items {}
    set runs {}
    set starts {}
    set old [list [$c find withtag ${o}_points] {} {}]
    if {[info exists fills]} {
        lset old 1 $fills
        lset old 2 [lsort -integer -unique $touched]
    }
    set drawn 0
    set fills {}
    set touched {}
    if {[llength [lindex $old 0]]} {$c lower ${o}_frame [lindex $old 0 0]}
    set above [lindex [$c find withtag ${o}_frame] end]
    set known 0
    if {[info exists d]} {set known [dict size $d]}
}

proc ::qplot::draw {o c first entries corners fills} {
    upvar #0 ${o}_runs runs ${o}_starts starts ${o}_drawn base ${o}_fills drawnfills \
        ${o}_old old ${o}_topitem above
    variable colours
    lassign $old olditems oldfills oldtouched
    binary scan [binary decode base64 $corners] q* corners
    set bytes [binary decode base64 $fills]
    binary scan $bytes cu* fills
    set n [llength $fills]
    set moved [expr {min($n, [llength $olditems] - $base)}]
    set items {}
    if {$moved > 0} {
        set last [expr {$base + $moved - 1}]
        set items [lrange $olditems $base $last]
        set some [lrange $corners 0 [expr {4 * $moved - 1}]]
        set t [lsearch -sorted -integer -bisect $oldtouched $last]
        if {[string range $oldfills $base $last] eq [string range $bytes 0 $moved-1]
            && ($t < 0 || [lindex $oldtouched $t] < $base)} {
            foreach {x1 y1 x2 y2} $some item $items {
                $c coords $item $x1 $y1 $x2 $y2
            }
        } else {
            foreach {x1 y1 x2 y2} $some f [lrange $fills 0 $moved-1] item $items {
                $c coords $item $x1 $y1 $x2 $y2
                $c itemconfigure $item -fill [lindex $colours $f] -state normal
            }
        }
        set corners [lrange $corners [expr {4 * $moved}] end]
        set fills [lrange $fills $moved end]
        set above [lindex $items end]
    }
    set tags ${o}_points
    if {[llength $olditems]} {lappend tags ${o}_new}
    foreach {x1 y1 x2 y2} $corners f $fills {
        set above [$c create oval $x1 $y1 $x2 $y2 -fill [lindex $colours $f] -tags $tags]
    }
    # the run's items: the first where they follow each other, as they do
    # when created in one loop and as the earlier ones were drawn
    set one [expr {$above - $n + 1}]
    if {$moved > 0} {
        set created [expr {$n - $moved}]
        if {[lindex $items 0] + $moved - 1 == [lindex $items end]
            && ($created == 0 || [lindex $items end] + $created == $above)
            && [lsort -integer $items] eq $items} {
            set items $one
        } else {
            for {set i [expr {$above - $created + 1}]} {$i <= $above} {incr i} {lappend items $i}
        }
    } else {
        set items $one
    }
    append drawnfills $bytes
    lappend starts $first
    lappend runs [list $base $first $n $entries 0 $items]
    incr base $n
}

proc ::qplot::draw_end {o c} {
    upvar #0 ${o}_drawn drawn ${o}_old old
    set olditems [lindex $old 0]
    set moved [expr {min($drawn, [llength $olditems])}]
    if {[llength $olditems] > $moved} {$c delete {*}[lrange $olditems $moved end]}
    if {$moved && $drawn > $moved} {
        $c raise ${o}_new [lindex $olditems $moved-1]
        $c dtag ${o}_new
    }
    unset old
}

# The oval of the point key at entry index e of the dictionary, and its
# place among the ovals of the runs if it has one there, or {} where nothing
# is drawn for it. A run of ovals is {BASE FIRST N ENTRIES DECODED ITEMS}:
# its ovals' place among those of all runs (O_drawn in all, their fills in
# O_fills), its first entry index, how many ovals it has, their entry
# indices, and their items. The indices are {} where they follow each
# other, otherwise base64 as they came until the first lookup decodes them
# for good; the items are the first where they follow each other,
# otherwise their list. e is {} where the plug-in does not know it; the
# runs' ovals then all go into O_items instead.
proc ::qplot::item {o key e} {
    upvar #0 ${o}_items items ${o}_runs runs ${o}_starts starts
    if {[dict exists $items $key]} {return [list [dict get $items $key]]}
    if {![info exists runs]} return
    if {$e eq ""} {
        upvar #0 ${o}_pointdict d
        set keys [dict keys $d]
        for {set r 0} {$r < [llength $runs]} {incr r} {
            set ovals [lindex $runs $r 5]
            set k 0
            foreach i [entries $o $r] {
                dict set items [lindex $keys $i] [nth $ovals $k]
                incr k
            }
        }
        forget_runs $o
        if {[dict exists $items $key]} {return [list [dict get $items $key]]}
        return
    }
    set r [lsearch -sorted -integer -bisect $starts $e]
    if {$r < 0} return
    lassign [lindex $runs $r] base first n entries decoded ovals
    if {$entries eq ""} {
        set k [expr {$e - $first}]
        if {$k >= $n} return
    } else {
        set k [lsearch -sorted -integer -exact [entries $o $r] $e]
        if {$k < 0} return
    }
    return [list [nth $ovals $k] [expr {$base + $k}]]
}

# The item of the k-th oval of a run whose items are ovals.
proc ::qplot::nth {ovals k} {
    if {[llength $ovals] == 1} {return [expr {$ovals + $k}]}
    return [lindex $ovals $k]
}

# The entry indices of run r, as a list.
proc ::qplot::entries {o r} {
    upvar #0 ${o}_runs runs
    lassign [lindex $runs $r] base first n entries decoded
    if {$entries eq ""} {
        set l {}
        for {set i $first} {$i < $first + $n} {incr i} {lappend l $i}
        return $l
    }
    if {!$decoded} {
        binary scan [binary decode base64 $entries] iu* entries
        lset runs $r 3 $entries
        lset runs $r 4 1
    }
    return $entries
}

# Makes the walk's list of drawn points the dictionary that updates read,
# if the object still has one.
proc ::qplot::index {o} {
    upvar #0 ${o}_items items
    if {[info exists items]} {dict size $items}
}

# Brings the ovals of the named points (and of those a highlight divided
# back) up to date after their entries changed, leaving every other item as
# it is. view is the single-point call's: the canvas, the geometry, and the
# entry indices of the points the call names, the last of them those of the
# keys (an empty list where the plug-in does not know them). A point keeps
# its place in the stacking order while it moves, hides or shows again; a
# point new to the dictionary goes on top of the others. Only an entry the
# last drawing passed over that now has to be drawn needs a new walk, since
# nothing short of one knows where it lies among the others.
proc ::qplot::update {o view args} {
    upvar #0 ${o}_pointdict d ${o}_items items ${o}_topitem above ${o}_known known \
        ${o}_unhighlighted undone ${o}_drawn drawn ${o}_fills fills ${o}_touched touched
    lassign $view c left top w h xmin xspan ymin yspan scale at
    set todo {}
    if {[info exists undone]} {
        set todo $undone
        unset undone
    }
    foreach key $args e [lrange $at [expr {[llength $at] - [llength $args]}] end] {
        lappend todo $key $e
    }
    if {![info exists above] || ![info exists d]} return
    foreach {key e} $todo {
        if {![dict exists $d $key]} continue
        set shown [place [dict get $d $key] $left $top $w $h $xmin $xspan $ymin $yspan $scale]
        lassign [item $o $key $e] item at
        if {$item ne ""} {
            # a record of the changes kept no longer than the drawing is
            if {$at ne "" && [info exists fills]} {
                lappend touched $at
                if {[llength $touched] > $drawn} {unset fills touched}
            }
            if {$shown} {
                $c coords $item {*}$box
                $c itemconfigure $item -fill $fill -state normal
            } else {
                $c itemconfigure $item -state hidden
            }
        } elseif {[dict size $d] > $known} {
            incr known
            if {$shown} {
                set item [$c create oval {*}$box -fill $fill -tags ${o}_points]
            } else {
                set item [$c create oval 0 0 0 0 -state hidden -tags ${o}_points]
            }
            $c raise $item $above
            set above $item
            dict set items $key $item
        } elseif {$shown} {
            $c delete ${o}_points
            walk $o $c $left $top $w $h $xmin $xspan $ymin $yspan $scale
            $c raise ${o}_outline
            $c raise ${o}_in
            $c raise ${o}_out
            return
        }
    }
}
