/*
 * Lets code written for grid columns drive an existing table or tree view. The constructor reads
 * the view's header into TGridColumn objects and tags them with their logical section in the
 * "Section" property; ColumnsChanged goes the other way and finds the section again by that tag.
 * Which hidden sections the user may bring back is stored in a property of the view itself, so the
 * list outlives a host and the next one made for the view reads it. Row queries start from the
 * view's current index and are mapped down through the proxies to the dataset.
 */
#include "platform/grid/ItemViewColumns.h"

#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace {

// The sections that the user switched off through this host; the view's
// other hidden sections are internal and not listed.
const char* const UserHiddenProperty = "kcUserHiddenSections";

// The model under the proxies, with an index of the view mapped down to it.
QAbstractItemModel* SourceModel(QAbstractItemModel* model, QModelIndex* index = nullptr)
{
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(model)) {
        // Mapped before the step down, because a proxy can map only an index of its own.
        if (index)
            *index = proxy->mapToSource(*index);
        model = proxy->sourceModel();
    }
    return model;
}

} // namespace

TItemViewColumns::TItemViewColumns(QAbstractItemView* view, QObject* parent) : QObject(parent), m_view(view)
{
    QAbstractItemModel* model = view->model();
    m_data = qobject_cast<TDataSetModel*>(SourceModel(model));
    QHeaderView* header = Header();
    if (!model || !header)
        return;
    // Read once here: sections put on the list after the host is made get no column in it.
    const QVariantList userHidden = view->property(UserHiddenProperty).toList();
    BeginUpdate();
    // In the order the user sees them.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // With sections 2 and 3 hidden and 3 on the list, section 2 is left out and section 3
        // becomes a column that is not visible.
        if (header->isSectionHidden(logical) && !userHidden.contains(logical))
            continue;
        QString fieldName;
        if (m_data) {
            QModelIndex index = model->index(0, logical);
            SourceModel(model, &index);
            // An empty model has no row 0 to map, so the logical number itself is then taken as
            // the source column.
            const int column = index.isValid() ? index.column() : logical;
            if (const TField* field = m_data->FieldAt(column))
                fieldName = field->FieldName;
        }
        TGridColumn* c = CreateColumn(view->objectName() + QString::number(logical), fieldName);
        c->setProperty("Section", logical);
        c->Caption = model->headerData(logical, Qt::Horizontal).toString();
        c->Width = header->sectionSize(logical);
        c->Visible = !header->isSectionHidden(logical);
    }
    EndUpdate();
}

QHeaderView* TItemViewColumns::Header() const
{
    if (auto* table = qobject_cast<QTableView*>(m_view))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<QTreeView*>(m_view))
        return tree->header();
    return nullptr;
}

TDataSet* TItemViewColumns::ColumnDataSet() const { return m_data ? m_data->DataSet() : nullptr; }

int TItemViewColumns::FocusedDataSetRow() const
{
    if (!m_view || !m_data)
        return -1;
    QModelIndex index = m_view->currentIndex();
    if (!index.isValid())
        return -1;
    // The row on the screen can differ from the dataset's under a sort proxy, hence the mapping.
    SourceModel(m_view->model(), &index);
    return index.row();
}

QString TItemViewColumns::FocusedText(const TGridColumn* column) const
{
    const QModelIndex index = m_view ? m_view->currentIndex() : QModelIndex();
    if (!index.isValid() || !column)
        return {};
    // Stays in the view's own model, so no mapping is needed and the text is the one displayed.
    return index.sibling(index.row(), column->property("Section").toInt()).data(Qt::DisplayRole).toString();
}

void TItemViewColumns::SetUserHiddenSections(QAbstractItemView* view, const QList<int>& sections)
{
    QVariantList list;
    for (int section : sections)
        list << section;
    // This replaces the earlier list and hides nothing: the caller hides the sections in the
    // header itself.
    view->setProperty(UserHiddenProperty, list);
}

bool TItemViewColumns::Editing() const
{
    return m_view && m_view->editTriggers() != QAbstractItemView::NoEditTriggers;
}

void TItemViewColumns::ApplyBestFit()
{
    QHeaderView* header = Header();
    if (!header)
        return;
    for (TGridColumn* c : Columns()) {
        const int section = c->property("Section").toInt();
        if (auto* table = qobject_cast<QTableView*>(m_view))
            table->resizeColumnToContents(section);
        else if (auto* tree = qobject_cast<QTreeView*>(m_view))
            tree->resizeColumnToContents(section);
        // Read back from the header, which bounds a section's size by its own minimum and maximum.
        c->Width = header->sectionSize(section);
    }
}

void TItemViewColumns::ColumnsChanged()
{
    QHeaderView* header = Header();
    if (!header)
        return;
    QVariantList userHidden = m_view->property(UserHiddenProperty).toList();
    // The listed columns keep the places they had among all sections.
    QList<int> places;
    for (const TGridColumn* c : Columns())
        places << header->visualIndex(c->property("Section").toInt());
    // With internal sections at places 0 and 2, the columns own places 1, 3 and 4; the column with
    // Index 0 goes to 1, the next to 3, the last to 4.
    std::sort(places.begin(), places.end());
    for (const TGridColumn* c : Columns()) {
        const int section = c->property("Section").toInt();
        header->setSectionHidden(section, !c->Visible);
        userHidden.removeAll(section);
        if (!c->Visible)
            userHidden << section;
        // Stretched sections keep their share of the width.
        if (c->Visible && header->sectionResizeMode(section) == QHeaderView::Interactive)
            header->resizeSection(section, c->Width);
        // Looked up anew on each pass, since an earlier move may have shifted this section.
        const int from = header->visualIndex(section);
        const int to = places.value(c->Index(), from);
        if (from != to)
            header->moveSection(from, to);
    }
    // Without this a host made later would take a column hidden here for an internal section and
    // not list it.
    m_view->setProperty(UserHiddenProperty, userHidden);
}
