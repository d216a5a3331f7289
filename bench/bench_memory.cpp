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
//                                     (with --scenario, on a line of its own after the action's)
//   bench_memory --scenario FILE.json
//                                     runs the scenario (as minihost --scenario does) and prints
//                                     "ACTION: estimate E MB, peak P MB" for each DynaTools action
//                                     it clicks, the peak measured as for a case
//   bench_memory --scenario FILE.json --within-reach MB
//                                     each action starts as if MB megabytes were within reach,
//                                     for the admission and for the watch on the library's work
//                                     alike: its line ends with " (refused)" when it was refused up
//                                     front and " (stopped)" when the watch ended it
//
// Resident memory is what MemAvailable and a cgroup's limit are taken from; an address-space
// limit also counts what is mapped and never touched, which the allocator reserves per thread.

#include "HostFixture.h"
#include "Runner.h"

#include "dynatools/DynaTools.h"
#include "dynatools/admission/LevelSetBudget.h"
#include "dynatools/admission/LevelSetSurvey.h"
#include "dynatools/admission/MemoryWatch.h"
#include "dynatools/admission/ProcessMemory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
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
    return QStringLiteral(" band %1M leaves %5k copies %2 spread %3 quads %4M")
        .arg(s.bandVoxels / 1e6, 0, 'f', 3)
        .arg(s.extraCopies, 0, 'f', 2)
        .arg(s.spreadCopies, 0, 'f', 2)
        .arg(s.quads / 1e6, 0, 'f', 3)
        .arg(s.leaves / 1e3, 0, 'f', 1);
}

QString DescribeCutter(const CutterMeasure& cutter)
{
    return QStringLiteral(" |") + Describe(cutter.prism) +
           QStringLiteral(" united %1M filled %4M shared %5 walls %2M within %3M")
               .arg(cutter.unitedBandVoxels / 1e6, 0, 'f', 3)
               .arg(cutter.wallQuads / 1e6, 0, 'f', 3)
               .arg(cutter.objectQuadsWithin / 1e6, 0, 'f', 3)
               .arg(cutter.filledBandVoxels / 1e6, 0, 'f', 3)
               .arg(cutter.sharedWalls, 0, 'f', 2);
}

/// The curve's points, as DynaCut takes a view curve's.
QList<mudbox::Vector> CurvePoints(const mudbox::MudboxCurve* curve)
{
    QList<mudbox::Vector> points;
    for (std::uint32_t i = 0; i < curve->PointCount(); ++i)
        points.append(curve->Point(i).position);
    return points;
}

