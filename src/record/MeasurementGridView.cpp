/*
 * Shows a model as fixed-height rows, and keeps no state per row. The vertical scroll bar's value
 * is the top row number. The horizontal bar counts pixels and is copied into the header's offset.
 * updateGeometries, guarded against re-entry, sizes both ranges from the row count and the header
 * length. paintEvent draws only the dirty rows on screen, through the delegate, and then the grid
 * lines. Header changes and model row signals, including rowsRemoved through a stored connection,
 * re-run the layout and repaint.
 */
#include "record/MeasurementGridView.h"

#include <QCursor>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

MeasurementGridView::MeasurementGridView(QWidget* parent)
    : QAbstractItemView(parent), m_header(new QHeaderView(Qt::Horizontal, this))
{
    // Read-only, with one whole row selected at a time.
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    m_header->setSectionsClickable(true);  // titles look pressed under the mouse, as in a table view

    // Any change to the header's sections moves cells and changes the horizontal range, so the
    // view lays out and repaints.
    auto relayOut = [this] {
        updateGeometries();
        viewport()->update();
    };
    connect(m_header, &QHeaderView::sectionResized, this, relayOut);
    connect(m_header, &QHeaderView::sectionMoved, this, relayOut);
    connect(m_header, &QHeaderView::sectionCountChanged, this, relayOut);
    // The header's own size can change the height of the titles, which updateGeometries turns into
    // the top margin.
    connect(m_header, &QHeaderView::geometriesChanged, this, &MeasurementGridView::updateGeometries);
}

MeasurementGridView::~MeasurementGridView()
{
    // The header outlives this part of the view: hidden as the widget goes, it would still call
    // back into a grid that is no longer there.
    m_header->disconnect(this);
}

void MeasurementGridView::setModel(QAbstractItemModel* model)
{
    // Setting the same model again changes nothing, which keeps the rowsRemoved connection single.
    if (model == this->model())
        return;
    // The old model's rowsRemoved connection is dropped first, so a replaced model no longer lays
    // this view out.
    disconnect(m_rowsRemoved);
    QAbstractItemView::setModel(model);
    // The header takes the same model, so its sections follow the model's columns.
    m_header->setModel(model);
    if (model)
        m_rowsRemoved = connect(model, &QAbstractItemModel::rowsRemoved, this, &MeasurementGridView::onRowsRemoved);
    updateGeometries();
}

void MeasurementGridView::setColumnWidth(int column, int width)
{
    m_header->resizeSection(column, width);
}

int MeasurementGridView::columnWidth(int column) const
{
    return m_header->sectionSize(column);
}

void MeasurementGridView::setShowGrid(bool show)
{
    m_showGrid = show;
    viewport()->update();
}

