# The properties dialog of [quarn.plotter], installed in Pd's GUI once when
# the plug-in is loaded. Every line after this header is sent to the GUI as
# it stands, one line per call; the header itself stays here.
#
# qplot_properties ID WIDTH HEIGHT OUTLINE LATCH SEND RECEIVE HOVER opens
# the dialog ID (a window path from the host's dialog stub) with the values
# given. OK sends "ID ok W H O L S R HOVER" and then "ID cancel", Cancel and
# the close box only "ID cancel"; the host closes the window on "cancel".
if {[catch {pd}]} {
    proc pd {args} {pdsend [join $args " "]}
}
# The dialog's seven fields, in the order of the reply, each kept in the
# global variable var_FIELD_ID (ID without its leading dot).
namespace eval ::qplot {
    variable dialog_fields {width height outline latch snd rcv hover}
}
# The GUI's socket writes a newline as a carriage return and a newline,
# which would end the word; a line break goes as an escaped carriage return
# instead, which the plug-in refuses in a name, as it refuses a tab.
proc ::qplot::reply_word {value} {
    set word [string map {"$" {\$} " " {\ } "\t" "\\\t" "\r" "\\\r" "\n" "\\\r" ";" "" "," "" "\\" "" "\{" "" "\}" ""} [string trim $value]]
    if {$word eq ""} {return empty}
    return $word
}
proc ::qplot::dialog_var {id field} {
    return var_${field}_[string trimleft $id .]
}
# The fields live as long as the dialog's window, however it closes (OK,
# Cancel, the close box, or the host closing it with its box). The window's
# Destroy binding also fires for each of its widgets as they go with it.
proc ::qplot::dialog_gone {id} {
    variable dialog_fields
    if {[winfo exists $id]} return
    foreach field $dialog_fields {unset -nocomplain ::[dialog_var $id $field]}
}
# A row of the dialog in frame f: two labelled entries, f.A and f.B, their
# labels f.lA and f.lB.
proc ::qplot::dialog_entries {f a atext avar b btext bvar} {
    frame $f
    pack $f -side top
    label $f.l$a -text $atext
    entry $f.$a -textvariable $avar -width 12
    label $f.l$b -text $btext
    entry $f.$b -textvariable $bvar -width 12
    pack $f.l$a $f.$a $f.l$b $f.$b -side left
}
proc qplot_ok {id} {
    set words {}
    foreach field $::qplot::dialog_fields {
        lappend words [::qplot::reply_word [concat [set ::[::qplot::dialog_var $id $field]]]]
    }
    pd [concat $id ok {*}$words \;]
    qplot_cancel $id
}
proc qplot_cancel {id} {
    set cmd [concat $id cancel \;]
    pd $cmd
}
proc qplot_properties {id width height outline latch snd rcv hover} {
    # the names come as their own text, dollars unexpanded
    foreach field $::qplot::dialog_fields {
        set var_$field [::qplot::dialog_var $id $field]
        set ::[set var_$field] [set $field]
    }

    toplevel $id
    wm title $id {[quarn.plotter] Properties}
    wm protocol $id WM_DELETE_WINDOW [concat qplot_cancel $id]
    bind $id <Destroy> [list ::qplot::dialog_gone $id]

    ::qplot::dialog_entries $id.size w "Width:" $var_width h "Height:" $var_height

    frame $id.tics
    pack $id.tics -side top
    label $id.tics.loutline -text "Outline:"
    checkbutton $id.tics.outline -variable $var_outline 
    label $id.tics.llatch -text "                Latch Mode:"
    checkbutton $id.tics.latch -variable $var_latch 
    label $id.tics.lhover -text "        Hover:"
    checkbutton $id.tics.hover -variable $var_hover
    pack $id.tics.loutline $id.tics.outline $id.tics.llatch $id.tics.latch -side left
    pack $id.tics.lhover $id.tics.hover -side left

    ::qplot::dialog_entries $id.snd_rcv snd "Send symbol:" $var_snd rcv "Receive symbol:" $var_rcv

    frame $id.buttonframe
    pack $id.buttonframe -side bottom -fill x -pady 2m
    button $id.buttonframe.cancel -text {Cancel} -command "qplot_cancel $id"
    button $id.buttonframe.ok -text {OK} -command "qplot_ok $id"
    pack $id.buttonframe.cancel -side left -expand 1
    pack $id.buttonframe.ok -side left -expand 1
}
