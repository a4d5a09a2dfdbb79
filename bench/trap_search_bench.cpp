// The map-sheet window's hidden search over one square degree at 1:100000:
// 3,600 recalculations, each showing the sheet and copying its corners to
// the clipboard, with the window's events served after every step.
#include "survey/ui/trap_form.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void TrapSearch(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    OpenTrapForm([](const QString &) { return QString(); });
    TTrap *trap = TrapForm();
    trap->ComboBox1->setCurrentIndex(3);
    trap->ComboBox2->setCurrentIndex(0);
    trap->Panel3->show();
    trap->Edit10->setText(QStringLiteral("-016"));
    for (auto _ : state) {
        trap->Edit6->setText(QStringLiteral("55"));
        trap->Edit8->setText(QStringLiteral("55"));
        trap->Edit7->setText(QStringLiteral("37"));
        trap->Edit9->setText(QStringLiteral("37"));
        trap->SearchClick();
    }
    state.counters["recalculations"] = benchmark::Counter(3600.0 * double(state.iterations()));
    trap->close();
}
BENCHMARK(TrapSearch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