void MeasurementGridView::selectRow(int row)
{
    if (!selectionModel() || row < 0 || row >= rowCount())
        return;
    // This is the logical column at x 0, the leftmost one shown, or 0 when logicalIndexAt finds no
    // section and returns -1.
    const QModelIndex index = model()->index(row, std::max(0, m_header->logicalIndexAt(0)), rootIndex());
    // NoUpdate moves the current index without touching the selection; the select call then
    // replaces any selection with the whole row.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int MeasurementGridView::topRow() const
{
    return verticalScrollBar()->value();
}

int MeasurementGridView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int MeasurementGridView::wholeRowsIn(int height)
{
    // For example, a height of 100 gives 5 rows (90 px), and a height of 10 still gives 1.
    return std::max(1, height / kRowHeight);
}

std::pair<int, int> MeasurementGridView::visibleRows() const
{
    const int first = topRow();
    // This rounds up, so a partly shown bottom row counts. With a 100 px viewport and top row 20,
    // 100 rows give {20, 25}, 22 rows give {20, 21}, and 0 rows give {0, -1}.
    const int partlyShown = (viewport()->height() + kRowHeight - 1) / kRowHeight;
    return {first, std::min(rowCount(), first + partlyShown) - 1};
}

int MeasurementGridView::rowTop(int row) const
{
    // Rows above the top row get a negative y.
    return (row - topRow()) * kRowHeight;
}

QModelIndex MeasurementGridView::indexAt(const QPoint& point) const
{
    if (point.y() < 0)
        return {};
    // For example, with top row 20, y 40 falls in row 20 + 40/18 = 22.
    const int row = topRow() + point.y() / kRowHeight;
    const int column = m_header->logicalIndexAt(point.x());
    // logicalIndexAt gives -1 past the last section, so clicks there hit nothing.
    if (row >= rowCount() || column < 0)
        return {};
    return model()->index(row, column, rootIndex());
}

QRect MeasurementGridView::visualRect(const QModelIndex& index) const
{
    // Only indexes of this model that sit directly under the root index have a place.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return {};
    // The grid lines take the last pixel column and row of each cell, as in a table view.
    const int line = m_showGrid ? 1 : 0;
    // sectionViewportPosition already subtracts the horizontal offset.
    return QRect(m_header->sectionViewportPosition(index.column()), rowTop(index.row()),
                 m_header->sectionSize(index.column()) - line, kRowHeight - line);
}

void MeasurementGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return;
    const int row = index.row();
    // For EnsureVisible with top 10, 5 whole rows shown and row 17, top becomes 13, so rows 13 to
    // 17 are shown. setValue clamps to the bar's range, so a negative top from PositionAtBottom
    // near the start becomes 0.
    const int shown = wholeRowsIn(viewport()->height());
    int top = topRow();
    switch (hint) {
    case EnsureVisible:
        if (row < top)
            top = row;
        else if (row >= top + shown)
            top = row - shown + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - shown + 1;
        break;
    case PositionAtCenter:
        top = row - shown / 2;
        break;
    }
    verticalScrollBar()->setValue(top);

    // These are content pixels, the same measure as the horizontal bar's value.
    const int left = m_header->sectionPosition(index.column());
    const int right = left + m_header->sectionSize(index.column());
    QScrollBar* across = horizontalScrollBar();
    if (left < across->value())
        across->setValue(left);
    else if (right > across->value() + viewport()->width())
        across->setValue(std::min(left, right - viewport()->width()));
}

void MeasurementGridView::reset()
{
    QAbstractItemView::reset();
    // After the base reset, the scroll ranges are sized again for the model's new row count.
    updateGeometries();
    viewport()->update();
}

QModelIndex MeasurementGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const int rows = rowCount();
    const int columns = model() ? model()->columnCount(rootIndex()) : 0;
    // An empty model or one with no columns has nowhere to move, so an invalid index is returned.
    if (rows <= 0 || columns <= 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(topRow(), 0, rootIndex());

    int row = current.row();
    int column = current.column();
    // A page is the number of whole rows shown; for example, 100 px gives 5.
    const int page = wholeRowsIn(viewport()->height());
    const bool toTheEdge = modifiers & Qt::ControlModifier;
    switch (cursorAction) {
    case MoveUp:
        --row;
        break;
    case MoveDown:
        ++row;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveLeft:
    case MovePrevious:
        --column;
        break;
    case MoveRight:
    case MoveNext:
        ++column;
        break;
    // Home and End go to the first and last field of the row, and with Ctrl to the first and
    // last row as well.
    case MoveHome:
        column = 0;
        if (toTheEdge)
            row = 0;
        break;
    case MoveEnd:
        column = columns - 1;
        if (toTheEdge)
            row = rows - 1;
        break;
    }
    // Clamping keeps every move inside the table, so Up on row 0 stays on row 0. Columns here are
    // logical indexes, not visual ones.
    return model()->index(std::clamp(row, 0, rows - 1), std::clamp(column, 0, columns - 1), rootIndex());
}

int MeasurementGridView::horizontalOffset() const
{
    return m_header->offset();
}

int MeasurementGridView::verticalOffset() const
{
    // The row count from the scroll bar is turned into pixels.
    return topRow() * kRowHeight;
}

bool MeasurementGridView::isIndexHidden(const QModelIndex& index) const
{
    return m_header->isSectionHidden(index.column());
}

void MeasurementGridView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    // The rectangle is normalized so an upward drag works. Both corners must fall on cells, or
    // nothing is selected.
    const QRect area = rect.normalized();
    const QModelIndex topLeft = indexAt(area.topLeft());
    const QModelIndex bottomRight = indexAt(area.bottomRight());
    if (!selectionModel() || !topLeft.isValid() || !bottomRight.isValid())
        return;
    selectionModel()->select(QItemSelection(topLeft, bottomRight), command);
}

