// One digitised click on a large object: the node is laid off by the typed
// angle and line, stored, the sections numbered from it, and the whole object
// goes back to the GIS (the map command and one ApplayMap per node). The
// undo levels of the clicks pile up as they do for a user. The work is
// linear in the number of nodes.
#include "construction/builder_model.h"
#include "construction/coord_systems.h"
#include "survey/geo_object.h"

#include <benchmark/benchmark.h>

namespace {

using namespace construction;

// The window with the focus in the line field, and the GIS taking each
// object it is sent node by node and acknowledging it.
struct GisHost : BuilderHost {
    BuilderModel *model = nullptr;
    double sum = 0.0;
    std::uint32_t id = 0;
    std::uint32_t Execute(const std::string &command) override
    {
        ++id;
        if (command.rfind("ApplayMap", 0) == 0)
            for (int i = std::stoi(command.substr(10)); i > 0; --i) {
                double x = 0, y = 0;
                int32_t flag = 0;
                model->ApplayMap(x, y, flag);
                sum += x + flag;
            }
        // Done with it: the next click's object goes at once.
        model->Exchange().Acknowledged(id);
        return id;
    }
    Control FocusedControl() const override { return Control::Line; }
    std::string ControlText(Control control) const override
    {
        return control == Control::Angle ? "90" : control == Control::Line ? "5" : "";
    }
    bool Marked(Mark mark) const override { return mark == Mark::Build; }
};

void BM_DigitisedClick(benchmark::State &state)
{
    const int n = int(state.range(0));
    GisHost host;
    BuilderModel m(&host);
    host.model = &m;
    m.CreateState();
    m.Source = m.Dest = csPlan;
    TGeoObj &o = m.Obj();
    o.DimGeo.clear();
    for (int i = 0; i < n; ++i) {
        TGeoPoint *p = o.AddPoint();
        p->X = i * 10.0;
        p->Y = (i % 2) * 3.0;
        p->Otmetka = MakeOtmetka(1, i + 1);
    }
    for (auto _ : state) {
        o.DimGeo.emplace_back();
        m.RowCount = o.Count() + 1;
        m.Row = o.Count();
        double x = n * 10.0, y = 20.0;
        m.ApplayGeo(2, x, y, 0, 0);
        benchmark::DoNotOptimize(x);
        // Back to n nodes: the stored node and the new input row go. The undo
        // levels stay, as a user's clicks leave them: each click pushes one.
        o.DimGeo.resize(size_t(n));
    }
    benchmark::DoNotOptimize(host.sum);
    // What the levels hold after the run: the first click's n records, then
    // what each later click changed (a record or two, whatever n is).
    const DrawingState &d = Drawing();
    const double levels = double(d.UndoStarts.size());
    const double held = d.UndoObj ? double(d.UndoObj->Count()) : 0.0;
    state.counters["undoLevels"] = levels;
    state.counters["undoRecordsPerClick"] = levels > 1 ? (held - n) / (levels - 1) : 0.0;
    state.SetComplexityN(n);
    m.FreeState();
}
BENCHMARK(BM_DigitisedClick)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);

} // namespace
