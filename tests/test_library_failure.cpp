// The host program run with its address space limited, so that memory really runs out. A real
// failure inside OpenVDB (DynaSkin at the finest density on a large mesh), and small input that
// would ask the library for unbounded memory or time (far-flung or huge coordinates): the user
// must get one error box and an unchanged scene and undo history, never a crash or a hang.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "minihost/Shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

// A sphere whose faces come in no spatial order: every thread that voxelizes a share of them
// touches the whole surface, so it needs several times what the same sphere in order needs.
const char* const kScenario = R"({
  "objects": [{"name": "Big", "obj": "shuffled.obj"}],
  "active": "Big",
  "steps": [
    {"snapshot": "before"},
    {"menu": "DynaTools"},
    {"set": "spin_density", "value": 10, "window": "DynaTools"},
    {"click": "btn_dynaskin", "window": "DynaTools"},
    {"snapshot": "after"}
  ]
})";

/// A sphere of radius 26 and 6 x 60 x 60 quads as OBJ text, its faces in a fixed shuffled order.
QByteArray ShuffledSphereObj()
{
    const minihost::MeshData sphere = minihost::MakeSphere(26.0f, 60, true);
    QByteArray text;
    for (const mudbox::Vector& p : sphere.positions)
        text += "v " + QByteArray::number(p.x, 'g', 9) + ' ' + QByteArray::number(p.y, 'g', 9) + ' ' +
                QByteArray::number(p.z, 'g', 9) + '\n';
    std::vector<std::size_t> order(sphere.indices.size() / 4);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    for (const std::size_t f : order) {
        text += 'f';
        for (std::size_t c = 0; c < 4; ++c)
            text += ' ' + QByteArray::number(sphere.indices[4 * f + c] + 1);
        text += '\n';
    }
    return text;
}

// Meshes that the scenario format cannot describe, as OBJ files beside it.
const char* const kTetrahedronWithHugeVertex = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 3e38\n"
                                               "f 1 3 2\nf 1 2 4\nf 2 3 4\nf 3 1 4\n";
const char* const kCubeWithOneFarCorner = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                          "v 0 0 1\nv 1 0 1\nv 1 1 %1\nv 0 1 1\n"
                                          "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

struct Snapshots {
    QJsonObject before;
    QJsonObject after;
};

/// Runs the scenario (with files beside it) in the host program under an address-space limit
/// of limitBytes; fails the test if the program does not end by itself, cleanly, in time.
Snapshots RunLimited(const QString& scenarioText, const QList<QPair<QString, QByteArray>>& files,
                     qint64 limitBytes, int timeoutMs)
{
    Snapshots result;
    const QString prlimit = QStandardPaths::findExecutable("prlimit");
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    for (const auto& file : files) {
        QFile out(dir.filePath(file.first));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }
    QFile scenario(dir.filePath("failure.json"));
    EXPECT_TRUE(scenario.open(QIODevice::WriteOnly));
    scenario.write(scenarioText.toUtf8());
    scenario.close();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MALLOC_ARENA_MAX", "2"); // keeps glibc's per-thread arenas from using up the limit
    program.setProcessEnvironment(env);
    program.start(prlimit, {QStringLiteral("--as=%1").arg(limitBytes), MINIHOST_PROGRAM, "--scenario",
                            scenario.fileName(), "--out", dir.filePath("out")});
    if (!program.waitForFinished(timeoutMs)) {
        program.kill();
        program.waitForFinished();
        ADD_FAILURE() << "still running after " << timeoutMs / 1000 << " s";
        return result;
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    QFile report(dir.filePath("out/report.json"));
    if (!report.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no report";
        return result;
    }
    const QJsonArray snapshots = QJsonDocument::fromJson(report.readAll()).object()["snapshots"].toArray();
    EXPECT_GE(snapshots.size(), 2);
    result.before = snapshots[0].toObject();
    result.after = snapshots[1].toObject();
    return result;
}

/// The objects in the scene as the snapshot shows them, selection aside (picking objects for
/// DynaBool selects them).
QJsonArray InScene(const QJsonObject& snapshot)
{
    QJsonArray objects;
    for (const QJsonValue& o : snapshot["objects"].toArray()) {
        QJsonObject object = o.toObject();
        object.remove("selected");
        if (object["inScene"].toBool())
            objects.append(object);
    }
    return objects;
}

QStringList MessageTexts(const QJsonObject& snapshot)
{
    QStringList texts;
    for (const QJsonValue& m : snapshot["messages"].toArray())
        texts << m.toObject()["text"].toString();
    return texts;
}

bool CanLimit()
{
#ifdef TARVEX_SANITIZE
    return false; // the sanitizers reserve more address space than the limits allow
#else
    return !QStandardPaths::findExecutable("prlimit").isEmpty();
#endif
}

} // namespace