QRegion MeasurementGridView::visualRegionForSelection(const QItemSelection& selection) const
{
    // Only rows on screen add to the region, clipped to the visible range.
    const auto [firstShown, lastShown] = visibleRows();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex())
            continue;
        const int top = std::max(range.top(), firstShown);
        const int bottom = std::min(range.bottom(), lastShown);
        if (top > bottom)
            continue;
        for (int column = range.left(); column <= range.right(); ++column) {
            if (!m_header->isSectionHidden(column))
                region += QRect(m_header->sectionViewportPosition(column), rowTop(top), m_header->sectionSize(column),
                                (bottom - top + 1) * kRowHeight);
        }
    }
    return region;
}

void MeasurementGridView::updateGeometries()
{
    // Setting the margins resizes the viewport, which lays out again.
    if (m_layingOut)
        return;
    m_layingOut = true;

    // The title height is 0 when the header is hidden.
    const int titleHeight =
        m_header->isHidden() ? 0 : std::max(m_header->minimumHeight(), m_header->sizeHint().height());
    setViewportMargins(0, titleHeight, 0, 0);
    const QRect shown = viewport()->geometry();
    // The header sits in the top margin, straight above the viewport.
    m_header->setGeometry(shown.left(), shown.top() - titleHeight, shown.width(), titleHeight);

    // Where everything fits without scroll bars, size the ranges for the viewport without them.
    QSize size = viewport()->size();
    const QSize largest = maximumViewportSize();
    const int width = m_header->length();
    const int rows = rowCount();
    // The product is taken in 64 bits so a huge row count cannot overflow int.
    if (largest.width() >= width && int64_t(largest.height()) >= int64_t(rows) * kRowHeight)
        size = largest;

    // For example, a 100 px viewport with 30 rows gives a page of 5 and a range of 0 to 25; at 25,
    // rows 25 to 29 are shown.
    const int wholeRows = wholeRowsIn(size.height());
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(wholeRows);
    verticalScrollBar()->setRange(0, std::max(0, rows - wholeRows));

    // Across, the view scrolls by pixels; an arrow step goes as far as a row's height.
    horizontalScrollBar()->setSingleStep(kRowHeight);
    horizontalScrollBar()->setPageStep(size.width());
    horizontalScrollBar()->setRange(0, std::max(0, width - size.width()));
    // The bar's value may have been clamped by the new range, so the header takes it afresh.
    m_header->setOffset(horizontalScrollBar()->value());

    // The flag is cleared before the base call, so later layouts run again.
    m_layingOut = false;
    QAbstractItemView::updateGeometries();
}

