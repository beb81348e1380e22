/*
 * Builds a window from a copy of the caller's data: one tab with the chart and one with the same
 * numbers as a table, or a lone label when there are no points. The labels fix the number of
 * points, and bar values, line values and tool tips are read at the same index. Hovering a bar or
 * the line sets the hovered point, which the tool tip code reads. The context menu draws the chart
 * view into a picture, for the clipboard or, as PNG bytes, for the caller's callback.
 */
#include "platform/window/chart_window.h"

#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "platform/window/menu.h"
#include "platform/window/ui_thread.h"
#include "platform/window/window_internal.h"

namespace {

constexpr UINT kCopyPicture = 1;
constexpr UINT kSavePicture = 2;
// Beyond this many points the x axis names only every n-th, so labels stay readable.
constexpr int kMostAxisLabels = 16;
// Beyond this many points the line's points are not marked: the marks would
// merge into a thick line, and each one costs drawing time.
constexpr int kMostMarkedPoints = 60;

class TrendChartWindow : public QWidget {
public:
    TrendChartWindow(QWidget* owner, const TrendChart& chart);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QChart* BuildChart();
    QTableWidget* BuildTable();
    void FitScreen();
    void PointHovered(bool on, int point);
    void ShowTooltip();
    QPixmap Picture() { return m_view ? m_view->grab() : grab(); }
    void SavePicture();

    // A copy, since the window outlives the call that opened it. Whatever savePicture captures
    // must live as long as the window, because the user may export at any time.
    TrendChart m_data;
    QFont m_font;
    // Stays null when there are no points; the menu and the event filter test it.
    QChartView* m_view = nullptr;
    int m_hoveredPoint = -1;  // the point whose bar or line point the mouse is on, if any
};

TrendChartWindow::TrendChartWindow(QWidget* owner, const TrendChart& chart)
    : QWidget(owner, Qt::Window), m_data(chart)
{
    setObjectName("trend_chart");
    // Nobody keeps a pointer to the window, so closing it has to free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ToQt(m_data.windowTitle));
    m_font = QFont(ToQt(m_data.faceName), m_data.pointSize);
    setFont(m_font);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ToQColor(m_data.background));
    colours.setColor(QPalette::WindowText, ToQColor(m_data.text));
    setPalette(colours);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_data.labels.empty()) {
        auto* empty = new QLabel(ToQt(m_data.emptyText), this);
        empty->setObjectName("trend_chart_empty");
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty);
    } else {
        auto* pages = new QTabWidget(this);
        // The tabs and the table in the desktop's colours: the window's own
        // light-on-dark text would vanish on the tabs.
        // Each role is set, or the tabs would inherit the window's.
        QPalette desktop = QGuiApplication::palette();
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
              QPalette::Button, QPalette::ButtonText, QPalette::Highlight,
              QPalette::HighlightedText}) {
            // Setting a colour to itself still has an effect: it marks the role as set in this
            // palette, and Qt takes only unmarked roles from the parent.
            desktop.setColor(role, desktop.color(role));
        }
        pages->setPalette(desktop);
        m_view = new QChartView(BuildChart(), pages);
        m_view->setRenderHint(QPainter::Antialiasing);
        m_view->setBackgroundBrush(ToQColor(m_data.background));
        // A picture says nothing to a screen reader: its name and where its numbers are.
        m_view->setAccessibleName(ToQt(m_data.title));
        m_view->setAccessibleDescription("The chart's numbers are on the page Table.");
        // When the mouse comes to rest the view asks its items for their tool tips and,
        // since Qt Charts' items have none, hides any tip shown: the point's numbers
        // would vanish a moment after they appeared.
        m_view->viewport()->installEventFilter(this);
        pages->addTab(m_view, "&Chart");
        pages->addTab(BuildTable(), "&Table");
        layout->addWidget(pages);
    }
    // A plain QWidget, unlike a QDialog, doesn't close on Escape by itself.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    FitScreen();
}

