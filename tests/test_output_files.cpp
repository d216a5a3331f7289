// Where the program writes: a scenario run only inside its output folder, links resolved, and
// nothing at all, not even a folder, when one of its files is refused; an export only over a
// file that may be written.

#include "FileSizeLimit.h"
#include "HostFixture.h"

#include "InteractiveHost.h"
#include "ObjFiles.h"
#include "OutputFiles.h"
#include "Runner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTextStream>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

class OutputFilesTest : public HostTest {
  protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    QString Path(const QString& relative) const { return dir.filePath(relative); }

    void MakeFile(const QString& relative, const QByteArray& bytes = "old")
    {
        WriteTestFile(dir.path(), relative, bytes);
    }
    void MakeLink(const QString& relative, const QString& target)
    {
        QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
        ASSERT_TRUE(QFile::link(target, Path(relative)));
    }

    /// Every file, folder and link under the temporary folder (links not followed), with the
    /// contents of the files: what a run must leave as it was when it is refused.
    QStringList Everything() const
    {
        QStringList all;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString entry = QDir(dir.path()).relativeFilePath(path);
            QFile f(path);
            if (!it.fileInfo().isSymLink() && it.fileInfo().isFile() && f.open(QIODevice::ReadOnly))
                entry += QStringLiteral(" = ") + QString::fromLatin1(f.readAll().toHex());
            all << entry;
        }
        all.sort();
        return all;
    }

    /// Runs a scenario of a box and these steps with its output into out/. The scenario file
    /// is kept in a folder of its own.
    int Run(const QByteArray& steps)
    {
        const QString scenario = WriteTestFile(
            scenarioDir.path(), QStringLiteral("scenario.json"),
            R"({"objects": [{"name": "Box", "shape": "box", "size": [1, 1, 1]}], "steps": [)" + steps + "]}");
        out.clear();
        err.clear();
        QTextStream o(&out), e(&err);
        return minihost::RunScenario(scenario, Path(QStringLiteral("out")), o, e);
    }

    QTemporaryDir dir, scenarioDir;
    QString out, err;
};

struct RefusedCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links; // made first: link, its target
    std::vector<const char*> files;                         // made first
    QByteArray steps;
    int status;
    const char* message; // what follows "minihost: FILE: "
};

const RefusedCase RefusedCases[] = {
    {"a link out of the folder, with folders to make beyond it",
     {{"out/link", "../outside"}},
     {"outside/keep.txt"},
     R"({"render": {"file": "first.png"}}, {"save": {"object": "Box", "file": "link/newdir/deeper/x.obj"}})",
     minihost::RunMalformed,
     "steps[1].save.file: \"link/newdir/deeper/x.obj\" leads out of the output folder through a link"},
    {"a link to nothing",
     {{"out/gone", "../missing/folder"}},
     {},
     R"({"render": {"file": "first.png"}}, {"render": {"file": "gone/x.png"}})",
     minihost::RunMalformed,
     "steps[1].render.file: \"gone/x.png\" leads out of the output folder through a link"},
    {"the file itself a link",
     {{"out/x.png", "../outside/x.png"}},
     {"outside/x.png"},
     R"({"render": {"file": "first.png"}}, {"render": {"file": "x.png"}})",
     minihost::RunFailed,
     "is a link; not written through"},
    {"a folder where the file goes",
     {},
     {"out/a.png/keep.txt"},
     R"({"render": {"file": "first.png"}}, {"render": {"file": "a.png"}})",
     minihost::RunFailed,
     "it is not a regular file"},
    {"a file where a folder goes",
     {},
     {"out/pics"},
     R"({"render": {"file": "first.png"}}, {"render": {"file": "pics/x.png"}})",
     minihost::RunFailed,
     "is not a folder"},
    {"a file of one step a folder of another",
     {},
     {},
     R"({"render": {"file": "a.png"}}, {"render": {"file": "a.png/b.png"}})",
     minihost::RunMalformed,
     "steps[0].render.file: \"a.png\" is also a folder, of \"a.png/b.png\""},
    {"a folder named like the report",
     {},
     {},
     R"({"render": {"file": "report.json/x.png"}})",
     minihost::RunMalformed,
     "steps[0].render.file: \"report.json/x.png\" goes into \"report.json\", which is a file"},
};

