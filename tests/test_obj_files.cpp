// Wavefront OBJ files read and written by minihost: a file is read as it stands or refused with
// the line that cannot be read, and a saved object reads back as the same mesh.

#include "HostFixture.h"

#include "ObjFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <future>
#include <string>

#include <sys/stat.h>

namespace {

const QByteArray Quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n"; // five lines

/// A convex polygon of n corners (lines 1 to n its vertices, line n + 1 the face), then a
/// quad of four more vertices.
QByteArray PolygonThenQuad(int n)
{
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += "v " + QByteArray::number(std::cos(i * 6.283 / n)) + ' ' +
                QByteArray::number(std::sin(i * 6.283 / n)) + " 0\n";
    text += 'f';
    for (int i = 1; i <= n; ++i)
        text += ' ' + QByteArray::number(i);
    // The relative indices −4 to −1 name the four vertices just above; for n = 260 they are the
    // zero-based vertices 260 to 263.
    text += "\nv 5 0 0\nv 6 0 0\nv 6 1 0\nv 5 1 0\nf -4 -3 -2 -1\n";
    return text;
}

class ObjFileTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // Write puts files in this folder, so a folder that could not be made fails the test here.
        ASSERT_TRUE(dir.isValid());
    }

    QString Write(const QString& name, const QByteArray& bytes) { return WriteTestFile(dir.path(), name, bytes); }

    /// ReadObj's message for the file, or "" when it reads.
    static std::string Refusal(const QString& file, bool quads)
    {
        // Any std::exception counts as a refusal and its message is returned whole; a file that
        // reads gives the empty string.
        try {
            minihost::ReadObj(file, quads);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    QTemporaryDir dir;
};

struct RefusedCase {
    const char* name;
    QByteArray text;
    bool quads;
    const char* message; // what follows the file's path
};

// The 260-corner face is refused only when read as quads, and the message suggests reading it as
// triangles. 4294967299 is 2³² + 3, so a reader that cut it to 32 bits would take vertex 3; it
// must be reported as given, like the values beyond 64 bits.
const RefusedCase RefusedCases[] = {
    {"face of 260 corners before a quad, as quads", PolygonThenQuad(260), true,
     ": line 261: face 1 has 260 corners; read it with \"faces\": \"triangles\""},
    {"face of two corners, as triangles", "v 0 0 0\nv 1 0 0\nf 1 2\n", false,
     ": line 3: face 1 has 2 corners; a face needs at least 3"},
    {"face of one corner, as quads", Quad + "f 1\n", true,
     ": line 6: face 2 has 1 corner; a face needs at least 3"},
    {"index past the last vertex, as triangles", Quad + "f 1 2 5\n", false,
     ": line 6: face 2 refers to vertex 5 of 4"},
    {"index past the last vertex, as quads", Quad + "f 1 2 3 5\n", true,
     ": line 6: face 2 refers to vertex 5 of 4"},
    {"negative index before the first vertex, as triangles", Quad + "f -1 -2 -5\n", false,
     ": line 6: face 2 refers to vertex -5, before the first of the 4 vertices above it"},
    {"negative index before the first vertex, as quads", "v 0 0 0\nf -1 -1 -1 -2\nv 1 0 0\n", true,
     ": line 2: face 1 refers to vertex -2, before the first of the 1 vertices above it"},
    {"negative index at the 64-bit limit", Quad + "f 1 2 -9223372036854775808\n", false,
     ": line 6: face 2 refers to vertex -9223372036854775808, before the first of the 4 vertices above it"},
    {"index 0", Quad + "f 0 1 2\n", false, ": line 6: face 2 refers to vertex 0; vertices count from 1"},
    {"index that wraps to 3 in 32 bits", Quad + "f 1 2 4294967299\n", false,
     ": line 6: face 2 refers to vertex 4294967299 of 4"},
    {"index beyond 64 bits", Quad + "f 1 2 3 99999999999999999999\n", true,
     ": line 6: face 2 refers to vertex 99999999999999999999 of 4"},
    {"corner that is not an index", Quad + "f 1 2 3/1 x\n", true, ": line 6: \"x\" is not a vertex index"},
    {"coordinates that are not a number", "v nan nan nan\n" + Quad, false,
     ": line 1: \"nan\" is not a finite number"},
    {"infinite coordinate", Quad + "v inf 0 0\n", true, ": line 6: \"inf\" is not a finite number"},
    {"coordinate past the 32-bit range", Quad + "v 0 0 -1e39\n", true,
     ": line 6: \"-1e39\" is beyond the range of 32-bit floats"},
    {"coordinate past even a long double", Quad + "v 1e5000 0 0\n", true,
     ": line 6: \"1e5000\" is beyond the range of 32-bit floats"},
    {"coordinate with a decimal comma", "v 0 0 1,5\n" + Quad, true, ": line 1: \"1,5\" is not a number"},
    {"vertex of two coordinates", Quad + "v 1 2\n", true,
     ": line 6: a vertex needs 3 coordinates, but this one has 2"},
    {"no faces", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", false, " holds no faces"},
    {"byte-order mark before a first line that cannot be read", "\xEF\xBB\xBFv 0 0 x\n" + Quad, false,
     ": line 1: \"x\" is not a number"},
    {"byte-order mark after the start, ordinary text that makes no vertex",
     Quad + "\xEF\xBB\xBFv 1 1 1\nf 1 2 5\n", false, ": line 7: face 2 refers to vertex 5 of 4"},
};

} // namespace

TEST_F(ObjFileTest, RefusesWhatItCannotReadFaithfullyNamingTheLine)
{
    for (const RefusedCase& c : RefusedCases) {
        SCOPED_TRACE(c.name);
        const QString file = Write(QStringLiteral("refused.obj"), c.text);
        // Each message is the file's path followed directly by the case's text.
        EXPECT_EQ(Refusal(file, c.quads), file.toStdString() + c.message);
    }
}

TEST_F(ObjFileTest, ReadsPolygonsWholeAndFansThemFromTheFirstCorner)
{
    // More corners than a byte counts, then a real quad: as triangles, every face comes in.
    const minihost::MeshData mesh = minihost::ReadObj(Write("big.obj", PolygonThenQuad(260)), false);
    ASSERT_FALSE(mesh.quads);
    // Worked: the 260-corner polygon fans into 258 triangles and the quad into 2, 260 faces in
    // all.
    ASSERT_EQ(mesh.FaceCount(), 258u + 2u);
    for (std::uint32_t t = 0; t < 258; ++t)
        ASSERT_EQ(std::vector<std::uint32_t>(mesh.indices.begin() + 3 * t, mesh.indices.begin() + 3 * t + 3),
                  std::vector<std::uint32_t>({0, t + 1, t + 2}))
            << "triangle " << t;
    // The quad's zero-based vertices 260 to 263 split from its first corner into (260, 261, 262)
    // and (260, 262, 263).
    EXPECT_EQ(std::vector<std::uint32_t>(mesh.indices.end() - 6, mesh.indices.end()),
              std::vector<std::uint32_t>({260, 261, 262, 260, 262, 263}));
}

TEST_F(ObjFileTest, ReadsTheFormsOtherWritersUse)
{
    // Windows line ends, tabs, comments, statements that are ignored, corners with texture and
    // normal indices, relative indices, a weight, a plus sign, and numbers too small for a float.
    const QString file =
        Write("forms.obj", "# made elsewhere\r\n"
                           "mtllib forms.mtl\r\n"
                           "o Sheet\r\n"
                           "v 0 0 0 1\r\n"
                           "v\t+1.5\t0\t1e-50 # corner\r\n"
                           "v 1 1 -0\r\n"
                           "v 0 1 -1e-5000\r\n"
                           "vt 0 0\r\nvn 0 0 1\r\ng side\r\nusemtl skin\r\ns off\r\nl 1 2\r\n"
                           "f 1/1/1 2/1/1 -2//1 -1//1\r\n");
    const minihost::MeshData mesh = minihost::ReadObj(file, true);
    // The weight is dropped, +1.5 reads as 1.5, 1e-50 and −1e-5000 read as zero, and −2 and −1
    // resolve to the third and fourth vertices.
    EXPECT_EQ(mesh.positions, std::vector<mudbox::Vector>({{0, 0, 0}, {1.5f, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(mesh.indices, std::vector<std::uint32_t>({0, 1, 2, 3}));
}

TEST_F(ObjFileTest, SkipsAByteOrderMarkAtTheStart)
{
    const minihost::MeshData mesh = minihost::ReadObj(Write("marked.obj", "\xEF\xBB\xBF" + Quad), true);
    EXPECT_EQ(mesh.positions, std::vector<mudbox::Vector>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(mesh.indices, std::vector<std::uint32_t>({0, 1, 2, 3}));
}

TEST_F(ObjFileTest, ReadsOnlyRegularFilesUpToTheSizeLimit)
{
    const QString link = dir.filePath("link.obj");
    // QFile::link makes a symbolic link, which must be followed to the regular file behind it.
    ASSERT_TRUE(QFile::link(Write("quad.obj", Quad), link));
    EXPECT_EQ(Refusal(link, true), "") << "a link to a regular file is read";

    const QString pipe = dir.filePath("pipe.obj");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Opening a FIFO for reading can block until a writer opens it, so the read runs on another
    // thread with a 20-second limit.
    auto reading = std::async(std::launch::async, [&] { return Refusal(pipe, true); });
    if (reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "reading a pipe waits for a writer";
        QFile writer(pipe); // lets the reader go on, so that the test ends
        writer.open(QIODevice::WriteOnly);
    }
    EXPECT_EQ(reading.get(), "cannot read " + pipe.toStdString() + ": it is a pipe, not a regular file");

    EXPECT_EQ(Refusal("/dev/null", true), "cannot read /dev/null: it is a device, not a regular file");
    EXPECT_EQ(Refusal(dir.path(), true),
              "cannot read " + dir.path().toStdString() + ": it is a folder, not a file");

    // Sparse: the test does not write the bytes, and the reader must not read them.
    QFile large(dir.filePath("large.obj"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // Resizing makes a sparse file one byte over the limit: 256 MiB is 268435456 bytes, plus one
    // gives the 268435457 in the message.
    ASSERT_TRUE(large.resize(minihost::MaxObjFileBytes + 1));
    large.close();
    EXPECT_EQ(Refusal(large.fileName(), true), "cannot read " + large.fileName().toStdString() +
                                                   ": it holds 268435457 bytes, over the limit of 256 MiB");
}

TEST_F(ObjFileTest, SavedObjectReadsBackAsTheSameMeshWhateverItsName)
{
    // Each name holds line breaks with OBJ statements, trailing backslashes, a Unicode line
    // separator, or nothing at all; written into the "o" line, none may add vertices or faces or
    // change the lines that follow.
    const char* const names[] = {"Box\nv 9 9 9\nf 1 2 3",      "Box\r\nf 1 2 3 4",    "Ends in a backslash\\",
                                 "Backslash then spaces\\ \t", "Line\u2028separator", ""};
    const minihost::MeshData box = minihost::MakeBox({1.0f, 2.0f, 3.0f}, true);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const mudbox::Geometry* g = Add(QString::fromUtf8(name), box);
        const QByteArray text = minihost::WriteObj(g);
        const minihost::MeshData back = minihost::ReadObj(Write("saved.obj", text), true);
        EXPECT_EQ(back.positions, box.positions);
        EXPECT_EQ(back.indices, box.indices);
        // Also for readers that continue a line ending in a backslash.
        const QList<QByteArray> lines = text.split('\n');
        EXPECT_TRUE(lines[0].startsWith("o "));
        for (int i = 1; i < lines.size() - 1; ++i)
            EXPECT_TRUE(lines[i].startsWith("v ") || lines[i].startsWith("f ")) << lines[i].toStdString();
        EXPECT_FALSE(lines[0].trimmed().endsWith('\\'));
    }
}