void MeasurementGridView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    const auto [firstShown, lastShown] = visibleRows();
    // The dirty rectangle is turned into rows and clipped to the visible ones. With top row 10,
    // dirty y 36 to 53 gives row 10 + 36/18 = 12 to 10 + 53/18 = 12.
    const int firstRow = std::max(firstShown, topRow() + std::max(0, dirty.top()) / kRowHeight);
    const int lastRow = std::min(lastShown, topRow() + std::max(0, dirty.bottom()) / kRowHeight);
    const int columns = m_header->count();
    if (columns == 0 || firstRow > lastRow)
        return;
    int firstColumn = m_header->visualIndexAt(dirty.left());
    int lastColumn = m_header->visualIndexAt(dirty.right());
    // visualIndexAt gives -1 outside the sections, so such a left edge starts at the first column
    // and such a right edge ends at the last.
    firstColumn = firstColumn < 0 ? 0 : firstColumn;
    lastColumn = lastColumn < 0 ? columns - 1 : lastColumn;

    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() || viewport()->hasFocus();
    // The hovered cell is worked out once per paint, from the cursor's position.
    const QModelIndex hovered =
        viewport()->underMouse() ? indexAt(viewport()->mapFromGlobal(QCursor::pos())) : QModelIndex();

    for (int row = firstRow; row <= lastRow; ++row) {
        for (int visual = firstColumn; visual <= lastColumn; ++visual) {
            const int column = m_header->logicalIndex(visual);
            if (m_header->isSectionHidden(column))
                continue;
            const QModelIndex index = model()->index(row, column, rootIndex());
            QStyleOptionViewItem option = base;
            option.rect = visualRect(index);
            if (selectionModel() && selectionModel()->isSelected(index))
                option.state |= QStyle::State_Selected;
            if (index == hovered)
                option.state |= QStyle::State_MouseOver;
            // A cell whose item lacks ItemIsEnabled is drawn disabled, but only when the view
            // itself is enabled.
            if (option.state & QStyle::State_Enabled) {
                const bool enabled = model()->flags(index) & Qt::ItemIsEnabled;
                if (!enabled)
                    option.state &= ~QStyle::State_Enabled;
                option.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
            }
            if (index == current && focused)
                option.state |= QStyle::State_HasFocus;
            // The row's background is drawn first, then the delegate draws the cell over it.
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
    if (m_showGrid)
        paintGrid(painter, dirty, {firstRow, lastRow});
}

void MeasurementGridView::paintGrid(QPainter& painter, const QRect& area, std::pair<int, int> rows) const
{
    // The lines reach no further than the last row and the last column.
    QRect lined = area;
    // The right limit is the header length less the offset, in viewport pixels.
    lined.setBottom(std::min(area.bottom(), rowTop(rows.second) + kRowHeight - 1));
    lined.setRight(std::min(area.right(), m_header->length() - m_header->offset() - 1));

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The style hint returns the colour as an int, which is read as a QRgb.
    const int colour = style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this);
    painter.setPen(QPen(QColor::fromRgba(static_cast<QRgb>(colour)), 1));
    for (int row = rows.first; row <= rows.second; ++row) {
        const int y = rowTop(row) + kRowHeight - 1;
        painter.drawLine(lined.left(), y, lined.right(), y);
    }
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        if (m_header->isSectionHidden(column))
            continue;
        // x is the last pixel column of the section, the one visualRect left out.
        const int x = m_header->sectionViewportPosition(column) + m_header->sectionSize(column) - 1;
        if (x >= lined.left() && x <= lined.right())
            painter.drawLine(x, lined.top(), x, lined.bottom());
    }
}

void MeasurementGridView::scrollContentsBy(int dx, int dy)
{
    // The header follows the bar's value in pixels, since dx alone does not give it.
    if (dx)
        m_header->setOffset(horizontalScrollBar()->value());
    // The vertical scroll bar counts rows.
    const int64_t pixels = int64_t(dy) * kRowHeight;
    // A jump of a viewport or more repaints everything instead of moving pixels. For example, dy 6
    // in a 100 px viewport is 108 px, so the whole viewport is redrawn.
    if (std::abs(pixels) >= viewport()->height()) {
        viewport()->update();
        return;
    }
    // Pending dirty areas move with the pixels, so they are still repainted in the right place.
    scrollDirtyRegion(dx, int(pixels));
    viewport()->scroll(dx, int(pixels));
}

void MeasurementGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                      const QList<int>& roles)
{
    Q_UNUSED(roles);
    // Only changes under the root index concern this view; the range is judged by topLeft's
    // parent.
    if (!topLeft.isValid() || topLeft.parent() != rootIndex())
        return;
    const auto [firstShown, lastShown] = visibleRows();
    const int top = std::max(topLeft.row(), firstShown);
    const int bottom = std::min(bottomRight.row(), lastShown);
    // Only the changed rows on screen are repainted, across the viewport's full width.
    if (top <= bottom)
        viewport()->update(QRect(0, rowTop(top), viewport()->width(), (bottom - top + 1) * kRowHeight));
}

void MeasurementGridView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    // The base call comes first so its own handling of inserted rows is kept.
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex())
        return;
    updateGeometries();
    // Rows added below the screen need only the new scroll range, not a repaint.
    if (start <= visibleRows().second)
        viewport()->update();
}

void MeasurementGridView::onRowsRemoved(const QModelIndex& parent)
{
    // Rows removed under any other parent do not change this view's rows.
    if (parent != rootIndex())
        return;
    updateGeometries();
    viewport()->update();
}