TEST_F(OutputFilesTest, RefusedFilesLeaveEverythingAsItWas)
{
    for (const RefusedCase& c : RefusedCases) {
        SCOPED_TRACE(c.name);
        QDir(Path("out")).removeRecursively();
        QDir(Path("outside")).removeRecursively();
        for (const auto& [link, target] : c.links)
            MakeLink(link, target);
        for (const char* file : c.files)
            MakeFile(file);
        const QStringList before = Everything();

        EXPECT_EQ(Run(c.steps), c.status) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        EXPECT_EQ(Everything(), before);
    }
}

TEST_F(OutputFilesTest, LinksInsideTheFolderAreFollowed)
{
    // out/pics leads to out/real; out itself is a link to elsewhere: both stay inside.
    QDir().mkpath(Path("elsewhere/real"));
    MakeLink("out", "elsewhere");
    MakeLink("elsewhere/pics", "real");
    ASSERT_EQ(Run(R"({"render": {"file": "pics/new/x.png"}})"), minihost::RunOk) << err.toStdString();
    EXPECT_TRUE(QFileInfo(Path("elsewhere/real/new/x.png")).isFile());
    EXPECT_TRUE(QFileInfo(Path("elsewhere/report.json")).isFile());
    EXPECT_FALSE(Everything().join(' ').contains(".part")) << "no file left half way";
}

TEST_F(OutputFilesTest, AWriteThatFailsTakesBackEverythingWrittenBeforeIt)
{
    // Kept files given straight to the writer, so no check before the run has refused them.
    MakeFile("out/a.png", "old");
    // A folder name longer than a file system takes, so that making it fails after earlier
    // files are written.
    const QString tooLong = QStringLiteral("late/%1/c.png").arg(QString(300, QLatin1Char('x')));
    const struct {
        const char* name;
        QString late;
        const char* error;
    } cases[] = {
        {"refused by its checks", QStringLiteral("link/deeper/b.png"), "leads out of the output folder"},
        {"refused by the file system", tooLong, "cannot make the folder"},
    };
    MakeLink("out/link", "../outside");
    QDir().mkpath(Path("outside"));
    const QStringList before = Everything();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        minihost::OutputFiles files(Path("out"));
        files.Put("a.png", "new");
        files.Put("early/deeper/b.png", "new");
        files.Put(c.late, "new");
        QString error;
        EXPECT_FALSE(files.WriteAll("{}", &error));
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        EXPECT_EQ(Everything(), before);
    }
}

TEST_F(OutputFilesTest, AFailedWriteNamesTheSystemsReasonAndLeavesNothingBehind)
{
    const QByteArray large(300000, 'x'), small(3000, 'x');
    const struct {
        const char* name;
        const char* file; // kept beside the report, or nullptr for the report alone
        QByteArray bytes; // of that file, or of the report
    } cases[] = {
        {"a picture", "r.png", large},
        {"a small OBJ file", "m.obj", small},
        {"the report", nullptr, large},
    };
    const QStringList before = Everything();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        minihost::OutputFiles files(Path("out"));
        if (c.file)
            files.Put(c.file, c.bytes);
        QString error;
        bool written = false;
        {
            const FileSizeLimit limit(1000);
            written = files.WriteAll(c.file ? QByteArray("{}") : c.bytes, &error);
        }
        EXPECT_FALSE(written);
        const QString target =
            Path(QStringLiteral("out/") + (c.file ? c.file : minihost::OutputFiles::ReportName));
        EXPECT_EQ(error, "cannot write " + target + ": " + QString::fromLocal8Bit(std::strerror(EFBIG)));
        EXPECT_EQ(Everything(), before);
    }
}

