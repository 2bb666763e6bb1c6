#include "record/MeasurementGrid.h"

#include "record/MeasurementGridView.h"
#include "record/MeasurementTable.h"
#include "record/MeasurementTableModel.h"
#include "widgets/WidgetFactory.h"

#include <QAbstractItemModel>
#include <QHeaderView>

namespace MeasurementGrid {

MeasurementGridView* create(QWidget* parent)
{
    using namespace WidgetFactory;
    // The view is read-only, selects one whole row and leaves Tab to move on to the record bar.
    auto* grid = placed(new MeasurementGridView(parent), "DBGrid1", QRect(0, 186, 337, 363));
    grid->setFont(pixelFont(QStringLiteral("Arial"), 12));

    QHeaderView* titles = grid->horizontalHeader();
    titles->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    titles->setDefaultAlignment(Qt::AlignCenter);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setHighlightSections(false);
    return grid;
}

void show(MeasurementGridView* view, MeasurementTable* table)
{
    auto* model = new MeasurementTableModel(table, table);
    model->setObjectName(QStringLiteral("Data1"));
    view->setModel(model);
    applyColumnWidths(view);
    followCurrentRow(view, table);
}

void applyColumnWidths(MeasurementGridView* view)
{
    constexpr int kWidths[] = {106, 74, 80, 49};
    for (int column = 0; column < 4; ++column)
        view->setColumnWidth(column, kWidths[column]);
}

void followCurrentRow(MeasurementGridView* view, const MeasurementTable* table)
{
    // The model may show a new row a little after the table made it current, so follow on
    // both signals.
    auto follow = [view, table] {
        const int row = table->currentRow();
        const QAbstractItemModel* model = view->model();
        if (!model || row < 0 || row >= model->rowCount())
            return;
        view->selectRow(row);
        view->scrollTo(model->index(row, 0));
    };
    QObject::connect(table, &MeasurementTable::currentRowChanged, view, follow);
    if (QAbstractItemModel* model = view->model())
        QObject::connect(model, &QAbstractItemModel::rowsInserted, view, follow);
}

}  // namespace MeasurementGrid