// One row per point: the label, a column for each set of bars, then the percentage, so two sets of
// bars give four columns. Each `values` and `line` must be as long as `labels`, since they are
// indexed by the label's position without a check.
QTableWidget* TrendChartWindow::BuildTable()
{
    QStringList headings{ToQt(m_data.pointHeading)};
    for (const TrendChart::Bars& bars : m_data.bars) headings << ToQt(bars.name);
    headings << ToQt(m_data.lineName) + " %";
    const int points = static_cast<int>(m_data.labels.size());
    auto* table = new QTableWidget(points, static_cast<int>(headings.size()), this);
    table->setObjectName("trend_chart_table");
    table->setAccessibleName(ToQt(m_data.title));
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab then leaves the table for the next control instead of walking through its cells.
    table->setTabKeyNavigation(false);
    const auto cell = [&](int row, int column, const QString& text, Qt::Alignment alignment) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(alignment | Qt::AlignVCenter);
        table->setItem(row, column, item);
    };
    for (int point = 0; point < points; ++point) {
        const auto at = static_cast<size_t>(point);
        cell(point, 0, ToQt(m_data.labels[at]), Qt::AlignLeft);
        int column = 1;
        for (const TrendChart::Bars& bars : m_data.bars)
            cell(point, column++, QString::number(bars.values[at]), Qt::AlignRight);
        cell(point, column, QString::number(m_data.line[at], 'f', 1), Qt::AlignRight);
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

void TrendChartWindow::FitScreen()
{
    // The chart's own size, or less on a small or strongly scaled screen: the
    // window and its caption bar stay on the screen.
    QSize size(820, 520);
    if (const QScreen* shown = parentWidget() ? parentWidget()->screen() : screen()) {
        const QRect free = shown->availableGeometry();
        // The caption bar isn't part of the widget's size, so two text lines are set aside for it.
        // With 500 pixels free and a font 20 high, the window gets 460 instead of 520.
        const int caption = 2 * fontMetrics().height();
        size = size.boundedTo(QSize(free.width(), free.height() - caption));
    }
    resize(size);
}

// The chart is returned without a parent; the QChartView it is passed to takes ownership, and the
// chart in turn owns the axes and series added to it.
QChart* TrendChartWindow::BuildChart()
{
    const QColor text = ToQColor(m_data.text);
    const int points = static_cast<int>(m_data.labels.size());
    auto* chart = new QChart;
    chart->setTitle(ToQt(m_data.title));
    chart->setTitleFont(m_font);
    chart->setTitleBrush(text);
    chart->setBackgroundBrush(ToQColor(m_data.background));
    chart->legend()->setFont(m_font);
    chart->legend()->setLabelColor(text);
    chart->legend()->setAlignment(Qt::AlignBottom);

    // Points sit at 0 .. n-1; the axis is a value axis so that it can name only
    // some of them when there are many.
    auto* xAxis = new QCategoryAxis;
    xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Rounded up, so that at most kMostAxisLabels names appear: 16 points give a step of 1, 17
    // give 2 (nine names), 40 give 3 (fourteen names).
    const int every = std::max(1, (points + kMostAxisLabels - 1) / kMostAxisLabels);
    for (int i = 0; i < points; i += every)
        xAxis->append(ToQt(m_data.labels[static_cast<size_t>(i)]), i);
    // Half a step of room on each side, or the first and last groups of bars would be cut in half.
    // Three points span -0.5 to 2.5.
    xAxis->setRange(-0.5, points - 0.5);
    xAxis->setLabelsAngle(points > 4 ? -90 : 0);
    auto* countAxis = new QValueAxis;
    countAxis->setTitleText(ToQt(m_data.countAxisTitle));
    countAxis->setLabelFormat("%d");
    auto* percentAxis = new QValueAxis;
    percentAxis->setRange(0, 100);
    // Six ticks fall on 0, 20, 40, 60, 80 and 100.
    percentAxis->setTickCount(6);
    percentAxis->setLabelFormat("%d %%");
    percentAxis->setTitleText(ToQt(m_data.lineName));
    for (QAbstractAxis* axis :
         {static_cast<QAbstractAxis*>(xAxis), static_cast<QAbstractAxis*>(countAxis),
          static_cast<QAbstractAxis*>(percentAxis)}) {
        axis->setLabelsFont(m_font);
        axis->setTitleFont(m_font);
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        axis->setGridLineColor(QColor(96, 110, 130));
    }
    // Axes go into the chart before a series is attached to them, and each series is added before
    // its attachAxis calls; Qt refuses to attach what the chart doesn't hold yet.
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(countAxis, Qt::AlignLeft);
    chart->addAxis(percentAxis, Qt::AlignRight);

    auto* bars = new QBarSeries;
    // Starts at 1 so that the axis keeps a height when every count is 0.
    int highest = 1;
    for (const TrendChart::Bars& each : m_data.bars) {
        auto* set = new QBarSet(ToQt(each.name));
        set->setColor(ToQColor(each.colour));
        set->setPen(Qt::NoPen);  // a border in the bar's own colour adds only drawing time
        QList<qreal> values;
        values.reserve(points);
        for (const int value : each.values) {
            values.append(value);
            highest = std::max(highest, value);
        }
        set->append(values);
        // The signal's index is the bar's place in its set, which is the point number PointHovered
        // expects.
        connect(set, &QBarSet::hovered, this, &TrendChartWindow::PointHovered);
        bars->append(set);
    }
    chart->addSeries(bars);
    bars->attachAxis(xAxis);
    bars->attachAxis(countAxis);
    // The range must be set first: applyNiceNumbers rounds the existing range outwards to even
    // steps, so the highest bar still fits.
    countAxis->setRange(0, highest);
    countAxis->applyNiceNumbers();

    auto* line = new QLineSeries;
    line->setName(ToQt(m_data.lineName));
    line->setPen(QPen(ToQColor(m_data.lineColour), 2.5));
    line->setPointsVisible(points <= kMostMarkedPoints);
    QList<QPointF> skill;
    skill.reserve(points);
    for (int i = 0; i < points; ++i)
        skill.append({static_cast<double>(i), m_data.line[static_cast<size_t>(i)]});
    line->append(skill);
    // A line reports a chart position instead of an index. Points sit at whole x values, so
    // rounding finds the nearest: 2.7 becomes point 3.
    connect(line, &QLineSeries::hovered, this, [this](const QPointF& at, bool on) {
        PointHovered(on, static_cast<int>(std::lround(at.x())));
    });
    chart->addSeries(line);
    line->attachAxis(xAxis);
    line->attachAxis(percentAxis);

    auto* mark = new QLineSeries;
    mark->setName(QString("%1 %").arg(m_data.markedPercent));
    mark->setPen(QPen(text, 1, Qt::DashLine));
    // Two ends are enough for a level line, and they reach the edges of the x range rather than
    // the first and last point.
    mark->append(-0.5, m_data.markedPercent);
    mark->append(points - 0.5, m_data.markedPercent);
    chart->addSeries(mark);
    mark->attachAxis(xAxis);
    mark->attachAxis(percentAxis);
    return chart;
}

// Leaving clears the tip only if it names the point still held. If the mouse goes from bar 3 to
// bar 4 and the enter for 4 arrives first, the late leave for 3 doesn't hide the tip of 4.
void TrendChartWindow::PointHovered(bool on, int point)
{
    if (on) {
        m_hoveredPoint = point;
        ShowTooltip();
    } else if (point == m_hoveredPoint) {
        m_hoveredPoint = -1;
        QToolTip::hideText();
    }
}

void TrendChartWindow::ShowTooltip()
{
    // Covers both -1, when no point is hovered, and a tool tip list shorter than the labels.
    if (m_hoveredPoint < 0 || m_hoveredPoint >= static_cast<int>(m_data.tooltips.size())) return;
    QToolTip::showText(QCursor::pos(), ToQt(m_data.tooltips[static_cast<size_t>(m_hoveredPoint)]),
                       this);
}

bool TrendChartWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Tool tip events arrive at the viewport, not at the view. Returning true ends the event here,
    // even with no point hovered, so the view never gets to hide the tip.
    if (m_view && watched == m_view->viewport() && event->type() == QEvent::ToolTip) {
        ShowTooltip();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TrendChartWindow::contextMenuEvent(QContextMenuEvent* event)
{
    CMenu menu;
    const UINT enabled = m_view ? MF_STRING : MF_GRAYED;
    menu.AppendMenu(enabled, kCopyPicture, "&Copy");
    menu.AppendMenu(enabled, kSavePicture, "&Export as PNG...");
    // A menu opened by key has no useful mouse position, so it appears at the window's centre.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center())
                                                                     : event->globalPos();
    switch (menu.TrackPopupMenu(at.x(), at.y(), nullptr)) {
        case kCopyPicture:
            QGuiApplication::clipboard()->setPixmap(Picture());
            break;
        case kSavePicture:
            SavePicture();
            break;
        default:
            break;
    }
}

void TrendChartWindow::SavePicture()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The callback is tested first, so without one nothing is drawn; if encoding fails, it isn't
    // called. The bytes belong to the local `png`, so a callback that needs them later must copy
    // them.
    if (m_data.savePicture && Picture().save(&buffer, "PNG"))
        m_data.savePicture(std::string_view(png.constData(), static_cast<size_t>(png.size())));
}

}  // namespace

void ShowTrendChart(CWnd* owner, const TrendChart& chart)
{
    // Widgets may be created only on the UI thread. The lambda captures by reference, so it has to
    // finish before this function returns.
    RunOnUiThread([&] {
        auto* window = new TrendChartWindow(owner ? owner->GetWidget() : nullptr, chart);
        window->show();
        window->activateWindow();
    });
}
