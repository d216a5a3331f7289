// A real failure inside OpenVDB: the host program runs DynaSkin at the finest density on a large
// mesh with its address space limited, so the library's allocations fail for real. The user must
// get one error box and an unchanged scene and undo history.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char* const kScenario = R"({
  "objects": [{"name": "Big", "shape": "sphere", "radius": 40, "segments": 60}],
  "active": "Big",
  "steps": [
    {"snapshot": "before"},
    {"menu": "DynaTools"},
    {"set": "spin_density", "value": 10, "window": "DynaTools"},
    {"click": "btn_dynaskin", "window": "DynaTools"},
    {"snapshot": "after"}
  ]
})";

} // namespace

TEST(LibraryFailure, OutOfMemoryInsideOpenVdbChangesNothing)
{
#ifdef TARVEX_SANITIZE
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    const QString prlimit = QStandardPaths::findExecutable("prlimit");
    if (prlimit.isEmpty()) GTEST_SKIP() << "prlimit (util-linux) is not installed";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile scenario(dir.filePath("failure.json"));
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    scenario.write(kScenario);
    scenario.close();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MALLOC_ARENA_MAX", "2"); // keeps glibc's per-thread arenas from using up the limit
    program.setProcessEnvironment(env);
    program.start(prlimit, {"--as=629145600", MINIHOST_PROGRAM, "--scenario", scenario.fileName(), "--out",
                            dir.filePath("out")});
    ASSERT_TRUE(program.waitForFinished(120000));
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    QFile report(dir.filePath("out/report.json"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QJsonArray snapshots = QJsonDocument::fromJson(report.readAll()).object()["snapshots"].toArray();
    ASSERT_GE(snapshots.size(), 2);
    const QJsonObject before = snapshots[0].toObject();
    const QJsonObject after = snapshots[1].toObject();

    const QJsonArray messages = after["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject()["title"].toString(), "Tarvex Error");
    EXPECT_TRUE(messages[0].toObject()["text"].toString().contains("memory")) << messages[0].toObject()["text"].toString().toStdString();
    EXPECT_EQ(after["undoDepth"].toInt(), 0);

    auto inScene = [](const QJsonObject& snapshot) {
        QJsonArray objects;
        for (const QJsonValue& o : snapshot["objects"].toArray())
            if (o.toObject()["inScene"].toBool()) objects.append(o);
        return objects;
    };
    EXPECT_EQ(inScene(after), inScene(before)) << "the source is untouched and nothing was left in the scene";
}
