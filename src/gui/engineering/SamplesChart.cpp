/*
 * Shows a fixed-size dialog that charts 16-bit audio samples as one red line against their index.
 * The constructor builds the chart with default axes. setSamples then replaces the series points
 * and re-ranges both axes through tickWholeNumbers, so ticks always fall on whole numbers.
 */
#include "gui/engineering/SamplesChart.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace kav {

namespace {

constexpr int kChartWidth = 640;
constexpr int kChartHeight = 400;
constexpr double kMostTicks = 8;

// Ticks at whole numbers, a 1-2-5 step apart, at most about kMostTicks of them: sample numbers
// and sample values are counts, not fractions (five ticks over 0..125 fell at 31.25).
void tickWholeNumbers(QAbstractAxis* axis, double low, double high) {
    auto* values = qobject_cast<QValueAxis*>(axis);
    if (values == nullptr) {
        return;
    }
    // rough is the step that would give kMostTicks ticks, floored at 1 so no step is a fraction;
    // for example, 0..125 gives 15.625.
    const double rough = std::max(1.0, (high - low) / kMostTicks);
    // decade is the power of ten at or below rough, which is 10 for 15.625.
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    double step = decade;
    // Takes the first of 1, 2, 5 and 10 times decade that reaches rough. For 15.625 that is 20,
    // giving ticks at 0, 20, ... 120; the factor 10 always reaches rough, so the loop never runs
    // out.
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * decade;
        if (step >= rough) {
            break;
        }
    }
    values->setRange(low, high);
    values->setLabelFormat("%d");
    values->setTickType(QValueAxis::TicksDynamic);
    // Anchoring at 0 puts ticks on multiples of step rather than offsetting them from low.
    values->setTickAnchor(0);
    values->setTickInterval(step);
}

} // namespace

TfrmSamplesChart::TfrmSamplesChart(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSamplesChart");
    setWindowTitle("Audio Samples");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Series1_ = new QLineSeries;
    Series1_->setObjectName("Series1");
    Series1_->setColor(Qt::red);
    Series1_->setPointsVisible(false);
    audioSamplesChart_ = new QChart;
    audioSamplesChart_->setObjectName("audioSamplesChart");
    audioSamplesChart_->setTitle("Audio samples");
    audioSamplesChart_->legend()->hide();
    audioSamplesChart_->addSeries(Series1_);
    audioSamplesChart_->createDefaultAxes();
    auto* view = new QChartView(audioSamplesChart_, this);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedSize(kChartWidth, kChartHeight);

    auto* close = new QPushButton("close", this);
    close->setObjectName("btnClose");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmSamplesChart::setSamples(std::span<const std::int16_t> samples) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(samples.size()));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        points.append(QPointF(static_cast<double>(i), samples[i]));
    }
    Series1_->replace(points);
    // On an empty span both iterators are end, so they are dereferenced only behind the empty
    // checks below.
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    // The range always covers -1..1, so a flat or empty trace still has a nonzero span; for
    // example, all-zero samples give -1..1.
    const double lo = samples.empty() ? -1 : std::min<double>(*low, -1);
    const double hi = samples.empty() ? 1 : std::max<double>(*high, 1);
    for (QAbstractAxis* axis : audioSamplesChart_->axes(Qt::Horizontal)) {
        // x runs from 0 to the last index, at least 1, so one sample or none still gives a nonzero
        // range.
        tickWholeNumbers(axis, 0, std::max<double>(1, static_cast<double>(samples.size()) - 1));
    }
    for (QAbstractAxis* axis : audioSamplesChart_->axes(Qt::Vertical)) {
        tickWholeNumbers(axis, lo, hi);
    }
}

} // namespace kav
