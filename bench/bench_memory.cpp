// The memory a DynaTools action adds at its peak, measured, beside the estimate the action is
// admitted by. Each case runs in a fresh process of its own (this program started again with
// --case), as the first level-set action of a session, so that no memory a previous action left
// with the allocator hides what this one needs. The peak is the most resident memory the process
// reached during the click (its high-water mark reset just before), less what was resident then.
//
//   bench_memory                      the whole table (shapes x mirror x split x densities, and
//                                     DynaSkin and DynaBool), one line per case
//   bench_memory --case ACTION SHAPE DENSITY [MIRROR SPLIT]
//                                     one case; ACTION skin, bool or cut; SHAPE sphere, box, torus
//                                     or bar; MIRROR None, X, Y or XY; SPLIT 0 or 1
//   bench_memory --shapes A,B --densities 5,7 --actions cut
//                                     part of the table
//   --measures                        each line also gives the measures the estimate rests on
//
// Resident memory is what MemAvailable and a cgroup's limit are taken from; an address-space
// limit also counts what is mapped and never touched, which the allocator reserves per thread.

#include "HostFixture.h"

#include "dynatools/DynaTools.h"
#include "dynatools/LevelSetBudget.h"
#include "dynatools/LevelSetSurvey.h"
#include "dynatools/ProcessMemory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QSpinBox>
#include <QTest>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Case {
    QString action; // skin, bool or cut
    QString shape;  // sphere, box, torus or bar
    int density = 5;
    QString mirror = QStringLiteral("None");
    bool split = false;
};

/// A field of /proc/self/status in bytes.
double StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ':';
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stod(line.substr(key.size())) * 1024.0;
    return 0.0;
}

/// Resets the process's resident high-water mark to what is resident now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

/// The shapes of the table: each large enough that density 10 needs hundreds of megabytes, and
/// its view: the largest extent on the screen, for the view height.
struct Shape {
    minihost::MeshData mesh;
    float extent;
};

Shape MakeShape(const QString& name)
{
    if (name == QLatin1String("box"))
        return {minihost::MakeBox({40.0f, 40.0f, 40.0f}, true), 40.0f};
    if (name == QLatin1String("torus"))
        return {minihost::MakeTorus(25.0f, 6.0f, 96, true), 62.0f};
    if (name == QLatin1String("bar"))
        return {minihost::MakeBox({200.0f, 2.0f, 2.0f}, true), 200.0f};
    return {minihost::MakeSphere(25.0f, 48, true), 50.0f};
}

/// A hand-drawn-like lasso off the view's centre, in view-curve units (view heights).
void AddLasso(mudbox::Scene* scene)
{
    mudbox::MudboxCurve* curve = scene->AddCurve(mudbox::MudboxCurve::OnView, true);
    constexpr int points = 64;
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / points;
        const double r = 0.3 * (1.0 + 0.05 * std::sin(7.0 * a));
        curve->AddPoint({float(0.25 + r * std::cos(a)), float(0.15 + r * std::sin(a)), 0.0f});
    }
}

QString Describe(const SurfaceMeasure& s)
{
    return QStringLiteral(" band %1M copies %2 quads %3M")
        .arg(s.bandVoxels / 1e6, 0, 'f', 3)
        .arg(s.extraCopies, 0, 'f', 2)
        .arg(s.quads / 1e6, 0, 'f', 3);
}

struct Measured {
    QString measures; // what the estimate rests on, for a new fit of its figures
    double peakBytes = 0.0;
    double mappedBytes = 0.0;
    double estimateBytes = 0.0;
    double seconds = 0.0;
    QString outcome;
};

