# The GUI's side of drawing a plotter's points.
namespace eval ::qplot {}
