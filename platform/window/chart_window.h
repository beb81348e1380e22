// A window with a chart of counts per point as bars and a percentage per point
// as a line on an axis of its own (0 to 100, one value marked across), over Qt
// Charts. It is not modal: it stays open beside its owner until Escape, its close
// box or the owner's end closes it. Its context menu copies the chart as a
// picture or hands it over as a PNG file's bytes for saving. Beside the chart a
// second page shows its points as a table, for keyboards and screen readers.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/text_string.h"
#include "platform/window/window_types.h"

class CWnd;
class QWidget;

struct TrendChart {
    struct Bars {
        CString name;
        COLORREF colour;
        std::vector<int> values;  // one per point
    };

    CString windowTitle;
    CString title;                  // above the chart
    std::vector<CString> labels;    // the x axis, one per point
    CString pointHeading;           // what a point is, heading its column in the table
    std::vector<CString> tooltips;  // shown when the mouse rests on a point's bar or line point
    std::vector<Bars> bars;
    CString countAxisTitle;
    CString lineName;
    COLORREF lineColour = 0;
    std::vector<double> line;  // one per point, 0 to 100
    double markedPercent = 50;
    CString emptyText;  // shown instead of the chart when there are no points
    // Called with the chart as a PNG picture when the user exports it.
    std::function<void(std::string_view png)> savePicture;

    // The look: the program's face and size, the window's colours.
    CString faceName;
    int pointSize = 10;
    COLORREF background = 0;
    COLORREF text = 0;
};

// Opens a chart window over `owner`; callable from any thread. The window's
// object name is "trend_chart".
void ShowTrendChart(CWnd* owner, const TrendChart& chart);