Measured RunCase(const Case& c)
{
    minihost::Host& host = minihost::Host::Instance();
    host.Reset();
    const Shape shape = MakeShape(c.shape);
    mudbox::Camera* camera = host.Scene()->ViewCamera();
    camera->SetAspect(4.0f / 3.0f);
    camera->SetOrthographic(shape.extent / 0.75f / (c.shape == QLatin1String("bar") ? 4.0f / 3.0f : 1.0f));
    mudbox::Geometry* a = host.AddObject(QStringLiteral("A"), shape.mesh);
    host.Scene()->SetActiveGeometry(a);

    QWidget* const window = OpenToolWindow(QStringLiteral("DynaTools"), QStringLiteral("DynaTools"));
    window->findChild<QSpinBox*>(QStringLiteral("spin_density"))->setValue(c.density);
    const double voxelSize = DynaTools::DensityToVoxelSize(c.density);
    QString button;
    Measured m;
    if (c.action == QLatin1String("skin")) {
        button = QStringLiteral("btn_dynaskin");
        m.estimateBytes = EstimateDynaSkin(a, voxelSize).peakBytes;
        m.measures = Describe(MeasureSource(a, voxelSize, ProcessorsWithinReach()).surface);
    } else if (c.action == QLatin1String("bool")) {
        // Object B overlaps a third of Object A; the union is the largest of the three results.
        mudbox::Geometry* b = host.AddObject(QStringLiteral("B"), shape.mesh);
        b->Transform()->SetPosition({shape.extent / 3.0f, shape.extent / 7.0f, 0.0f});
        host.Scene()->SetSelection({a});
        QTest::mouseClick(window->findChild<QAbstractButton*>(QStringLiteral("btn_add_obj_A")),
                          Qt::LeftButton);
        host.Scene()->SetSelection({b});
        QTest::mouseClick(window->findChild<QAbstractButton*>(QStringLiteral("btn_add_obj_B")),
                          Qt::LeftButton);
        button = QStringLiteral("btn_bool_union");
        m.estimateBytes = EstimateDynaBool(a, b, voxelSize).peakBytes;
        m.measures = Describe(MeasureSource(a, voxelSize, ProcessorsWithinReach()).surface) +
                     QStringLiteral(" +") +
                     Describe(MeasureSource(b, voxelSize, ProcessorsWithinReach()).surface);
    } else {
        AddLasso(host.Scene());
        auto* mirror = window->findChild<QComboBox*>(QStringLiteral("cbo_dynacut_mirror"));
        mirror->setCurrentIndex(mirror->findText(c.mirror));
        window->findChild<QCheckBox*>(QStringLiteral("chk_dynacut_split"))->setChecked(c.split);
        button = QStringLiteral("btn_dynacut");
        QList<mudbox::Vector> curve;
        const mudbox::MudboxCurve* drawn = host.Scene()->CurveAt(0);
        for (std::uint32_t i = 0; i < drawn->PointCount(); ++i)
            curve.append(drawn->Point(i).position);
        std::vector<std::int32_t> modes;
        if (c.mirror.contains(QLatin1Char('X')))
            modes.push_back(0);
        if (c.mirror.contains(QLatin1Char('Y')))
            modes.push_back(1);
        if (modes.size() == 2)
            modes.push_back(2);
        m.estimateBytes = EstimateDynaCut(a, voxelSize, curve, modes, c.split).peakBytes;
        const CutterMeasure cutter =
            MeasureCutter(a, voxelSize, curve, c.mirror.contains(QLatin1Char('X')),
                          c.mirror.contains(QLatin1Char('Y')), ProcessorsWithinReach(), true);
        m.measures = Describe(MeasureSource(a, voxelSize, ProcessorsWithinReach()).surface) +
                     QStringLiteral(" |") + Describe(cutter.prism) +
                     QStringLiteral(" united %1M walls %2M within %3M")
                         .arg(cutter.unitedBandVoxels / 1e6, 0, 'f', 3)
                         .arg(cutter.wallQuads / 1e6, 0, 'f', 3)
                         .arg(cutter.objectQuadsWithin / 1e6, 0, 'f', 3);
    }

    const double mappedBefore = StatusBytes("VmSize");
    ResetPeak();
    const double residentBefore = StatusBytes("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    QTest::mouseClick(window->findChild<QAbstractButton*>(button), Qt::LeftButton);
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakBytes = StatusBytes("VmHWM") - residentBefore;
    m.mappedBytes = StatusBytes("VmPeak") - mappedBefore;
    m.outcome = host.Messages().empty() ? QStringLiteral("made %1").arg(host.UndoDepth())
                                        : host.Messages().front().text.left(40);
    return m;
}

QString Describe(const Case& c)
{
    QString text = QStringLiteral("%1 %2 d%3").arg(c.action, -4).arg(c.shape, -6).arg(c.density, -2);
    if (c.action == QLatin1String("cut"))
        text += QStringLiteral(" %1%2")
                    .arg(c.mirror, -4)
                    .arg(c.split ? QStringLiteral(" split") : QStringLiteral("      "));
    else
        text += QStringLiteral("           ");
    return text;
}

/// Runs one case in a fresh process and prints its line.
bool RunInChild(const QString& program, const Case& c, bool verbose)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments = {
        QStringLiteral("--case"),   c.action, c.shape,
        QString::number(c.density), c.mirror, c.split ? QStringLiteral("1") : QStringLiteral("0")};
    if (verbose)
        arguments << QStringLiteral("--measures");
    child.start(program, arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    std::printf("%s", child.readAllStandardOutput().constData());
    std::fflush(stdout);
    return true;
}

QStringList ListArgument(const QStringList& args, const QString& name, const QStringList& fallback)
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].split(QLatin1Char(',')) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    // Only the table on standard output; the offscreen platform's notices go nowhere.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto app = StartHeadlessApplication(argc, argv);
    QStringList args = QApplication::arguments();
    // With --measures each line also gives what the estimate rests on, for a new fit of its
    // figures.
    const bool verbose = args.removeAll(QStringLiteral("--measures")) > 0;
    int status = 0;
    if (args.size() >= 5 && args[1] == QLatin1String("--case")) {
        Case c{args[2], args[3], args[4].toInt()};
        if (args.size() >= 7) {
            c.mirror = args[5];
            c.split = args[6] == QLatin1String("1");
        }
        const Measured m = RunCase(c);
        const double ratio = m.peakBytes > 0.0 ? m.estimateBytes / m.peakBytes : 0.0;
        std::printf("%s  estimate %8.1f MB  peak %8.1f MB  ratio %5.2f  mapped +%7.1f MB  %6.2f s  %s%s%s\n",
                    qPrintable(Describe(c)), m.estimateBytes / 1048576.0, m.peakBytes / 1048576.0, ratio,
                    m.mappedBytes / 1048576.0, m.seconds, qPrintable(m.outcome), verbose ? " ;" : "",
                    verbose ? qPrintable(m.measures) : "");
    } else {
        const QStringList shapes = ListArgument(args, QStringLiteral("--shapes"),
                                                {QStringLiteral("sphere"), QStringLiteral("box"),
                                                 QStringLiteral("torus"), QStringLiteral("bar")});
        const QStringList densities =
            ListArgument(args, QStringLiteral("--densities"),
                         {QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("10")});
        const QStringList actions =
            ListArgument(args, QStringLiteral("--actions"),
                         {QStringLiteral("cut"), QStringLiteral("skin"), QStringLiteral("bool")});
        for (const QString& action : actions)
            for (const QString& shape : shapes)
                for (const QString& density : densities) {
                    if (action != QLatin1String("cut")) {
                        if (!RunInChild(args[0], Case{action, shape, density.toInt()}, verbose))
                            status = 1;
                        continue;
                    }
                    for (const QString& mirror :
                         {QStringLiteral("None"), QStringLiteral("X"), QStringLiteral("XY")})
                        for (const bool split : {false, true})
                            if (!RunInChild(args[0], Case{action, shape, density.toInt(), mirror, split},
                                            verbose))
                                status = 1;
                }
    }
    minihost::Host::Instance().Shutdown();
    return status;
}
