#pragma once
// The pictures of the window style's shared image lists, drawn by the
// program: check boxes, state dots, the ways of a contact, rating stars and
// the drop-down arrow of menu buttons.
#include <QList>
#include <QPixmap>

namespace Layout {

// 16 x 16: 0 an empty box, 1 a ticked box.
QList<QPixmap> CheckPictures();
// 16 x 16 dots: 0 open, 1 sent, 2 cancelled, 3 returned.
QList<QPixmap> TypePictures();
// 16 x 16: the nine ways of a contact, 0 to 8.
QList<QPixmap> WayPictures();
// 57 x 12: 0 to 5 rating stars.
QList<QPixmap> StarPictures();
// 22 x 7: the drop-down arrow on the transparent colour clFuchsia.
QList<QPixmap> MenuButtonPictures();
// Mail flags: unread (0) and read (1); the deletion mark (0) and none (1);
// nothing, answered, forwarded, both; the priorities 2, 1, 0, -1, -2.
QList<QPixmap> MailPictures();
QList<QPixmap> MailDeletePictures();
QList<QPixmap> MailEditPictures();
QList<QPixmap> PriorityPictures();
// 16 x 16: the kind of an offer or invoice, 0 a sale (an arrow out), 1 a
// purchase (an arrow in); the states, dots 0 green, 1 red, 2 yellow, 3 grey.
QList<QPixmap> InvoiceKindPictures();
QList<QPixmap> InvoiceStatusPictures();
// 16 x 16 node pictures of the trees: 0 a folder (a node that groups), 1 a
// sheet (a node at the end of the tree).
QList<QPixmap> TreePictures();

} // namespace Layout