/// The mirror modes of the DynaCut window's choice, as the action takes them.
std::vector<std::int32_t> MirrorModes(const QString& mirror)
{
    std::vector<std::int32_t> modes;
    if (mirror.contains(QLatin1Char('X')))
        modes.push_back(0);
    if (mirror.contains(QLatin1Char('Y')))
        modes.push_back(1);
    if (modes.size() == 2)
        modes.push_back(2);
    return modes;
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
        const QList<mudbox::Vector> curve = CurvePoints(host.Scene()->CurveAt(0));
        m.estimateBytes = EstimateDynaCut(a, voxelSize, curve, MirrorModes(c.mirror), c.split).peakBytes;
        const CutterMeasure cutter =
            MeasureCutter(a, voxelSize, curve, c.mirror.contains(QLatin1Char('X')),
                          c.mirror.contains(QLatin1Char('Y')), ProcessorsWithinReach(), true);
        m.measures =
            Describe(MeasureSource(a, voxelSize, ProcessorsWithinReach()).surface) + DescribeCutter(cutter);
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

/// What a scenario's clicks on a DynaTools window are measured by: the objects its slots were
/// given (picked from the selection, as the window picks them), then, for each action button, the
/// estimate of the action with the window's settings and the resident memory its click adds.
class ScenarioMeter {
  public:
    /// With measures, each action's line is followed by one of what its estimate rests on. With
    /// withinReach (bytes) every action starts as if that much memory were within reach, and its
    /// memory message shows as the tag " (refused)" or " (stopped)".
    ScenarioMeter(bool measures, std::optional<std::uint64_t> withinReach)
        : measures_(measures), withinReach(withinReach)
    {
    }

    void AroundClick(QWidget* button, const std::function<void()>& press)
    {
        const QString name = button->objectName();
        mudbox::Scene* const scene = minihost::Host::Instance().Scene();
        if (name == QLatin1String("btn_add_obj_A") || name == QLatin1String("btn_add_obj_B")) {
            press();
            if (scene->SelectionCount() == 1)
                (name.endsWith(QLatin1Char('A')) ? objectA : objectB) = scene->SelectionAt(0);
            return;
        }
        if (name == QLatin1String("btn_clear_obj_A") || name == QLatin1String("btn_clear_obj_B")) {
            press();
            (name.endsWith(QLatin1Char('A')) ? objectA : objectB) = nullptr;
            return;
        }
        const QString action = ActionName(button);
        if (action.isEmpty()) {
            press();
            return;
        }
        const double estimateBytes = Estimate(button->window(), name);
        const QString measures = measures_ ? Measures(button->window(), name) : QString();
        const std::size_t messagesBefore = minihost::Host::Instance().Messages().size();
        const std::uint64_t stopsBefore = MemoryWatchStops();
        ResetPeak();
        const double residentBefore = StatusBytes("VmRSS");
        if (withinReach)
            OverrideMemoryWithinReach(*withinReach);
        press();
        const double peakBytes = StatusBytes("VmHWM") - residentBefore;
        const std::vector<minihost::Message>& messages = minihost::Host::Instance().Messages();
        QString message = messages.size() > messagesBefore
                              ? QStringLiteral("; message: %1").arg(messages[messagesBefore].text)
                              : QString();
        if (withinReach && message.contains(QLatin1String("Not enough memory")))
            message = MemoryWatchStops() > stopsBefore ? QStringLiteral(" (stopped)")
                                                       : QStringLiteral(" (refused)");
        std::printf("%s: estimate %.1f MB, peak %.1f MB%s\n", qPrintable(action), estimateBytes / 1048576.0,
                    peakBytes / 1048576.0, qPrintable(message));
        if (measures_)
            std::printf("  measures:%s\n", qPrintable(measures));
        std::fflush(stdout);
    }

  private:
    /// A readable name of an action button with the settings it runs with, or empty for any
    /// other button.
    static QString ActionName(const QWidget* button)
    {
        const QString name = button->objectName();
        if (name == QLatin1String("btn_dynaskin"))
            return QStringLiteral("DynaSkin");
        if (name == QLatin1String("btn_bool_union"))
            return QStringLiteral("DynaBool Union");
        if (name == QLatin1String("btn_bool_difference"))
            return QStringLiteral("DynaBool Difference");
        if (name == QLatin1String("btn_bool_intersection"))
            return QStringLiteral("DynaBool Intersection");
        if (name != QLatin1String("btn_dynacut"))
            return QString();
        QString action = QStringLiteral("DynaCut");
        const QWidget* const window = button->window();
        const QString mirror =
            window->findChild<QComboBox*>(QStringLiteral("cbo_dynacut_mirror"))->currentText();
        if (mirror != QLatin1String("None"))
            action += QStringLiteral(" Mirror ") + mirror;
        if (window->findChild<QCheckBox*>(QStringLiteral("chk_dynacut_split"))->isChecked())
            action += QStringLiteral(" Split Only");
        return action;
    }

    /// The estimate the action is admitted by, as the table's cases take it; 0 when the action
    /// lacks what it needs (it then refuses with its message).
    double Estimate(const QWidget* window, const QString& button) const
    {
        const double voxelSize = DynaTools::DensityToVoxelSize(
            window->findChild<QSpinBox*>(QStringLiteral("spin_density"))->value());
        const mudbox::Scene* const scene = minihost::Host::Instance().Scene();
        if (button.startsWith(QLatin1String("btn_bool_")))
            return objectA && objectB && objectA != objectB
                       ? EstimateDynaBool(objectA, objectB, voxelSize).peakBytes
                       : 0.0;
        const mudbox::Geometry* const active = scene->ActiveGeometry();
        if (!active)
            return 0.0;
        if (button == QLatin1String("btn_dynaskin"))
            return EstimateDynaSkin(active, voxelSize).peakBytes;
        if (scene->CurveCount() != 1)
            return 0.0;
        const QList<mudbox::Vector> curve = CurvePoints(scene->CurveAt(0));
        const QString mirror =
            window->findChild<QComboBox*>(QStringLiteral("cbo_dynacut_mirror"))->currentText();
        const bool split = window->findChild<QCheckBox*>(QStringLiteral("chk_dynacut_split"))->isChecked();
        return EstimateDynaCut(active, voxelSize, curve, MirrorModes(mirror), split).peakBytes;
    }

    /// What the estimate of Estimate rests on, as --measures gives it for a case.
    QString Measures(const QWidget* window, const QString& button) const
    {
        const double voxelSize = DynaTools::DensityToVoxelSize(
            window->findChild<QSpinBox*>(QStringLiteral("spin_density"))->value());
        const unsigned threads = ProcessorsWithinReach();
        const mudbox::Scene* const scene = minihost::Host::Instance().Scene();
        if (button.startsWith(QLatin1String("btn_bool_")))
            return objectA && objectB
                       ? Describe(MeasureSource(objectA, voxelSize, threads).surface) + QStringLiteral(" +") +
                             Describe(MeasureSource(objectB, voxelSize, threads).surface)
                       : QString();
        const mudbox::Geometry* const active = scene->ActiveGeometry();
        if (!active)
            return QString();
        const QString object = Describe(MeasureSource(active, voxelSize, threads).surface);
        if (button == QLatin1String("btn_dynaskin") || scene->CurveCount() != 1)
            return object;
        const QString mirror =
            window->findChild<QComboBox*>(QStringLiteral("cbo_dynacut_mirror"))->currentText();
        return object + DescribeCutter(MeasureCutter(active, voxelSize, CurvePoints(scene->CurveAt(0)),
                                                     mirror.contains(QLatin1Char('X')),
                                                     mirror.contains(QLatin1Char('Y')), threads, true));
    }

    const bool measures_;
    const std::optional<std::uint64_t> withinReach;
    const mudbox::Geometry* objectA = nullptr;
    const mudbox::Geometry* objectB = nullptr;
};

/// Runs the scenario in this process, its report and files into a folder of its own that goes
/// with it, printing a line for each DynaTools action. Returns the runner's status.
int MeasureScenario(const QString& file, bool measures, std::optional<std::uint64_t> withinReach)
{
    QTemporaryDir out;
    if (!out.isValid()) {
        std::fprintf(stderr, "bench_memory: cannot make a temporary folder\n");
        return minihost::RunFailed;
    }
    QString summary;
    QTextStream summaryStream(&summary);
    QTextStream err(stderr);
    ScenarioMeter meter(measures, withinReach);
    return minihost::RunScenario(
        file, out.path(), summaryStream, err,
        [&meter](QWidget* button, const std::function<void()>& press) { meter.AroundClick(button, press); });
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
    // With --within-reach MB each action a scenario clicks starts as if MB megabytes were within
    // reach.
    const int reachAt = args.indexOf(QStringLiteral("--within-reach"));
    std::optional<std::uint64_t> withinReach;
    if (reachAt >= 0) {
        bool number = false;
        const double megabytes = reachAt + 1 < args.size() ? args[reachAt + 1].toDouble(&number) : 0.0;
        if (!number || !(megabytes >= 0.0)) {
            std::fprintf(stderr, "bench_memory: --within-reach takes a number of megabytes\n");
            return 2;
        }
        withinReach = std::uint64_t(megabytes * 1048576.0);
        args.erase(args.begin() + reachAt, args.begin() + reachAt + 2);
    }
    int status = 0;
    if (args.size() == 3 && args[1] == QLatin1String("--scenario")) {
        status = MeasureScenario(args[2], verbose, withinReach);
    } else if (args.size() >= 5 && args[1] == QLatin1String("--case")) {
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