// Memory running out inside the library itself is made to happen in-process by the *_failures
// tests; here a real limit on a real process: whether the action is refused up front or stopped
// inside the library, the user gets one message and loses nothing.
TEST(LibraryFailure, TooLittleMemoryForAShuffledMeshChangesNothing)
{
    if (!CanLimit()) GTEST_SKIP() << "needs prlimit (util-linux) and a build without sanitizers";
    const Snapshots run = RunLimited(kScenario, {{"shuffled.obj", ShuffledSphereObj()}}, qint64(700) << 20, 120000);

    const QJsonArray messages = run.after["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject()["title"].toString(), "Tarvex Error");
    EXPECT_TRUE(messages[0].toObject()["text"].toString().contains("memory")) << messages[0].toObject()["text"].toString().toStdString();
    EXPECT_EQ(run.after["undoDepth"].toInt(), 0);
    EXPECT_EQ(InScene(run.after), InScene(run.before)) << "the source is untouched and nothing was left in the scene";
}

// Under a limit only what surely cannot fit is refused up front: the allocator pools' heaps that
// may never fill and the host's room (taken in memory the action gives back) are left to the watch
// on the library's work. This sphere's action adds some 150 MB; charged that room as well, it was
// refused.
TEST(LibraryFailure, WhatFitsUnderTheLimitIsMade)
{
    if (!CanLimit()) GTEST_SKIP() << "needs prlimit (util-linux) and a build without sanitizers";
    const QString scenario = R"({"objects": [{"name": "Ball", "shape": "sphere", "radius": 14.2, "segments": 60}],
        "active": "Ball", "steps": [{"snapshot": "before"}, {"menu": "DynaTools"},
        {"set": "spin_density", "value": 10, "window": "DynaTools"},
        {"click": "btn_dynaskin", "window": "DynaTools"}, {"snapshot": "after"}]})";
    const Snapshots run = RunLimited(scenario, {}, qint64(500) << 20, 120000);
    EXPECT_EQ(MessageTexts(run.after), QStringList{});
    EXPECT_EQ(run.after["undoDepth"].toInt(), 1);
}

// Each of these once spun for many minutes, grew until the system killed the program, or came
// back as a sliver; each must now be refused before the library is asked for anything.
TEST(LibraryFailure, InputBeyondTheVoxelCoordinatesOrMemoryIsRefusedUpFront)
{
    if (!CanLimit()) GTEST_SKIP() << "needs prlimit (util-linux) and a build without sanitizers";
    const QString dynaSkin = R"({"menu": "DynaTools"}, {"set": "spin_density", "value": %1, "window": "DynaTools"},
                                {"click": "btn_dynaskin", "window": "DynaTools"})";
    const QString dynaBool =
        R"({"menu": "DynaTools"}, {"set": "spin_density", "value": %1, "window": "DynaTools"},
           {"select": ["Big"]}, {"click": "btn_add_obj_A", "window": "DynaTools"},
           {"select": ["Other"]}, {"click": "btn_add_obj_B", "window": "DynaTools"},
           {"click": "btn_bool_union", "window": "DynaTools"})";
    const QString dynaCut =
        R"({"menu": "DynaTools"}, {"set": "spin_density", "value": %1, "window": "DynaTools"},
           {"addCurve": {"kind": "view", "closed": true,
                         "points": [[-0.5, -0.5, 0], [0.5, -0.5, 0], [0.5, 0.5, 0], [-0.5, 0.5, 0]]}},
           {"click": "btn_dynacut", "window": "DynaTools"})";
    const QString other = R"({"name": "Other", "shape": "box", "size": [1, 1, 1]})";
    const struct {
        const char* name;
        QString object;
        QString extraObject;
        QString obj; // the OBJ file's text, for an object read from "shape.obj"
        QString steps;
        int density;
        QString action;
    } cases[] = {
        {"box 2e8 units out", R"({"name": "Big", "shape": "box", "size": [10, 10, 10], "position": [2e8, 0, 0]})",
         "", "", dynaSkin, 10, "DynaSkin"},
        {"tetrahedron with a vertex at 3e38", R"({"name": "Big", "obj": "shape.obj", "faces": "triangles"})", "",
         kTetrahedronWithHugeVertex, dynaSkin, 1, "DynaSkin"},
        {"cube with a corner at z = 1e10", R"({"name": "Big", "obj": "shape.obj"})", "",
         QString(kCubeWithOneFarCorner).arg("1e10"), dynaSkin, 1, "DynaSkin"},
        {"cube with a corner at z = 1e9 (a long thin band)", R"({"name": "Big", "obj": "shape.obj"})", "",
         QString(kCubeWithOneFarCorner).arg("1e9"), dynaSkin, 1, "DynaSkin"},
        {"unit box scaled by 1e6", R"({"name": "Big", "shape": "box", "size": [1, 1, 1], "scale": 1e6})", "", "",
         dynaSkin, 1, "DynaSkin"},
        {"DynaBool with a box scaled by 1e6",
         R"({"name": "Big", "shape": "box", "size": [1, 1, 1], "scale": 1e6})", other, "", dynaBool, 1,
         "DynaBool"},
        {"DynaCut of a box scaled by 1e6",
         R"({"name": "Big", "shape": "box", "size": [1, 1, 1], "scale": 1e6})", "", "", dynaCut, 1, "DynaCut"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString objects = c.extraObject.isEmpty() ? c.object : c.object + ", " + c.extraObject;
        const QString scenario = QStringLiteral(R"({"objects": [%1], "active": "Big", "steps": [
            {"snapshot": "before"}, %2, {"snapshot": "after"}]})")
                                     .arg(objects, c.steps.arg(c.density));
        QList<QPair<QString, QByteArray>> files;
        if (!c.obj.isEmpty())
            files.append({"shape.obj", c.obj.toUtf8()});
        const Snapshots run = RunLimited(scenario, files, qint64(4) << 30, 60000);
        EXPECT_EQ(MessageTexts(run.after),
                  QStringList{QStringLiteral("Not enough memory to %1 at this density level; try a lower density level.")
                                  .arg(c.action)});
        EXPECT_EQ(run.after["undoDepth"].toInt(), 0);
        EXPECT_EQ(InScene(run.after), InScene(run.before));
    }
}
