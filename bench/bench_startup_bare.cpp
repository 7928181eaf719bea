// The reference of bench_startup: a bare Qt Widgets program whose one window
// is a dialog like the program's first (the tenant choice: a grid of one
// row, OK, Abbrechen and four buttons beside), shown with exec(). It links
// only Qt Widgets and reads nothing.
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("BareDialog"));
    dialog.setWindowTitle(QStringLiteral("Mandant"));
    dialog.setMinimumSize(320, 260);
    auto* grid = new QTableView(&dialog);
    auto* model = new QStandardItemModel(1, 2, grid);
    model->setHorizontalHeaderLabels({QStringLiteral("Mandant"), QStringLiteral("Name")});
    model->setItem(0, 0, new QStandardItem(QStringLiteral("1")));
    model->setItem(0, 1, new QStandardItem(QStringLiteral("Mandant 1")));
    grid->setModel(model);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* side = new QVBoxLayout;
    for (const char* text : {"Neu", "Ändern", "Löschen", "Importieren"})
        side->addWidget(new QPushButton(QString::fromUtf8(text), &dialog));
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(grid);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
    bottom->addWidget(new QPushButton(QStringLiteral("Abbrechen"), &dialog));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(top);
    layout->addLayout(bottom);
    return dialog.exec();
}
