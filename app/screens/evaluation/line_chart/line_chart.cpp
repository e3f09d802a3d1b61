/*
 * Forwards chart specs to the separately loaded chart module, whose entry point is looked up once
 * and then reused.
 */
#include "app/screens/evaluation/line_chart/line_chart.h"

#include "app/core/side_module.h"

namespace tessaly::report_cards {
namespace {

TessalyLineChart entry() {
    // The first result is kept for the whole run, so a failed load is not tried again.
    static const TessalyLineChart build = reinterpret_cast<TessalyLineChart>(
        sideModuleEntry(reinterpret_cast<const void*>(&buildLineChart),
                        QStringLiteral("tessaly_line_chart"), "tessalyLineChart"));
    return build;
}

} // namespace

QWidget* buildLineChart(const LineChartSpec& spec, QWidget* parent) {
    const TessalyLineChart build = entry();
    return build ? build(&spec, parent) : nullptr;
}

} // namespace tessaly::report_cards
