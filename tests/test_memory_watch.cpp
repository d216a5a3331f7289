// The memory a level-set action adds, watched while the library works: an action whose estimate
// falls short of what the library really takes is stopped before it outgrows the memory within
// reach, and ends as a refusal does.

#include "HostFixture.h"

#include "dynatools/DynaTools.h"
#include "dynatools/LevelSetAction.h"
#include "dynatools/admission/LevelSetBudget.h"
#include "dynatools/admission/MemoryWatch.h"
#include "dynatools/admission/ProcessMemory.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr std::uint64_t MiB = std::uint64_t(1) << 20;
const QString kDynaSkinMemoryMessage =
    QStringLiteral("Not enough memory to DynaSkin at this density level; try a lower density level.");

/// Resident bytes of this process at its high-water mark since ResetPeak, and now.
double StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string key = std::string(field) + ':';
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, key.size(), key) == 0)
            return std::stod(line.substr(key.size())) * 1024.0;
    return 0.0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

/// Sets a made-up reading of the memory within reach for as long as it lives.
class MadeUpMemoryWithinReach {
  public:
    explicit MadeUpMemoryWithinReach(std::uint64_t bytes) { OverrideMemoryWithinReach(bytes); }
    ~MadeUpMemoryWithinReach() { ClearMemoryWithinReachOverride(); }
    MadeUpMemoryWithinReach(const MadeUpMemoryWithinReach&) = delete;
    MadeUpMemoryWithinReach& operator=(const MadeUpMemoryWithinReach&) = delete;
};

/// Bytes the process holds resident at once, touched so that they count.
std::unique_ptr<char[]> Touched(std::size_t bytes)
{
    std::unique_ptr<char[]> block(new char[bytes]);
    std::memset(block.get(), 1, bytes);
    return block;
}

} // namespace

// Between its stages the library asks at once; for every polygon, from any thread, it gets an
// answer read at most every few milliseconds, and once stopped the watch stays stopped.
TEST(MemoryWatch, StopsOnceTheWorkHasAddedMoreThanItMay)
{
    MemoryWatch roomy(1024 * MiB);
    MemoryWatch tight(16 * MiB);
    EXPECT_EQ(ActiveMemoryWatch(), &tight);
    EXPECT_FALSE(tight.wasInterrupted(10));

    const std::unique_ptr<char[]> added = Touched(48 * MiB);
    EXPECT_TRUE(tight.wasInterrupted(30)) << "a stage's end reads at once";
    EXPECT_FALSE(roomy.wasInterrupted(30));
    EXPECT_THROW(tight.ThrowIfStopped(), MemoryWatchStop);
    EXPECT_NO_THROW(roomy.ThrowIfStopped());

    MemoryWatch polygons(16 * MiB);
    const std::unique_ptr<char[]> more = Touched(48 * MiB);
    bool stopped = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!stopped && std::chrono::steady_clock::now() < until)
        stopped = polygons.wasInterrupted();
    EXPECT_TRUE(stopped) << "the calls for each polygon read the figures in time";
    EXPECT_TRUE(polygons.wasInterrupted());
}

class MemoryWatchAction : public HostTest {};

// The admission lets the work run on an estimate far below what the voxelization takes; the
// watch ends it within reach: one memory message, nothing reaches the scene or the undo history.
TEST_F(MemoryWatchAction, StopsAVoxelizationWhoseEstimateWasTooLow)
{
    mudbox::Geometry* const ball = Add("Ball", minihost::MakeSphere(15.0f, 48, true));
    scene()->SetActiveGeometry(ball);
    constexpr std::uint64_t withinReach = 24 * MiB; // the work needs some 100 MB
    const MadeUpMemoryWithinReach reading(withinReach);
    const std::uint64_t stopsBefore = MemoryWatchStops();

    LevelSetEstimate tooLow;
    tooLow.peakBytes = 4.0 * MiB;
    const std::optional<LevelSetAdmission> admission =
        AcceptLevelSetWork(QStringLiteral("DynaSkin"), {[&] { return tooLow; }});
    ASSERT_TRUE(admission);

    mudbox::Geometry* result = nullptr;
    ResetPeak();
    const double residentBefore = StatusBytes("VmRSS");
    const bool finished = RunLevelSetWork(QStringLiteral("DynaSkin"), *admission, [&] {
        const openvdb::math::Transform::Ptr transform = openvdb::math::Transform::createLinearTransform(0.09);
        const openvdb::FloatGrid::Ptr grid = DynaTools::GeometryToLevelSet(ball, *transform);
        mudbox::Vector centroid;
        result = DynaTools::LevelSetToGeometry(*grid, QStringLiteral("Ball-dynaskin"), centroid);
    });
    const double added = StatusBytes("VmHWM") - residentBefore;

    EXPECT_FALSE(finished);
    EXPECT_EQ(MemoryWatchStops(), stopsBefore + 1);
    EXPECT_EQ(result, nullptr) << "the partial level set never reached the host";
    EXPECT_EQ(MessageTexts(), QStringList{kDynaSkinMemoryMessage});
    EXPECT_EQ(SceneObjects(), std::vector<mudbox::Geometry*>{ball});
    EXPECT_EQ(host().UndoDepth(), 0);
    // Within reach, give or take what the threads add between two readings.
    EXPECT_LT(added, 1.5 * double(withinReach)) << added / MiB << " MB";
}