TEST_F(OutputFilesTest, RunsMakingTheSameNewFoldersAtOnceAllWrite)
{
    // The runs start together and go through a long chain of missing folders, so that another
    // run makes one of them between a run finding it missing and making it on nearly every round.
    const int runs = 8, rounds = 5, depth = 30;
    for (int round = 0; round < rounds; ++round) {
        QString chain = QStringLiteral("round%1").arg(round);
        for (int d = 0; d < depth; ++d)
            chain += QStringLiteral("/d");
        std::vector<QString> errors(runs);
        std::atomic<int> waiting{runs};
        std::vector<std::thread> threads;
        for (int run = 0; run < runs; ++run)
            threads.emplace_back([&, run] {
                minihost::OutputFiles files(Path("out"));
                files.Put(QStringLiteral("%1/run%2.png").arg(chain).arg(run), "new");
                for (--waiting; waiting > 0;)
                    std::this_thread::yield();
                if (!files.WriteAll("{}", &errors[std::size_t(run)]) && errors[std::size_t(run)].isEmpty())
                    errors[std::size_t(run)] = QStringLiteral("failed without a reason");
            });
        for (std::thread& t : threads)
            t.join();
        for (int run = 0; run < runs; ++run) {
            SCOPED_TRACE(run);
            EXPECT_EQ(errors[std::size_t(run)], QString()) << "round " << round;
            EXPECT_TRUE(QFileInfo(Path(QStringLiteral("out/%1/run%2.png").arg(chain).arg(run))).isFile());
        }
        if (HasFailure())
            break;
    }
    EXPECT_TRUE(QFileInfo(Path("out/report.json")).isFile());
    EXPECT_FALSE(Everything().join(' ').contains(".part")) << "no file left half way";
}

TEST_F(OutputFilesTest, AnExportReplacesNoFileItsPermissionsForbidWritingRootIncluded)
{
    // One interactive host for the program: the main window owns it.
    static minihost::InteractiveHost* const interactive = new minihost::InteractiveHost(host().MainWindow());
    mudbox::Geometry* ball = host().AddObject("Ball", minihost::MakeSphere(1.0f, 2, true));
    scene()->SetActiveGeometry(ball);
    const QByteArray text = minihost::WriteObj(ball);
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions writable = readOnly | QFile::WriteOwner;
    // What Qt adds for the user running the test, whatever class that user falls in.
    const QFile::Permissions userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    const struct {
        const char* name;
        QFile::Permissions permissions; // of the file there before
        bool link;                      // exported to a link to that file
        bool replaced;
    } cases[] = {
        // Run as root, the system would let each of these be written; the file's bits decide.
        {"read-only for everyone", readOnly, false, false},
        {"no permissions at all", {}, false, false},
        {"through a link to a read-only file", readOnly, true, false},
        {"writable by its owner", writable, false, true},
        {"through a link to a writable file", writable, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Path("out")).removeRecursively();
        MakeFile("out/ball.obj", "o Old\n");
        ASSERT_TRUE(QFile::setPermissions(Path("out/ball.obj"), c.permissions));
        QString file = Path("out/ball.obj");
        if (c.link) {
            MakeLink("out/link.obj", "ball.obj");
            file = Path("out/link.obj");
        }
        const QStringList before = Everything();

        QString error;
        try {
            interactive->ExportActive(file);
        } catch (const std::runtime_error& e) {
            error = QString::fromStdString(e.what());
        }
        if (c.replaced) {
            EXPECT_EQ(error, QString());
            QFile written(Path("out/ball.obj"));
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(written.readAll(), text);
            EXPECT_EQ(QFile::permissions(Path("out/ball.obj")) & ~userBits, c.permissions) << "kept";
        } else {
            EXPECT_EQ(error, "Cannot write " + file + ": " + QString::fromLocal8Bit(std::strerror(EACCES)));
            EXPECT_EQ(Everything(), before);
        }
        QFile::setPermissions(Path("out/ball.obj"), writable);
    }
}

} // namespace
