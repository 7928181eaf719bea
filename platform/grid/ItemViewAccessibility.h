#pragma once
// What a screen reader learns of a table or tree view is what the view
// shows: its shown columns in their order on the screen (a hidden column is
// not there at all, neither its header nor its cells), the header row while
// it is shown, the rows the view lets be seen (the nodes of expanded
// parents, no hidden row), each cell by the text it shows, and a cell with
// a check box as checked or not. Every table and tree view of the program
// reads so (the grids, the tree lists, the plain views of the filters and
// dialogs), and the focus and selection the views report name the same
// cells. Installed once, after the application object exists.
void InstallItemViewAccessibility();
