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

class QAccessibleEvent;
// The program's update handler passes on to the desktop only the events
// this lets through, changed as it says: a view's focus and selection
// events (numbered the Qt way: every column of the model, a header row and
// a row header column counted) renumbered onto the cells shown; none of a
// view the keyboard never reaches (a grid's fixed columns, painted over the
// grid that tells the same cells).
bool ItemViewEventForReaders(QAccessibleEvent* event);