// The same reading stands in for the admission: an action whose estimate does not fit is refused
// before any level set is built, and one that fits is made.
TEST_F(MemoryWatchAction, MadeUpReadingDecidesTheAdmission)
{
    mudbox::Geometry* const ball = Add("Ball", minihost::MakeSphere(15.0f, 48, true));
    scene()->SetActiveGeometry(ball);
    PickMenu("DynaTools");
    QWidget* const window = Window("DynaTools");
    Child<QSpinBox>(window, "spin_density")->setValue(10);
    const std::uint64_t stopsBefore = MemoryWatchStops();
    {
        const MadeUpMemoryWithinReach reading(8 * MiB);
        Click(window, "btn_dynaskin");
    }
    EXPECT_EQ(MessageTexts(), QStringList{kDynaSkinMemoryMessage});
    EXPECT_EQ(MemoryWatchStops(), stopsBefore) << "refused up front, not stopped";
    EXPECT_EQ(host().UndoDepth(), 0);

    host().ClearMessages();
    Child<QSpinBox>(window, "spin_density")->setValue(5);
    {
        const MadeUpMemoryWithinReach reading(1024 * MiB);
        Click(window, "btn_dynaskin");
    }
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('\n').toStdString();
    EXPECT_EQ(host().UndoDepth(), 1);
}

#ifdef BENCH_MEMORY_PROGRAM
namespace {

/// 20 x 20 x 20 closed cubes 0.05 wide, 1 apart, in one mesh, as OBJ text: each is far smaller
/// than the library's blocks of voxels at density 10, yet fills every block it touches, several
/// times what its band's voxels take.
QByteArray TinyCubesObj()
{
    QByteArray text;
    int base = 0;
    const double t = 0.05;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            for (int k = 0; k < 20; ++k) {
                for (const double dz : {0.0, t})
                    for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {t, 0.0}, {t, t}, {0.0, t}})
                        text += "v " + QByteArray::number(i + dx) + ' ' + QByteArray::number(j + dy) + ' ' +
                                QByteArray::number(k + dz) + '\n';
                const int faces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                         {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
                for (const auto& face : faces)
                    text += "f " + QByteArray::number(base + face[0]) + ' ' +
                            QByteArray::number(base + face[1]) + ' ' + QByteArray::number(base + face[2]) +
                            ' ' + QByteArray::number(base + face[3]) + '\n';
                base += 8;
            }
    return text;
}

/// Runs bench_memory on the scenario with --within-reach megabytes; its one action line.
QString WithinReachLine(const QString& objects, const QByteArray& obj, int density, int megabytes)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    QFile shape(dir.filePath("shape.obj"));
    EXPECT_TRUE(shape.open(QIODevice::WriteOnly));
    shape.write(obj);
    shape.close();
    QFile scenario(dir.filePath("scenario.json"));
    EXPECT_TRUE(scenario.open(QIODevice::WriteOnly));
    scenario.write(QStringLiteral(R"({"objects": [%1], "active": "A", "steps": [{"menu": "DynaTools"},
        {"set": "spin_density", "value": %2, "window": "DynaTools"},
        {"click": "btn_dynaskin", "window": "DynaTools"}]})")
                       .arg(objects)
                       .arg(density)
                       .toUtf8());
    scenario.close();
    QProcess bench;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    bench.setProcessEnvironment(env);
    bench.start(BENCH_MEMORY_PROGRAM,
                {"--scenario", scenario.fileName(), "--within-reach", QString::number(megabytes)});
    EXPECT_TRUE(bench.waitForFinished(120000));
    EXPECT_EQ(bench.exitCode(), 0) << bench.readAllStandardError().toStdString();
    return QString::fromUtf8(bench.readAllStandardOutput()).trimmed();
}

struct BenchLine {
    bool matched = false;
    double estimateMB = 0.0;
    double peakMB = 0.0;
    QString tag;
};

BenchLine Parse(const QString& line)
{
    const QRegularExpressionMatch m =
        QRegularExpression(
            R"(^DynaSkin: estimate ([0-9.]+) MB, peak (-?[0-9.]+) MB( \((?:refused|stopped)\))?$)")
            .match(line);
    return {m.hasMatch(), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).trimmed()};
}

} // namespace

// Tiny cubes take far more than their band's voxels would. As if 110 MB were within reach (they
// add some 180 MB), the action ends with the memory message within reach: stopped by the watch
// when its estimate let it run, refused when the estimate already saw it would not fit. A small
// sphere is made.
TEST(MemoryWatchBench, WithinReachStopsWhatWouldOutgrowItAndMakesWhatFits)
{
    const QString cubes = QStringLiteral(R"({"name": "A", "obj": "shape.obj"})");
    const BenchLine ended = Parse(WithinReachLine(cubes, TinyCubesObj(), 10, 110));
    ASSERT_TRUE(ended.matched);
    if (ended.estimateMB < 100.0)
        EXPECT_EQ(ended.tag, "(stopped)");
    else if (ended.estimateMB > 110.0)
        EXPECT_EQ(ended.tag, "(refused)");
    else
        EXPECT_FALSE(ended.tag.isEmpty());
    EXPECT_LE(ended.peakMB, 110.0 * 1.05);

    const QString ball = QStringLiteral(R"({"name": "A", "shape": "sphere", "radius": 5, "segments": 24})");
    const BenchLine made = Parse(WithinReachLine(ball, QByteArray(), 5, 500));
    ASSERT_TRUE(made.matched);
    EXPECT_TRUE(made.tag.isEmpty());
}
#endif
